/*
 * Translates between the lane's subject and MIDI events. Matches and ValueOf read channel events
 * by the status byte's high nibble (0xB0 controller, 0xE0 bend, 0xD0 channel pressure) or a tempo
 * meta event. MinValue, MaxValue and BaseValue give the range a lane draws in. MakeEvent goes the
 * other way, clamping a lane value into that range before packing it into an event, and Label
 * builds display text from the controller table.
 */
#include "roll/LaneSubject.h"

#include <algorithm>

namespace {

struct NamedController {
    uint8_t number;
    const char* name;
};

// Controller numbers that have a name. ControllerName searches it linearly, and a number missing
// from it gets nullptr, so Label shows just "CC3" for 3 but "CC7 Volume" for 7.
constexpr NamedController kNames[] = {
    {0, "Bank Select"},
    {1, "Modulation"},
    {2, "Breath"},
    {4, "Foot"},
    {5, "Portamento Time"},
    {6, "Data Entry"},
    {7, "Volume"},
    {8, "Balance"},
    {10, "Pan"},
    {11, "Expression"},
    {12, "Effect Control 1"},
    {13, "Effect Control 2"},
    {16, "General Purpose 1"},
    {17, "General Purpose 2"},
    {18, "General Purpose 3"},
    {19, "General Purpose 4"},
    {32, "Bank Select LSB"},
    {33, "Modulation LSB"},
    {38, "Data Entry LSB"},
    {64, "Sustain"},
    {65, "Portamento"},
    {66, "Sostenuto"},
    {67, "Soft Pedal"},
    {68, "Legato"},
    {69, "Hold 2"},
    {70, "Variation"},
    {71, "Resonance"},
    {72, "Release Time"},
    {73, "Attack Time"},
    {74, "Brightness"},
    {75, "Decay Time"},
    {76, "Vibrato Rate"},
    {77, "Vibrato Depth"},
    {78, "Vibrato Delay"},
    {84, "Portamento Control"},
    {91, "Reverb"},
    {92, "Tremolo"},
    {93, "Chorus"},
    {94, "Detune"},
    {95, "Phaser"},
    {96, "Data Increment"},
    {97, "Data Decrement"},
    {98, "NRPN LSB"},
    {99, "NRPN MSB"},
    {100, "RPN LSB"},
    {101, "RPN MSB"},
    {120, "All Sound Off"},
    {121, "Reset All Controllers"},
    {122, "Local Control"},
    {123, "All Notes Off"},
    {124, "Omni Off"},
    {125, "Omni On"},
    {126, "Mono On"},
    {127, "Poly On"},
};

// The tempo lane's range in beats per minute. Values are clamped before MakeEvent divides by them,
// so a lower bound above zero also keeps that division from dividing by zero.
constexpr int kMinBpm = 10;
constexpr int kMaxBpm = 400;

} // namespace

const char* LaneSubject::ControllerName(int number) {
    for (const auto& n : kNames)
        if (n.number == number)
            return n.name;
    return nullptr;
}

bool LaneSubject::Matches(const CMidiEvent& e) const {
    switch (kind) {
    case kControl:
        // Masking off the low nibble matches every channel; a controller must also have the same
        // number.
        return (e.status & 0xF0) == 0xB0 && e.data1 == number;
    case kBend:
        return (e.status & 0xF0) == 0xE0;
    case kChPressure:
        return (e.status & 0xF0) == 0xD0;
    case kTempo:
        return e.IsMeta(0x51) && e.HasInlineData();
    }
    return false;
}

int LaneSubject::ValueOf(const CMidiEvent& e) const {
    switch (kind) {
    case kControl:
        return e.data2;
    case kBend:
        return e.GetBend();
    case kChPressure:
        return e.data1;
    case kTempo:
        return static_cast<int>(e.GetTempo(true));
    }
    return 0;
}

int LaneSubject::MinValue() const {
    return kind == kTempo ? kMinBpm : 0;
}

int LaneSubject::MaxValue() const {
    switch (kind) {
    case kBend:
        return 16383;
    case kTempo:
        return kMaxBpm;
    default:
        return 127;
    }
}

int LaneSubject::BaseValue() const {
    return kind == kBend ? 8192 : MinValue();
}

CMidiEvent LaneSubject::MakeEvent(uint32_t tick, int value, uint8_t channel) const {
    // Clamping first lets the casts below keep every value: 200 on a controller lane is written as
    // 127.
    value = std::clamp(value, MinValue(), MaxValue());
    CMidiEvent e;
    e.time = tick;
    const uint8_t ch = channel & 0x0F;
    switch (kind) {
    case kControl:
        e.status = static_cast<uint8_t>(0xB0 | ch);
        e.data1 = number & 0x7F;
        e.data2 = static_cast<uint8_t>(value);
        break;
    case kBend:
        e.status = static_cast<uint8_t>(0xE0 | ch);
        // The 14-bit value splits into two 7-bit bytes, low bits first: 8192 gives data1 0 and
        // data2 64.
        e.data1 = static_cast<uint8_t>(value & 0x7F);
        e.data2 = static_cast<uint8_t>(value >> 7);
        break;
    case kChPressure:
        e.status = static_cast<uint8_t>(0xD0 | ch);
        e.data1 = static_cast<uint8_t>(value);
        break;
    case kTempo: {
        e.Init(0x51, 480);
        e.time = tick;
        // Beats per minute become microseconds per quarter note: 120 gives 500000 (0x07A120),
        // which the line below stores as 0x20A107.
        const uint32_t us = 60000000u / static_cast<uint32_t>(value);
        // The three data bytes, first byte lowest, as the event keeps them.
        e.value = ((us >> 16) & 0xFF) | (us & 0xFF00) | ((us & 0xFF) << 16);
        break;
    }
    }
    return e;
}

std::string LaneSubject::Label() const {
    switch (kind) {
    case kControl: {
        std::string text = "CC" + std::to_string(number);
        if (const char* name = ControllerName(number))
            text += std::string(" ") + name;
        return text;
    }
    case kBend:
        return "Pitch Bend";
    case kChPressure:
        return "Channel Pressure";
    case kTempo:
        return "Tempo";
    }
    return {};
}
