// The UI while the 1.5 M-event bench song starts playing: a 1 ms timer on the
// UI thread records the longest gap between its ticks (an event-loop stall)
// while "MIDI演奏" builds the play list and the first second plays, with the
// positions arriving through the player's mailbox; and how late the first
// messages leave against their due time (first_late_us: the start's own work
// after it read the clock). Virtual MIDI system, offscreen Qt.
// Recording: messages fed from a thread of their own (as a backend's input
// thread would) at a given rate or as fast as it can, the UI thread draining
// them into the take; none may be lost and the loop may not stall.
// Also: how long "ZAV Synth 設定" takes to open (it asks libfluidsynth for
// its drivers and looks for the system's SoundFont).
#include "BenchTracks.h"

#include "midi/MidiDeviceSettings.h"
#include "midi/RecordSettings.h"
#include "midi/backend/CVirtualBackend.h"
#include "mididlg/CMidiController.h"
#include "mididlg/CSynthDlg.h"
#include "model/CSong.h"
#include "model/CTrackGuard.h"
#include "ui/CAsker.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <thread>

#include <sys/resource.h>

namespace {

void MakeBenchSong(CSong& song) {
    song.New();
    for (std::size_t t = 1; t <= 16; ++t) {
        CTrackGuard g(song.GetTrack(t));
        g->SetEndTime(AppendDenseEvents(g->GetEvents(), 93'750, static_cast<unsigned>(t)));
        g.SetChanged();
    }
}

int64_t ThreadCpuNanos() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return int64_t{ts.tv_sec} * 1'000'000'000 + ts.tv_nsec;
}

// Runs the event loop for `ms` with `work` started from it at once; returns
// the longest gap between ticks of a 1 ms timer, in wall time and in the UI
// thread's CPU time. On a shared machine the wall figure includes the time
// the thread waited for a core; the CPU figure is the work done without
// returning to the loop.
template <class Work> std::pair<double, double> LongestStallMs(int ms, Work work) {
    QElapsedTimer clock;
    clock.start();
    qint64 last = clock.nsecsElapsed();
    int64_t lastCpu = ThreadCpuNanos();
    qint64 worst = 0;
    int64_t worstCpu = 0;
    const auto tick = [&] {
        const qint64 t = clock.nsecsElapsed();
        const int64_t cpu = ThreadCpuNanos();
        worst = std::max(worst, t - last);
        worstCpu = std::max(worstCpu, cpu - lastCpu);
        last = t;
        lastCpu = cpu;
    };
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticker, &QTimer::timeout, tick);
    ticker.start(1);
    QTimer::singleShot(0, [&] {
        last = clock.nsecsElapsed();
        lastCpu = ThreadCpuNanos();
        work();
    });
    while (clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    tick();
    return {static_cast<double>(worst) / 1e6, static_cast<double>(worstCpu) / 1e6};
}

void BM_StartBenchSong(benchmark::State& state) {
    const bool withProgress = state.range(0) != 0;
    setenv("ZAV_MIDI_BACKEND", "virtual", 1);
    CVirtualBackend::Instance().Reset();
    MidiDeviceSettings settings;
    settings.nameOut = "Virtual Out 1";
    CSong song;
    MakeBenchSong(song);
    CMidiController controller(settings, nullptr, std::chrono::milliseconds(0));
    for (auto _ : state) {
        CVirtualBackend::Instance().ClearMessages();
        double startMs = 0;
        int positions = 0;
        const auto connection =
            QObject::connect(&controller, &CMidiController::PlayPosition, [&] { ++positions; });
        const auto [stall, stallCpu] = LongestStallMs(1200, [&] {
            QElapsedTimer t;
            t.start();
            CPlayer::Progress progress;
            if (withProgress)
                progress = [](uint64_t, uint64_t) {
                    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
                    return true;
                };
            if (controller.Play(song, 0, progress) != CMidiController::StartError::kNone)
                std::abort();
            startMs = static_cast<double>(t.nsecsElapsed()) / 1e6;
        });
        QObject::disconnect(connection);
        controller.Stop();
        const auto sent = CVirtualBackend::Instance().GetMessages("Virtual Out 1");
        int64_t firstLate = 0;
        for (std::size_t i = 0; i < sent.size() && i < 100; ++i)
            firstLate = std::max(firstLate, sent[i].time - sent[i].stamp);
        state.counters["first_late_us"] = static_cast<double>(firstLate);
        state.counters["stall_ms"] = stall;
        state.counters["stall_cpu_ms"] = stallCpu;
        state.counters["start_ms"] = startMs;
        state.counters["positions"] = positions;
    }
}
BENCHMARK(BM_StartBenchSong)
    ->Arg(1)
    ->Arg(0)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// Message i of the fed performance: note-on, controller, note-off, bend, ...
// (three take events per four messages).
std::array<uint8_t, 3> FedMessage(int i) {
    const uint8_t note = static_cast<uint8_t>(36 + (i / 4) % 48);
    const uint8_t v = static_cast<uint8_t>(i & 0x7F);
    switch (i % 4) {
    case 0:
        return {0x90, note, static_cast<uint8_t>(1 + v % 127)};
    case 1:
        return {0xB0, 1, v};
    case 2:
        return {0x80, note, 0};
    default:
        return {0xE0, v, 0x40};
    }
}

long PeakRssKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// range(0): messages a minute (0: as fast as the feeder can); range(1): how many.
void BM_RecordInput(benchmark::State& state) {
    const int64_t perMinute = state.range(0);
    const int count = static_cast<int>(state.range(1));
    setenv("ZAV_MIDI_BACKEND", "virtual", 1);
    CVirtualBackend::Instance().Reset();
    MidiDeviceSettings settings;
    settings.nameOut = "Virtual Out 1";
    settings.nameIn = "Virtual In 1";
    RecordSettings record;
    record.metronome = false;
    record.countIn = 0;
    CSong song;
    song.New();
    CMidiController controller(settings, nullptr, std::chrono::milliseconds(0));
    for (auto _ : state) {
        const long rssBefore = PeakRssKiB();
        std::thread feeder;
        const int runMs =
            perMinute > 0 ? static_cast<int>(int64_t{count} * 60'000 / perMinute) + 300 : 2000;
        const auto [stall, stallCpu] = LongestStallMs(runMs, [&] {
            if (controller.Record(song, 0, record) != CMidiController::StartError::kNone)
                std::abort();
            feeder = std::thread([perMinute, count] {
                const auto start = std::chrono::steady_clock::now();
                for (int i = 0; i < count; ++i) {
                    if (perMinute > 0)
                        std::this_thread::sleep_until(
                            start + std::chrono::microseconds(int64_t{i} * 60'000'000 / perMinute));
                    const auto m = FedMessage(i);
                    CVirtualBackend::Instance().Feed("Virtual In 1", m);
                }
            });
        });
        feeder.join();
        controller.Stop();
        uint32_t from = 0, to = 0;
        const std::unique_ptr<CTake> take = controller.TakeRecording(from, to);
        const int64_t expected = int64_t{count} / 4 * 3 + std::min(count % 4, 2);
        const int64_t taken = take ? static_cast<int64_t>(take->GetCount()) : 0;
        state.counters["lost"] = static_cast<double>(expected - taken);
        state.counters["stall_ms"] = stall;
        state.counters["stall_cpu_ms"] = stallCpu;
        state.counters["chunks_spilled"] = take ? static_cast<double>(take->GetSpilledChunks()) : 0;
        state.counters["peak_rss_growth_KiB"] = static_cast<double>(PeakRssKiB() - rssBefore);
    }
}
BENCHMARK(BM_RecordInput)
    ->Args({100'000, 100'000}) // a minute at 100,000 a minute
    ->Args({0, 1'000'000})     // a flood
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

void BM_OpenSynthDialog(benchmark::State& state) {
    CAsker asker;
    for (auto _ : state) {
        CSynthDlg dlg(nullptr, SynthSettings{}, asker);
        dlg.show();
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(dlg.GetSettings());
    }
}
BENCHMARK(BM_OpenSynthDialog)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
