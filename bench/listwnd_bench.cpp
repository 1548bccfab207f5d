// List window benchmarks: what the user waits for after a key or a scroll-bar
// click in a list of 10 to 1,000,000 event lines, including the paint of what
// changed (offscreen). The "lines" counter is the number of lines formatted per
// operation: it must not grow with the list.
#include "AppBenchMain.h"

#include "app/CZAVApp.h"
#include "doc/CZAVDoc.h"
#include "eventlist/CEventPreviewWnd.h"
#include "model/CSong.h"
#include "model/CTrack.h"

#include "BenchTracks.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <map>
#include <memory>

namespace {

// The preview window with a typeable time field.
class BenchListWnd : public CEventPreviewWnd {
public:
    using CEventPreviewWnd::CEventPreviewWnd;
    void OnCursorLineChanged() override { SetCursorField(0, 12, "0123456789/ "); }
};

CTrack* FillTrack(CSong& song, int events) {
    CTrack* track = song.GetTrack(1);
    if (track->IsOpen())
        track->Close();
    track->Open();
    track->SetEndTime(AppendDenseEvents(track->GetEvents(), events, 7) + 480);
    return track;
}

void Flush() {
    QApplication::processEvents();
}

// One window per list size, made on first use and kept for the run.
BenchListWnd* Window(int lines) {
    static std::map<int, BenchListWnd*> windows;
    if (auto it = windows.find(lines); it != windows.end())
        return it->second;
    for (auto& [n, w] : windows)
        w->hide();
    CWindowContext& context = CZAVApp::Get()->GetWindowContext();
    CZAVDoc& doc = context.doc;
    doc.CloseAllWindows();
    windows.clear();
    CTrack* track = FillTrack(doc.GetSong(), lines - 1);
    auto* w = new BenchListWnd(context, track);
    w->resize(w->width(), 700);
    w->show();
    if (!QTest::qWaitForWindowExposed(w))
        qWarning("the list window was not exposed");
    Flush();
    windows[lines] = w;
    return w;
}

void Report(benchmark::State& state, BenchListWnd* w, long long before) {
    state.counters["lines"] = benchmark::Counter(
        static_cast<double>(w->GetFormattedLines() - before), benchmark::Counter::kAvgIterations);
}

void BM_ScrollOneLine(benchmark::State& state) {
    BenchListWnd* w = Window(static_cast<int>(state.range(0)));
    QScrollBar* bar = w->GetScrollBar();
    bar->setValue(0);
    Flush();
    const long long before = w->GetFormattedLines();
    bool down = true;
    for (auto _ : state) {
        if (bar->value() == bar->maximum())
            down = false;
        else if (bar->value() == 0)
            down = true;
        bar->triggerAction(down ? QAbstractSlider::SliderSingleStepAdd
                                : QAbstractSlider::SliderSingleStepSub);
        Flush();
    }
    Report(state, w, before);
}

// Walks down the list with Down (`mods` none: a line; Shift: a page), back to
// the top with Ctrl+Up from the last line. Past the first page every key
// scrolls.
void WalkDown(benchmark::State& state, Qt::KeyboardModifiers mods) {
    BenchListWnd* w = Window(static_cast<int>(state.range(0)));
    const int last = w->GetLineCount() - 1;
    w->GoToLine(0);
    Flush();
    const long long before = w->GetFormattedLines();
    for (auto _ : state) {
        const bool atEnd = w->GetCursorLine() == last;
        QTest::keyClick(w->GetCanvas(), atEnd ? Qt::Key_Up : Qt::Key_Down,
                        atEnd ? Qt::ControlModifier : mods);
        Flush();
    }
    Report(state, w, before);
}

void BM_CursorDownKey(benchmark::State& state) {
    WalkDown(state, Qt::NoModifier);
}

void BM_PageDownKey(benchmark::State& state) {
    WalkDown(state, Qt::ShiftModifier);
}

void BM_JumpToEndAndBack(benchmark::State& state) {
    BenchListWnd* w = Window(static_cast<int>(state.range(0)));
    w->GoToLine(0);
    Flush();
    const long long before = w->GetFormattedLines();
    for (auto _ : state) {
        QTest::keyClick(w->GetCanvas(), Qt::Key_Down, Qt::ControlModifier);
        Flush();
        QTest::keyClick(w->GetCanvas(), Qt::Key_Up, Qt::ControlModifier);
        Flush();
    }
    Report(state, w, before);
}

void BM_TypeCharacter(benchmark::State& state) {
    BenchListWnd* w = Window(static_cast<int>(state.range(0)));
    w->GoToLine(w->GetLineCount() / 2);
    Flush();
    const long long before = w->GetFormattedLines();
    for (auto _ : state) {
        QTest::keyClick(w->GetCanvas(), Qt::Key_5);
        Flush();
        QTest::keyClick(w->GetCanvas(), Qt::Key_Backspace);
        Flush();
    }
    Report(state, w, before);
}

void BM_FullRepaint(benchmark::State& state) {
    BenchListWnd* w = Window(static_cast<int>(state.range(0)));
    const long long before = w->GetFormattedLines();
    for (auto _ : state)
        w->GetCanvas()->repaint();
    Report(state, w, before);
}

#define LIST_SIZES Arg(10)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMicrosecond)
BENCHMARK(BM_ScrollOneLine)->LIST_SIZES;
BENCHMARK(BM_CursorDownKey)->LIST_SIZES;
BENCHMARK(BM_PageDownKey)->LIST_SIZES;
BENCHMARK(BM_JumpToEndAndBack)->LIST_SIZES;
BENCHMARK(BM_TypeCharacter)->LIST_SIZES;
BENCHMARK(BM_FullRepaint)->LIST_SIZES;

} // namespace

int main(int argc, char** argv) {
    return benchqt::RunAppBenchmarks(argc, argv);
}
