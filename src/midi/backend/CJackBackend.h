#pragma once

#include "midi/backend/CRtMidiBackend.h"

#include <atomic>
#include <cstdint>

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

protected:
    bool DescribePort(const std::string& rtName, MidiDeviceInfo& info) override;
    // RtMidi hands messages to the JACK process thread through a ring buffer
    // and may let go of the port before the last ones were taken: a reset
    // sent just before closing would be lost. Three cycles cover it.
    int64_t GetCloseLingerMicros() override;

private:
    CJackBackend();

    std::atomic<int64_t> m_cycleMicros{0}; // period of the server, from the last probe
};
