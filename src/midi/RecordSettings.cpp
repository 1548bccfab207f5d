/*
 * Reads and writes the recording and metronome settings in the profile section kSection, and names
 * the metronome's output device. Load takes every integer through one range check, so a stored
 * value outside its range, or a missing one, gets the default of a freshly built RecordSettings.
 * Save writes the same keys Load reads.
 */
#include "midi/RecordSettings.h"

#include "midi/synth/SynthSettings.h"
#include "util/CIniProfile.h"

const std::string& MetronomeSound::GetDeviceName() const {
    // The function returns a reference, so the synth's name is kept in a function-local static
    // that outlives the call; an empty device means that synth.
    static const std::string synth = SynthSettings::kDeviceName;
    return device.empty() ? synth : device;
}

void RecordSettings::Load(const CIniProfile& p) {
    const RecordSettings d;
    // A value below lo or above hi gives the default: a stored CountIn of 5 becomes 1.
    const auto get = [&](const char* key, int def, int lo, int hi) {
        const int v = p.GetInt(kSection, key, def);
        return v < lo || v > hi ? def : v;
    };
    newTrack = get("NewTrack", d.newTrack, 0, 1) != 0;
    replace = get("Replace", d.replace, 0, 1) != 0;
    countIn = get("CountIn", d.countIn, 0, 2);
    channel = get("Channel", d.channel, -1, 15);
    metronome = get("Metronome", d.metronome, 0, 1) != 0;
    clickOnPlay = get("ClickOnPlay", d.clickOnPlay, 0, 1) != 0;
    // The device name is taken as stored, without a check; an empty one keeps the synth.
    sound.device = p.GetString(kSection, "ClickDevice", "");
    sound.channel = get("ClickChannel", d.sound.channel, 0, 15);
    sound.accentNote = get("AccentNote", d.sound.accentNote, 0, 127);
    sound.accentVelocity = get("AccentVelocity", d.sound.accentVelocity, 1, 127);
    sound.normalNote = get("NormalNote", d.sound.normalNote, 0, 127);
    sound.normalVelocity = get("NormalVelocity", d.sound.normalVelocity, 1, 127);
}

bool RecordSettings::Save(CIniProfile& p) const {
    // The && chain stops at the first failed write, so later keys are not written and false is
    // returned; bools go out as 0 or 1.
    return p.WriteInt(kSection, "NewTrack", newTrack) && p.WriteInt(kSection, "Replace", replace) &&
           p.WriteInt(kSection, "CountIn", countIn) && p.WriteInt(kSection, "Channel", channel) &&
           p.WriteInt(kSection, "Metronome", metronome) &&
           p.WriteInt(kSection, "ClickOnPlay", clickOnPlay) &&
           p.WriteString(kSection, "ClickDevice", sound.device) &&
           p.WriteInt(kSection, "ClickChannel", sound.channel) &&
           p.WriteInt(kSection, "AccentNote", sound.accentNote) &&
           p.WriteInt(kSection, "AccentVelocity", sound.accentVelocity) &&
           p.WriteInt(kSection, "NormalNote", sound.normalNote) &&
           p.WriteInt(kSection, "NormalVelocity", sound.normalVelocity);
}
