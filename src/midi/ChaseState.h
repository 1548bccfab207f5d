#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

class CMidiOutDev;

// The controller, pitch-bend and note state of the 16 channels of one output
// device up to the start position, sent when playback starts at a later
// measure. Per channel 152 bytes: 0..127 note velocities (0x80 after a
// note-off), 128/129 the last bend, 130..151 the tracked controllers. 0x80
// means not seen.
class ChaseState {
public:
    // 255 never matches a controller: 21 controllers are tracked.
    static constexpr std::array<uint8_t, 22> kTrackedControllers = {
        1, 2, 5, 7, 10, 11, 33, 34, 37, 39, 42, 43, 64, 65, 66, 67, 84, 91, 92, 93, 94, 255};
    static constexpr std::size_t kChannelBytes = 152;
    static constexpr uint8_t kUnseen = 0x80;

    ChaseState() { m_bytes.fill(kUnseen); }

    // Takes a packed short message into the state. False when the state does
    // not record this kind of message (it then has to be sent itself).
    bool Record(uint32_t message);
    // Controllers, bend, then the notes still sounding, channel by channel.
    // The first failed send ends it; false then.
    bool Send(CMidiOutDev& device) const;

    uint8_t Get(int channel, std::size_t index) const {
        return m_bytes[channel * kChannelBytes + index];
    }

private:
    std::array<uint8_t, 16 * kChannelBytes> m_bytes;
};
