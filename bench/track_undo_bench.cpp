// Track delete and measure delete through the document on the dense bench
// song (16 tracks x 100,000 events): the edit with its recording, its undo
// and its redo. Measures 500 to 549 hold about 3,200 events of each track,
// and every later event moves.
#include "doc/CDocHost.h"
#include "doc/CZAVDoc.h"
#include "model/CSong.h"
#include "ui/CAsker.h"

#include "BenchTracks.h"
#include "QtBenchMain.h"
#include "doc/DocTestHost.h"

#include <benchmark/benchmark.h>

#include <functional>

namespace {

struct Fixture {
    Fixture() {
        doc.OnNewDocument();
        FillDenseTracks(doc.GetSong());
        doc.GetSong().RebuildAllCaches();
    }
    StatusHost host;
    CAsker asker;
    CZAVDoc doc{host, asker};
};

enum class Phase { kEdit, kUndo, kRedo };

// Times one phase of the edit; the others run with the timer paused, so that
// every run starts from the same song.
void Run(benchmark::State& state, Phase phase, const std::function<bool(CZAVDoc&)>& edit) {
    Fixture f;
    QString why;
    bool ok = true;
    const auto timed = [&](Phase p, const std::function<bool()>& run) {
        if (p != phase)
            state.PauseTiming();
        ok = run() && ok;
        if (p != phase)
            state.ResumeTiming();
    };
    for (auto _ : state) {
        timed(Phase::kEdit, [&] {
            const bool done = edit(f.doc);
            f.doc.EndEditGroup();
            return done;
        });
        timed(Phase::kUndo, [&] { return f.doc.Undo(why); });
        if (phase == Phase::kRedo) {
            ok = f.doc.Redo(why) && ok;
            state.PauseTiming();
            ok = f.doc.Undo(why) && ok;
            state.ResumeTiming();
        }
    }
    if (!ok)
        state.SkipWithError(why.isEmpty() ? "an edit failed" : qPrintable(why));
}

bool DeleteMeasures(CZAVDoc& doc) {
    QString why;
    return doc.DeleteMeasures(500, 549, why);
}

bool DeleteTrack(CZAVDoc& doc) {
    return doc.DeleteTrack(8);
}

void BM_MeasureDelete(benchmark::State& state) {
    Run(state, Phase::kEdit, DeleteMeasures);
}
void BM_MeasureDeleteUndo(benchmark::State& state) {
    Run(state, Phase::kUndo, DeleteMeasures);
}
void BM_MeasureDeleteRedo(benchmark::State& state) {
    Run(state, Phase::kRedo, DeleteMeasures);
}
void BM_TrackDelete(benchmark::State& state) {
    Run(state, Phase::kEdit, DeleteTrack);
}
void BM_TrackDeleteUndo(benchmark::State& state) {
    Run(state, Phase::kUndo, DeleteTrack);
}
void BM_TrackDeleteRedo(benchmark::State& state) {
    Run(state, Phase::kRedo, DeleteTrack);
}

} // namespace

BENCHMARK(BM_MeasureDelete)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MeasureDeleteUndo)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MeasureDeleteRedo)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TrackDelete)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TrackDeleteUndo)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TrackDeleteRedo)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
    return benchqt::RunQtBenchmarks(argc, argv);
}
