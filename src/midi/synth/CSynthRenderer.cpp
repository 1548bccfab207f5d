#include "midi/synth/CSynthRenderer.h"

#include "midi/CMidiDevList.h"
#include "midi/CPlayClock.h"
#include "midi/CPlayer.h"
#include "midi/MidiDeviceSettings.h"
#include "midi/backend/CMidiBackend.h"
#include "midi/synth/CExactSynth.h"
#include "midi/synth/CSampleScratch.h"
#include "midi/synth/CSynthEngine.h"
#include "midi/synth/CWavWriter.h"
#include "model/CSong.h"
#include "util/Tr.h"

#include <fluidsynth.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include <sched.h>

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

// Renders `messages` chunk by chunk until the queue is stopped: the messages
// of each frame are applied when rendering has reached it.
template <typename Synth>
void Produce(const std::vector<Timeline::Message>& messages, const std::vector<uint8_t>& bytes,
             CChunkQueue& queue, Synth&& renderSpan,
             const std::function<void(std::span<const uint8_t>)>& handle) {
    std::size_t next = 0;
    uint64_t cursor = 0;
    std::vector<float> left(kChunk), right(kChunk);
    while (true) {
        const uint64_t end = cursor + kChunk;
        uint64_t at = cursor;
        while (at < end) {
            uint64_t stop = end;
            if (next < messages.size())
                stop = std::min(stop, std::max(at, messages[next].frame));
            if (stop > at) {
                renderSpan(left.data() + (at - cursor), right.data() + (at - cursor),
                           static_cast<int>(stop - at));
                at = stop;
            }
            while (next < messages.size() && messages[next].frame <= at) {
                const auto& m = messages[next++];
                handle({bytes.data() + m.offset, m.length});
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

// What one channel costs to render, roughly: the frames its notes sound,
// each with half a second of release.
std::array<double, 16> ChannelLoads(const Timeline& timeline, int sampleRate) {
    std::array<double, 16> load{};
    std::array<uint64_t, 16 * 128> on{};
    std::array<bool, 16 * 128> sounding{};
    const double release = sampleRate / 2.0;
    for (const Timeline::Message& m : timeline.messages) {
        const uint8_t* b = timeline.bytes.data() + m.offset;
        const uint8_t kind = b[0] & 0xF0;
        if (m.length < 3 || (kind != 0x90 && kind != 0x80))
            continue;
        const int ch = b[0] & 0x0F;
        const std::size_t key = static_cast<std::size_t>(ch * 128 + (b[1] & 0x7F));
        if (sounding[key]) {
            load[ch] += static_cast<double>(m.frame - on[key]) + release;
            sounding[key] = false;
        }
        if (kind == 0x90 && b[2] != 0) {
            on[key] = m.frame;
            sounding[key] = true;
        }
    }
    const uint64_t last = timeline.messages.empty() ? 0 : timeline.messages.back().frame;
    for (std::size_t key = 0; key < sounding.size(); ++key)
        if (sounding[key])
            load[key / 128] += static_cast<double>(last - on[key]) + release;
    return load;
}

// The channels split into at most `wanted` groups of about equal load (the
// heaviest channel first, each to the lightest group); channels without notes
// go to the first. The group of each channel; `groups` is how many are used.
std::array<int, 16> SplitChannels(const Timeline& timeline, int sampleRate, int wanted,
                                  int& groups) {
    const std::array<double, 16> load = ChannelLoads(timeline, sampleRate);
    std::array<int, 16> order{};
    for (int ch = 0; ch < 16; ++ch)
        order[ch] = ch;
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return load[a] > load[b]; });
    const int playing =
        static_cast<int>(std::count_if(load.begin(), load.end(), [](double l) { return l > 0; }));
    groups = std::clamp(std::min(wanted, playing), 1, 16);
    std::array<int, 16> group{};
    std::vector<double> total(static_cast<std::size_t>(groups), 0.0);
    for (int ch : order) {
        if (load[ch] <= 0)
            break;
        const auto lightest = std::min_element(total.begin(), total.end()) - total.begin();
        group[ch] = static_cast<int>(lightest);
        total[static_cast<std::size_t>(lightest)] += load[ch];
    }
    return group;
}

// One channel group: its messages, its voices and its effects engine, each
// rendered on a thread of its own.
struct Group {
    std::vector<Timeline::Message> messages;
    CExactSynth voices;
    std::unique_ptr<CSynthEngine> effects;
    CChunkQueue dryQueue, fxQueue;
    std::thread dryThread, fxThread;
};

void RenderEffects(CSynthEngine& effects, std::vector<float>& dry, std::vector<float>& fx, float* l,
                   float* r, int n) {
    // Dry output goes to scratch; the returns are the result.
    const auto size = static_cast<std::size_t>(n);
    // libfluidsynth adds into the buffers.
    std::fill(fx.begin(), fx.begin() + 4 * n, 0.0f);
    std::fill(dry.begin(), dry.begin() + 2 * n, 0.0f);
    float* dryOut[2] = {dry.data(), dry.data() + size};
    float* fxOut[4] = {fx.data(), fx.data() + size, fx.data() + 2 * size, fx.data() + 3 * size};
    fluid_synth_process(effects.GetSynth(), n, 4, fxOut, 2, dryOut);
    for (std::size_t i = 0; i < size; ++i) {
        l[i] = fxOut[0][i] + fxOut[2][i];
        r[i] = fxOut[1][i] + fxOut[3][i];
    }
}

} // namespace

int CSynthRenderer::DefaultGroups() {
    // A group keeps two threads busy (its dry engines and its effects
    // engine), so a group per core oversubscribes: on 2 cores two groups
    // were no faster than one within the noise, took 5-20 % more CPU and
    // 18-43 MB more memory. The cores counted are those we may run on.
    cpu_set_t set;
    CPU_ZERO(&set);
    const int cores = ::sched_getaffinity(0, sizeof set, &set) == 0
                          ? CPU_COUNT(&set)
                          : static_cast<int>(std::thread::hardware_concurrency());
    return std::clamp(cores / 2, 1, 16);
}

CSynthRenderer::Result CSynthRenderer::Render(CSong& song, const SynthSettings& settings,
                                              const Options& options, Sink sink) {
    Result result;
    Timeline timeline;
    if (!BuildTimeline(song, options, timeline)) {
        result.error = Tr("CSynthRenderer", "演奏するイベントがありません");
        return result;
    }
    int count = 1;
    const std::array<int, 16> groupOf = SplitChannels(
        timeline, options.sampleRate, options.groups > 0 ? options.groups : DefaultGroups(), count);
    std::vector<std::unique_ptr<Group>> groups;
    // Every engine plays the SoundFont that the first one loaded: they go
    // before it.
    struct Releaser {
        std::vector<std::unique_ptr<Group>>& groups;
        ~Releaser() {
            while (!groups.empty())
                groups.pop_back();
        }
    } releaser{groups};
    for (int g = 0; g < count; ++g) {
        auto group = std::make_unique<Group>();
        const CSynthEngine* lender = g == 0 ? nullptr : &groups.front()->voices.GetFirstEngine();
        if (!group->voices.Create(settings, options.sampleRate, result.error, lender))
            return result;
        // The effects: an ordinary engine that plays the group's channels too
        // (on its own 64-sample grid, with cheaper interpolation: only its
        // effect returns are heard). Reverb and chorus are linear and the
        // same in every group's engine, so the groups' returns add up to
        // those of one engine.
        if (settings.reverb || settings.chorus) {
            group->effects = std::make_unique<CSynthEngine>();
            const CSynthEngine& owner =
                g == 0 ? group->voices.GetFirstEngine() : groups.front()->voices.GetFirstEngine();
            if (!group->effects->CreateSharing(owner, settings, options.sampleRate, result.error))
                return result;
            fluid_synth_set_interp_method(group->effects->GetSynth(), -1, FLUID_INTERP_LINEAR);
        }
        groups.push_back(std::move(group));
    }
    for (const Timeline::Message& m : timeline.messages) {
        const uint8_t status = timeline.bytes[m.offset];
        if (status < 0xF0) {
            groups[static_cast<std::size_t>(groupOf[status & 0x0F])]->messages.push_back(m);
        } else {
            for (auto& g : groups)
                g->messages.push_back(m);
        }
    }

    for (auto& gp : groups) {
        Group& g = *gp;
        g.dryThread = std::thread([&] {
            Produce(
                g.messages, timeline.bytes, g.dryQueue,
                [&](float* l, float* r, int n) { g.voices.Render(l, r, n); },
                [&](std::span<const uint8_t> m) { g.voices.Handle(m); });
        });
        if (g.effects) {
            g.fxThread = std::thread([&] {
                std::vector<float> dry(2 * kChunk), fx(4 * kChunk);
                Produce(
                    g.messages, timeline.bytes, g.fxQueue,
                    [&](float* l, float* r, int n) { RenderEffects(*g.effects, dry, fx, l, r, n); },
                    [&](std::span<const uint8_t> m) { g.effects->Handle(m); });
            });
        }
    }

    const uint64_t lastEvent = timeline.messages.back().frame;
    const uint64_t limit = lastEvent + static_cast<uint64_t>(std::max(0.0, options.maxTailSeconds) *
                                                             options.sampleRate);
    uint64_t cursor = 0;
    bool failed = false;
    bool cancelled = false;
    bool done = false;
    while (!done) {
        std::vector<float> chunk;
        for (auto& g : groups) {
            for (CChunkQueue* queue : {&g->dryQueue, &g->fxQueue}) {
                if (queue == &g->fxQueue && !g->effects)
                    continue;
                std::vector<float> part = queue->Pop();
                if (chunk.empty()) {
                    chunk = std::move(part);
                    continue;
                }
                for (std::size_t i = 0; i < chunk.size(); ++i)
                    chunk[i] += part[i];
            }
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
            if (peak < CSynthRenderer::kSilence) {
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
    for (auto& g : groups) {
        g->dryQueue.Stop();
        g->fxQueue.Stop();
    }
    for (auto& g : groups) {
        g->dryThread.join();
        if (g->fxThread.joinable())
            g->fxThread.join();
    }
    if (failed || cancelled) {
        result.error = cancelled ? Tr("CSynthRenderer", "中断しました")
                                 : Tr("CSynthRenderer", "書き込みに失敗しました");
        return result;
    }
    if (options.progress)
        options.progress(1.0);
    result.ok = true;
    result.frames = cursor;
    result.lastEventFrame = lastEvent;
    result.groups = count;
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
    if (!wav.Open(target, options.sampleRate, options.floatSamples, options.waitForReader)) {
        result.error = wav.GetError();
        return result;
    }
    if (options.normalize) {
        // Beside the file, whose disk takes the result anyway; a stream has
        // no folder of its own ("/dev", "/proc/self/fd"): the song's work
        // folder then, which later runs clean up.
        const std::filesystem::path folder =
            wav.IsStream() ? song.GetTempDir() : wav.GetTarget().parent_path();
        if (!RenderNormalized(song, settings, options, folder, wav, result))
            return result;
    } else {
        result = Render(song, settings, options, [&wav](const float* frames, std::size_t n) {
            return wav.Write(frames, n);
        });
        if (!result.ok) {
            if (!wav.GetError().empty())
                result.error = wav.GetError();
            return result; // the writer removes its temporary file
        }
    }
    if (!wav.Commit()) {
        result.ok = false;
        result.error = wav.GetError();
        return result;
    }
    result.peak = wav.GetPeak();
    result.overFullScale = wav.GetOverFullScale();
    return result;
}

double CSynthRenderer::NormalizeGain(float peak, bool floatSamples) {
    // Scaling silence up would only make its noise loud.
    if (!(peak >= kSilence))
        return 1.0;
    // The peak lands on -1 dBFS or just below it, never above: in 16-bit on
    // the largest sample value not above it (29203), which the writer's
    // rounding then hits exactly; in float on the largest float not above it.
    if (!floatSamples)
        return std::floor(kNormalPeak * 32767.0) / 32767.0 / static_cast<double>(peak);
    float target = static_cast<float>(kNormalPeak);
    if (target > kNormalPeak)
        target = std::nextafter(target, 0.0f);
    return static_cast<double>(target) / static_cast<double>(peak);
}

bool CSynthRenderer::RenderNormalized(CSong& song, const SynthSettings& settings,
                                      const Options& options, const std::filesystem::path& folder,
                                      CWavWriter& wav, Result& result) {
    CSampleScratch scratch;
    if (!scratch.Open(folder)) {
        result.error = scratch.GetError();
        return false;
    }
    // Rendering is most of the work; writing the scaled file the rest.
    constexpr double kRenderShare = 0.9;
    Options first = options;
    if (options.progress)
        first.progress = [&options](double done) { return options.progress(done * kRenderShare); };
    float peak = 0;
    result = Render(song, settings, first, [&](const float* frames, std::size_t n) {
        for (std::size_t i = 0; i < 2 * n; ++i)
            peak = std::max(peak, std::fabs(frames[i]));
        return scratch.Write(frames, n);
    });
    if (!result.ok) {
        if (!scratch.GetError().empty())
            result.error = scratch.GetError();
        return false;
    }
    result.gain = NormalizeGain(peak, options.floatSamples);
    wav.SetLength(scratch.GetFrames());
    if (!scratch.Rewind()) {
        result.ok = false;
        result.error = scratch.GetError();
        return false;
    }
    std::vector<float> chunk(2 * static_cast<std::size_t>(kChunk));
    uint64_t written = 0;
    while (true) {
        std::size_t got = 0;
        if (!scratch.Read(chunk.data(), kChunk, got)) {
            result.ok = false;
            result.error = scratch.GetError();
            return false;
        }
        if (got == 0)
            break;
        for (std::size_t i = 0; i < 2 * got; ++i)
            chunk[i] = static_cast<float>(chunk[i] * result.gain);
        if (!wav.Write(chunk.data(), got)) {
            result.ok = false;
            result.error = wav.GetError();
            return false;
        }
        written += got;
        if (options.progress &&
            !options.progress(kRenderShare + (1 - kRenderShare) * static_cast<double>(written) /
                                                 static_cast<double>(scratch.GetFrames()))) {
            result.ok = false;
            result.error = Tr("CSynthRenderer", "中断しました");
            return false;
        }
    }
    return true;
}
