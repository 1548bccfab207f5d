/*
 * Picks the backend singletons from ZAV_MIDI_BACKEND, reading the variable on every call so a
 * change applies at the next listing. CheckMidiBackendChoice accepts exactly the values
 * GetMidiBackends recognises, and any other value falls through to the default list.
 */
#include "midi/backend/MidiBackends.h"

#include "midi/backend/CAlsaBackend.h"
#include "midi/backend/CJackBackend.h"
#include "midi/backend/CSynthBackend.h"
#include "midi/backend/CVirtualBackend.h"
#include "util/Tr.h"

#include <cstdlib>
#include <string>
#include <string_view>

std::vector<CMidiBackend*> GetMidiBackends() {
    const char* env = std::getenv("ZAV_MIDI_BACKEND");
    const std::string_view choice = env ? env : "";
    // The virtual test system stays alone, so that tests see exactly the
    // devices they set up and never open an audio device.
    if (choice == "virtual")
        return {&CVirtualBackend::Instance()};
    if (choice == "alsa")
        return {&CSynthBackend::Instance(), &CAlsaBackend::Instance()};
    if (choice == "jack")
        return {&CSynthBackend::Instance(), &CJackBackend::Instance()};
    // Unset, empty and unrecognised values all land here, with ZAV Synth listed first.
    return {&CSynthBackend::Instance(), &CAlsaBackend::Instance(), &CJackBackend::Instance()};
}

std::string CheckMidiBackendChoice() {
    const char* env = std::getenv("ZAV_MIDI_BACKEND");
    const std::string_view choice = env ? env : "";
    // Comparisons are exact and case-sensitive, so "ALSA" draws the warning and gets the default
    // list.
    if (choice.empty() || choice == "virtual" || choice == "alsa" || choice == "jack")
        return {};
    return Tr("MidiBackends", "環境変数 ZAV_MIDI_BACKEND の値 \"") + std::string(choice) +
           Tr("MidiBackends",
              "\" は使えません (alsa, jack, virtual のどれかです)。ALSA と JACK を使います。");
}
