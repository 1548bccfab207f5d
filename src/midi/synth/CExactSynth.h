#pragma once

#include "midi/synth/SynthSettings.h"

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

class CSynthEngine;

// A synthesizer whose notes start at the exact sample they are given.
// libfluidsynth starts voices only at the boundaries of its 64-sample blocks,
// so one engine would start a note up to 63 samples late. Here every note-on
// goes to an engine whose block grid is aligned to the note's frame: an
// engine that is already playing on that grid, or an idle one moved onto it,
// or a new one (at most 64 engines, one per phase; they all play the
// SoundFont that the first one loaded, or one lent at Create). Note-offs
// go to the engines that hold the key; every other message goes to all of
// them (and is replayed into an engine made later), so channel state is the
// same everywhere. The engines render dry: reverb and chorus have to come
// from elsewhere (CSynthRenderer runs one more, ordinary engine for them).
//
// One thread at a time; no threads of its own.
class CExactSynth {
public:
    CExactSynth();
    ~CExactSynth();
    CExactSynth(const CExactSynth&) = delete;
    CExactSynth& operator=(const CExactSynth&) = delete;

    // `soundFontOwner`, when given, lends its SoundFont instead of loading it
    // again; it must outlive this synthesizer.
    bool Create(const SynthSettings& settings, double sampleRate, std::string& error,
                const CSynthEngine* soundFontOwner = nullptr);

    // The frame the rendering has reached: the next Handle applies there.
    uint64_t GetFrame() const { return m_cursor; }
    // One complete message, at the current frame.
    void Handle(std::span<const uint8_t> message);
    // Adds nothing: writes the next `frames` stereo frames.
    void Render(float* left, float* right, int frames);
    // The engine that loaded the SoundFont (valid after Create).
    CSynthEngine& GetFirstEngine();
    // Engines made so far (for tests and benchmarks).
    std::size_t GetEngineCount() const { return m_dry.size(); }

private:
    struct Dry;
    std::size_t EngineForNoteOn();
    std::unique_ptr<CSynthEngine> MakeEngine(std::string& error);

    const CSynthEngine* m_lender = nullptr;
    SynthSettings m_settings;
    double m_rate = 44100;
    uint64_t m_cursor = 0;
    std::vector<std::unique_ptr<Dry>> m_dry;
    // Per channel and key: the dry engines holding it (a bit per engine).
    std::array<uint64_t, 16 * 128> m_holders{};
    // Every message that is not a note, in order, for engines made later.
    std::vector<std::vector<uint8_t>> m_state;
};
