#pragma once

#include <QApplication>
#include <QTemporaryDir>
#include <QtGlobal>

#include <benchmark/benchmark.h>

#include <functional>

namespace benchqt {

inline QtMessageHandler g_standard = nullptr;

// The offscreen platform's notes about what it cannot do are noise here.
inline void Filter(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (!message.startsWith(QLatin1String("This plugin does not support")))
        g_standard(type, context, message);
}

// Runs the benchmarks in an offscreen QApplication with a throw-away settings
// folder; `setUp` runs once the application exists (false: give up), `tearDown`
// after the benchmarks.
inline int RunQtBenchmarks(int argc, char** argv, const std::function<bool()>& setUp = {},
                           const std::function<void()>& tearDown = {}) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    g_standard = qInstallMessageHandler(Filter);
    QTemporaryDir config;
    qputenv("ZAV_CONFIG_DIR", config.path().toLocal8Bit());
    QApplication qapp(argc, argv);
    if (setUp && !setUp())
        return 1;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (tearDown)
        tearDown();
    return 0;
}

} // namespace benchqt
