// Event list window benchmarks over a track of 1,000,000 events (offscreen,
// paints included): opening the window (the track is read from its file),
// a page down, and a typed time that moves an event across 100,000 events
// (the edit, the document's announcement and the repaint). The "lines"
// counter is the number of lines formatted per operation.
#include "AppBenchMain.h"

#include "app/CZAVApp.h"
#include "doc/CChildWindow.h"
#include "doc/CZAVDoc.h"
#include "eventlist/CMTrkWnd.h"
#include "model/CSong.h"
#include "model/CTrack.h"
#include "model/ITrackEdits.h"

#include "BenchTracks.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>

namespace {

constexpr int kEvents = 1000000;
constexpr int kMoveDistance = 100000;

CZAVDoc& Doc() {
    return benchqt::AppDoc();
}

void Flush() {
    benchqt::FlushEvents();
}

void PrepareTrack() {
    benchqt::PrepareDenseTrack(kEvents);
}

CMTrkWnd* OpenWindow() {
    auto* w = static_cast<CMTrkWnd*>(Doc().OpenWindow(CChildWindow::kTrackWindow, 1));
    w->resize(w->width(), 700);
    Flush();
    return w;
}

void BM_OpenWindow(benchmark::State& state) {
    PrepareTrack();
    for (auto _ : state) {
        CMTrkWnd* w = OpenWindow();
        w->GetCanvas()->repaint();
        state.PauseTiming();
        state.counters["lines"] = static_cast<double>(w->GetFormattedLines());
        w->DestroyWindow();
        Flush();
        state.ResumeTiming();
    }
}

void BM_PageDown(benchmark::State& state) {
    PrepareTrack();
    CMTrkWnd* w = OpenWindow();
    w->GoToLine(0);
    Flush();
    const long long before = w->GetFormattedLines();
    const int last = w->GetLineCount() - 1;
    for (auto _ : state) {
        const bool atEnd = w->GetCursorLine() == last;
        QTest::keyClick(w->GetCanvas(), atEnd ? Qt::Key_Up : Qt::Key_Down,
                        atEnd ? Qt::ControlModifier : Qt::ShiftModifier);
        Flush();
    }
    state.counters["lines"] = benchmark::Counter(
        static_cast<double>(w->GetFormattedLines() - before), benchmark::Counter::kAvgIterations);
    w->DestroyWindow();
    Flush();
}

// Types a time into the time field of the cursor line and presses Enter.
void TypeTime(CMTrkWnd* w, uint32_t time) {
    const std::string text = Doc().GetSong().GetTimeSigMap().FormatTime(time);
    QTest::keyClicks(w->GetCanvas(), QString::fromStdString(text));
    QTest::keyClick(w->GetCanvas(), Qt::Key_Return);
    Flush();
}

void BM_TypedTimeMove(benchmark::State& state) {
    PrepareTrack();
    CMTrkWnd* w = OpenWindow();
    const int from = 200000;
    const CMTrkList& list = w->GetList();
    // The event moves behind the one 100,000 lines on, then back.
    const uint32_t near = list.GetEvent(from).time;
    const uint32_t far = list.GetEvent(from + kMoveDistance).time + 1;
    w->GoToLine(from);
    Flush();
    const long long before = w->GetFormattedLines();
    bool forward = true;
    for (auto _ : state) {
        TypeTime(w, forward ? far : near);
        forward = !forward;
    }
    state.counters["lines"] = benchmark::Counter(
        static_cast<double>(w->GetFormattedLines() - before), benchmark::Counter::kAvgIterations);
    state.counters["distance"] = static_cast<double>(kMoveDistance);
    w->DestroyWindow();
    Flush();
}

// The same move without the window: the edit, the line index and the
// track's cache, as the document does it.
void BM_MoveWithoutWindow(benchmark::State& state) {
    PrepareTrack();
    CTrack* track = Doc().GetSong().GetTrack(1);
    track->Open();
    track->Load();
    CDirectTrackEdits edits;
    CMTrkList list(Doc().GetSong(), *track, edits);
    const int from = 200000;
    const uint32_t near = list.GetEvent(from).time;
    const uint32_t far = list.GetEvent(from + kMoveDistance).time + 1;
    int line = from;
    bool forward = true;
    for (auto _ : state) {
        line = list.MoveToTime(line, forward ? far : near).line;
        forward = !forward;
    }
    track->Close();
}

void BM_RebuildSummary(benchmark::State& state) {
    PrepareTrack();
    CTrack* track = Doc().GetSong().GetTrack(1);
    track->Open();
    track->Load();
    for (auto _ : state)
        track->RebuildCache(false);
    track->Close();
}

BENCHMARK(BM_MoveWithoutWindow)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RebuildSummary)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenWindow)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_PageDown)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TypedTimeMove)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return benchqt::RunAppBenchmarks(argc, argv);
}
