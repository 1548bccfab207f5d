#include "midi/backend/CSynthBackend.h"

#include "midi/CSteadyPlayClock.h"
#include "midi/backend/CJackClient.h"
#include "midi/backend/CMessageRing.h"
#include "midi/synth/CSynthEngine.h"
#include "util/Tr.h"

#include <alsa/asoundlib.h>
#include <fluidsynth.h>
#include <jack/jack.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace {

// Written by the audio thread only; read and reset by others.
struct {
    std::atomic<uint64_t> periods{0};
    std::atomic<uint64_t> late{0};
    std::atomic<int64_t> maxMicros{0};
    std::atomic<int64_t> totalMicros{0};
    std::atomic<int64_t> periodMicros{0};
} g_stats;

void RecordStats(int64_t took, int64_t period) {
    g_stats.periods.fetch_add(1, std::memory_order_relaxed);
    g_stats.totalMicros.fetch_add(took, std::memory_order_relaxed);
    g_stats.periodMicros.store(period, std::memory_order_relaxed);
    if (took > period)
        g_stats.late.fetch_add(1, std::memory_order_relaxed);
    if (took > g_stats.maxMicros.load(std::memory_order_relaxed))
        g_stats.maxMicros.store(took, std::memory_order_relaxed);
}

// On JACK the synthesizer renders in ZAV's own client, from the same time
// map as its MIDI outputs: a message plays at its exact frame. Other drivers
// are libfluidsynth's, whose callback places messages by the steady clock,
// one period after they were due.
class CSynthOutConnection : public CMidiOutConnection, public CJackAudioSource {
public:
    ~CSynthOutConnection() override;

    bool Open(const SynthSettings& settings, std::string& error);
    // The JACK server went away under a synthesizer rendering in our client.
    bool IsLost() const override { return m_jack && m_jack->IsLost(); }
    uint64_t GetXruns() const override { return m_jack ? m_jack->GetXruns() : 0; }
    bool Render(float* left, float* right, uint32_t frames, const CJackTimeMap& map) override;
    bool Send(std::span<const uint8_t> bytes) override { return SendAt(bytes, 0); }
    bool SendAt(std::span<const uint8_t> bytes, int64_t dueMicros) override;
    // The audio callback holds a message until its period comes.
    bool DeliversAtStamp() const override { return true; }
    const std::string& GetError() const override { return m_error; }

private:
    static int Process(void* self, int len, int nfx, float* fx[], int nout, float* out[]);
    int Render(int len, float* left, float* right);
    // False (and no error) when there is no JACK server to use.
    bool OpenJack(std::string& error);
    bool MakeEngine(std::string& error);

    SynthSettings m_settings;
    fluid_settings_t* m_driverSettings = nullptr;
    fluid_audio_driver_t* m_driver = nullptr;
    std::shared_ptr<CJackClient> m_jack;
    std::unique_ptr<CJackClient::AudioOut> m_jackAudio;
    std::unique_ptr<CSynthEngine> m_engine;
    // Published to the audio thread once the engine is ready.
    std::atomic<CSynthEngine*> m_live{nullptr};
    std::atomic<uint64_t> m_periods{0};
    CMessageRing m_ring;
    std::vector<uint8_t> m_message = std::vector<uint8_t>(0x10000);
    double m_rate = 44100;
    std::string m_error;
};

// The drivers to try, in order, when the settings name none.
std::vector<std::string> DriverOrder(const SynthSettings& settings) {
    if (!settings.audioDriver.empty())
        return {settings.audioDriver};
    return {"pipewire", "pulseaudio", "jack", "alsa"};
}

bool CSynthOutConnection::Open(const SynthSettings& settings, std::string& error) {
    m_settings = settings;
    const std::string soundFont = settings.ResolveSoundFont();
    if (!CSynthEngine::CheckSoundFont(soundFont, error))
        return false;
    CSynthEngine::SilenceLibraryLog();
    for (const std::string& name : DriverOrder(settings)) {
        if (name == "jack") {
            if (OpenJack(error))
                return true;
            if (!error.empty())
                return false;
            continue;
        }
        const double rate = 44100;
        m_driverSettings = new_fluid_settings();
        if (!m_driverSettings)
            break;
        if (fluid_settings_setstr(m_driverSettings, "audio.driver", name.c_str()) != FLUID_OK) {
            delete_fluid_settings(m_driverSettings); // not built into this libfluidsynth
            m_driverSettings = nullptr;
            continue;
        }
        fluid_settings_setnum(m_driverSettings, "synth.sample-rate", rate);
        fluid_settings_setint(m_driverSettings, "audio.period-size", settings.period);
        fluid_settings_setint(m_driverSettings, "audio.periods", 2);
        fluid_settings_setstr(m_driverSettings, "audio.jack.id", SynthSettings::kDeviceName);
        fluid_settings_setint(m_driverSettings, "audio.jack.autoconnect", 1);
        fluid_settings_setstr(m_driverSettings, "audio.pulseaudio.media-role", "music");
        m_driver = new_fluid_audio_driver2(m_driverSettings, &CSynthOutConnection::Process, this);
        if (m_driver)
            break;
        delete_fluid_settings(m_driverSettings);
        m_driverSettings = nullptr;
    }
    if (!m_driver) {
        error =
            settings.audioDriver.empty()
                ? Tr("CSynthBackend",
                     "音声を出力できません (PipeWire/PulseAudio、JACK、ALSA のどれも使えません)")
                : Tr("CSynthBackend", "音声を出力できません (オーディオ ドライバ ") +
                      settings.audioDriver + ")";
        return false;
    }
    fluid_settings_getnum(m_driverSettings, "synth.sample-rate", &m_rate);
    if (!MakeEngine(error))
        return false; // the destructor stops the driver
    m_live.store(m_engine.get(), std::memory_order_release);
    return true;
}

bool CSynthOutConnection::MakeEngine(std::string& error) {
    m_engine = CSynthBackend::Instance().TakeEngine(m_settings, m_rate);
    if (m_engine)
        return true;
    m_engine = std::make_unique<CSynthEngine>();
    if (m_engine->Create(m_settings, m_rate, error))
        return true;
    m_engine.reset();
    return false;
}

bool CSynthOutConnection::OpenJack(std::string& error) {
    std::string noServer;
    m_jack = CJackClient::Get(noServer);
    if (!m_jack)
        return false;
    m_rate = m_jack->GetRate();
    if (!MakeEngine(error)) {
        m_jack.reset();
        return false;
    }
    m_live.store(m_engine.get(), std::memory_order_release);
    m_jackAudio = m_jack->OpenAudio(*this, "Synth", error);
    if (!m_jackAudio) {
        m_jack.reset();
        return false;
    }
    return true;
}

CSynthOutConnection::~CSynthOutConnection() {
    if (m_jackAudio) {
        // As below, and not at all once the server is gone.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
        const auto running = [&] {
            return !m_jack->IsLost() && std::chrono::steady_clock::now() < deadline;
        };
        while (!m_ring.Empty() && running())
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        const uint64_t seen = m_periods.load(std::memory_order_acquire);
        while (m_periods.load(std::memory_order_acquire) < seen + 2 && running())
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        m_jack->Close(std::move(m_jackAudio)); // the process callback has let go
    }
    if (m_driver) {
        // Let the audio thread play what was sent last (the reset at stop),
        // bounded: a stalled driver must not hold up closing.
        if (m_live.load(std::memory_order_relaxed)) {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
            while (!m_ring.Empty() && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            const uint64_t seen = m_periods.load(std::memory_order_acquire);
            while (m_periods.load(std::memory_order_acquire) < seen + 2 &&
                   std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        delete_fluid_audio_driver(m_driver); // joins the audio thread
    }
    if (m_driverSettings)
        delete_fluid_settings(m_driverSettings);
    if (m_engine) {
        m_engine->Silence();
        CSynthBackend::Instance().ReturnEngine(std::move(m_engine), m_settings);
    }
}

bool CSynthOutConnection::SendAt(std::span<const uint8_t> bytes, int64_t dueMicros) {
    if (!m_ring.Push(dueMicros != 0 ? dueMicros : CSteadyPlayClock::Now(), bytes)) {
        m_error = Tr("CSynthBackend", "ZAV Synth: 送信待ちのメッセージが多すぎます");
        return false;
    }
    return true;
}

int CSynthOutConnection::Process(void* self, int len, int, float*[], int nout, float* out[]) {
    if (nout < 2)
        return FLUID_OK;
    auto* connection = static_cast<CSynthOutConnection*>(self);
    const int64_t start = CSteadyPlayClock::Now();
    const int result = connection->Render(len, out[0], out[1]);
    RecordStats(CSteadyPlayClock::Now() - start,
                static_cast<int64_t>(len * 1e6 / connection->m_rate));
    return result;
}

// JACK process thread.
bool CSynthOutConnection::Render(float* left, float* right, uint32_t frames,
                                 const CJackTimeMap& map) {
    const int64_t began = CSteadyPlayClock::Now();
    CSynthEngine* engine = m_live.load(std::memory_order_acquire);
    m_periods.fetch_add(1, std::memory_order_release);
    if (!engine) {
        std::fill(left, left + frames, 0.0f);
        std::fill(right, right + frames, 0.0f);
        return false;
    }
    int64_t done = 0;
    bool took = false;
    int64_t stamp = 0;
    while (m_ring.Peek(stamp)) {
        const int64_t due = map.OffsetOf(stamp);
        if (due >= frames)
            break;
        // Late ones go first; the order sent is kept.
        const int64_t offset = std::clamp<int64_t>(due, done, frames);
        engine->Render(left + done, right + done, static_cast<int>(offset - done));
        done = offset;
        m_ring.Pop(m_message);
        engine->Handle(m_message);
        took = true;
    }
    engine->Render(left + done, right + done, static_cast<int>(frames - done));
    RecordStats(CSteadyPlayClock::Now() - began,
                static_cast<int64_t>(frames * 1e6 / std::max(1.0, m_rate)));
    return took;
}

// Audio thread.
int CSynthOutConnection::Render(int len, float* left, float* right) {
    CSynthEngine* engine = m_live.load(std::memory_order_acquire);
    m_periods.fetch_add(1, std::memory_order_release);
    if (!engine || len <= 0)
        return FLUID_OK; // the buffers come zeroed
    // A message due at t sounds at t + one period: everything that fell due
    // during the last period finds its place in this one.
    const int64_t now = CSteadyPlayClock::Now();
    const int64_t periodMicros = static_cast<int64_t>(len * 1e6 / m_rate);
    int done = 0;
    int64_t stamp = 0;
    while (m_ring.Peek(stamp)) {
        // Far future (a clock that is not the steady clock): now.
        if (stamp > now + 1'000'000)
            stamp = now;
        const int64_t at = static_cast<int64_t>(
            static_cast<double>(stamp + periodMicros - now) * m_rate / 1e6 + 0.5);
        if (at >= len)
            break; // due in a later period
        const int offset = static_cast<int>(std::clamp<int64_t>(at, done, len));
        engine->Render(left + done, right + done, offset - done);
        done = offset;
        m_ring.Pop(m_message);
        engine->Handle(m_message);
    }
    engine->Render(left + done, right + done, len - done);
    return FLUID_OK;
}

void QuietJack(const char*) {}

void QuietAlsa(const char*, int, const char*, int, const char*, ...) {}

} // namespace

CSynthBackend& CSynthBackend::Instance() {
    static CSynthBackend backend;
    return backend;
}

CSynthBackend::CSynthBackend() {
    // Probing for a JACK server that is not there must print nothing.
    jack_set_error_function(&QuietJack);
    jack_set_info_function(&QuietJack);
    // So must trying ALSA on a machine without a sound card; the reason the
    // device cannot open is told in our own words.
    snd_lib_error_set_handler(&QuietAlsa);
    // libjack would start a JACK server when none runs; trying JACK must
    // never do that.
    setenv("JACK_NO_START_SERVER", "1", 0);
}

CSynthBackend::~CSynthBackend() = default;

CSynthBackend::AudioStats CSynthBackend::GetAudioStats() {
    AudioStats s;
    s.periods = g_stats.periods.load(std::memory_order_relaxed);
    s.late = g_stats.late.load(std::memory_order_relaxed);
    s.maxMicros = g_stats.maxMicros.load(std::memory_order_relaxed);
    s.totalMicros = g_stats.totalMicros.load(std::memory_order_relaxed);
    s.periodMicros = g_stats.periodMicros.load(std::memory_order_relaxed);
    return s;
}

void CSynthBackend::ResetAudioStats() {
    // A callback running meanwhile may leave its own figures: harmless.
    g_stats.periods.store(0, std::memory_order_relaxed);
    g_stats.late.store(0, std::memory_order_relaxed);
    g_stats.maxMicros.store(0, std::memory_order_relaxed);
    g_stats.totalMicros.store(0, std::memory_order_relaxed);
}

void CSynthBackend::SetSettings(const SynthSettings& settings) {
    std::unique_ptr<CSynthEngine> stale;
    std::lock_guard lock(m_mutex);
    m_settings = settings;
    // An engine kept for other settings would never be taken again, and may
    // hold a large SoundFont.
    if (m_idle && !(m_idleSettings == settings))
        stale = std::move(m_idle);
}

SynthSettings CSynthBackend::GetSettings() const {
    std::lock_guard lock(m_mutex);
    return m_settings;
}

void CSynthBackend::ListDevices(bool input, std::vector<MidiDeviceInfo>& out) {
    if (input)
        return;
    const SynthSettings settings = GetSettings();
    MidiDeviceInfo d;
    d.name = SynthSettings::kDeviceName;
    d.client = SynthSettings::kDeviceName;
    d.port = "GM";
    d.backend = this;
    const std::string soundFont = settings.ResolveSoundFont();
    if (CSynthEngine::CheckSoundFont(soundFont, d.problem))
        d.detail = "SoundFont : " + soundFont;
    out.push_back(std::move(d));
}

std::unique_ptr<CMidiOutConnection> CSynthBackend::OpenOutput(const std::string& name,
                                                              std::string& error) {
    if (name != SynthSettings::kDeviceName) {
        error = Tr("CSynthBackend", "デバイスが見つかりません: ") + name;
        return nullptr;
    }
    auto connection = std::make_unique<CSynthOutConnection>();
    if (!connection->Open(GetSettings(), error))
        return nullptr;
    return connection;
}

std::unique_ptr<CMidiInConnection> CSynthBackend::OpenInput(const std::string&, MidiInputHandler,
                                                            std::string& error) {
    error = Tr("CSynthBackend", "ZAV Synth は入力デバイスではありません");
    return nullptr;
}

std::unique_ptr<CSynthEngine> CSynthBackend::TakeEngine(const SynthSettings& settings,
                                                        double rate) {
    std::lock_guard lock(m_mutex);
    if (m_idle && m_idleSettings == settings && m_idle->GetSampleRate() == rate)
        return std::move(m_idle);
    return nullptr;
}

void CSynthBackend::ReturnEngine(std::unique_ptr<CSynthEngine> engine,
                                 const SynthSettings& settings) {
    std::lock_guard lock(m_mutex);
    m_idle = std::move(engine);
    m_idleSettings = settings;
}
