#pragma once

#include "midi/backend/CMidiBackend.h"

#include <string>

// JACK MIDI through a client of our own (CJackClient, "ZAV"). Ports keep
// their full JACK name: "JACK: system:midi_playback_1". The server is the one
// JACK_DEFAULT_SERVER names (the default server otherwise).
class CJackBackend : public CMidiBackend {
public:
    static CJackBackend& Instance();

    const char* GetName() const override { return "JACK"; }
    // A JACK server is running: a client can connect without starting one.
    // JACK's own messages are silenced for the whole process (we report
    // failures ourselves).
    bool IsAvailable() override;
    void ListDevices(bool input, std::vector<MidiDeviceInfo>& out) override;
    // Each output plays its messages at the frame of their due time and
    // knows when the server stops (IsLost).
    std::unique_ptr<CMidiOutConnection> OpenOutput(const std::string& name,
                                                   std::string& error) override;
    std::unique_ptr<CMidiInConnection> OpenInput(const std::string& name, MidiInputHandler handler,
                                                 std::string& error) override;

private:
    CJackBackend();
    // The full JACK name of the port listed as `name`, empty when none is.
    std::string FindPort(const std::string& name, bool input);
};
