#pragma once

#include "sheet/SheetLayout.h"

#include <cstdint>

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

// The selection's far corner while the pointer drags over `hit`: the track
// under the pointer (track 1 when it is over no track row) and the measure
// under it (at least 0).
SheetSelection Extend(SheetSelection selection, const SheetHit& hit);

} // namespace TrackSteps
