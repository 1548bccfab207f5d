#include "midi/synth/SynthSettings.h"

#include "util/CIniProfile.h"

#include <algorithm>
#include <array>
#include <unistd.h>

void SynthSettings::Load(const CIniProfile& profile) {
    const SynthSettings defaults;
    soundFont = profile.GetString(kSection, "SoundFont", "");
    gainPercent = std::clamp(profile.GetInt(kSection, "Gain", defaults.gainPercent), 0, 1000);
    reverb = profile.GetInt(kSection, "Reverb", 1) != 0;
    chorus = profile.GetInt(kSection, "Chorus", 1) != 0;
    audioDriver = profile.GetString(kSection, "AudioDriver", "");
    period = std::clamp(profile.GetInt(kSection, "Period", defaults.period), 64, 8192);
}

bool SynthSettings::Save(CIniProfile& profile) const {
    // Every key even after a failure: the profile keeps them in memory, and
    // the next write that succeeds saves them all together.
    bool ok = profile.WriteString(kSection, "SoundFont", soundFont);
    // A gain left at the default follows the default of later versions.
    ok = (gainPercent == kDefaultGain ? profile.DeleteKey(kSection, "Gain")
                                      : profile.WriteInt(kSection, "Gain", gainPercent)) &&
         ok;
    ok = profile.WriteInt(kSection, "Reverb", reverb ? 1 : 0) && ok;
    ok = profile.WriteInt(kSection, "Chorus", chorus ? 1 : 0) && ok;
    ok = profile.WriteString(kSection, "AudioDriver", audioDriver) && ok;
    ok = profile.WriteInt(kSection, "Period", period) && ok;
    return ok;
}

std::string SynthSettings::ResolveSoundFont() const {
    return soundFont.empty() ? FindSystemSoundFont() : soundFont;
}

std::string SynthSettings::FindSystemSoundFont() {
    // fluid-soundfont-gm sounds better; timgm6mb-soundfont is small.
    static constexpr std::array<const char*, 5> kCandidates = {
        "/usr/share/sounds/sf2/FluidR3_GM.sf2", "/usr/share/sounds/sf2/TimGM6mb.sf2",
        "/usr/share/sounds/sf2/default-GM.sf2", "/usr/share/soundfonts/FluidR3_GM.sf2",
        "/usr/share/soundfonts/default.sf2",
    };
    for (const char* path : kCandidates)
        if (::access(path, R_OK) == 0)
            return path;
    return "";
}
