#pragma once

#include "midi/backend/CMidiBackend.h"
#include "midi/synth/SynthSettings.h"

#include <cstdint>
#include <memory>
#include <mutex>

class CSynthEngine;

// ZAV Synth: the built-in General MIDI synthesizer (libfluidsynth) as one
// output device, "ZAV Synth", listed before the devices of every system
// except the virtual test system. On JACK it renders in ZAV's own client
// (ports "Synth L" and "Synth R", CJackClient), where each message plays at
// the frame the client's time map gives, as on a JACK MIDI output; other
// audio goes out through libfluidsynth's drivers (PipeWire, PulseAudio,
// ALSA).
//
// Threads: the UI thread lists, opens and closes; one thread at a time sends
// (CMidiOutConnection). Messages reach the audio thread through a lock-free
// single-producer ring. Through libfluidsynth's drivers the audio thread
// applies each at the sample its time stamp gives, one audio period after it
// was due, so timing does not jitter with the period. The audio thread never
// waits for a lock.
class CSynthBackend : public CMidiBackend {
public:
    static CSynthBackend& Instance();

    const char* GetName() const override { return SynthSettings::kDeviceName; }
    bool IsAvailable() override { return true; }
    // One output, "ZAV Synth"; its `problem` says why it cannot play when the
    // SoundFont is missing or is no SoundFont.
    void ListDevices(bool input, std::vector<MidiDeviceInfo>& out) override;
    std::unique_ptr<CMidiOutConnection> OpenOutput(const std::string& name,
                                                   std::string& error) override;
    std::unique_ptr<CMidiInConnection> OpenInput(const std::string& name, MidiInputHandler handler,
                                                 std::string& error) override;

    // The settings of the next open (the profile's "ZAV Synth" section); a
    // device open now keeps the ones it was opened with until it closes.
    void SetSettings(const SynthSettings& settings);
    SynthSettings GetSettings() const;

    // How long the audio callback of the open device took, since it opened
    // or since the last reset (for benchmarks; lock-free on the audio side).
    struct AudioStats {
        uint64_t periods = 0;
        uint64_t late = 0;     // callbacks longer than their period
        int64_t maxMicros = 0; // the longest callback
        int64_t totalMicros = 0;
        int64_t periodMicros = 0;
    };
    static AudioStats GetAudioStats();
    static void ResetAudioStats();

    // An engine made for these settings and rate, or null; and back after use.
    // Keeping the last one spares loading the SoundFont at every start.
    std::unique_ptr<CSynthEngine> TakeEngine(const SynthSettings& settings, double rate);
    void ReturnEngine(std::unique_ptr<CSynthEngine> engine, const SynthSettings& settings);

private:
    CSynthBackend();
    ~CSynthBackend();

    mutable std::mutex m_mutex;
    SynthSettings m_settings;
    std::unique_ptr<CSynthEngine> m_idle;
    SynthSettings m_idleSettings;
};
