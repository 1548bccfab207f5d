/*
 * Keeps a chased copy of each channel's note, bend and controller state: Record folds packed short
 * messages into the 152-byte block of their channel, and Send replays what was seen to one output
 * as fresh messages, controllers first, then bend, then the notes still held.
 */
#include "midi/ChaseState.h"

#include "midi/CMidiOutDev.h"

namespace {

// Index of the controller in kTrackedControllers, or -1 when it is not tracked; controller 7 gives
// slot 3, stored at byte 133 of its channel block.
int ControllerSlot(uint8_t controller) {
    for (std::size_t i = 0; i < ChaseState::kTrackedControllers.size(); ++i)
        if (ChaseState::kTrackedControllers[i] == controller)
            return static_cast<int>(i);
    return -1;
}

uint32_t Pack(int status, int data1, int data2) {
    return static_cast<uint32_t>(status) | (static_cast<uint32_t>(data1) << 8) |
           (static_cast<uint32_t>(data2) << 16);
}

} // namespace

bool ChaseState::Record(uint32_t message) {
    const uint8_t status = static_cast<uint8_t>(message);
    const uint8_t data1 = static_cast<uint8_t>(message >> 8);
    const uint8_t data2 = static_cast<uint8_t>(message >> 16);
    // Status 0x93 selects channel 3, whose block starts at byte 3 * 152 = 456.
    uint8_t* ch = &m_bytes[(status & 0x0F) * kChannelBytes];
    switch (status & 0xF0) {
    case 0x80:
        ch[data1 & 0x7F] = kUnseen;
        return true;
    case 0x90:
        // A note-on with velocity 0 stores 0, which Send does not strike again.
        ch[data1 & 0x7F] = data2;
        return true;
    case 0xB0: {
        const int slot = ControllerSlot(data1);
        if (slot < 0)
            return false;
        ch[130 + slot] = data2;
        return true;
    }
    case 0xE0:
        ch[128] = data1;
        ch[129] = data2;
        return true;
    default:
        return false;
    }
}

bool ChaseState::Send(CMidiOutDev& device) const {
    for (int c = 0; c < 16; ++c) {
        const uint8_t* ch = &m_bytes[c * kChannelBytes];
        for (std::size_t i = 0; i < kTrackedControllers.size(); ++i)
            if (ch[130 + i] != kUnseen &&
                !device.ShortMsg(Pack(0xB0 | c, kTrackedControllers[i], ch[130 + i])))
                return false;
        if (ch[128] != kUnseen && !device.ShortMsg(Pack(0xE0 | c, ch[128], ch[129])))
            return false;
        // Notes sounding at the start position are struck again.
        for (int n = 0; n < 128; ++n)
            if (ch[n] != kUnseen && ch[n] != 0 && !device.ShortMsg(Pack(0x90 | c, n, ch[n])))
                return false;
    }
    return true;
}
