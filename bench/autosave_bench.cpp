// Autosave of the big bench song (1.6 million events in 17 tracks) through
// the document: the part on the UI thread (the snapshot) and the whole, up to
// the recovery files written; with every track closed, and with one track of
// 100,000 events held open as an event list window holds it.
#include "doc/CAutoSaver.h"
#include "doc/CZAVDoc.h"
#include "model/CSong.h"
#include "model/CTrack.h"
#include "recovery/CRecoveryStore.h"
#include "ui/CAsker.h"

#include "BenchSong.h"
#include "QtBenchMain.h"
#include "doc/DocTestHost.h"

#include <benchmark/benchmark.h>

namespace {

struct Fixture {
    explicit Fixture(bool openTrack) {
        doc.OnNewDocument();
        FillBenchSong(doc.GetSong());
        doc.GetSong().RebuildAllCaches();
        if (openTrack) {
            held = doc.GetSong().GetTrack(5);
            held->Open();
            held->Load();
        }
        doc.SongChanged(nullptr, 0);
    }
    ~Fixture() {
        saver.Finish(false);
        if (held)
            held->Close();
    }
    StatusHost host;
    CAsker asker;
    CZAVDoc doc{host, asker};
    CAutoSaver saver{doc, host, std::make_unique<CRecoveryStore>(CRecoveryStore::DefaultDir())};
    CTrack* held = nullptr;
};

// `whole`: the time until the files are written; otherwise the UI thread's.
void Run(benchmark::State& state, bool openTrack, bool whole) {
    Fixture f(openTrack);
    f.saver.SetIntervalMs(0);
    double ui = 0;
    double total = 0;
    for (auto _ : state) {
        f.doc.SetModifiedFlag(true); // something new to save
        if (!f.saver.AutosaveNow()) {
            state.SkipWithError("no autosave started");
            break;
        }
        if (!whole)
            state.PauseTiming();
        f.saver.Wait();
        if (!whole)
            state.ResumeTiming();
        ui += static_cast<double>(f.saver.GetLastUiMicros()) / 1000.0;
        total += static_cast<double>(f.saver.GetLastTotalMicros()) / 1000.0;
    }
    state.counters["ui_ms"] = benchmark::Counter(ui, benchmark::Counter::kAvgIterations);
    state.counters["total_ms"] = benchmark::Counter(total, benchmark::Counter::kAvgIterations);
}

void BM_AutosaveUiThread(benchmark::State& state) {
    Run(state, false, false);
}
void BM_AutosaveUiThreadOpenTrack(benchmark::State& state) {
    Run(state, true, false);
}
void BM_AutosaveWhole(benchmark::State& state) {
    Run(state, false, true);
}
void BM_AutosaveWholeOpenTrack(benchmark::State& state) {
    Run(state, true, true);
}

} // namespace

BENCHMARK(BM_AutosaveUiThread)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_AutosaveUiThreadOpenTrack)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_AutosaveWhole)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_AutosaveWholeOpenTrack)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

int main(int argc, char** argv) {
    return benchqt::RunQtBenchmarks(argc, argv);
}
