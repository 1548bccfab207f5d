#pragma once

#include "midi/backend/CRtMidiBackend.h"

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

private:
    CJackBackend();
};
