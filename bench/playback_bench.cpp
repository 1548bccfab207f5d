// Playback engine benchmarks: building the play list of a 1,000,000-event
// song, and playing a dense 20-second song to the virtual backend in real
// time, measuring how late each message left against its ideal time.
//
// BM_Playback20s/0 sends each message at its due time (an output that plays
// at once: lateness is the timer thread's). BM_Playback20s/1 plays to an
// output that plays at the stamp, as JACK, an ALSA queue and ZAV Synth do:
// messages go the send-ahead early (p50_us about minus send_ahead_us), and
// what counts is whether each was handed over before it was due (late_n
// handed over after their stamp; max_us negative when none was) and whether
// its stamp is its ideal time (stamp_err_us).
#include "midi/CMidiDevList.h"
#include "midi/CMidiInput.h"
#include "midi/CPlayer.h"
#include "midi/CSteadyPlayClock.h"
#include "midi/MidiDeviceSettings.h"
#include "midi/backend/CVirtualBackend.h"
#include "model/CSong.h"
#include "model/CTrackGuard.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <random>
#include <thread>

namespace {

constexpr uint16_t kTicksPerQuarter = 480;

CMidiEvent Event(uint32_t time, int status, int data1, int data2, uint32_t value = 0) {
    CMidiEvent e;
    e.time = time;
    e.status = static_cast<uint8_t>(status);
    e.data1 = static_cast<uint8_t>(data1);
    e.data2 = static_cast<uint8_t>(data2);
    e.value = value;
    return e;
}

CMidiEvent Tempo(CSong& song, uint32_t time, uint32_t us) {
    CMidiEvent e;
    e.Init(0x51, song);
    e.time = time;
    const uint8_t b[3] = {static_cast<uint8_t>(us >> 16), static_cast<uint8_t>(us >> 8),
                          static_cast<uint8_t>(us)};
    e.SetData(b, song);
    return e;
}

void Append(CSong& song, std::size_t track, std::vector<CMidiEvent>& events) {
    std::stable_sort(events.begin(), events.end(),
                     [](const CMidiEvent& a, const CMidiEvent& b) { return a.time < b.time; });
    CTrackGuard g(song.GetTrack(track));
    g->GetEvents().Reserve(events.size());
    for (const auto& e : events)
        g->InsertEvent(e, -1);
    g->SetEndTime(events.empty() ? 0 : events.back().time);
    g.SetChanged();
}

// 16 channels of 32nd notes at 240 beats per minute, a controller sweep per
// channel, 200 tempo changes and a system exclusive message every beat.
void MakeDenseSong(CSong& song, double seconds) {
    song.New();
    const uint32_t quarters = static_cast<uint32_t>(seconds * 4);
    const uint32_t end = quarters * kTicksPerQuarter;
    std::vector<CMidiEvent> conductor;
    for (int i = 0; i < 200; ++i)
        conductor.push_back(Tempo(song, end * i / 200, i % 2 ? 245'000 : 255'000));
    Append(song, 0, conductor);
    for (int ch = 0; ch < 16; ++ch) {
        std::vector<CMidiEvent> ev;
        for (uint32_t t = 0; t < end; t += kTicksPerQuarter / 8)
            ev.push_back(Event(t, 0x90, 36 + (t / 60 + ch * 5) % 60, 64 + ch, 50));
        for (uint32_t t = 0; t < end; t += 30)
            ev.push_back(Event(t + 7, 0xB0, 1, (t / 30) % 128));
        if (ch == 0)
            for (uint32_t t = 0; t < end; t += kTicksPerQuarter) {
                CMidiEvent sx;
                sx.Init(0xF0, song);
                sx.time = t + 13;
                const uint8_t data[] = {0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7};
                sx.SetData(data, song);
                ev.push_back(sx);
            }
        Append(song, static_cast<std::size_t>(ch + 1), ev);
    }
}

MidiDeviceSettings VirtualSettings() {
    setenv("ZAV_MIDI_BACKEND", "virtual", 1);
    CVirtualBackend::Instance().Reset();
    MidiDeviceSettings s;
    s.nameOut = "Virtual Out 1";
    return s;
}

void BM_BuildPlayList1M(benchmark::State& state) {
    const MidiDeviceSettings settings = VirtualSettings();
    CSong song;
    song.New();
    std::mt19937 rng(7);
    for (std::size_t track = 1; track <= 16; ++track) {
        std::vector<CMidiEvent> ev;
        uint32_t t = 0;
        for (int i = 0; i < 62'500; ++i) {
            t += rng() % 40;
            if (i % 4 == 0)
                ev.push_back(Event(t, 0xB0, 7, static_cast<int>(rng() % 128)));
            else
                ev.push_back(
                    Event(t, 0x90, 36 + static_cast<int>(rng() % 48), 100, 20 + rng() % 200));
        }
        Append(song, track, ev);
    }
    std::size_t entries = 0;
    for (auto _ : state) {
        // A start in the middle exercises the chase as well.
        CPlayer player(song, 300'000);
        player.GetPortMap().Build(settings, CMidiDevList());
        player.GetPortMap().Open();
        player.BuildPlayList();
        entries = player.GetPlayList().size();
        benchmark::DoNotOptimize(entries);
    }
    state.counters["entries"] = static_cast<double>(entries);
    state.counters["events/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * 1e6,
                                                    benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BuildPlayList1M)->Unit(benchmark::kMillisecond);

double Percentile(std::vector<double> v, double p) {
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[static_cast<std::size_t>(p * static_cast<double>(v.size() - 1))];
}

void BM_Playback20s(benchmark::State& state) {
    const MidiDeviceSettings settings = VirtualSettings();
    const bool timed = state.range(0) != 0;
    CVirtualBackend::Instance().SetDeliversAtStamp("Virtual Out 1", timed);
    CSong song;
    MakeDenseSong(song, 20.0);
    for (auto _ : state) {
        CVirtualBackend::Instance().ClearMessages();
        std::mutex m;
        std::condition_variable cv;
        bool ended = false;
        CPlayer::StartError error{};
        auto player = CPlayer::Launch(
            song, 0, settings,
            [&](const PlayNotice& n) {
                if (!n.ended)
                    return;
                std::lock_guard lock(m);
                ended = true;
                cv.notify_all();
            },
            error);
        if (!player) {
            state.SkipWithError("playback did not start");
            return;
        }
        {
            std::unique_lock lock(m);
            cv.wait(lock, [&] { return ended; });
        }
        const int64_t startClock = player->GetStartClock();
        const int64_t ahead = player->GetSendAhead();
        const auto sent = CVirtualBackend::Instance().GetMessages("Virtual Out 1");
        double stampError = 0;
        int late = 0;
        // The ideal time of every entry that sends, from the song's tempo map in
        // floating point, independent of the engine's integer arithmetic.
        std::vector<double> lateness;
        double segmentUs = 0;
        double usPerQuarter = 500'000;
        uint32_t segmentTick = 0;
        std::size_t next = 0;
        for (const PlayEvent& e : player->GetPlayList()) {
            const double ideal = segmentUs + static_cast<double>(e.time - segmentTick) *
                                                 usPerQuarter / kTicksPerQuarter;
            if ((e.message & 0xFF) == 0xFF) {
                if (((e.message >> 8) & 0xFF) == 0x51) {
                    segmentUs = ideal;
                    segmentTick = e.time;
                    usPerQuarter = e.data;
                }
                continue;
            }
            if (next >= sent.size())
                break;
            const VirtualMidiMessage& got = sent[next++];
            // Against the due time (timed: about the send-ahead early).
            lateness.push_back(static_cast<double>(got.time - startClock) - ideal);
            if (timed) {
                stampError = std::max(
                    stampError, std::abs(static_cast<double>(got.stamp - startClock) - ideal));
                late += got.time > got.stamp;
            }
        }
        player.reset();
        if (std::getenv("ZAV_BENCH_DETAIL")) {
            std::vector<std::pair<double, std::size_t>> worst;
            for (std::size_t i = 0; i < lateness.size(); ++i)
                worst.emplace_back(lateness[i], i);
            std::sort(worst.rbegin(), worst.rend());
            for (std::size_t i = 0; i < 8 && i < worst.size(); ++i)
                std::printf("late %.0f us at message %zu\n", worst[i].first, worst[i].second);
        }
        double sum = 0;
        for (double l : lateness)
            sum += l;
        const std::size_t n = lateness.size();
        const std::size_t k = std::min<std::size_t>(100, n);
        const double drift =
            Percentile({lateness.end() - static_cast<std::ptrdiff_t>(k), lateness.end()}, 0.5) -
            Percentile({lateness.begin(), lateness.begin() + static_cast<std::ptrdiff_t>(k)}, 0.5);
        state.counters["messages"] = static_cast<double>(n);
        state.counters["mean_us"] = n ? sum / static_cast<double>(n) : 0;
        state.counters["p50_us"] = Percentile(lateness, 0.5);
        state.counters["p99_us"] = Percentile(lateness, 0.99);
        state.counters["max_us"] = n ? *std::max_element(lateness.begin(), lateness.end()) : 0;
        state.counters["drift_us"] = drift;
        if (timed) {
            state.counters["send_ahead_us"] = static_cast<double>(ahead);
            state.counters["late_n"] = late;
            state.counters["stamp_err_us"] = stampError;
        }
    }
    CVirtualBackend::Instance().SetDeliversAtStamp("Virtual Out 1", false);
}
BENCHMARK(BM_Playback20s)->Arg(0)->Arg(1)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

// The timer thread alone, no player and no device: a timer every millisecond
// for 20 s, each callback's lateness against its due time. The argument is
// the clock's last stretch spun instead of slept (µs; 0: the bare wake-up of
// the system, as cyclictest measures it). What BM_Playback20s/0 shows beyond
// this is the player's; what this shows is the machine's.
void BM_ClockWakeups(benchmark::State& state) {
    constexpr int kTimers = 20'000;
    for (auto _ : state) {
        CSteadyPlayClock clock(state.range(0));
        std::vector<int64_t> late;
        late.reserve(kTimers);
        std::mutex m;
        std::condition_variable cv;
        bool done = false;
        const int64_t start = clock.NowMicros() + 10'000;
        std::function<void(int)> arm = [&](int i) {
            const int64_t due = start + int64_t{i} * 1000;
            clock.SetTimer(due, [&, i, due] {
                late.push_back(clock.NowMicros() - due);
                if (i + 1 < kTimers) {
                    arm(i + 1);
                    return;
                }
                std::lock_guard lock(m);
                done = true;
                cv.notify_all();
            });
        };
        arm(0);
        {
            std::unique_lock lock(m);
            cv.wait(lock, [&] { return done; });
        }
        clock.Close();
        std::vector<double> v(late.begin(), late.end());
        state.counters["priority"] = clock.GetRealtimePriority();
        state.counters["p50_us"] = Percentile(v, 0.5);
        state.counters["p99_us"] = Percentile(v, 0.99);
        state.counters["max_us"] = v.empty() ? 0 : *std::max_element(v.begin(), v.end());
        state.counters["over_1ms"] =
            static_cast<double>(std::count_if(v.begin(), v.end(), [](double l) { return l > 1000; }));
    }
}
BENCHMARK(BM_ClockWakeups)->Arg(0)->Arg(200)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

// Thru: from the moment a message enters the input callback until the thru
// device has sent it (virtual backend; the stamp is taken where the output
// records it). The receiver hands every message on as the UI's queued call
// would, to a consumer thread that stands in for the UI.
void BM_ThruLatency(benchmark::State& state) {
    setenv("ZAV_MIDI_BACKEND", "virtual", 1);
    CVirtualBackend& v = CVirtualBackend::Instance();
    v.Reset();
    const auto nanos = [] {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    };
    v.SetTimeSource(nanos);
    MidiDeviceSettings settings;
    settings.nameIn = "Virtual In 1";
    settings.nameThru = "Virtual Out 2";
    CMidiInput input(settings);
    std::mutex m;
    std::condition_variable cv;
    std::vector<uint32_t> queue;
    bool quit = false;
    input.SetReceiver([&](uint32_t message, int64_t) {
        std::lock_guard lock(m);
        queue.push_back(message);
        cv.notify_one();
    });
    std::thread ui([&] {
        std::unique_lock lock(m);
        while (!quit) {
            cv.wait(lock, [&] { return quit || !queue.empty(); });
            std::vector<uint32_t> take;
            take.swap(queue);
            lock.unlock();
            for (uint32_t msg : take)
                input.OnShortMessage(msg);
            lock.lock();
        }
    });
    if (!input.Open()) {
        state.SkipWithError("input did not open");
        return;
    }
    constexpr int kMessages = 20'000;
    for (auto _ : state) {
        v.ClearMessages();
        std::vector<int64_t> fed;
        fed.reserve(kMessages);
        for (int i = 0; i < kMessages; ++i) {
            const uint8_t msg[3] = {static_cast<uint8_t>(i % 2 ? 0x80 : 0x90),
                                    static_cast<uint8_t>(36 + i % 48), 100};
            fed.push_back(nanos());
            v.Feed("Virtual In 1", msg);
            // A keyboard played hard sends a few thousand messages a second.
            const int64_t until = fed.back() + 200'000;
            while (nanos() < until) {
            }
        }
        const auto sent = v.GetMessages("Virtual Out 2");
        std::vector<double> latency;
        for (std::size_t i = 0; i < sent.size() && i < fed.size(); ++i)
            latency.push_back(static_cast<double>(sent[i].time - fed[i]) / 1000.0);
        state.counters["messages"] = static_cast<double>(latency.size());
        state.counters["p50_us"] = Percentile(latency, 0.5);
        state.counters["p99_us"] = Percentile(latency, 0.99);
        state.counters["max_us"] =
            latency.empty() ? 0 : *std::max_element(latency.begin(), latency.end());
    }
    input.Close();
    {
        std::lock_guard lock(m);
        quit = true;
    }
    cv.notify_all();
    ui.join();
    v.Reset();
}
BENCHMARK(BM_ThruLatency)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

} // namespace

BENCHMARK_MAIN();
