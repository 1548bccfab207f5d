// Song data model benchmarks: merging, measure insertion and deletion, and
// paging a long track to its file and back. Rates are events per second.
#include "model/CEventMerger.h"
#include "model/CSong.h"
#include "model/CTrackGuard.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>

namespace {

constexpr int kTracks = 16;
constexpr int kEventsPerTrack = 100000;

void FillTrack(CTrack* t, int events, unsigned seed) {
    std::mt19937 rng(seed);
    CTrackGuard g(t);
    g->GetEvents().Reserve(static_cast<std::size_t>(events));
    uint32_t time = 0;
    for (int i = 0; i < events; ++i) {
        time += rng() % 60;
        CMidiEvent e;
        e.time = time;
        if (i % 3 == 0) {
            e.status = 0xB0;
            e.data1 = 7;
            e.data2 = static_cast<uint8_t>(rng() % 128);
        } else {
            e.status = 0x90;
            e.data1 = static_cast<uint8_t>(36 + rng() % 48);
            e.data2 = 100;
            e.value = 30 + rng() % 200;
        }
        g->InsertEvent(e, -1);
    }
    g->SetEndTime(time + 480);
    g.SetChanged();
}

std::unique_ptr<CSong> MakeSong() {
    auto song = std::make_unique<CSong>();
    song->New();
    for (int i = 1; i <= kTracks; ++i)
        FillTrack(song->GetTrack(static_cast<std::size_t>(i)), kEventsPerTrack,
                  static_cast<unsigned>(i));
    return song;
}

void BM_Merge16Tracks(benchmark::State& state) {
    auto song = MakeSong();
    int64_t records = 0;
    for (auto _ : state) {
        CEventMerger m(*song, true);
        MergedRecord r;
        int t = 0;
        while (m.Next(r, t))
            ++records;
        benchmark::DoNotOptimize(r);
    }
    state.counters["events/s"] =
        benchmark::Counter(static_cast<double>(records), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Merge16Tracks)->Unit(benchmark::kMillisecond);

void BM_InsertDeleteMeasures(benchmark::State& state) {
    auto song = MakeSong();
    for (auto _ : state) {
        song->InsertMeasures(10, 4, 3, 2);
        song->DeleteMeasures(10, 13);
    }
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
    const bool save = state.range(0) != 0;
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
    state.counters["events/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * 1e6,
                                                    benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TrackSaveLoad1M)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
