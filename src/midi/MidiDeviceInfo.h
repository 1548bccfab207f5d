#pragma once

#include <cstdint>
#include <string>

class CMidiBackend;

// What the system knows of one MIDI port, as listed by a backend. The name is
// the device's identity: it is what the user sees, what the profile stores and
// what opening matches, and it stays the same across restarts and reconnects.
struct MidiDeviceInfo {
    std::string name;      // "ALSA: FLUID Synth:Synth input port", "JACK: system:midi_playback_1"
    std::string client;    // client name as the system reports it
    std::string port;      // port name as the system reports it
    std::string address;   // ALSA "client:port" numbers (volatile; shown, never stored)
    bool input = false;    // true: we receive from it; false: we send to it
    uint32_t alsaType = 0; // SND_SEQ_PORT_TYPE_* bits, 0 outside ALSA
    int midiChannels = 0;  // ALSA port facts, 0 when unknown
    int midiVoices = 0;
    int synthVoices = 0;
    CMidiBackend* backend = nullptr;
    // Listed all the same, but opening fails now, for this reason (ZAV Synth
    // without a usable SoundFont). Empty when the device is usable.
    std::string problem;
    std::string detail; // more facts to show (ZAV Synth: its SoundFont)
};
