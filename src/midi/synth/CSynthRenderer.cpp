#include "midi/synth/CSynthRenderer.h"

#include "midi/CMidiDevList.h"
#include "midi/CPlayClock.h"
#include "midi/CPlayer.h"
#include "midi/MidiDeviceSettings.h"
#include "midi/backend/CMidiBackend.h"
#include "midi/synth/CExactSynth.h"
#include "midi/synth/CSynthEngine.h"
#include "midi/synth/CWavWriter.h"
#include "model/CSong.h"

#include <fluidsynth.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// The player is only asked for its play list; no timer ever runs.
class CNoClock : public CPlayClock {
public:
    int64_t NowMicros() const override { return 0; }
    bool SetTimer(int64_t, Callback) override { return false; }
    void Close() override {}
};

// Every message the song sends, at the frame it sounds.
struct Timeline {
    struct Message {
        uint64_t frame;
        uint32_t offset; // into bytes
        uint32_t length;
    };
    std::vector<Message> messages;
    std::vector<uint8_t> bytes;
    uint64_t frame = 0; // where the messages being sent now go
};

// The one output device of the player's port map, so that chasing and sending
// go through the same code as in playback.
class CTimelineConnection : public CMidiOutConnection {
public:
    explicit CTimelineConnection(Timeline& timeline) : m_timeline(timeline) {}
    bool Send(std::span<const uint8_t> bytes) override {
        m_timeline.messages.push_back({m_timeline.frame,
                                       static_cast<uint32_t>(m_timeline.bytes.size()),
                                       static_cast<uint32_t>(bytes.size())});
        m_timeline.bytes.insert(m_timeline.bytes.end(), bytes.begin(), bytes.end());
        return true;
    }
    const std::string& GetError() const override { return m_error; }

private:
    Timeline& m_timeline;
    std::string m_error;
};

class CTimelineBackend : public CMidiBackend {
public:
    explicit CTimelineBackend(Timeline& timeline) : m_timeline(timeline) {}
    const char* GetName() const override { return SynthSettings::kDeviceName; }
    bool IsAvailable() override { return true; }
    void ListDevices(bool, std::vector<MidiDeviceInfo>&) override {}
    std::unique_ptr<CMidiOutConnection> OpenOutput(const std::string&, std::string&) override {
        return std::make_unique<CTimelineConnection>(m_timeline);
    }
    std::unique_ptr<CMidiInConnection> OpenInput(const std::string&, MidiInputHandler,
                                                 std::string& error) override {
        error = "no input";
        return nullptr;
    }

private:
    Timeline& m_timeline;
};

// The play list exactly as the player builds and sends it, with each entry
// at the frame of the player's due time. False when there is nothing to play.
bool BuildTimeline(CSong& song, const CSynthRenderer::Options& options, Timeline& timeline) {
    CTimelineBackend backend(timeline);
    MidiDeviceInfo device;
    device.name = SynthSettings::kDeviceName;
    device.client = SynthSettings::kDeviceName;
    device.backend = &backend;
    MidiDeviceSettings ports;
    ports.nameOut = device.name;

    CPlayer player(song, options.startTick, std::make_unique<CNoClock>());
    COutPortMap& map = player.GetPortMap();
    map.Build(ports, CMidiDevList({}, {device}));
    if (map.Open() == 0)
        return false;
    player.BuildPlayList();
    const std::vector<PlayEvent>& list = player.GetPlayList();
    if (list.empty())
        return false;
    timeline.messages.reserve(list.size());
    const uint16_t tpq = std::max<uint16_t>(1, song.GetTicksPerQuarter());
    int64_t usPerQuarter = 500'000;
    int64_t baseClock = 0;
    uint32_t baseTick = 0;
    CMidiOutDev& out = map.GetDevice(0);
    for (const PlayEvent& e : list) {
        const int64_t due = CPlayer::DueMicros(e.time, baseTick, baseClock, usPerQuarter, tpq);
        timeline.frame = CSynthRenderer::FrameAt(due, options.sampleRate);
        const uint8_t status = static_cast<uint8_t>(e.message);
        if (status == 0xFF) {
            if (e.message == CPlayer::kChaseMarker) {
                map.GetChaseState(0).Send(out);
            } else if (((e.message >> 8) & 0xFF) == 0x51 && e.data != 0) {
                baseClock = due;
                baseTick = e.time;
                usPerQuarter = e.data;
            }
        } else if (map.DeviceFor(e.port)) {
            if (status == 0xF0 || status == 0xF7)
                out.LongMsg(player.GetLongMsg(e.data));
            else
                out.ShortMsg(e.message);
        }
    }
    // Closing resets the device; those messages are not part of the song.
    const std::size_t kept = timeline.messages.size();
    map.ResetAll();
    timeline.messages.resize(kept);
    return true;
}

constexpr int kChunk = 8192;
constexpr std::size_t kQueueDepth = 4;
// Below -90 dBFS counts as silence for the end of the tail.
constexpr float kSilence = 3.2e-5f;
constexpr int kQuietBlock = 4096;

// Chunks of interleaved stereo frames from a producer thread, in order.
class CChunkQueue {
public:
    // Producer: false when the consumer has stopped.
    bool Push(std::vector<float> chunk) {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_stopped || m_chunks.size() < kQueueDepth; });
        if (m_stopped)
            return false;
        m_chunks.push_back(std::move(chunk));
        m_changed.notify_all();
        return true;
    }
    std::vector<float> Pop() {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return !m_chunks.empty(); });
        std::vector<float> chunk = std::move(m_chunks.front());
        m_chunks.pop_front();
        m_changed.notify_all();
        return chunk;
    }
    void Stop() {
        std::lock_guard lock(m_mutex);
        m_stopped = true;
        m_changed.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::vector<float>> m_chunks;
    bool m_stopped = false;
};

// Renders the timeline chunk by chunk until the queue is stopped: the
// messages of each frame are applied when rendering has reached it.
template <typename Synth>
void Produce(const Timeline& timeline, CChunkQueue& queue, Synth&& renderSpan,
             const std::function<void(std::span<const uint8_t>)>& handle) {
    std::size_t next = 0;
    uint64_t cursor = 0;
    std::vector<float> left(kChunk), right(kChunk);
    while (true) {
        const uint64_t end = cursor + kChunk;
        uint64_t at = cursor;
        while (at < end) {
            uint64_t stop = end;
            if (next < timeline.messages.size())
                stop = std::min(stop, std::max(at, timeline.messages[next].frame));
            if (stop > at) {
                renderSpan(left.data() + (at - cursor), right.data() + (at - cursor),
                           static_cast<int>(stop - at));
                at = stop;
            }
            while (next < timeline.messages.size() && timeline.messages[next].frame <= at) {
                const auto& m = timeline.messages[next++];
                handle({timeline.bytes.data() + m.offset, m.length});
            }
        }
        std::vector<float> chunk(2 * kChunk);
        for (int i = 0; i < kChunk; ++i) {
            chunk[2 * i] = left[i];
            chunk[2 * i + 1] = right[i];
        }
        if (!queue.Push(std::move(chunk)))
            return;
        cursor = end;
    }
}

} // namespace

CSynthRenderer::Result CSynthRenderer::Render(CSong& song, const SynthSettings& settings,
                                              const Options& options, Sink sink) {
    Result result;
    Timeline timeline;
    if (!BuildTimeline(song, options, timeline)) {
        result.error = "演奏するイベントがありません";
        return result;
    }
    CExactSynth voices;
    if (!voices.Create(settings, options.sampleRate, result.error))
        return result;
    // The effects: an ordinary engine that plays everything too (on its own
    // 64-sample grid, with cheaper interpolation: only its effect returns are
    // heard).
    std::unique_ptr<CSynthEngine> effects;
    if (settings.reverb || settings.chorus) {
        effects = std::make_unique<CSynthEngine>();
        SynthSettings fx = settings;
        if (!effects->CreateSharing(voices.GetFirstEngine(), fx, options.sampleRate, result.error))
            return result;
        fluid_synth_set_interp_method(effects->GetSynth(), -1, FLUID_INTERP_LINEAR);
    }

    CChunkQueue dryQueue, fxQueue;
    std::thread dryThread([&] {
        Produce(
            timeline, dryQueue, [&](float* l, float* r, int n) { voices.Render(l, r, n); },
            [&](std::span<const uint8_t> m) { voices.Handle(m); });
    });
    std::thread fxThread;
    if (effects) {
        fxThread = std::thread([&] {
            std::vector<float> dry(2 * kChunk), fx(4 * kChunk);
            Produce(
                timeline, fxQueue,
                [&](float* l, float* r, int n) {
                    // Dry output goes to scratch; the returns are the result.
                    const auto size = static_cast<std::size_t>(n);
                    // libfluidsynth adds into the buffers.
                    std::fill(fx.begin(), fx.begin() + 4 * n, 0.0f);
                    std::fill(dry.begin(), dry.begin() + 2 * n, 0.0f);
                    float* dryOut[2] = {dry.data(), dry.data() + size};
                    float* fxOut[4] = {fx.data(), fx.data() + size, fx.data() + 2 * size,
                                       fx.data() + 3 * size};
                    fluid_synth_process(effects->GetSynth(), n, 4, fxOut, 2, dryOut);
                    for (std::size_t i = 0; i < size; ++i) {
                        l[i] = fxOut[0][i] + fxOut[2][i];
                        r[i] = fxOut[1][i] + fxOut[3][i];
                    }
                },
                [&](std::span<const uint8_t> m) { effects->Handle(m); });
        });
    }

    const uint64_t lastEvent = timeline.messages.back().frame;
    const uint64_t limit = lastEvent + static_cast<uint64_t>(std::max(0.0, options.maxTailSeconds) *
                                                             options.sampleRate);
    uint64_t cursor = 0;
    bool failed = false;
    bool cancelled = false;
    bool done = false;
    while (!done) {
        std::vector<float> chunk = dryQueue.Pop();
        if (effects) {
            const std::vector<float> fx = fxQueue.Pop();
            for (std::size_t i = 0; i < chunk.size(); ++i)
                chunk[i] += fx[i];
        }
        // Past the last event, the first quiet stretch ends the song: after
        // the last note-off everything only decays.
        std::size_t frames = kChunk;
        for (std::size_t b = 0; b < kChunk; b += kQuietBlock) {
            if (cursor + b <= lastEvent)
                continue;
            float peak = 0;
            for (std::size_t i = 2 * b; i < 2 * (b + kQuietBlock); ++i)
                peak = std::max(peak, std::fabs(chunk[i]));
            if (peak < kSilence) {
                frames = b + kQuietBlock;
                done = true;
                break;
            }
        }
        if (cursor + frames >= limit) {
            frames = static_cast<std::size_t>(limit - cursor);
            done = true;
        }
        if (!sink(chunk.data(), frames)) {
            failed = true;
            break;
        }
        cursor += frames;
        if (options.progress &&
            !options.progress(
                std::min(0.99, static_cast<double>(cursor) /
                                   static_cast<double>(std::max<uint64_t>(1, lastEvent))))) {
            cancelled = true;
            break;
        }
    }
    dryQueue.Stop();
    fxQueue.Stop();
    dryThread.join();
    if (fxThread.joinable())
        fxThread.join();
    if (failed || cancelled) {
        result.error = cancelled ? "中断しました" : "書き込みに失敗しました";
        return result;
    }
    if (options.progress)
        options.progress(1.0);
    result.ok = true;
    result.frames = cursor;
    result.lastEventFrame = lastEvent;
    return result;
}

CSynthRenderer::Result CSynthRenderer::RenderToFile(CSong& song, const SynthSettings& settings,
                                                    const Options& options,
                                                    const std::filesystem::path& target) {
    Result result;
    // The SoundFont first: its message is the one that matters.
    if (!CSynthEngine::CheckSoundFont(settings.ResolveSoundFont(), result.error))
        return result;
    CWavWriter wav;
    if (!wav.Open(target, options.sampleRate, options.floatSamples)) {
        result.error = wav.GetError();
        return result;
    }
    result = Render(song, settings, options,
                    [&wav](const float* frames, std::size_t n) { return wav.Write(frames, n); });
    if (!result.ok) {
        if (!wav.GetError().empty())
            result.error = wav.GetError();
        return result; // the writer removes its temporary file
    }
    if (!wav.Commit()) {
        result.ok = false;
        result.error = wav.GetError();
    }
    return result;
}
