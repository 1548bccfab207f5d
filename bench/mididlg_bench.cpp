// The UI while the 1.5 M-event bench song starts playing: a 1 ms timer on the
// UI thread records the longest gap between its ticks (an event-loop stall)
// while "MIDI演奏" builds the play list and the first second plays, with the
// positions arriving as queued calls. Virtual MIDI system, offscreen Qt.
// Also: how long "ZAV Synth 設定" takes to open (it asks libfluidsynth for
// its drivers and looks for the system's SoundFont).
#include "BenchTracks.h"

#include "midi/MidiDeviceSettings.h"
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

#include <cstdlib>
#include <ctime>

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
