#pragma once

#include "midi/MidiDeviceInfo.h"
#include "midi/backend/CMidiOutConnection.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

class CMidiLongMsg;

// One open MIDI output. Operations report failure by returning false and keep
// the last result; they show nothing. It remembers which notes it switched on,
// so that Reset can switch exactly those off again.
//
// Threads: one thread at a time uses a device. The player hands its devices to
// the timer thread when playback starts and takes them back when it stops.
class CMidiOutDev {
public:
    enum Result { kOk = 0, kNotOpen, kOpenFailed, kBadMessage, kSendFailed };

    CMidiOutDev() = default;
    // Resets and closes an open device.
    ~CMidiOutDev();
    CMidiOutDev(const CMidiOutDev&) = delete;
    CMidiOutDev& operator=(const CMidiOutDev&) = delete;

    // Opens the device that now carries the name of `device`.
    bool Open(const MidiDeviceInfo& device);
    bool IsOpen() const { return m_connection != nullptr; }
    // The system behind the open device went away (see CMidiOutConnection::IsLost).
    bool IsLost() const { return m_connection && m_connection->IsLost(); }
    const std::string& GetName() const { return m_name; }
    // The device plays a message at its time stamp however early it was sent
    // (see CMidiOutConnection::DeliversAtStamp).
    bool DeliversAtStamp() const { return m_connection && m_connection->DeliversAtStamp(); }
    // Before a player sends through it (CMidiOutConnection::EnableScheduling).
    void EnableScheduling() {
        if (m_connection)
            m_connection->EnableScheduling();
    }
    // How the open device plays, when the user should know (see
    // CMidiOutConnection::GetNotice).
    std::string GetNotice() const { return m_connection ? m_connection->GetNotice() : std::string(); }
    // Cycles its system missed since it opened (JACK xruns).
    uint64_t GetXruns() const { return m_connection ? m_connection->GetXruns() : 0; }

    // A packed short message: status in the low byte, then data 1, then data 2.
    // Only as many bytes as the status needs are sent; data bytes are 7-bit.
    bool ShortMsg(uint32_t message);
    bool LongMsg(const CMidiLongMsg& message);
    // Silences the device: a note-off for every note it switched on and not
    // off, then All Sound Off, All Notes Off and Sustain off on all 16 channels.
    // Nothing is sent when nothing was sent since the last reset.
    bool Reset();
    // Closes without resetting; the device is closed whatever the result.
    bool Close();

    // Sends from now on are due at `dueMicros` of the steady clock (0: now);
    // see CMidiOutConnection::SendAt. Reset sends now.
    void SetTimeStamp(int64_t dueMicros) { m_stamp = dueMicros; }

    int GetLastResult() const { return m_lastResult; }
    const std::string& GetLastError() const { return m_lastError; }

    // Bytes of a short message with this status, 0 when it is none (F0, F7,
    // data bytes).
    static int ShortMessageLength(uint8_t status);

private:
    bool Fail(Result result, std::string_view text);
    bool Send(const uint8_t* bytes, std::size_t length);

    std::unique_ptr<CMidiOutConnection> m_connection;
    std::string m_name;
    int m_lastResult = kOk;
    std::string m_lastError;
    std::array<std::array<uint64_t, 2>, 16> m_sounding{}; // a bit per channel and note
    int64_t m_stamp = 0;
    bool m_dirty = false; // something was sent since the last reset
};
