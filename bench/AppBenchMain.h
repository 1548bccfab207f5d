#pragma once

#include "QtBenchMain.h"

#include "BenchTracks.h"

#include "app/CZAVApp.h"
#include "doc/CZAVDoc.h"
#include "model/CSong.h"
#include "model/CTrack.h"

#include <QApplication>

#include <functional>

namespace benchqt {

// RunQtBenchmarks with the editor's application made first (the benchmarks
// reach it through CZAVApp::Get()); after the last benchmark its windows are
// closed and it is deleted, then `cleanUp` runs.
inline int RunAppBenchmarks(int argc, char** argv, const std::function<void()>& cleanUp = {}) {
    CZAVApp* app = nullptr;
    return RunQtBenchmarks(
        argc, argv,
        [&app] {
            app = new CZAVApp;
            return app->InitInstance({});
        },
        [&app, &cleanUp] {
            app->GetDocument()->CloseAllWindows();
            delete app;
            if (cleanUp)
                cleanUp();
        });
}

// The document of the application RunAppBenchmarks made.
inline CZAVDoc& AppDoc() {
    return *CZAVApp::Get()->GetDocument();
}

inline void FlushEvents() {
    QApplication::processEvents();
}

// Track 1 of the application's song holds `count` dense events, saved to its
// file and closed (once per run, so that every benchmark opens the same).
inline void PrepareDenseTrack(int count) {
    static bool done = false;
    if (done)
        return;
    done = true;
    CTrack* track = AppDoc().GetSong().GetTrack(1);
    track->Open();
    track->SetEndTime(AppendDenseEvents(track->GetEvents(), count, 7) + 480);
    track->Save();
    track->Close();
}

} // namespace benchqt
