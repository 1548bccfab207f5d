// Undo steps on the big song: a velocity tool over all 16 tracks recorded,
// undone and redone, and a single-field edit on a track of 1,000,000 events
// held open (as an event list window holds it).
#include "edit/ToolWalk.h"
#include "model/CSong.h"
#include "model/CTrackGuard.h"
#include "model/CUndoHistory.h"
#include "model/ITrackEdits.h"

#include "BenchSong.h"
#include "BenchTracks.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>

namespace {

// The document's recording applier, without the document.
TrackEditApplier Recorder(UndoStep& step) {
    return [&step](CTrack& track, const CTrackEdit& edit) {
        UndoTrackChange change = RecordBefore(track, edit.first, edit.removeCount);
        if (!edit.Apply(track))
            return false;
        RecordAfter(change, track, edit.events.size(), edit.shift);
        step.changes.push_back(std::move(change));
        return true;
    };
}

UndoStep VelocityStep(CSong& song) {
    const CEditRange range =
        CEditRange::FromMeasures(song, 1, benchsong::kTracks, 0, song.GetLastMeasure());
    UndoStep step;
    step.name = "音量修正";
    WalkEditRange(
        song, range,
        [&](const CTrack& t, CTrackEdit& e) {
            return MakeEventMapEdit(
                t, range.startTick, range.endTick, e, [](CMidiEvent& ev, uint32_t) {
                    if ((ev.status & 0xF0) != 0x90)
                        return false;
                    ev.data2 = static_cast<uint8_t>(std::clamp(ev.data2 + 7, 1, 127));
                    return true;
                });
        },
        Recorder(step));
    return step;
}

void BM_VelocityToolRecord(benchmark::State& state) {
    CSong song;
    FillBenchSong(song);
    for (auto _ : state) {
        UndoStep step = VelocityStep(song);
        benchmark::DoNotOptimize(step);
        state.PauseTiming();
        std::string why;
        ApplyUndoStep(song, step, true, why, nullptr);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_VelocityToolRecord)->Unit(benchmark::kMillisecond)->UseRealTime();

// Each run undoes (or redoes) the step once; the counters give the step's
// size against the bytes of the events it replaced.
void RunUndoRedo(benchmark::State& state, bool undo) {
    CSong song;
    FillBenchSong(song);
    const UndoStep step = VelocityStep(song);
    std::size_t replaced = 0;
    for (const UndoTrackChange& c : step.changes)
        replaced += c.redo.removeCount * sizeof(CMidiEvent);
    std::string why;
    bool ok = true;
    for (auto _ : state) {
        if (!undo) {
            state.PauseTiming();
            ok = ApplyUndoStep(song, step, true, why, nullptr) && ok;
            state.ResumeTiming();
        }
        ok = ApplyUndoStep(song, step, undo, why, nullptr) && ok;
        if (undo) {
            state.PauseTiming();
            ok = ApplyUndoStep(song, step, false, why, nullptr) && ok;
            state.ResumeTiming();
        }
    }
    if (!ok)
        state.SkipWithError(why.c_str());
    // Memory and spill files apart: a huge step keeps its runs on disk.
    const auto file = static_cast<double>(step.GetFileBytes());
    const auto ram = static_cast<double>(step.GetBytes()) - file;
    state.counters["ram_MB"] = ram / (1 << 20);
    state.counters["file_MB"] = file / (1 << 20);
    state.counters["ram/replaced"] = ram / static_cast<double>(replaced);
    state.counters["file/replaced"] = file / static_cast<double>(replaced);
}

void BM_VelocityToolUndo(benchmark::State& state) {
    RunUndoRedo(state, true);
}
BENCHMARK(BM_VelocityToolUndo)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_VelocityToolRedo(benchmark::State& state) {
    RunUndoRedo(state, false);
}
BENCHMARK(BM_VelocityToolRedo)->Unit(benchmark::kMillisecond)->UseRealTime();

// Record one changed field (with the summary update the document's
// announcement makes), then undo it, on an open 1,000,000-event track.
void BM_SingleFieldEditRecordAndUndo(benchmark::State& state) {
    auto song = std::make_unique<CSong>();
    song->New();
    CTrackGuard open(song->GetTrack(1));
    open->SetEndTime(AppendDenseEvents(open->GetEvents(), 1000000, 7) + 480);
    open.SetChanged();
    const std::size_t index = open->GetCount() / 2;
    std::string why;
    for (auto _ : state) {
        UndoStep step;
        step.name = "イベントの変更";
        CMidiEvent e = open->GetEvent(index);
        e.data2 ^= 1;
        UndoTrackChange change = RecordBefore(*open, index, 1);
        TrackEdits::Change(*open, index, e);
        RecordAfter(change, *open, 1);
        TouchAfterChange(*open, change);
        step.changes.push_back(std::move(change));
        if (!ApplyUndoStep(*song, step, true, why, nullptr))
            state.SkipWithError(why.c_str());
    }
}
BENCHMARK(BM_SingleFieldEditRecordAndUndo)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
