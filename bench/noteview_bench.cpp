// The score view's repaint after a cursor move (SetPosition, then the paint),
// on tracks of 1,000 to 1,000,000 events (offscreen). Only the visible
// measures' events are laid out, so the time should not grow with the track.
// The "notes" counter is the number of note heads the last paint drew.

#include "QtBenchMain.h"

#include "BenchTracks.h"

#include "model/CSong.h"
#include "model/CTrack.h"
#include "ui/CEnvironment.h"
#include "views/CNoteView.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QWidget>

namespace {

class Owner : public QWidget, public CNoteViewOwner {
public:
    explicit Owner(CTrack* track) : m_track(track) { setWindowTitle(QStringLiteral("Trk 1")); }
    QWidget* GetNoteViewOwnerWindow() override { return this; }
    CTrack* GetNoteViewTrack() override { return m_track; }
    void OnNoteViewDestroyed(CScoreView*) override {}
    CTrack* m_track;
};

void BM_CursorMoveRepaint(benchmark::State& state) {
    CSong song;
    song.New();
    CTrack* track = song.GetTrack(1);
    track->Open();
    const uint32_t last =
        AppendDenseEvents(track->GetEvents(), static_cast<int>(state.range(0)), 7);
    // As a read or edited track has it: the key look-up reads it.
    track->RebuildCache(false);
    CEnvironment env;
    Owner owner(track);
    owner.show();
    auto* view = new CNoteView(owner, env);
    QApplication::processEvents();

    // Cursor steps through the song as the arrow key would, event by event
    // from the middle, so most moves stay in one measure and some cross one.
    std::size_t index = track->GetCount() / 2;
    for (auto _ : state) {
        view->SetPosition(track->GetEvent(index).time);
        view->GetCanvas()->repaint();
        index = index + 1 < track->GetCount() ? index + 1 : 0;
    }
    state.counters["notes"] = view->GetPaintedNoteCount();
    state.counters["lastTick"] = last;
    delete view;
    track->Close();
}

BENCHMARK(BM_CursorMoveRepaint)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return benchqt::RunQtBenchmarks(argc, argv);
}
