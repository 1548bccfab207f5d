// The tools over all 16 tracks x 100,000 events of the dense bench song, each
// track loaded, edited and saved once per run (the walk of the tools). Runs
// alternate between two settings, so every run really changes the tracks.
#include "edit/GlissandoTool.h"
#include "edit/MeasureInsertTool.h"
#include "edit/QuantizeTool.h"
#include "edit/RunInsertTool.h"
#include "edit/ToolWalk.h"
#include "edit/ValueTools.h"
#include "model/CSong.h"
#include "model/CTrackGuard.h"

#include "BenchTracks.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>

namespace {

// Seeded with 1 for a repeatable sequence, shared by every tool that takes kRandom.
std::mt19937 g_engine(1);
const ToolRandom kRandom = [] { return std::uniform_int_distribution<int>(0, 32767)(g_engine); };

// Runs `make(flip)` over the whole song, flip alternating 0, 1, 0, ...
template <class Make> void RunTool(benchmark::State& state, Make make) {
    // One song serves all iterations, so edits pile up on it; the alternating flip is what keeps
    // each run changing tracks instead of repeating a no-op.
    auto song = MakeDenseSong();
    const CEditRange range = WholeDenseRange(*song);
    int flip = 0;
    int64_t changed = 0;
    for (auto _ : state) {
        // WalkEditRange calls the lambda for each track of the range; the tracks it reports
        // changed are summed below.
        const ToolWalkResult r = WalkEditRange(
            *song, range, [&](const CTrack& t, CTrackEdit& e) { return make(flip, range, t, e); });
        changed += static_cast<int64_t>(r.changedTracks.size());
        // flip goes 0, 1, 0, 1, ...
        flip ^= 1;
    }
    // Mean tracks changed per iteration: 16 means every track changed on every run.
    state.counters["tracks_changed/run"] =
        static_cast<double>(changed) / static_cast<double>(state.iterations());
    // The rate counts kDenseTracks × kDenseEventsPerTrack events per iteration over the timed
    // seconds, whatever number the tool actually touched.
    state.counters["events/s"] = benchmark::Counter(static_cast<double>(state.iterations()) *
                                                        kDenseTracks * kDenseEventsPerTrack,
                                                    benchmark::Counter::kIsRate);
}

// Builds a ValueModify from its operation and two values; shift defaults to 0 and only the shift
// benchmark passes one.
ValueModify Modify(ValueOperation op, int a, int b, int shift = 0) {
    ValueModify m;
    m.operation = op;
    m.first = a;
    m.second = b;
    m.shift = shift;
    return m;
}

void BM_VelocityShift(benchmark::State& state) {
    RunTool(state, [](int flip, const CEditRange& r, const CTrack& t, CTrackEdit& e) {
        // Velocity shifts by 7 on even runs and by -7 on odd runs.
        return MakeValueModifyEdit(t, r.startTick, r.endTick, r.GetSpan(),
                                   Modify(ValueOperation::kShift, 0, 0, flip ? -7 : 7), kRandom, e);
    });
}
BENCHMARK(BM_VelocityShift)->Unit(benchmark::kMillisecond);

void BM_VelocitySet(benchmark::State& state) {
    RunTool(state, [](int flip, const CEditRange& r, const CTrack& t, CTrackEdit& e) {
        // first and second swap between 100/90 and 90/100.
        return MakeValueModifyEdit(t, r.startTick, r.endTick, r.GetSpan(),
                                   Modify(ValueOperation::kSet, flip ? 90 : 100, flip ? 100 : 90),
                                   kRandom, e);
    });
}
BENCHMARK(BM_VelocitySet)->Unit(benchmark::kMillisecond);

void BM_VelocityFade(benchmark::State& state) {
    RunTool(state, [](int flip, const CEditRange& r, const CTrack& t, CTrackEdit& e) {
        return MakeValueModifyEdit(t, r.startTick, r.endTick, r.GetSpan(),
                                   Modify(ValueOperation::kFade, flip ? 127 : 0, flip ? 0 : 127),
                                   kRandom, e);
    });
}
BENCHMARK(BM_VelocityFade)->Unit(benchmark::kMillisecond);

void BM_VelocityRandom(benchmark::State& state) {
    // Ignores flip: each run draws new values from kRandom, which is enough to change the tracks.
    RunTool(state, [](int, const CEditRange& r, const CTrack& t, CTrackEdit& e) {
        return MakeValueModifyEdit(t, r.startTick, r.endTick, r.GetSpan(),
                                   Modify(ValueOperation::kRandom, 1, 127), kRandom, e);
    });
}
BENCHMARK(BM_VelocityRandom)->Unit(benchmark::kMillisecond);

void BM_ControllerFade(benchmark::State& state) {
    RunTool(state, [](int flip, const CEditRange& r, const CTrack& t, CTrackEdit& e) {
        ValueModify m = Modify(ValueOperation::kFade, flip ? 127 : 0, flip ? 0 : 127);
        // Unlike the velocity benchmarks, the selector here targets controller 7.
        m.selector.target = ValueTarget::kControl;
        m.selector.controller = 7;
        return MakeValueModifyEdit(t, r.startTick, r.endTick, r.GetSpan(), m, kRandom, e);
    });
}
BENCHMARK(BM_ControllerFade)->Unit(benchmark::kMillisecond);

void BM_PitchExpand(benchmark::State& state) {
    RunTool(state, [](int flip, const CEditRange& r, const CTrack& t, CTrackEdit& e) {
        ValueExpand x;
        x.selector.target = ValueTarget::kPitch;
        x.threshold = 60;
        // above and below swap between 200 and 50 on each run, around a threshold of 60.
        x.above = flip ? 50 : 200;
        x.below = flip ? 200 : 50;
        return MakeValueExpandEdit(t, r.startTick, r.endTick, x, e);
    });
}
BENCHMARK(BM_PitchExpand)->Unit(benchmark::kMillisecond);

void BM_Duration(benchmark::State& state) {
    RunTool(state, [](int flip, const CEditRange& r, const CTrack& t, CTrackEdit& e) {
        // The second field alternates between 10 and -10.
        return MakeDurationEdit(t, r.startTick, r.endTick, DurationAdjust{false, flip ? -10 : 10},
                                e);
    });
}
BENCHMARK(BM_Duration)->Unit(benchmark::kMillisecond);

// Replaces the 33,000 volume controllers of each track by a run every 10
// ticks (about 300,000 new events per track).
void BM_ControllerRun(benchmark::State& state) {
    RunTool(state, [](int flip, const CEditRange& r, const CTrack& t, CTrackEdit& e) {
        RunInsert run;
        run.controller = 7;
        run.method = RunInsert::Method::kFade;
        run.first = flip ? 127 : 0;
        run.second = flip ? 0 : 127;
        // A value every 10 ticks over the range, fading 0 to 127 or 127 to 0.
        run.step = 10;
        return MakeRunInsertEdit(t, r.startTick, r.endTick, run, kRandom, e);
    });
}
BENCHMARK(BM_ControllerRun)->Unit(benchmark::kMillisecond);

void BM_BendRun(benchmark::State& state) {
    RunTool(state, [](int flip, const CEditRange& r, const CTrack& t, CTrackEdit& e) {
        RunInsert run;
        run.bend = true;
        run.method = RunInsert::Method::kRandom;
        // Random bend values between first and 8191, one every 120 ticks; the lower bound
        // alternates between -8192 and -100.
        run.first = flip ? -8192 : -100;
        run.second = 8191;
        run.step = 120;
        return MakeRunInsertEdit(t, r.startTick, r.endTick, run, kRandom, e);
    });
}
BENCHMARK(BM_BendRun)->Unit(benchmark::kMillisecond);

// Every note of the song to a grid, start and length, alternating between
// sixteenths and triplet eighths so that each run moves notes.
void BM_Quantize(benchmark::State& state) {
    RunTool(state, [](int flip, const CEditRange& r, const CTrack& t, CTrackEdit& e) {
        Quantize q;
        // Even runs: division 16, not triplet; odd runs: division 8, triplet.
        q.division = flip ? 8 : 16;
        q.triplet = flip != 0;
        q.what = QuantizeWhat::kBoth;
        q.swing = 30;
        // Quantize also takes the song's time signature map to find the grid.
        return MakeQuantizeEdit(t, t.GetSong().GetTimeSigMap(), r.startTick, r.endTick, q, e);
    });
}
BENCHMARK(BM_Quantize)->Unit(benchmark::kMillisecond);

// A chromatic glissando over the whole of one long track, clearing it.
void BM_Glissando(benchmark::State& state) {
    auto song = MakeDenseSong();
    // Each run rebuilds the song while timing is paused, because clearExisting replaces the
    // content of track 1; only AddGlissando is timed.
    for (auto _ : state) {
        state.PauseTiming();
        song = MakeDenseSong();
        state.ResumeTiming();
        Glissando g;
        g.track = 1;
        g.chromatic = true;
        g.startOctave = -1;
        g.endLetter = 4;
        g.endOctave = 9;
        g.start = 0;
        // The glissando spans track 1 from 0 to its end in the freshly built song.
        g.end = song->GetTrack(1)->GetEndTime();
        g.clearExisting = true;
        benchmark::DoNotOptimize(AddGlissando(*song, g));
    }
}
BENCHMARK(BM_Glissando)->Unit(benchmark::kMillisecond);

void BM_MeasureInsert(benchmark::State& state) {
    auto song = MakeDenseSong();
    for (auto _ : state) {
        state.PauseTiming();
        // InsertMeasures lengthens the song on every run; once track 1 ends past 4,000,000,000
        // ticks, close to the 4,294,967,295 limit of 32 bits, a fresh song is built with timing
        // paused.
        if (song->GetTrack(1)->GetEndTime() > 4000000000u)
            song = MakeDenseSong();
        state.ResumeTiming();
        benchmark::DoNotOptimize(InsertMeasures(*song, {10, 4, 3, 2}));
    }
}
BENCHMARK(BM_MeasureInsert)->Unit(benchmark::kMillisecond);

} // namespace

// Defines main, which runs every benchmark registered above.
BENCHMARK_MAIN();
