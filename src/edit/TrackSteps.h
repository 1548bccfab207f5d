#pragma once

#include "layout/SheetLayout.h"

#include <cstdint>

class CTrack;

// The settings of a track that the sheet's value cells show and step.
struct TrackSettings {
    uint8_t port = 0x80; // the port byte: bit 7 set = no port
    uint8_t channel = 0;
    int playMode = 0;
    int keyShift = 0;

    static TrackSettings Of(const CTrack& track);
    void ApplyTo(CTrack& track) const;
    bool operator==(const TrackSettings&) const = default;
};

// The steps of the track cells of the sheet: a left click (or double click)
// steps a value up, a right click steps it down. Values that cannot move
// further stay as they are.
namespace TrackSteps {

constexpr int kMaxKeyShift = 36;

// No port -> 0 -> 1 ... 127 (stays); down: ... 0 -> no port (stays).
uint8_t Port(uint8_t port, bool up);
// 0..15, wrapping round.
uint8_t Channel(uint8_t channel, bool up);
// Play -> solo -> mute -> play; down the other way round.
int PlayMode(int mode, bool up);
// By one while inside -36..+36.
int KeyShift(int shift, bool up);

// The settings after a step on a value cell (kinds 18 to 21); other kinds
// change nothing.
TrackSettings Step(TrackSettings settings, int kind, bool up);

// The selection's far corner while the pointer drags over `hit`: the track
// under the pointer (track 1 when it is over no track row) and the measure
// under it (at least 0).
SheetSelection Extend(SheetSelection selection, const SheetHit& hit);

} // namespace TrackSteps
