// Song data model benchmarks: merging, measure insertion and deletion, and
// paging a long track to its file and back. Rates are events per second.
#include "model/CEventMerger.h"
#include "model/CSong.h"
#include "model/CTrackGuard.h"

#include "BenchTracks.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kTracks = 16;
constexpr int kEventsPerTrack = 100000;

// Holds the track in a guard for the whole fill, and its end time lies 480 ticks past the tick
// that AppendDenseEvents returns.
void FillTrack(CTrack* t, int events, unsigned seed) {
    CTrackGuard g(t);
    g->SetEndTime(AppendDenseEvents(g->GetEvents(), events, seed) + 480);
    g.SetChanged();
}

std::unique_ptr<CSong> MakeSong() {
    auto song = std::make_unique<CSong>();
    song->New();
    // Fills tracks 1 to kTracks and leaves index 0 alone. Each track gets its own seed, so the
    // tracks differ: 16 × 100,000 = 1,600,000 events in all.
    for (int i = 1; i <= kTracks; ++i)
        FillTrack(song->GetTrack(static_cast<std::size_t>(i)), kEventsPerTrack,
                  static_cast<unsigned>(i));
    return song;
}

void Merge16Tracks(benchmark::State& state, CEventMerger::Restrike restrike) {
    auto song = MakeSong();
    int64_t records = 0;
    // A new merger is built each iteration, so every pass merges the whole song. The records count
    // adds up over all passes, and kIsRate divides it by the total time.
    for (auto _ : state) {
        CEventMerger m(*song, {}, true, restrike);
        MergedRecord r;
        int t = 0;
        while (m.Next(r, t))
            ++records;
        benchmark::DoNotOptimize(r);
    }
    state.counters["events/s"] =
        benchmark::Counter(static_cast<double>(records), benchmark::Counter::kIsRate);
}

void BM_Merge16Tracks(benchmark::State& state) {
    Merge16Tracks(state, CEventMerger::Restrike::kOverlap);
}
BENCHMARK(BM_Merge16Tracks)->Unit(benchmark::kMillisecond);

// As the writer merges: a note struck again while it sounds ends there.
void BM_Merge16TracksEndingHeldNotes(benchmark::State& state) {
    Merge16Tracks(state, CEventMerger::Restrike::kEndHeldNoteByPort);
}
BENCHMARK(BM_Merge16TracksEndingHeldNotes)->Unit(benchmark::kMillisecond);

void BM_InsertDeleteMeasures(benchmark::State& state) {
    auto song = MakeSong();
    for (auto _ : state) {
        // Pairs a delete with the insert at measure 10 in each iteration.
        song->InsertMeasures(10, 4, 3, 2);
        song->DeleteMeasures(10, 13);
    }
    // Counts every event of every track once per edit, so each iteration adds 2 × 16 × 100,000 =
    // 3,200,000.
    state.counters["events/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 2 * kTracks * kEventsPerTrack,
                           benchmark::Counter::kIsRate);
}
BENCHMARK(BM_InsertDeleteMeasures)->Unit(benchmark::kMillisecond);

void BM_TrackSaveLoad1M(benchmark::State& state) {
    CSong song;
    song.New();
    CTrack* t = song.GetTrack(1);
    FillTrack(t, 1000000, 42);
    // Argument 0 times Load and argument 1 times Save.
    const bool save = state.range(0) != 0;
    // Opened and loaded once before timing, so each timed call works on a loaded track. The Close
    // after the loop pairs with this Open.
    t->Open();
    t->Load();
    for (auto _ : state) {
        if (save)
            benchmark::DoNotOptimize(t->Save());
        else
            benchmark::DoNotOptimize(t->Load());
    }
    t->Close();
    state.SetLabel(save ? "save" : "load");
    // Each iteration counts the 1,000,000 events that FillTrack added.
    state.counters["events/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * 1e6,
                                                    benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TrackSaveLoad1M)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
