#pragma once

#include <string>
#include <vector>

class CMidiBackend;

// The MIDI systems to use, in listing order, chosen each time from the
// environment: ZAV_MIDI_BACKEND=virtual gives only the virtual test system,
// "alsa" or "jack" ZAV Synth and that one; otherwise ZAV Synth, ALSA, then
// JACK. A system that is not there lists no devices.
std::vector<CMidiBackend*> GetMidiBackends();

// Empty, or a warning (Japanese, UTF-8) when ZAV_MIDI_BACKEND names no known
// system; GetMidiBackends then uses ALSA and JACK. The caller shows it.
std::string CheckMidiBackendChoice();
