#include "midi/backend/MidiBackends.h"

#include "midi/backend/CAlsaBackend.h"
#include "midi/backend/CJackBackend.h"
#include "midi/backend/CVirtualBackend.h"

#include <cstdlib>
#include <string_view>

std::vector<CMidiBackend*> GetMidiBackends() {
    const char* env = std::getenv("ZAV_MIDI_BACKEND");
    const std::string_view choice = env ? env : "";
    if (choice == "virtual")
        return {&CVirtualBackend::Instance()};
    if (choice == "alsa")
        return {&CAlsaBackend::Instance()};
    if (choice == "jack")
        return {&CJackBackend::Instance()};
    return {&CAlsaBackend::Instance(), &CJackBackend::Instance()};
}
