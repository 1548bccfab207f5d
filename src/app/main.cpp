#include "app/CZAVApp.h"
#include "app/CommandLine.h"
#include "doc/CChildWindow.h"
#include "doc/CZAVDoc.h"
#include "model/CSong.h"
#include "recovery/CrashReport.h"
#include "recovery/RecoveryRecord.h"
#include "ui/QTr.h"
#include "util/CIniProfile.h"
#include "util/SettingsPaths.h"
#include "util/Tr.h"
#include "util/UiLanguage.h"

#include "TrTableEn.h"

#include <QApplication>

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace {

// `--debug-event-list N`: after start-up, track N of the song opens in its
// event list window (a quick look without the track sheet). -1 when the
// option is not given; the option is taken out of `arguments`.
int TakeDebugEventList(QStringList& arguments) {
    const qsizetype at = arguments.indexOf(QStringLiteral("--debug-event-list"));
    if (at < 0)
        return -1;
    bool ok = false;
    const int track = at + 1 < arguments.size() ? arguments[at + 1].toInt(&ok) : -1;
    arguments.remove(at, std::min<qsizetype>(2, arguments.size() - at));
    if (!ok || track < 0) {
        std::fprintf(stderr, "zav: %s\n",
                     Tr("main", "--debug-event-list にはトラック番号 (0 以上) を指定してください"));
        return -1;
    }
    return track;
}

// The language setting of the profile (read before Qt starts, so that
// --help speaks it too) and otherwise the locale's.
UiLanguage StartLanguage() {
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    CIniProfile profile;
    profile.Attach(
        SettingsPaths::ResolveConfigDir(ec ? std::filesystem::path() : exe.parent_path()) /
        SettingsPaths::kProfileName);
    return ResolveLanguage(LoadLanguageSetting(profile));
}

} // namespace

int main(int argc, char** argv) {
    const UiLanguage language = StartLanguage();
    if (language == UiLanguage::kEnglish)
        SetTrTable(GetEnglishTrTable());
    // Help needs no display: answer it before Qt connects to one.
    if (CommandLine::WantsHelp(argc, argv)) {
        std::fputs(Tr("CommandLine", CommandLine::kUsage), stdout);
        return 0;
    }
    // Before Qt connects to the display, so that a crash while starting is
    // reported too.
    CrashReport::Install(SettingsPaths::ResolveStateDir(), RecoveryRecord::CurrentVersion());
    QApplication qapp(argc, argv);
    QApplication::setApplicationName(QStringLiteral("ZAV"));
    QApplication::setDesktopFileName(QStringLiteral("zav"));
    QStringList arguments = QApplication::arguments().mid(1);
    const int debugTrack = TakeDebugEventList(arguments);
    // The file name from argv itself: Qt's decoded arguments lose the bytes
    // of a name that is not valid UTF-8.
    const CommandLine command = CommandLine::Parse(argc, argv);
    if (!command.error.empty()) {
        std::fprintf(stderr, "zav: %s\n\n%s", command.error.c_str(),
                     Tr("CommandLine", CommandLine::kUsage));
        return 2;
    }
    CZAVApp app;
    app.SetLanguage(language);
    app.InstallShutdownSignals();
    if (!app.InitInstanceWithFile(command.file))
        return 1;
    // A signal taken while a start-up question was open.
    if (app.IsEnding())
        return 0;
    if (debugTrack >= 0) {
        CZAVDoc* doc = app.GetDocument();
        if (!doc->OpenWindow(CChildWindow::kTrackWindow, debugTrack))
            std::fprintf(
                stderr, "zav: %s\n",
                QTr("main", "トラック %1 はありません").arg(debugTrack).toUtf8().constData());
    }
    return QApplication::exec();
}
