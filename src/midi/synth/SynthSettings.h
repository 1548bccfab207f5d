#pragma once

#include <string>

class CIniProfile;

// How ZAV Synth sounds and where its audio goes. Kept in the profile section
// "ZAV Synth"; every key is optional:
//   SoundFont    path of a .sf2 file; empty: the system's GM SoundFont
//   Gain         synthesizer gain in hundredths, 0..1000 (100 = 1.0, the
//                scale of libfluidsynth's synth.gain); absent: kDefaultGain
//   Reverb       1/0 (default 1)
//   Chorus       1/0 (default 1)
//   AudioDriver  "" (automatic: PipeWire, PulseAudio, JACK, then ALSA; a
//                PipeWire desktop answers as PulseAudio when libfluidsynth
//                has no PipeWire driver) or one libfluidsynth knows, such as
//                "pulseaudio", "jack", "alsa"
//   Period       audio period in frames, 64..8192 (default 256)
struct SynthSettings {
    static constexpr const char* kSection = "ZAV Synth";
    static constexpr const char* kDeviceName = "ZAV Synth";

    // Keeps dense orchestral songs below -1 dBFS with either system GM
    // SoundFont (at most -2 dBFS measured); 40 clipped them by up to 6 dB.
    static constexpr int kDefaultGain = 15;

    std::string soundFont;
    int gainPercent = kDefaultGain;
    bool reverb = true;
    bool chorus = true;
    std::string audioDriver;
    int period = 256;

    // Missing or malformed keys take their defaults; values are clamped.
    void Load(const CIniProfile& profile);
    // Writes every key but a gain at its default, which is removed instead,
    // so that the profile holds only a gain the user chose. False when any
    // write failed.
    bool Save(CIniProfile& profile) const;

    // The SoundFont to use: the one set, or the system's GM SoundFont (the
    // larger FluidR3 when installed, else TimGM6mb, else the Debian
    // "default-GM" alternative). Empty when none is set and none is installed.
    std::string ResolveSoundFont() const;
    static std::string FindSystemSoundFont();

    bool operator==(const SynthSettings&) const = default;
};
