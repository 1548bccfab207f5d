#pragma once

#include "model/CMidiEvent.h"

#include <cstdint>
#include <string>

// What the piano roll's controller lane shows and draws: one controller
// number, pitch bend, channel pressure, or tempo (of the conductor track).
// Values are lane values: 0..127, the 14-bit bend 0..16383, or beats per
// minute for tempo.
struct LaneSubject {
    enum Kind : uint8_t { kControl, kBend, kChPressure, kTempo };

    Kind kind = kControl;
    uint8_t number = 7; // controller number for kControl

    bool operator==(const LaneSubject&) const = default;

    // Whether the event is one the lane shows.
    bool Matches(const CMidiEvent& e) const;
    int ValueOf(const CMidiEvent& e) const;
    int MinValue() const;
    int MaxValue() const;
    // The value a lane draws its bars from (bend: the centre).
    int BaseValue() const;
    // A new event at `tick` with `value` (clamped to the range). Channel
    // messages take `channel` (the track's) and follow the track's channel.
    CMidiEvent MakeEvent(uint32_t tick, int value, uint8_t channel) const;

    // "CC7 Volume", "Pitch Bend", ... (ASCII, as the event texts are).
    std::string Label() const;
    // The full General MIDI name of a controller; nullptr when it has none.
    static const char* ControllerName(int number);
};
