#pragma once

#include "QtBenchMain.h"

#include "app/CZAVApp.h"
#include "doc/CZAVDoc.h"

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

} // namespace benchqt
