// Track sheet benchmarks (offscreen): a full paint of a 256-track x 2,000-
// measure song into an image, a one-measure horizontal scroll of the main
// window's sheet (what the user waits for after a scroll-bar arrow), and
// opening the big song of the benchmarks up to the first painted sheet.
// The "cells" counter is the number of measure cells drawn per operation.
#include "AppBenchMain.h"

#include "app/CMainFrame.h"
#include "app/CZAVApp.h"
#include "doc/CZAVDoc.h"
#include "model/CSong.h"
#include "model/CTrackGuard.h"
#include "sheet/CSheetPainter.h"
#include "sheet/CZAVView.h"
#include "smf/SmfFile.h"
#include "ui/CEnvironment.h"

#include "BenchSong.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QRegion>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <cstdlib>
#include <filesystem>

namespace {

constexpr int kTracks = 256;
constexpr int kMeasures = 2000;
const QSize kClient(1400, 900);

void Flush() {
    QApplication::processEvents();
}

// 256 tracks over 2,000 measures of 4/4 (1,920 ticks): per track a pattern of
// measures with notes, with controllers only, and empty ones, and tracks that
// end at different measures, so that every cell state shows.
void MakeWideSong(CSong& song) {
    song.New();
    while (song.GetTrackCount() < kTracks + 1)
        song.InsertTrack(-1);
    for (int t = 1; t <= kTracks; ++t) {
        CTrackGuard g(song.GetTrack(static_cast<std::size_t>(t)));
        const int measures = kMeasures - (t % 7) * 10;
        for (int m = 0; m < measures; ++m) {
            const int kind = (m + t) % 5;
            if (kind == 4)
                continue; // empty measure
            CMidiEvent e;
            e.time = static_cast<uint32_t>(m) * 1920 + 240;
            e.status = kind == 3 ? 0xB0 : 0x90;
            e.data1 = 60;
            e.data2 = 100;
            e.value = kind == 3 ? 0 : 480;
            g->InsertEvent(e, -1);
        }
        g->SetEndTime(static_cast<uint32_t>(measures) * 1920 - 1);
        g.SetChanged();
    }
}

CZAVDoc& Doc() {
    return *CZAVApp::Get()->GetDocument();
}

CZAVView& View() {
    return *CZAVApp::Get()->GetView();
}

// The main window at 1,400 x 900 showing the wide song, made once.
void ShowWideSong() {
    static bool done = false;
    if (done)
        return;
    done = true;
    MakeWideSong(Doc().GetSong());
    CMainFrame* frame = CZAVApp::Get()->GetMainFrame();
    frame->resize(kClient);
    frame->show();
    if (!QTest::qWaitForWindowExposed(frame))
        qWarning("the main window was not exposed");
    Doc().UpdateAllViews(nullptr, 0);
    Flush();
}

void BM_FullPaintToImage(benchmark::State& state) {
    ShowWideSong();
    CEnvironment& env = CZAVApp::Get()->GetEnvironment();
    const CSheetLayout layout(env.GetCharWidth(), env.GetCharHeight());
    SheetViewState view;
    view.h = kMeasures / 2;
    view.v = kTracks / 3;
    view.selection = {view.v + 2, view.v + 5, view.h + 3, view.h + 9};
    view.positionMarker = view.h + 4;
    const SheetColors colors = SheetColors::Current(env);
    QImage image(kClient, QImage::Format_RGB32);
    const QRegion all(QRect(QPoint(0, 0), kClient));
    int cells = 0;
    for (auto _ : state) {
        QPainter p(&image);
        CSheetPainter painter(p, layout, Doc().GetSong(), view, colors, env.GetFont(), kClient);
        painter.Paint(all);
        cells = painter.GetCellsDrawn();
    }
    state.counters["cells"] = cells;
}
BENCHMARK(BM_FullPaintToImage)->Unit(benchmark::kMillisecond);

void BM_ScrollOneMeasure(benchmark::State& state) {
    ShowWideSong();
    CZAVView& view = View();
    QScrollBar* bar = view.horizontalScrollBar();
    view.verticalScrollBar()->setValue(kTracks / 3);
    bar->setValue(kMeasures / 2);
    Flush();
    long long cells = 0;
    view.SetPaintObserver([&](const QRegion& r) {
        for (const QRect& rect : r)
            cells += rect.width() * rect.height();
    });
    bool right = true;
    for (auto _ : state) {
        bar->triggerAction(right ? QAbstractSlider::SliderSingleStepAdd
                                 : QAbstractSlider::SliderSingleStepSub);
        right = !right;
        Flush();
    }
    view.SetPaintObserver(nullptr);
    state.counters["pixels"] =
        benchmark::Counter(static_cast<double>(cells), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ScrollOneMeasure)->Unit(benchmark::kMillisecond);

void BM_OpenBigSongToFirstPaint(benchmark::State& state) {
    ShowWideSong();
    static const std::filesystem::path file = [] {
        CSong song;
        FillBenchSong(song);
        const auto path = std::filesystem::temp_directory_path() / "zav-sheet-bench.mid";
        if (!SmfFile::Save(song, path).ok)
            std::abort();
        return path;
    }();
    const QString path = QString::fromStdString(file.string());
    for (auto _ : state) {
        if (!Doc().OnOpenDocument(path))
            state.SkipWithError("open failed");
        View().viewport()->repaint();
    }
}
BENCHMARK(BM_OpenBigSongToFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    return benchqt::RunAppBenchmarks(argc, argv, [] {
        std::filesystem::remove(std::filesystem::temp_directory_path() / "zav-sheet-bench.mid");
    });
}
