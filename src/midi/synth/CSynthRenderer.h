#pragma once

#include "midi/synth/SynthSettings.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

class CSong;
class CWavWriter;

// Renders a song offline through ZAV Synth, from the same play list the
// player builds (the tracks that sound under solo/mute, the chase of the
// start position, tempo changes) with the player's due-time arithmetic, so
// that a rendering sounds like playback, faster than real time. Every output
// port goes to ZAV Synth.
//
// The channels are split into groups of about equal load, each group
// rendered by synthesizers of its own on threads of their own, and the
// groups' outputs are added up: the same sound as one group (the effects are
// linear), but each group has its own polyphony of 256 voices, so a song that
// needs more than 256 at once loses fewer of them to voice stealing.
class CSynthRenderer {
public:
    struct Options {
        int sampleRate = 44100;
        bool floatSamples = false; // WAV: 32-bit float instead of 16-bit PCM
        uint32_t startTick = 0;    // song tick of the start position
        // After the last event, rendering goes on until the synthesizer is
        // silent, but no longer than this (reverb tails, endless sustains).
        double maxTailSeconds = 15.0;
        // Channel groups rendered side by side; 0: DefaultGroups(). Never
        // more than the channels that play notes.
        int groups = 0;
        // RenderToFile: scales the whole rendering so that its peak is
        // -1 dBFS in the file (a second pass over a scratch file beside the
        // target, or in the song's work folder when the target is a device
        // or a FIFO). A silent rendering (peak below kSilence) is
        // written as it is.
        bool normalize = false;
        // RenderToFile: a FIFO as the target waits for its reader (see
        // CReplaceFile::Options).
        bool waitForReader = false;
        // Called now and then with the share done (0..1); false cancels.
        std::function<bool(double done)> progress;
    };

    // Below -90 dBFS counts as silence: for the end of the tail, and for
    // normalizing, which leaves silence alone.
    static constexpr float kSilence = 3.2e-5f;
    // -1 dBFS: a normalized file peaks there, or just below in 16-bit.
    static constexpr double kNormalPeak = 0.89125093813374556;

    struct Result {
        bool ok = false;
        std::string error;           // for the user, when not ok
        uint64_t frames = 0;         // frames rendered
        uint64_t lastEventFrame = 0; // frame of the last event of the play list
        int groups = 0;              // channel groups rendered
        // RenderToFile: of the samples written, the largest magnitude
        // (1 = full scale) and how many were beyond full scale
        // (CWavWriter::GetOverFullScale); the factor applied by normalize.
        float peak = 0;
        uint64_t overFullScale = 0;
        double gain = 1.0;
    };

    // Receives interleaved stereo frames as they are rendered; false stops
    // the rendering with the receiver's failure.
    using Sink = std::function<bool(const float* interleaved, std::size_t frames)>;

    // Renders into `sink`. Each note starts at the exact frame of its due
    // time (CExactSynth renders the voices); reverb and chorus come from an
    // ordinary engine fed with the same messages, whose effect returns are
    // mixed in. Each group's two render on two threads; `sink` is called on
    // the calling thread.
    static Result Render(CSong& song, const SynthSettings& settings, const Options& options,
                         Sink sink);
    // Writes a WAV file through CWavWriter: a regular file appears whole or
    // not at all; a device or a FIFO is written straight.
    static Result RenderToFile(CSong& song, const SynthSettings& settings, const Options& options,
                               const std::filesystem::path& target);

    // One group per two processor cores that the calling thread may run on
    // (at least 1, at most 16).
    static int DefaultGroups();

    // The factor that puts `peak` (1 = full scale) at -1 dBFS in the format;
    // 1 for silence.
    static double NormalizeGain(float peak, bool floatSamples);

    // Sample frame at which an event due `dueMicros` after the start sounds.
    static uint64_t FrameAt(int64_t dueMicros, int sampleRate) {
        return static_cast<uint64_t>((dueMicros * static_cast<int64_t>(sampleRate) + 500'000) /
                                     1'000'000);
    }

private:
    static bool RenderNormalized(CSong& song, const SynthSettings& settings, const Options& options,
                                 const std::filesystem::path& folder, CWavWriter& wav,
                                 Result& result);
};
