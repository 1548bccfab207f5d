// Piano roll benchmarks over a track of 1,000,000 events (offscreen, paints
// included): opening the window (the track read from its file and painted),
// a repaint of the visible range, one mouse step of a drag of 1,000 selected
// notes (with its repaint), zooming out to the whole song (with its
// repaint), and the edits that end a drag: 1,000 notes moved together, and
// 1,000 notes spread over the whole track moved by an arrow key.
#include "AppBenchMain.h"

#include "app/CZAVApp.h"
#include "doc/CChildWindow.h"
#include "doc/CZAVDoc.h"
#include "model/CSong.h"
#include "model/CTrack.h"
#include "model/CTrackEdit.h"
#include "pianoroll/CPianoRollWnd.h"

#include "BenchTracks.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTest>

#include <vector>

namespace {

constexpr int kEvents = 1000000;
constexpr std::size_t kDragged = 1000;

CZAVDoc& Doc() {
    return benchqt::AppDoc();
}

void Flush() {
    benchqt::FlushEvents();
}

void PrepareTrack() {
    benchqt::PrepareDenseTrack(kEvents);
}

CPianoRollWnd* Open() {
    auto* w = static_cast<CPianoRollWnd*>(Doc().OpenWindow(CChildWindow::kPianoRollWindow, 1));
    w->resize(1200, 800);
    Flush();
    return w;
}

void Close(CPianoRollWnd* w) {
    w->DestroyWindow();
    Flush();
}

bool Undo() {
    QString why;
    Doc().EndEditGroup();
    return Doc().Undo(why);
}

void BM_Open(benchmark::State& state) {
    PrepareTrack();
    for (auto _ : state) {
        CPianoRollWnd* w = Open();
        w->GetCanvas()->repaint();
        state.PauseTiming();
        Close(w);
        state.ResumeTiming();
    }
}

void BM_RepaintVisible(benchmark::State& state) {
    PrepareTrack();
    CPianoRollWnd* w = Open();
    // The middle of the track at the opening zoom (a quarter note 48 pixels).
    w->ScrollTo(TrackEvents(w->GetRollTrack())[kEvents / 2].time, (127 - 84) * 12);
    for (auto _ : state)
        w->GetCanvas()->repaint();
    Close(w);
}

// The track's notes lie on keys 36 to 83; the top key's notes, moved up,
// meet no other note, so the roll never refuses the edits timed here.
constexpr uint8_t kTopKey = 83;

bool IsTopNote(const CMidiEvent& e) {
    return (e.status & 0xF0) == 0x90 && e.data1 == kTopKey;
}

// The first 1,000 notes of the top key, selected, in view at a zoom that
// shows them all.
std::vector<std::size_t> SelectFirstNotes(CPianoRollWnd* w) {
    std::vector<std::size_t> picked;
    const auto events = TrackEvents(w->GetRollTrack());
    for (std::size_t i = 0; i < events.size() && picked.size() < kDragged; ++i)
        if (IsTopNote(events[i]))
            picked.push_back(i);
    const uint32_t span = events[picked.back()].time + 480;
    w->SetZoom((w->GetLayout().Grid().Width() - 20) / double(span), 6);
    w->ScrollTo(0, (127 - 90) * 6);
    w->SetSelection(picked);
    Flush();
    return picked;
}

QPoint NotePoint(CPianoRollWnd* w, std::size_t index) {
    const CMidiEvent& e = TrackEvents(w->GetRollTrack())[index];
    const CRollLayout layout = w->GetLayout();
    return QPoint(static_cast<int>(layout.TickToX(e.time + e.value / 2)),
                  layout.KeyTop(e.data1) + layout.KeyHeight() / 2);
}

void BM_DragStep(benchmark::State& state) {
    PrepareTrack();
    CPianoRollWnd* w = Open();
    const auto picked = SelectFirstNotes(w);
    const QPoint from = NotePoint(w, picked[0]);
    QTest::mousePress(w->GetCanvas(), Qt::LeftButton, Qt::NoModifier, from);
    int step = 0;
    for (auto _ : state) {
        step = (step + 1) % 64;
        QTest::mouseMove(w->GetCanvas(), from + QPoint(step * 4, (step % 8) * 6));
        w->GetCanvas()->repaint();
    }
    state.counters["selected"] = static_cast<double>(w->GetSelection().size());
    // Escape drops the gesture: the track stays as it was.
    QTest::keyClick(w->GetCanvas(), Qt::Key_Escape);
    QTest::mouseRelease(w->GetCanvas(), Qt::LeftButton, Qt::NoModifier, from);
    Close(w);
}

void BM_DropMove(benchmark::State& state) {
    PrepareTrack();
    CPianoRollWnd* w = Open();
    const auto picked = SelectFirstNotes(w);
    for (auto _ : state) {
        state.PauseTiming();
        w->SetSelection(picked);
        const QPoint from = NotePoint(w, picked[0]);
        QTest::mousePress(w->GetCanvas(), Qt::LeftButton, Qt::NoModifier, from);
        const QPoint to = from + QPoint(40, -w->GetLayout().KeyHeight());
        QTest::mouseMove(w->GetCanvas(), to);
        state.ResumeTiming();
        QTest::mouseRelease(w->GetCanvas(), Qt::LeftButton, Qt::NoModifier, to);
        w->GetCanvas()->repaint();
        state.PauseTiming();
        const bool undone = Undo();
        Flush();
        if (!undone) {
            state.SkipWithError("the move was refused");
            break;
        }
        state.ResumeTiming();
    }
    Close(w);
}

void BM_ArrowMoveSpread(benchmark::State& state) {
    PrepareTrack();
    CPianoRollWnd* w = Open();
    std::vector<std::size_t> picked;
    const auto events = TrackEvents(w->GetRollTrack());
    for (std::size_t i = 0; i < events.size() && picked.size() < kDragged; i += kEvents / kDragged)
        for (std::size_t j = i; j < events.size(); ++j)
            if (IsTopNote(events[j])) {
                picked.push_back(j);
                break;
            }
    for (auto _ : state) {
        state.PauseTiming();
        w->SetSelection(picked);
        w->GetCanvas()->setFocus();
        state.ResumeTiming();
        QTest::keyClick(w->GetCanvas(), Qt::Key_Up);
        Flush();
        state.PauseTiming();
        const bool undone = Undo();
        Flush();
        if (!undone) {
            state.SkipWithError("the move was refused");
            break;
        }
        state.ResumeTiming();
    }
    state.counters["selected"] = static_cast<double>(picked.size());
    Close(w);
}

void BM_ZoomToSong(benchmark::State& state) {
    PrepareTrack();
    CPianoRollWnd* w = Open();
    for (auto _ : state) {
        w->ZoomToSong();
        w->GetCanvas()->repaint();
        state.PauseTiming();
        w->SetZoom(0.1, 12);
        w->ScrollTo(0, 0);
        state.ResumeTiming();
    }
    Close(w);
}

// The whole song in view, repainted (what scrolling or an edit costs there).
void BM_RepaintWholeSong(benchmark::State& state) {
    PrepareTrack();
    CPianoRollWnd* w = Open();
    w->ZoomToSong();
    for (auto _ : state)
        w->GetCanvas()->repaint();
    Close(w);
}

BENCHMARK(BM_Open)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_RepaintVisible)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DragStep)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DropMove)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_ArrowMoveSpread)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ZoomToSong)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_RepaintWholeSong)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return benchqt::RunAppBenchmarks(argc, argv);
}
