#pragma once

#include "midi/synth/SynthSettings.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

typedef struct _fluid_hashtable_t fluid_settings_t;
typedef struct _fluid_synth_t fluid_synth_t;

// One libfluidsynth synthesizer with a General MIDI SoundFont loaded, fed with
// complete MIDI messages. Not thread-safe: one thread at a time renders and
// hands it messages (the renderer's, or the audio thread of the live device).
class CSynthEngine {
public:
    CSynthEngine();
    ~CSynthEngine();
    CSynthEngine(const CSynthEngine&) = delete;
    CSynthEngine& operator=(const CSynthEngine&) = delete;

    // Makes the synthesizer at `sampleRate` (Hz) and loads the SoundFont of
    // the settings. False with a message for the user when it cannot.
    bool Create(const SynthSettings& settings, double sampleRate, std::string& error);
    // The same, but playing the SoundFont that `owner` loaded instead of
    // loading it again. `owner` must outlive this engine.
    bool CreateSharing(const CSynthEngine& owner, const SynthSettings& settings, double sampleRate,
                       std::string& error);
    bool IsCreated() const { return m_synth != nullptr; }
    double GetSampleRate() const { return m_rate; }
    const std::string& GetSoundFont() const { return m_soundFont; }

    // One complete message: a channel message, or F0 ... F7. Others (system
    // common and real time, F7 escapes) are ignored: a synthesizer has no use
    // for them.
    void Handle(std::span<const uint8_t> message);
    // Adds nothing, overwrites: `frames` stereo frames into the two buffers.
    void Render(float* left, float* right, int frames);
    // Every voice off at once, controllers back to their defaults: the next
    // rendering is silent. Renders (and throws away) what was still sounding.
    void Silence();
    int GetActiveVoices() const;

    fluid_synth_t* GetSynth() { return m_synth; }
    fluid_settings_t* GetSettings() { return m_settings; }

    // Keeps libfluidsynth from printing to stderr (our messages say it).
    static void SilenceLibraryLog();

    // A quick check without loading: the file is there, readable and a
    // SoundFont 2 file. False with the message for the user.
    static bool CheckSoundFont(const std::string& path, std::string& error);

    // The audio drivers this libfluidsynth was built with, the values that
    // SynthSettings::audioDriver can take ("alsa", "jack", "pulseaudio", ...;
    // not "file", which writes a WAV file instead of sounding).
    static std::vector<std::string> ListAudioDrivers();

private:
    bool MakeSynth(const SynthSettings& settings, double sampleRate, std::string& error);

    fluid_settings_t* m_settings = nullptr;
    fluid_synth_t* m_synth = nullptr;
    struct _fluid_sfont_t* m_shared = nullptr; // the owner's SoundFont, not ours to delete
    double m_rate = 0;
    std::string m_soundFont;
};
