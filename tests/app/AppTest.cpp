/*
 * Starts the whole application under AppFixture and checks what a user would see: start-up with
 * empty, populated, hostile or unreadable settings, the saving of window placement, bar state and
 * MIDI devices, command enabling and routing, the New command, and the text and font dialogs.
 * DummyWindow lets the document open child windows without the real event list and time signature
 * windows. Modal dialogs are answered by OnNextDialog, which queues a callback that runs inside
 * the dialog's own event loop. Message boxes never block, because the fixture's hook records them
 * and returns m_answer. A standalone CommandLine test checks argument parsing.
 */
#include "AppFixture.h"
#include "FileNodes.h"

#include "app/CFontDlg.h"
#include "app/CMainFrame.h"
#include "app/CommandLine.h"
#include "doc/CChildWindow.h"
#include "doc/CZAVDoc.h"
#include "model/CSong.h"
#include "sheet/CZAVView.h"
#include "ui/CCommandRouter.h"
#include "ui/CEditDataDlg.h"
#include "ui/CEnvRecord.h"
#include "ui/CEnvironment.h"
#include "ui/CommandIds.h"
#include "util/CIniProfile.h"
#include "util/Cp932.h"

#include <QApplication>
#include <QFontDatabase>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QTest>
#include <QTimer>
#include <QToolBar>

namespace {

// A stand-in for the event list and time signature windows.
class DummyWindow : public QWidget, public CChildWindow {
public:
    // A top-level window parented to the main frame that hands itself, its kind and its track to
    // CChildWindow, which ties it to the document.
    DummyWindow(CZAVDoc& doc, int kind, CTrack* track)
        : QWidget(CZAVApp::Get()->GetMainFrame(), Qt::Window),
          CChildWindow(this, doc, kind, track) {}
    // Counts the ID_NEXT_WINDOW commands that reached this window's own handler.
    int m_nextWindowCommands = 0;
    // Holds the OR of every flags value received, so each bit that was ever notified stays
    // visible.
    int m_settingsFlags = 0;

    bool OnSettingsChanged(int flags) override {
        m_settingsFlags |= flags;
        // The flags are recorded and then passed on, so the base class still does its own
        // handling.
        return CChildWindow::OnSettingsChanged(flags);
    }

protected:
    const CCommandMap& GetCommandMap() const override {
        // Maps only ID_NEXT_WINDOW, so any other command given in this window goes on to later
        // targets, as ID_LOG_OUTPUT does when it reaches the document.
        static const CCommandMap map{{{ID_NEXT_WINDOW, &DummyWindow::OnNextWindow}}};
        return map;
    }

private:
    void OnNextWindow() { ++m_nextWindowCommands; }
};

class AppTest : public AppFixture {
protected:
    void RegisterDummyWindows() {
        // Installs a factory for kinds 0 and 1; the factory converts the track number to size_t to
        // look up the song's track.
        for (int kind : {0, 1})
            m_app->GetDocument()->SetWindowFactory(kind, [kind](CZAVDoc& doc, int track) {
                return new DummyWindow(doc, kind, doc.GetSong().GetTrack(std::size_t(track)));
            });
    }
    // Asks the router for a command's UI state, using the main frame as the widget the command
    // starts from.
    CCmdUI State(int id) { return m_app->GetRouter().Query(id, m_app->GetMainFrame()); }
    // Runs `answer` on the next modal dialog that opens.
    static void OnNextDialog(std::function<void(QWidget*)> answer) {
        // A zero-delay timer fires only once an event loop runs, which here is the modal dialog's
        // own exec loop, so the active modal widget is by then the new dialog; if no modal widget
        // is active, the answer is skipped.
        QTimer::singleShot(0, [answer] {
            if (QWidget* dlg = QApplication::activeModalWidget())
                answer(dlg);
        });
    }
};

TEST_F(AppTest, StartsWithEmptySettingsOnANewSong) {
    CZAVApp& app = Start();
    CMainFrame* frame = app.GetMainFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->isVisible());
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("無題[*] - ZAV"));
    // A new song has 17 tracks; NewClosesTheChildWindowsAndResetsTheSong shows that tracks 1 to 16
    // carry channels 0 to 15.
    EXPECT_EQ(app.GetDocument()->GetSong().GetTrackCount(), 17u);
    EXPECT_TRUE(frame->GetToolBar()->isVisible());
    EXPECT_TRUE(frame->GetMidiBar()->isVisible());
    EXPECT_TRUE(frame->statusBar()->isVisible());
    const QAction* newButton = frame->GetToolBar()->actions().front();
    EXPECT_EQ(newButton->toolTip(), QStringLiteral("新規ﾌｧｲﾙ"));
    EXPECT_EQ(newButton->statusTip(), QStringLiteral("新規にﾌｧｲﾙを作成"));
    // A non-null 16x15 pixmap proves the toolbar button has an icon.
    EXPECT_FALSE(newButton->icon().pixmap(16, 15).isNull());
    EXPECT_EQ(frame->GetPaneText(ID_INDICATOR_OVR), QStringLiteral("上書"));
    EXPECT_EQ(frame->GetPaneText(ID_INDICATOR_KANA), QString()); // no Kana lock here
    EXPECT_EQ(frame->GetPaneText(ID_INDICATOR_CAPS), QString()); // offscreen reports none
    EXPECT_TRUE(m_messages.empty());
    EXPECT_FALSE(app.HasReportedSettingsFailure());
    EXPECT_EQ(app.GetEnvironment().GetRecord().GetRulerInterval(), 4);
}

TEST_F(AppTest, CommandStatesFollowTheirHandlers) {
    Start();
    // Nobody handles these (yet), or there is nothing to do: disabled.
    for (int id : {int(ID_EDIT_UNDO), int(ID_EDIT_REDO), int(ID_FILE_PRINT), int(ID_EDIT_PASTE)})
        EXPECT_FALSE(State(id).IsEnabled()) << id;
    for (int id : {int(ID_FILE_NEW), int(ID_FILE_OPEN), int(ID_FILE_SAVE), int(ID_FILE_SAVE_AS),
                   int(ID_APP_ABOUT), int(ID_SET_FONT), int(ID_LOG_OUTPUT), int(ID_NEXT_WINDOW),
                   int(ID_MIDI_PLAY), int(ID_SET_MIDI_IF)})
        EXPECT_TRUE(State(id).IsEnabled()) << id;
    // Execute returns false when no target takes the command.
    EXPECT_FALSE(m_app->GetRouter().Execute(ID_EDIT_UNDO));
    // The empty recent-file list shows its greyed placeholder only.
    const CCmdUI mru = State(ID_FILE_MRU_FILE1);
    EXPECT_FALSE(mru.IsEnabled());
    EXPECT_EQ(mru.GetText().value_or(QString()), QStringLiteral("最新のﾌｧｲﾙ"));
    // value_or(true) counts a missing visibility as visible, so this passes only when the state
    // explicitly hides the second slot.
    EXPECT_FALSE(State(ID_FILE_MRU_FILE1 + 1).GetVisible().value_or(true));
}

TEST_F(AppTest, EveryShortcutShownInTheMenusIsAKeyName) {
    Start();
    int shown = 0;
    // Only the direct items of each top-level menu are checked; items in deeper submenus are not.
    for (QAction* top : m_app->GetMainFrame()->menuBar()->actions()) {
        if (!top->menu())
            continue;
        for (QAction* item : top->menu()->actions()) {
            const QString text = item->text();
            const qsizetype tab = text.indexOf(QLatin1Char('\t'));
            if (tab < 0)
                continue;
            // Everything after the tab is the shortcut label.
            const QString keys = text.mid(tab + 1);
            const QKeySequence sequence = QKeySequence::fromString(keys);
            // A round trip through QKeySequence must give back the same text, so the label must be
            // in Qt's own key-name form, such as "Ctrl+Z".
            EXPECT_EQ(sequence.toString(), keys) << text.toStdString();
            EXPECT_NE(sequence[0].key(), Qt::Key_unknown) << text.toStdString();
            ++shown;
        }
    }
    EXPECT_GE(shown, 5);
}

TEST_F(AppTest, LogToggleShowsItsCheckMark) {
    Start();
    // Dereferencing GetCheck requires the state to carry a check value at all.
    EXPECT_FALSE(*State(ID_LOG_OUTPUT).GetCheck());
    ASSERT_TRUE(m_app->GetRouter().Execute(ID_LOG_OUTPUT, m_app->GetMainFrame()));
    EXPECT_TRUE(*State(ID_LOG_OUTPUT).GetCheck());
    EXPECT_TRUE(m_app->GetDocument()->GetLogFlag());
    m_app->GetRouter().Execute(ID_LOG_OUTPUT, m_app->GetMainFrame());
    EXPECT_FALSE(*State(ID_LOG_OUTPUT).GetCheck());
}

TEST_F(AppTest, BarTogglesAreCheckedAndRemembered) {
    Start();
    CMainFrame* frame = m_app->GetMainFrame();
    EXPECT_TRUE(*State(ID_VIEW_MIDI_BAR).GetCheck());
    ASSERT_TRUE(m_app->GetRouter().Execute(ID_VIEW_MIDI_BAR, frame));
    ASSERT_TRUE(m_app->GetRouter().Execute(ID_VIEW_STATUS_BAR, frame));
    EXPECT_FALSE(frame->GetMidiBar()->isVisible());
    EXPECT_FALSE(*State(ID_VIEW_MIDI_BAR).GetCheck());
    EXPECT_FALSE(*State(ID_VIEW_STATUS_BAR).GetCheck());
    EXPECT_TRUE(*State(ID_VIEW_TOOLBAR).GetCheck());
    // Quitting writes the settings that the profile is then read for.
    Quit();

    CIniProfile profile(ConfigPath("zav.ini"));
    EXPECT_EQ(profile.GetInt("MainBar", "MidiBar", -1), 0);
    // The six keys are flags, showCmd, x1, y1, x2 and y2, as in the placement written by
    // StartsWithPopulatedSettings.
    EXPECT_EQ(profile.GetKeys("MainWindowPlace").size(), 6u);

    // A second start reads the saved state back; the toolbar, never toggled, stays shown.
    Start();
    EXPECT_FALSE(m_app->GetMainFrame()->GetMidiBar()->isVisible());
    EXPECT_FALSE(m_app->GetMainFrame()->statusBar()->isVisible());
    EXPECT_TRUE(m_app->GetMainFrame()->GetToolBar()->isVisible());
}

TEST_F(AppTest, StartsWithPopulatedSettings) {
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // The corners give a 500x400 window at (30, 40).
    WriteConfig("zav.ini", "[MainWindowPlace]\nflags=0\nshowCmd=1\nx1=30\ny1=40\nx2=530\ny2=440\n"
                           "[Color]\nPlaySolo=00ff00\n"
                           "[Recent File List]\nFile1=/music/a.mid\nFile2=/music/b.mid\n");
    CEnvRecord rec;
    rec.SetDefaults();
    rec.SetRuler(8, 0);
    ASSERT_TRUE(rec.Save(ConfigPath("zav.env")));

    CZAVApp& app = Start();
    const QRect g = app.GetMainFrame()->geometry();
    EXPECT_EQ(g.topLeft(), QPoint(30, 40));
    // The size is limited to the screen; on a screen 360 pixels high, for example, the expected
    // height is 360.
    EXPECT_EQ(g.size(), QSize(std::min(500, screen.width()), std::min(400, screen.height())));
    EXPECT_EQ(app.GetEnvironment().GetColor(CEnvironment::kPlaySolo), QColor(0, 255, 0));
    EXPECT_EQ(app.GetEnvironment().GetRecord().GetRulerInterval(), 8);
    const CCmdUI second = State(ID_FILE_MRU_FILE1 + 1);
    EXPECT_TRUE(second.IsEnabled());
    // Recent files are shown with an "&n " mnemonic prefix, here &2 for the second entry.
    EXPECT_EQ(second.GetText().value_or(QString()), QStringLiteral("&2 /music/b.mid"));
}

TEST_F(AppTest, PlacementBeyondTheScreenIsPulledBackOneIconInside) {
    const QRect screen = QGuiApplication::primaryScreen()->virtualGeometry();
    // The window starts 500 pixels beyond the desktop's width and is 300 wide and 290 high.
    WriteConfig("zav.ini", "[MainWindowPlace]\nflags=0\nshowCmd=1\nx1=" +
                               std::to_string(screen.width() + 500) + "\ny1=10\nx2=" +
                               std::to_string(screen.width() + 800) + "\ny2=300\n");
    CZAVApp& app = Start();
    const int icon = app.GetMainFrame()->style()->pixelMetric(QStyle::PM_LargeIconSize);
    // Only the left edge is pulled back, to the desktop width minus one large icon; with a
    // 1920-pixel desktop and 32-pixel icons that is 1888.
    EXPECT_EQ(app.GetMainFrame()->geometry().left(), screen.width() - icon);
    EXPECT_EQ(app.GetMainFrame()->geometry().top(), 10);
}

TEST_F(AppTest, PlacementWithAKeyMissingIsNotUsed) {
    // y2 is missing, so the whole placement is ignored rather than partly used.
    WriteConfig("zav.ini", "[MainWindowPlace]\nflags=0\nshowCmd=1\nx1=30\ny1=40\nx2=530\n");
    CZAVApp& app = Start();
    EXPECT_NE(app.GetMainFrame()->geometry().topLeft(), QPoint(30, 40));
}

TEST_F(AppTest, HostileSettingsNeverStopTheStart) {
    std::string junk;
    // Because 131 is odd, every run of 256 values of i gives all 256 byte values, including zero
    // and line breaks, so this covers 3000 bytes of every kind.
    for (int i = 0; i < 3000; ++i)
        junk += static_cast<char>((i * 131) % 256);
    // An over-long layout, a non-numeric toolbar flag, coordinates at the int limits and a
    // 64-digit colour are followed by the raw bytes.
    WriteConfig("zav.ini", "[MainBar]\nLayout=" + std::string(400, 'A') +
                               "\nToolBar=x\n[MainWindowPlace]\nflags=0\nshowCmd=3\nx1=-2000000000"
                               "\ny1=2147483647\nx2=2147483647\ny2=-5\n[Color]\nPlayOk=" +
                               std::string(64, 'f') + "\n" + junk);
    WriteConfig("zav.env", junk);
    CZAVApp& app = Start();
    EXPECT_TRUE(app.GetMainFrame()->isVisible());
    EXPECT_GT(app.GetEnvironment().GetCharHeight(), 0);
    const QRect desk = QGuiApplication::primaryScreen()->virtualGeometry();
    EXPECT_LE(app.GetMainFrame()->width(), desk.width());
    // However extreme the coordinates, the window must overlap the desktop.
    EXPECT_TRUE(app.GetMainFrame()->geometry().intersects(desk)); // not lost off the desktop
}

// FIFOs as the settings files: the start neither waits on them nor writes
// over them, and says why the defaults are used.
TEST_F(AppTest, SettingsFilesThatAreFifosAreToldAndKept) {
    ASSERT_TRUE(testutil::MakeFifo(ConfigPath("zav.ini")));
    ASSERT_TRUE(testutil::MakeFifo(ConfigPath("zav.env")));
    {
        testutil::FifoWatchdog ini(ConfigPath("zav.ini"));
        testutil::FifoWatchdog env(ConfigPath("zav.env"));
        Start();
        // Both watchdogs are still in scope here, and are checked only after Start has returned.
        EXPECT_FALSE(ini.Fired());
        EXPECT_FALSE(env.Fired());
    }
    const QString status = m_app->GetMainFrame()->statusBar()->currentMessage();
    // Each file must be named by kind and full path in the status message.
    for (const auto& [what, file] :
         {std::pair{"設定ファイル", "zav.ini"}, {"環境ファイル", "zav.env"}})
        EXPECT_TRUE(status.contains(
            QStringLiteral("%1 %2 を読めないため")
                .arg(QString::fromUtf8(what), QString::fromStdString(ConfigPath(file).string()))))
            << status.toStdString();
    EXPECT_TRUE(status.contains(QStringLiteral("(通常のファイルではありません)")));
    // Quitting writes settings, yet both paths must still be FIFOs afterwards.
    Quit(); // writes the placement
    EXPECT_EQ(testutil::KindOf(ConfigPath("zav.ini")), S_IFIFO);
    EXPECT_EQ(testutil::KindOf(ConfigPath("zav.env")), S_IFIFO);
    EXPECT_TRUE(m_messages.empty());
}

TEST_F(AppTest, AGarbageEnvironmentFileGivesTheDefaultsAndSaysSo) {
    std::string junk;
    // 516 bytes, made by the same formula as in the hostile-settings test.
    for (int i = 0; i < 516; ++i)
        junk += static_cast<char>((i * 131) % 256);
    WriteConfig("zav.env", junk);
    CZAVApp& app = Start();
    CEnvRecord defaults;
    defaults.SetDefaults();
    // Comparing the serialized bytes checks every field against SetDefaults at once.
    EXPECT_EQ(app.GetEnvironment().GetRecord().ToBytes(), defaults.ToBytes());
    const QString status = app.GetMainFrame()->statusBar()->currentMessage();
    EXPECT_TRUE(status.contains(QStringLiteral("既定の設定を使います"))) << status.toStdString();
    EXPECT_TRUE(m_messages.empty());
}

// Sets an environment variable for one test.
class ScopedQtEnv {
public:
    // Keeps the previous value, so the destructor can restore it.
    ScopedQtEnv(const char* name, const QByteArray& value) : m_name(name), m_old(qgetenv(name)) {
        qputenv(name, value);
    }
    ~ScopedQtEnv() {
        // isNull tells an unset variable apart from one set to an empty value, which is restored
        // as empty.
        if (m_old.isNull())
            qunsetenv(m_name);
        else
            qputenv(m_name, m_old);
    }

private:
    // Only the pointer is kept, so the name must outlive the object; string literals are used
    // here.
    const char* m_name;
    QByteArray m_old;
};

TEST_F(AppTest, AFirstStartPlaysThroughTheFirstOutputDevice) {
    ScopedQtEnv backend("ZAV_MIDI_BACKEND", "virtual");
    CZAVApp& app = Start();
    EXPECT_EQ(app.GetMidiSettings().nameOut, "Virtual Out 1");
    const QString status = app.GetMainFrame()->statusBar()->currentMessage();
    EXPECT_TRUE(status.contains(QStringLiteral("MIDI 出力に Virtual Out 1 を使います")))
        << status.toStdString();
    // Proposed, not chosen: nothing is written until the user confirms.
    EXPECT_TRUE(CIniProfile(ConfigPath("zav.ini")).GetKeys("Midi Device").empty());
}

TEST_F(AppTest, SavedMidiDevicesAreLoadedAtStartAndNeverReplaced) {
    ScopedQtEnv backend("ZAV_MIDI_BACKEND", "virtual");
    WriteConfig("zav.ini", "[Midi Device]\nNameIn=Virtual In 1\nNameOut=Virtual Out 2\n");
    EXPECT_EQ(Start().GetMidiSettings().nameOut, "Virtual Out 2");
    EXPECT_EQ(m_app->GetMidiSettings().nameIn, "Virtual In 1");
    Quit();
    // "(なし)" chosen on purpose stays so.
    WriteConfig("zav.ini", "[Midi Device]\nNameOut=\n");
    EXPECT_EQ(Start().GetMidiSettings().nameOut, "");
}

TEST_F(AppTest, AnUnknownMidiBackendIsNamedInTheStatusBar) {
    ScopedQtEnv backend("ZAV_MIDI_BACKEND", "pipewire");
    CZAVApp& app = Start();
    const QString status = app.GetMainFrame()->statusBar()->currentMessage();
    EXPECT_TRUE(status.contains(QStringLiteral("\"pipewire\" は使えません (alsa, jack, virtual")))
        << status.toStdString();
}

TEST(CommandLineTest, HelpOptionsAndOneFile) {
    const auto parse = [](std::vector<const char*> args) {
        // argv[0] is the program name, so it is prepended before parsing.
        args.insert(args.begin(), "zav");
        return CommandLine::Parse(static_cast<int>(args.size()), const_cast<char**>(args.data()));
    };
    EXPECT_TRUE(parse({"--help"}).help);
    const char* raw[] = {"zav", "-platform", "offscreen", "-h"};
    // WantsHelp scans the raw argv, Qt options included; with a count of 3 the "-h" lies beyond
    // it.
    EXPECT_TRUE(CommandLine::WantsHelp(4, const_cast<char**>(raw)));
    EXPECT_FALSE(CommandLine::WantsHelp(3, const_cast<char**>(raw)));
    EXPECT_TRUE(parse({"-h"}).help);
    EXPECT_TRUE(parse({"--help"}).file.empty());
    // --debug-event-list takes "2" as its value, leaving a.mid as the one file.
    EXPECT_EQ(parse({"--debug-event-list", "2", "a.mid"}).file, "a.mid");
    EXPECT_FALSE(parse({"--frobnicate"}).error.empty());
    EXPECT_FALSE(parse({"a.mid", "b.mid"}).error.empty());
    EXPECT_TRUE(parse({}).file.empty());
    EXPECT_TRUE(std::string(CommandLine::kUsage).starts_with("使い方: zav"));
}

TEST_F(AppTest, UnwritableSettingsAreReportedOnceInTheStatusBar) {
    // The settings folder is a file: nothing can be written there.
    WriteConfig("blocker", "");
    // Overrides the fixture's folder with a regular file; TearDown unsets the variable afterwards.
    qputenv("ZAV_CONFIG_DIR", QByteArray::fromStdString(ConfigPath("blocker").string()));
    CZAVApp& app = Start();
    EXPECT_TRUE(app.HasReportedSettingsFailure());
    const QString first = app.GetMainFrame()->statusBar()->currentMessage();
    // Beside the other start-up notes, never in place of them.
    EXPECT_TRUE(first.contains(QStringLiteral("設定を保存できません"))) << first.toStdString();
    app.GetMainFrame()->ShowMessage(QStringLiteral("other"));
    app.GetRouter().Execute(ID_VIEW_MIDI_BAR, app.GetMainFrame());
    // Both the bar toggle and the recent-file update fail to save again, yet neither replaces the
    // later message.
    app.AddToRecentFileList(QStringLiteral("/x.mid")); // fails again: not repeated
    EXPECT_EQ(app.GetMainFrame()->statusBar()->currentMessage(), QStringLiteral("other"));
    EXPECT_TRUE(m_messages.empty());
}

TEST_F(AppTest, NewClosesTheChildWindowsAndResetsTheSong) {
    Start();
    RegisterDummyWindows();
    CZAVDoc& doc = *m_app->GetDocument();
    doc.OpenWindow(CChildWindow::kTrackWindow, 3);
    doc.OpenWindow(CChildWindow::kTimeSigWindow, 0);
    // Deleting one track leaves 16, and the ticks change too, so a reset must restore both.
    doc.GetSong().DeleteTrack(5);
    doc.GetSong().SetTicksPerQuarter(96);
    doc.SetModifiedFlag();
    // The title keeps its [*] placeholder; the modified flag shows through isWindowModified.
    EXPECT_EQ(m_app->GetMainFrame()->windowTitle(), QStringLiteral("無題[*] - ZAV"));
    EXPECT_TRUE(m_app->GetMainFrame()->isWindowModified());
    ASSERT_EQ(doc.GetWindows().size(), 2u);

    m_answer = QMessageBox::No; // do not save the changes
    ASSERT_TRUE(m_app->GetRouter().Execute(ID_FILE_NEW, m_app->GetMainFrame()));
    // Exactly one save question is asked, and it names the untitled document.
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0].text, QStringLiteral("無題 への変更を保存しますか?"));
    EXPECT_TRUE(doc.GetWindows().empty());
    const CSong& song = doc.GetSong();
    ASSERT_EQ(song.GetTrackCount(), 17u);
    EXPECT_EQ(song.GetFormat(), 1);
    EXPECT_EQ(song.GetTicksPerQuarter(), 480);
    // Track 0 is not checked; each track t from 1 to 16 must have channel t - 1.
    for (std::size_t t = 1; t < 17; ++t)
        EXPECT_EQ(song.GetTrack(t)->GetChannel(), t - 1);
    EXPECT_FALSE(doc.IsModified());
}

TEST_F(AppTest, CancellingTheSaveQuestionKeepsEverything) {
    Start();
    RegisterDummyWindows();
    CZAVDoc& doc = *m_app->GetDocument();
    doc.OpenWindow(CChildWindow::kTrackWindow, 1);
    doc.GetSong().DeleteTrack(5);
    doc.SetModifiedFlag();
    m_answer = QMessageBox::Cancel;
    m_app->GetRouter().Execute(ID_FILE_NEW, m_app->GetMainFrame());
    // Still the 16 tracks left after the deletion: the cancel undid nothing and reset nothing.
    EXPECT_EQ(doc.GetSong().GetTrackCount(), 16u);
    EXPECT_EQ(doc.GetWindows().size(), 1u);
    EXPECT_TRUE(doc.IsModified());
    // Closing the main window is refused the same way.
    EXPECT_FALSE(m_app->GetMainFrame()->close());
    EXPECT_TRUE(m_app->GetMainFrame()->isVisible());
}

TEST_F(AppTest, OpeningAnOpenWindowActivatesItAgain) {
    Start();
    RegisterDummyWindows();
    CZAVDoc& doc = *m_app->GetDocument();
    CChildWindow* first = doc.OpenWindow(CChildWindow::kTrackWindow, 2);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(doc.OpenWindow(CChildWindow::kTrackWindow, 2), first);
    EXPECT_NE(doc.OpenWindow(CChildWindow::kTrackWindow, 3), first);
    EXPECT_EQ(doc.FindWindow(CChildWindow::kTrackWindow, 2), first);
    EXPECT_EQ(doc.FindWindow(CChildWindow::kTimeSigWindow, 0), nullptr);
    // Track 99 does not exist: no window is made and none is added, so the count stays 2.
    EXPECT_EQ(doc.OpenWindow(CChildWindow::kTrackWindow, 99), nullptr);
    EXPECT_EQ(doc.GetWindows().size(), 2u);

    doc.NotifyWindows(2);
    // The flags start at 0, so after one notification with 2 they read exactly 2.
    EXPECT_EQ(static_cast<DummyWindow*>(first->GetWidget())->m_settingsFlags, 2);
    first->DestroyWindow();
    // DestroyWindow also removes the window from the document's list.
    EXPECT_EQ(doc.GetWindows().size(), 1u);
}

TEST_F(AppTest, CommandsGivenInAChildWindowReachItFirst) {
    Start();
    RegisterDummyWindows();
    CZAVDoc& doc = *m_app->GetDocument();
    auto* window =
        static_cast<DummyWindow*>(doc.OpenWindow(CChildWindow::kTrackWindow, 1)->GetWidget());
    auto* other =
        static_cast<DummyWindow*>(doc.OpenWindow(CChildWindow::kTrackWindow, 2)->GetWidget());
    // In the child window its own handler runs; in the main window the view's
    // handler activates the first window of the list.
    ASSERT_TRUE(m_app->GetRouter().Execute(ID_NEXT_WINDOW, window));
    EXPECT_EQ(window->m_nextWindowCommands, 1);
    ASSERT_TRUE(m_app->GetRouter().Execute(ID_NEXT_WINDOW, m_app->GetMainFrame()));
    // From the main frame the command goes to the view, so neither dummy's counter moves.
    EXPECT_EQ(window->m_nextWindowCommands, 1);
    EXPECT_EQ(other->m_nextWindowCommands, 0);
    // A command the child does not handle goes on to the document.
    ASSERT_TRUE(m_app->GetRouter().Execute(ID_LOG_OUTPUT, window));
    EXPECT_TRUE(doc.GetLogFlag());
}

TEST_F(AppTest, InsertKeyTogglesTheOverwriteIndicator) {
    Start();
    CZAVView* view = m_app->GetView();
    QTest::keyClick(view, Qt::Key_Insert);
    EXPECT_EQ(m_app->GetMainFrame()->GetPaneText(ID_INDICATOR_OVR), QStringLiteral("挿入"));
    // Shift+Insert is skipped by the toggle, so two plain Inserts in all bring the indicator back
    // to its first state.
    QTest::keyClick(view, Qt::Key_Insert, Qt::ShiftModifier); // paste key, not a toggle
    QTest::keyClick(view, Qt::Key_Insert);
    EXPECT_EQ(m_app->GetMainFrame()->GetPaneText(ID_INDICATOR_OVR), QStringLiteral("上書"));
}

TEST_F(AppTest, EditTextStoresTheTextAndAnEmptyTextRemovesIt) {
    Start();
    CZAVDoc& doc = *m_app->GetDocument();
    CSong& song = doc.GetSong();
    // Slot 0 means no string; storing text assigns a nonzero slot, and clearing the text returns
    // it to 0.
    uint32_t slot = 0;
    OnNextDialog([](QWidget* dlg) {
        EXPECT_EQ(dlg->windowTitle(), QStringLiteral("ZAV:TITLE"));
        dlg->findChild<QLineEdit*>(QStringLiteral("dataEdit"))->setText(QStringLiteral("夜想曲"));
        static_cast<QDialog*>(dlg)->accept();
    });
    ASSERT_TRUE(doc.EditText(slot, QStringLiteral("ZAV:TITLE"), m_app->GetMainFrame()));
    ASSERT_NE(slot, 0u);
    EXPECT_EQ(Cp932::ToUtf8(song.GetPool().GetString(slot)), "夜想曲");
    // FromUtf8 gives an optional; dereferencing it means the text must be encodable in CP932.
    EXPECT_EQ(song.GetPool().GetString(slot), *Cp932::FromUtf8("夜想曲")); // stored as CP932

    OnNextDialog([](QWidget* dlg) {
        auto* edit = dlg->findChild<QLineEdit*>(QStringLiteral("dataEdit"));
        EXPECT_EQ(edit->text(), QStringLiteral("夜想曲"));
        edit->clear();
        static_cast<QDialog*>(dlg)->accept();
    });
    ASSERT_TRUE(doc.EditText(slot, QStringLiteral("ZAV:TITLE"), m_app->GetMainFrame()));
    EXPECT_EQ(slot, 0u);

    // A rejected dialog makes EditText return false.
    OnNextDialog([](QWidget* dlg) { static_cast<QDialog*>(dlg)->reject(); });
    EXPECT_FALSE(doc.EditText(slot, QStringLiteral("ZAV:TITLE"), m_app->GetMainFrame()));
}

// A text from a file may hold bytes that show as "?" or a blank; OK without
// an edit must not store what was shown in their place.
TEST_F(AppTest, EditTextKeepsTheBytesWhenNothingWasEdited) {
    Start();
    CZAVDoc& doc = *m_app->GetDocument();
    CSong& song = doc.GetSong();
    // The length 5 is needed because of the embedded zero byte, and splitting the literal keeps
    // "B" from being read as a further hex digit of \x81.
    const std::string original("A\xFF\x00\x81"
                               "B",
                               5);
    uint32_t slot = 0;
    ASSERT_TRUE(song.GetPool().SetString(slot, original));
    ASSERT_EQ(song.GetPool().GetString(slot), original);
    // Accepting without any edit must keep the original bytes, even those that cannot be shown.
    OnNextDialog([](QWidget* dlg) { static_cast<QDialog*>(dlg)->accept(); });
    ASSERT_TRUE(doc.EditText(slot, QStringLiteral("ZAV:TITLE"), m_app->GetMainFrame()));
    EXPECT_EQ(song.GetPool().GetString(slot), original);

    OnNextDialog([](QWidget* dlg) {
        auto* edit = dlg->findChild<QLineEdit*>(QStringLiteral("dataEdit"));
        // Appending "C" counts as an edit, so the shown text is encoded and stored.
        edit->setText(edit->text() + QStringLiteral("C"));
        static_cast<QDialog*>(dlg)->accept();
    });
    ASSERT_TRUE(doc.EditText(slot, QStringLiteral("ZAV:TITLE"), m_app->GetMainFrame()));
    EXPECT_NE(song.GetPool().GetString(slot), original); // an edit stores what was shown
    EXPECT_TRUE(song.GetPool().GetString(slot).ends_with("C"));
}

// The sheet's title, copyright and name cells show and store the song's
// encoding.
TEST_F(AppTest, EditTextShowsAndStoresTheSongsEncoding) {
    Start();
    CZAVDoc& doc = *m_app->GetDocument();
    CSong& song = doc.GetSong();
    song.SetTextEncoding(TextEncoding::kLatin1);
    uint32_t slot = 0;
    ASSERT_TRUE(song.GetPool().SetString(slot, "Caf\xE9"));
    QString shown;
    // The kana text is refused with one message and the dialog stays open; the © text is then
    // accepted; the final reject keeps the dialog from staying open if both were refused.
    OnNextDialog([&shown](QWidget* dlg) {
        auto* edit = dlg->findChild<QLineEdit*>(QStringLiteral("dataEdit"));
        shown = edit->text();
        edit->setText(QStringLiteral("Crème ピ"));
        static_cast<QDialog*>(dlg)->accept();
        if (dlg->isVisible()) { // refused: Latin-1 has no kana
            edit->setText(QStringLiteral("Crème ©"));
            static_cast<QDialog*>(dlg)->accept();
        }
        if (dlg->isVisible())
            static_cast<QDialog*>(dlg)->reject();
    });
    ASSERT_TRUE(doc.EditText(slot, QStringLiteral("ZAV:TITLE"), m_app->GetMainFrame()));
    EXPECT_EQ(shown, QStringLiteral("Café"));
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_TRUE(m_messages[0].text.contains(QStringLiteral("ピ")));
    // Stored in Latin-1: è as \xE8 and © as \xA9.
    EXPECT_EQ(song.GetPool().GetString(slot), "Cr\xE8me \xA9");
}

TEST_F(AppTest, TextThatCp932CannotHoldIsRefusedAndTheDialogStaysOpen) {
    Start();
    // Built directly and never executed; accept() alone sets the result tested below.
    CEditDataDlg dlg(m_app->GetMainFrame(), m_app->GetAsker(), CEditDataDlg::kText,
                     QStringLiteral("ZAV:COPYA"));
    // U+1F3B5 has no CP932 form, so accept is refused with a message captioned by the dialog's
    // title.
    dlg.GetEdit()->setText(QStringLiteral("ab\U0001F3B5c"));
    dlg.accept();
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0].caption, QStringLiteral("ZAV:COPYA"));
    EXPECT_TRUE(m_messages[0].text.contains(QStringLiteral("\U0001F3B5")));
    dlg.GetEdit()->setText(QStringLiteral("abc"));
    dlg.accept();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.GetData(), "abc");
}

TEST_F(AppTest, FontCommandOffersFixedPitchFontsOnlyAndSavesTheChoice) {
    Start();
    // The first run cancels; no environment file may appear.
    OnNextDialog([](QWidget* dlg) { static_cast<QDialog*>(dlg)->reject(); });
    ASSERT_TRUE(m_app->GetRouter().Execute(ID_SET_FONT, m_app->GetMainFrame()));
    EXPECT_FALSE(std::filesystem::exists(ConfigPath("zav.env"))); // cancel changes nothing

    QStringList offered;
    OnNextDialog([&offered](QWidget* dlg) {
        auto* families = dlg->findChild<QListWidget*>(QStringLiteral("familyList"));
        for (int i = 0; i < families->count(); ++i)
            offered << families->item(i)->text();
        auto* sizes = dlg->findChild<QListWidget*>(QStringLiteral("sizeList"));
        // Picks the size 16, which must be listed for front() to be valid.
        sizes->setCurrentItem(sizes->findItems(QStringLiteral("16"), Qt::MatchExactly).front());
        static_cast<QDialog*>(dlg)->accept();
    });
    ASSERT_TRUE(m_app->GetRouter().Execute(ID_SET_FONT, m_app->GetMainFrame()));
    ASSERT_FALSE(offered.isEmpty());
    for (const QString& family : offered)
        EXPECT_TRUE(CFontDlg::IsHalfWidthFixed(family) || QFontDatabase::isFixedPitch(family))
            << family.toStdString();
    const QStringList installed = QFontDatabase::families();
    // These proportional families must never be offered, whether or not they are installed.
    for (const char* proportional : {"DejaVu Sans", "Noto Sans CJK JP", "DejaVu Serif"})
        EXPECT_FALSE(offered.contains(QString::fromLatin1(proportional))) << proportional;
    // The monospace CJK family is required only where it is installed.
    if (installed.contains(QStringLiteral("Noto Sans Mono CJK JP"))) {
        EXPECT_TRUE(offered.contains(QStringLiteral("Noto Sans Mono CJK JP")));
    }

    CEnvRecord saved;
    ASSERT_TRUE(saved.Load(ConfigPath("zav.env")));
    // The choice is both saved to the file and applied to the running environment.
    EXPECT_EQ(saved.GetLogFont().height, 16);
    EXPECT_EQ(m_app->GetEnvironment().GetFont().pixelSize(), 16);
}

} // namespace
