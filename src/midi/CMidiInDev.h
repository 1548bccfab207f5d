#pragma once

#include "midi/MidiDeviceInfo.h"
#include "midi/backend/CMidiInConnection.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

// One open MIDI input. Messages arrive only between Start and Reset: short
// ones through the handler, system exclusive ones through the long handler
// when there is one (else they are dropped).
class CMidiInDev {
public:
    enum Result { kOk = 0, kNotOpen, kOpenFailed };

    // Gets each short message packed like CMidiOutDev::ShortMsg (status in the
    // low byte) and the time it arrived, in microseconds of the steady clock
    // (CSteadyPlayClock::Now, the player's clock; see MidiInputHandler).
    // Called on the backend's input thread, never on the UI thread: post the
    // values on (a queued call) and touch no UI object here.
    using Handler = std::function<void(uint32_t message, int64_t stampMicros)>;

    // A whole system exclusive message (F0 .. F7), same thread and stamp.
    using LongHandler = std::function<void(std::span<const uint8_t> message, int64_t stampMicros)>;

    CMidiInDev() = default;
    CMidiInDev(const MidiDeviceInfo& device, Handler handler) { Open(device, std::move(handler)); }
    // Resets and closes an open device.
    ~CMidiInDev();
    CMidiInDev(const CMidiInDev&) = delete;
    CMidiInDev& operator=(const CMidiInDev&) = delete;

    bool Open(const MidiDeviceInfo& device, Handler handler);
    // Set before Open.
    void SetLongHandler(LongHandler handler) { m_longHandler = std::move(handler); }
    bool IsOpen() const { return m_connection != nullptr; }
    bool Start();
    // Stops delivery; Start resumes it.
    bool Reset();
    // When it returns, the handler is not running and will not run again.
    bool Close();

    int GetLastResult() const { return m_lastResult; }
    const std::string& GetLastError() const { return m_lastError; }

private:
    void Receive(std::span<const uint8_t> message, int64_t stampMicros);

    Handler m_handler;
    LongHandler m_longHandler;
    std::atomic<bool> m_started{false};
    int m_lastResult = kOk;
    std::string m_lastError;
    std::unique_ptr<CMidiInConnection> m_connection; // last: closed before the handler goes
};
