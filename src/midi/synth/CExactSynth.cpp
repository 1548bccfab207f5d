#include "midi/synth/CExactSynth.h"

#include "midi/synth/CSynthEngine.h"

#include <algorithm>

namespace {
constexpr int kBlock = 64; // libfluidsynth's FLUID_BUFSIZE
constexpr std::size_t kMaxEngines = kBlock;
} // namespace

struct CExactSynth::Dry {
    std::unique_ptr<CSynthEngine> engine;
    // What the engine rendered last, whole blocks on its own grid, covering
    // frames [end - left.size(), end).
    std::vector<float> left, right;
    uint64_t end = 0;
    bool active = false; // has voices, or rendered frames still to be used
};

CExactSynth::CExactSynth() = default;
CExactSynth::~CExactSynth() {
    // The first engine owns the SoundFont the others play: it goes last.
    while (!m_dry.empty())
        m_dry.pop_back();
}

std::unique_ptr<CSynthEngine> CExactSynth::MakeEngine(std::string& error) {
    SynthSettings dry = m_settings;
    dry.reverb = false;
    dry.chorus = false;
    auto engine = std::make_unique<CSynthEngine>();
    const CSynthEngine* owner = m_dry.empty() ? m_lender : m_dry.front()->engine.get();
    const bool made = owner ? engine->CreateSharing(*owner, dry, m_rate, error)
                            : engine->Create(dry, m_rate, error);
    return made ? std::move(engine) : nullptr;
}

bool CExactSynth::Create(const SynthSettings& settings, double sampleRate, std::string& error,
                         const CSynthEngine* soundFontOwner) {
    m_settings = settings;
    m_lender = soundFontOwner;
    m_rate = sampleRate;
    auto first = MakeEngine(error);
    if (!first)
        return false;
    m_dry.push_back(std::make_unique<Dry>());
    m_dry.back()->engine = std::move(first);
    return true;
}

CSynthEngine& CExactSynth::GetFirstEngine() {
    return *m_dry.front()->engine;
}

std::size_t CExactSynth::EngineForNoteOn() {
    // An engine on this grid already: its next block starts here.
    for (std::size_t i = 0; i < m_dry.size(); ++i)
        if (m_dry[i]->active && m_dry[i]->end == m_cursor)
            return i;
    // An idle one is silent: it can move onto any grid.
    for (std::size_t i = 0; i < m_dry.size(); ++i)
        if (!m_dry[i]->active) {
            m_dry[i]->end = m_cursor;
            return i;
        }
    if (m_dry.size() < kMaxEngines) {
        std::string error;
        if (auto engine = MakeEngine(error)) {
            for (const auto& m : m_state)
                engine->Handle(m);
            m_dry.push_back(std::make_unique<Dry>());
            m_dry.back()->engine = std::move(engine);
            m_dry.back()->end = m_cursor;
            return m_dry.size() - 1;
        }
    }
    // Not reached with 64 engines (one per phase); should an engine fail to
    // be made, the note starts on the first engine's grid.
    return 0;
}

void CExactSynth::Handle(std::span<const uint8_t> m) {
    if (m.empty())
        return;
    const uint8_t kind = m[0] & 0xF0;
    if ((kind == 0x90 || kind == 0x80) && m.size() >= 3) {
        uint64_t& holders = m_holders[(m[0] & 0x0F) * 128 + (m[1] & 0x7F)];
        if (kind == 0x90 && m[2] != 0) {
            // One synthesizer releases a key's sounding voices when the key
            // is struck again (pedals permitting): so do its other engines.
            const uint8_t off[3] = {static_cast<uint8_t>(0x80 | (m[0] & 0x0F)), m[1], 0};
            const std::size_t index = EngineForNoteOn();
            for (std::size_t i = 0; i < m_dry.size(); ++i)
                if (i != index && (holders & (uint64_t{1} << i)))
                    m_dry[i]->engine->Handle(off);
            holders &= uint64_t{1} << index;
            Dry& d = *m_dry[index];
            d.engine->Handle(m);
            d.active = true;
            holders |= uint64_t{1} << index;
            return;
        }
        // As one synthesizer would: every voice of the key is released.
        for (std::size_t i = 0; i < m_dry.size(); ++i)
            if (holders & (uint64_t{1} << i))
                m_dry[i]->engine->Handle(m);
        holders = 0;
        return;
    }
    m_state.emplace_back(m.begin(), m.end());
    for (auto& d : m_dry)
        d->engine->Handle(m);
}

void CExactSynth::Render(float* left, float* right, int frames) {
    if (frames <= 0)
        return;
    std::fill(left, left + frames, 0.0f);
    std::fill(right, right + frames, 0.0f);
    const uint64_t from = m_cursor;
    const uint64_t to = from + static_cast<uint64_t>(frames);
    for (auto& dp : m_dry) {
        Dry& d = *dp;
        uint64_t p = from;
        while (d.active && p < to) {
            if (p >= d.end) {
                if (d.engine->GetActiveVoices() == 0) {
                    d.active = false; // silent from here on
                    break;
                }
                // Whole blocks up to `to` in one call: the engine stays on its
                // grid, and nothing can reach it before `to`.
                const uint64_t blocks = (to - d.end + kBlock - 1) / kBlock;
                const auto n = static_cast<std::size_t>(blocks * kBlock);
                d.left.resize(n);
                d.right.resize(n);
                d.engine->Render(d.left.data(), d.right.data(), static_cast<int>(n));
                d.end += n;
                continue;
            }
            const uint64_t stop = std::min(to, d.end);
            const uint64_t start = d.end - d.left.size();
            const auto offset = static_cast<std::size_t>(p - start);
            const auto n = static_cast<std::size_t>(stop - p);
            const float* sl = d.left.data() + offset;
            const float* sr = d.right.data() + offset;
            float* l = left + (p - from);
            float* r = right + (p - from);
            for (std::size_t i = 0; i < n; ++i) {
                l[i] += sl[i];
                r[i] += sr[i];
            }
            p = stop;
        }
    }
    m_cursor = to;
}
