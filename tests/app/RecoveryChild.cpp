// The editor as a separate process for the recovery tests: it opens a song,
// edits it through the document, waits for an autosave, and then (by its
// first argument) edits once more ("term"), crashes ("crash") or just waits
// ("kill") for the test to end it. Before waiting it writes the song it
// holds to the path of its third argument and says "ready" on stdout.
#include "app/CZAVApp.h"
#include "doc/CAutoSaver.h"
#include "doc/CZAVDoc.h"
#include "model/CSong.h"
#include "model/CTrackGuard.h"
#include "recovery/CrashReport.h"
#include "smf/SmfFile.h"
#include "util/SettingsPaths.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <string_view>

namespace {

void Edit(CZAVDoc& doc, int track, uint8_t velocity) {
    const int count = static_cast<int>(doc.GetSong().GetTrackCount());
    CTrackGuard g = doc.OpenTrack(count > 1 ? 1 + track % (count - 1) : 0);
    CMidiEvent note;
    note.status = 0x90;
    note.data1 = static_cast<uint8_t>(40 + velocity % 40);
    note.data2 = velocity;
    note.value = 100;
    note.time = g->GetEndTime();
    g->InsertEvent(note, -1);
    g->SetEndTime(note.time + 480);
    g.SetChanged();
    g.Release();
    doc.SongChanged(nullptr, 0);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4)
        return 2;
    const std::string_view mode = argv[1];
    qputenv("QT_QPA_PLATFORM", "offscreen");
    CrashReport::Install(SettingsPaths::ResolveStateDir(), "test");
    QApplication qapp(argc, argv);
    CZAVApp app;
    app.SetMessageHook([](const CZAVApp::MessageRequest&) { return QMessageBox::Ok; });
    app.InstallShutdownSignals();
    if (!app.InitInstanceWithFile(argv[2]))
        return 3;
    CZAVDoc& doc = *app.GetDocument();
    CAutoSaver& saver = *app.GetAutoSaver();
    for (int i = 0; i < 5; ++i)
        Edit(doc, 1 + i % 2, static_cast<uint8_t>(90 + i));
    QEventLoop wait;
    bool ok = false;
    QObject::connect(&saver, &CAutoSaver::Written, &wait, [&](bool written) {
        ok = written;
        wait.quit();
    });
    QTimer::singleShot(60000, &wait, &QEventLoop::quit);
    saver.SetIntervalMs(20);
    wait.exec();
    if (!ok)
        return 4;
    saver.SetIntervalMs(3600 * 1000);
    if (mode == "term")
        Edit(doc, 3, 33); // only a clean end on the signal keeps this one
    if (!SmfFile::Save(doc.GetSong(), argv[3]).ok)
        return 5;
    if (mode == "crash") {
        app.ShowStatusMessage(QStringLiteral("落ちる直前"));
        std::raise(SIGSEGV);
    }
    std::puts("ready");
    std::fflush(stdout);
    const int status = QApplication::exec();
    std::puts(app.IsEnding() ? "ended" : "closed");
    return status;
}
