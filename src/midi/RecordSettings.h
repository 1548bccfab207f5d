#pragma once

#include <string>

class CIniProfile;

// The metronome's sound: which output clicks and with which notes.
struct MetronomeSound {
    std::string device;  // output name; empty: ZAV Synth
    int channel = 9;     // 0..15 (9: the GM drum channel 10)
    int accentNote = 76; // the first beat of a measure (GM high wood block)
    int accentVelocity = 120;
    int normalNote = 77; // the other beats (GM low wood block)
    int normalVelocity = 90;

    const std::string& GetDeviceName() const;
    bool operator==(const MetronomeSound&) const = default;
};

// Real-time recording and the metronome, kept in the profile section
// "Recording". UI thread (zavtool takes its values from its arguments).
struct RecordSettings {
    static constexpr const char* kSection = "Recording";

    bool newTrack = false;    // target: a new track, else the sheet's current track
    bool replace = false;     // "置換": the recorded span is cleared first, else "追加"
    int countIn = 1;          // measures, 0..2
    int channel = -1;         // input channel filter: -1 all, else 0..15
    bool metronome = true;    // clicks while recording ("メトロノーム")
    bool clickOnPlay = false; // clicks during plain playback too
    MetronomeSound sound;

    // Missing or out-of-range values take their defaults.
    void Load(const CIniProfile& profile);
    bool Save(CIniProfile& profile) const;
    bool operator==(const RecordSettings&) const = default;
};
