#pragma once

#include "midi/backend/CRtMidiBackend.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

// JACK MIDI through RtMidi. Ports keep their full JACK name: "JACK: system:midi_playback_1".
// The server is the one JACK_DEFAULT_SERVER names (the default server otherwise).
class CJackBackend : public CRtMidiBackend {
public:
    static CJackBackend& Instance();

    const char* GetName() const override { return "JACK"; }
    // A JACK server is running: a client can connect without starting one.
    // JACK's own messages are silenced for the whole process (we report
    // failures ourselves).
    bool IsAvailable() override;
    // The connection also knows when the server stops (IsLost).
    std::unique_ptr<CMidiOutConnection> OpenOutput(const std::string& name,
                                                   std::string& error) override;

protected:
    bool DescribePort(const std::string& rtName, MidiDeviceInfo& info) override;
    // RtMidi hands messages to the JACK process thread through a ring buffer
    // and may let go of the port before the last ones were taken: a reset
    // sent just before closing would be lost. Three cycles cover it.
    int64_t GetCloseLingerMicros() override;

private:
    CJackBackend();

    struct Watch;
    // A client of our own that JACK tells when the server shuts down: RtMidi
    // does not pass that on. Shared by the outputs opened while it lasts.
    std::shared_ptr<Watch> GetWatch();

    std::atomic<int64_t> m_cycleMicros{0}; // period of the server, from the last probe
    std::mutex m_watchMutex;
    std::weak_ptr<Watch> m_watch;
};
