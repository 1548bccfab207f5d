/*
 * Runs the whole application through its fixture to check how files are opened, saved, reported
 * and kept in the recent list. Each test writes a Standard MIDI File, built with the smftest
 * builders, into the fixture's temporary folder. It then starts the application, with or without
 * that file on the command line, and checks the document, the status bar, the profile, and the
 * message boxes and file dialogs. Those boxes and dialogs are recorded in m_messages and
 * m_fileRequests and answered from m_answer and m_fileAnswer, which a test sets before the call
 * that raises them.
 */
#include "AppFixture.h"
#include "FileNodes.h"

#include "app/CMainFrame.h"
#include "app/CommandLine.h"
#include "doc/CZAVDoc.h"
#include "model/CSong.h"
#include "model/CTrackGuard.h"
#include "settings/CTextEncodingDlg.h"
#include "smf/SmfBuilder.h"
#include "smf/SmfTestUtil.h"
#include "ui/CCommandRouter.h"
#include "ui/CommandIds.h"
#include "ui/FileName.h"
#include "util/CIniProfile.h"
#include "util/Tr.h"
#include "util/UiLanguage.h"

#include <QApplication>
#include <QDropEvent>
#include <QMenuBar>
#include <QMimeData>
#include <QRadioButton>
#include <QStatusBar>
#include <QUrl>

#include <fstream>

namespace {

using smftest::Bytes;
using smftest::Smf;
using smftest::Track;

class AppFileTest : public AppFixture {
protected:
    // Writes the bytes as they are (binary mode translates nothing) and returns the path in the
    // form the application takes.
    QString WriteSmf(const std::string& name, const Bytes& bytes) const {
        std::ofstream out(TempPath(name), std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return QString::fromStdString(TempPath(name).string());
    }
    static Bytes GoodSong() {
        // Format 1 at 480 ticks per quarter with two tracks: one carrying only a track name, and
        // one named Piano that holds a single note on key 60 lasting 480 ticks.
        return Smf(
            1, 480,
            {Track().Meta(0, 0x03, "Title").End(0),
             Track().Meta(0, 0x03, "Piano").Ev(0, {0x90, 60, 100}).Ev(480, {0x80, 60, 0}).End(0)});
    }
    // A time signature outside the first chunk is a warning only.
    static Bytes WarningSong() {
        // The first track is empty, so the time-signature meta event sits at time 0 in the second
        // track's chunk.
        return Smf(1, 480,
                   {Track().End(0), Track()
                                        .Meta(0, 0x58, Bytes{3, 2, 24, 8})
                                        .Ev(0, {0x90, 60, 1})
                                        .Ev(10, {0x80, 60, 0})
                                        .End(0)});
    }
    CZAVDoc& Doc() { return *m_app->GetDocument(); }
    // Executes a command through the router as the main frame would; true when the command was
    // handled.
    bool Run(int id) { return m_app->GetRouter().Execute(id, m_app->GetMainFrame()); }
};

// The opened file becomes the document and shows in the title with Qt's modified placeholder. It
// is also stored as the first entry of the recent list in the profile.
TEST_F(AppFileTest, CommandLineFileOpensAtStart) {
    const QString path = WriteSmf("song.mid", GoodSong());
    Start({path});
    EXPECT_EQ(Doc().GetPathName(), path);
    EXPECT_EQ(m_app->GetMainFrame()->windowTitle(), QStringLiteral("song.mid[*] - ZAV"));
    ASSERT_EQ(Doc().GetSong().GetTrackCount(), 2u);
    EXPECT_EQ(Doc().GetSong().GetTrack(1)->GetName(), "Piano");
    EXPECT_TRUE(m_messages.empty());
    EXPECT_EQ(CIniProfile(ConfigPath("zav.ini")).GetString("Recent File List", "File1"),
              path.toStdString());
}

TEST_F(AppFileTest, ABrokenFileKeepsTheSongAndItsNameAndSaysWhatIsWrong) {
    const QString good = WriteSmf("good.mid", GoodSong());
    Bytes broken = GoodSong();
    // Cutting the last six bytes ends the last track chunk early, so the read fails partway.
    broken.resize(broken.size() - 6); // the last chunk ends early
    const QString bad = WriteSmf("bad.mid", broken);
    Start({good});
    Doc().SetModifiedFlag();
    // Declines saving the modified song, so the open goes on to the read. The failed read must
    // then leave the path, the tracks and the modified flag as they were.
    m_answer = QMessageBox::No;

    EXPECT_FALSE(m_app->OpenDocumentFile(bad));
    ASSERT_EQ(m_messages.size(), 2u); // save question, then the problem
    EXPECT_EQ(m_messages[1].caption, QStringLiteral("ZAV:開く"));
    EXPECT_TRUE(m_messages[1].text.contains(QStringLiteral("bad.mid")));
    EXPECT_TRUE(m_messages[1].text.contains(QStringLiteral("ファイル位置")))
        << m_messages[1].text.toStdString();
    EXPECT_EQ(Doc().GetPathName(), good);
    ASSERT_EQ(Doc().GetSong().GetTrackCount(), 2u);
    EXPECT_EQ(Doc().GetSong().GetTrack(1)->GetName(), "Piano");
    EXPECT_TRUE(Doc().IsModified());
}

TEST_F(AppFileTest, ABrokenFileOnTheCommandLineLeavesANewSong) {
    // Only the first bytes of a header: the command-line open fails with one message, and the
    // application falls back to a new untitled song with the 17 tracks a new song has.
    const QString bad = WriteSmf("bad.mid", Bytes{'M', 'T', 'h', 'd', 0, 0});
    Start({bad});
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_TRUE(Doc().GetPathName().isEmpty());
    EXPECT_EQ(Doc().GetSong().GetTrackCount(), 17u);
}

// WarningSong reads successfully, but its warning code 2002 must appear in the status bar rather
// than in a message box.
TEST_F(AppFileTest, WarningsOfASuccessfulReadGoToTheStatusBar) {
    const QString path = WriteSmf("warn.mid", WarningSong());
    Start({path});
    EXPECT_TRUE(m_messages.empty());
    EXPECT_EQ(Doc().GetPathName(), path);
    const QString status = m_app->GetMainFrame()->statusBar()->currentMessage();
    EXPECT_TRUE(status.contains(QStringLiteral("2002"))) << status.toStdString();
    // A status prompt replaces it; afterwards the idle prompt returns.
    m_app->GetMainFrame()->statusBar()->clearMessage();
    // Events must run before the idle prompt can replace the cleared message.
    QApplication::processEvents();
    EXPECT_EQ(m_app->GetMainFrame()->statusBar()->currentMessage(), QStringLiteral("ﾚﾃﾞｨ"));

    // What was said of one song is not left standing over the next.
    ASSERT_TRUE(m_app->OpenDocumentFile(path));
    ASSERT_TRUE(
        m_app->GetMainFrame()->statusBar()->currentMessage().contains(QStringLiteral("2002")));
    // Opening a file without warnings must clear the previous file's warning once events have run.
    ASSERT_TRUE(m_app->OpenDocumentFile(WriteSmf("good.mid", GoodSong())));
    QApplication::processEvents();
    EXPECT_EQ(m_app->GetMainFrame()->statusBar()->currentMessage(), QStringLiteral("ﾚﾃﾞｨ"));
}

TEST_F(AppFileTest, StartUpNotesAndTheWarningsOfTheCommandLineFileAreBothShown) {
    const QString path = WriteSmf("warn.mid", WarningSong());
    // The unknown backend name produces a start-up note. It is removed right after start, so later
    // code does not see it.
    qputenv("ZAV_MIDI_BACKEND", "bogus");
    Start({path});
    qunsetenv("ZAV_MIDI_BACKEND");
    const QString status = m_app->GetMainFrame()->statusBar()->currentMessage();
    EXPECT_TRUE(status.contains(QStringLiteral("2002"))) << status.toStdString();
    EXPECT_TRUE(status.contains(QStringLiteral("bogus"))) << status.toStdString();
}

// A new song is changed (a name and one note), saved under a chosen name, replaced by a new song,
// and reopened. The descriptions before and after must match exactly.
TEST_F(AppFileTest, SaveThenReopenGivesTheSameSong) {
    Start();
    CSong& song = Doc().GetSong();
    song.GetTrack(0)->SetName("My Song");
    {
        CTrackGuard g(song.GetTrack(2));
        CMidiEvent note;
        // Status 0x91 is a note-on on the second MIDI channel, so the round trip also keeps
        // channel numbers.
        note.status = 0x91;
        note.data1 = 64;
        note.data2 = 90;
        note.value = 240;
        note.time = 960;
        g->InsertEvent(note, -1);
        g->SetEndTime(1200);
        g.SetChanged();
    }
    Doc().SetModifiedFlag();
    const std::string before = smftest::DescribeSong(song);

    const std::string target = TempPath("saved").string(); // the dialog adds ".mid"
    m_fileAnswer = [&](const CZAVApp::FileRequest& r) {
        EXPECT_EQ(r.filter, QStringLiteral("Standard Midi Files (*.mid)"));
        EXPECT_EQ(r.defaultSuffix, QStringLiteral("mid"));
        return QString::fromStdString(target + ".mid");
    };
    // The saved song must be marked unmodified and titled after the file, with the suffix the
    // dialog returned.
    ASSERT_TRUE(Run(ID_FILE_SAVE)); // untitled: asks for a name
    ASSERT_EQ(m_fileRequests.size(), 1u);
    EXPECT_EQ(m_fileRequests[0].kind, CZAVApp::FileDialog::Save);
    EXPECT_FALSE(Doc().IsModified());
    EXPECT_EQ(Doc().GetTitle(), QStringLiteral("saved.mid"));

    ASSERT_TRUE(Run(ID_FILE_NEW));
    EXPECT_EQ(Doc().GetSong().GetTrackCount(), 17u);
    ASSERT_TRUE(m_app->OpenDocumentFile(QString::fromStdString(target + ".mid")));
    EXPECT_EQ(smftest::DescribeSong(Doc().GetSong()), before);
    EXPECT_TRUE(m_messages.empty());
}

TEST_F(AppFileTest, AFailedSaveSaysWhyAndLeavesTheTargetAlone) {
    Start();
    // A folder stands where the file would go: it cannot be replaced.
    std::filesystem::create_directories(TempPath("taken.mid") / "inside");
    Doc().SetModifiedFlag();
    m_fileAnswer = [&](const CZAVApp::FileRequest&) {
        return QString::fromStdString(TempPath("taken.mid").string());
    };
    // True because the command was handled, even though the save itself failed.
    EXPECT_TRUE(Run(ID_FILE_SAVE_AS));
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0].caption, QStringLiteral("ZAV:保存"));
    // More than one line: the message carries a reason after its first line.
    EXPECT_GT(m_messages[0].text.count(QLatin1Char('\n')), 0);
    EXPECT_TRUE(std::filesystem::is_directory(TempPath("taken.mid") / "inside"));
    EXPECT_TRUE(Doc().IsModified());
    // A failed Save As leaves the document untitled and still modified.
    EXPECT_TRUE(Doc().GetPathName().isEmpty());
}

TEST_F(AppFileTest, TheLogSwitchAsksForALogFileWhenReading) {
    const QString path = WriteSmf("song.mid", GoodSong());
    Start();
    ASSERT_TRUE(m_app->OpenDocumentFile(path));
    EXPECT_TRUE(m_fileRequests.empty()); // switch off: nothing asked

    // Turns the log switch on, so the next read asks for a log file name before reading.
    ASSERT_TRUE(Run(ID_LOG_OUTPUT));
    const std::string log = TempPath("song.log").string();
    m_fileAnswer = [&](const CZAVApp::FileRequest& r) {
        EXPECT_EQ(r.kind, CZAVApp::FileDialog::SaveLog);
        EXPECT_EQ(r.defaultSuffix, QStringLiteral("log"));
        EXPECT_EQ(r.filter, QStringLiteral("Log Files (*.log);;All Files (*.*)"));
        return QString::fromStdString(log);
    };
    ASSERT_TRUE(m_app->OpenDocumentFile(path));
    ASSERT_EQ(m_fileRequests.size(), 1u);
    std::ifstream in(log, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The log must start with the header summary line, ended by CR LF.
    EXPECT_EQ(text.rfind("Format:1, Ntrks:2, Division:480\r\n", 0), 0u) << text;

    // Cancelling the log dialog still reads the file.
    m_fileAnswer = nullptr;
    ASSERT_TRUE(m_app->OpenDocumentFile(path));
}

TEST_F(AppFileTest, ADroppedFileOpens) {
    const QString path = WriteSmf("dropped.mid", GoodSong());
    Start();
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    CMainFrame* frame = m_app->GetMainFrame();
    // The drop is delivered only after the drag enter has been accepted.
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(frame, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(frame, &drop);
    // Events run before the check, so an open queued by the drop has happened by then.
    QApplication::processEvents();
    EXPECT_EQ(Doc().GetPathName(), path);
}

// The bytes of a name that is not valid UTF-8 must reach the file system as
// they are: opening, saving and the recent list all use the name itself.
TEST_F(AppFileTest, ANameThatIsNotUtf8OpensSavesAndReopens) {
    // The byte 0xFF never occurs in valid UTF-8, so the name cannot pass through a UTF-8
    // conversion unchanged.
    const std::string name = "bad\xff"
                             "name.mid";
    const QString shown = WriteSmf(name, GoodSong());
    const std::filesystem::path path = TempPath(name);
    char* argv[] = {const_cast<char*>("zav"), const_cast<char*>(path.c_str())};
    // The command line must keep the raw bytes of the path.
    const CommandLine command = CommandLine::Parse(2, argv);
    ASSERT_TRUE(command.error.empty());
    ASSERT_EQ(command.file, path);
    // A file dropped from a file manager comes as a URL that keeps the bytes.
    const QUrl url = QUrl::fromEncoded(
        "file://" + QByteArray::fromStdString(path.native()).toPercentEncoding("/"));
    ASSERT_TRUE(url.isLocalFile());
    EXPECT_EQ(FileName::FromLocalUrl(url), path);

    StartWithFile(command.file);
    ASSERT_TRUE(m_messages.empty()) << m_messages[0].text.toStdString();
    EXPECT_EQ(Doc().GetPath(), path);
    EXPECT_EQ(Doc().GetSong().GetTrack(1)->GetName(), "Piano");
    // The title shows the replacement character for the bad byte, while the path keeps the byte
    // itself.
    EXPECT_TRUE(Doc().GetTitle().contains(QChar(0xFFFD)));

    Doc().GetSong().GetTrack(1)->SetName("Organ");
    ASSERT_TRUE(Doc().DoFileSave());
    EXPECT_TRUE(m_messages.empty());
    std::size_t files = 0;
    // Counts only regular files, since the temporary folder also holds folders. A count of one
    // means the save wrote over the original name rather than creating a re-encoded one.
    for (const auto& entry : std::filesystem::directory_iterator(TempPath("")))
        files += entry.is_regular_file();
    EXPECT_EQ(files, 1u) << "the save went to another name";

    ASSERT_TRUE(Run(ID_FILE_MRU_FILE1));
    EXPECT_TRUE(m_messages.empty());
    // Reopening from the recent list finds the saved change, so the list also kept the raw name.
    EXPECT_EQ(Doc().GetSong().GetTrack(1)->GetName(), "Organ");
    EXPECT_EQ(Doc().GetPathName(), shown);
}

TEST_F(AppFileTest, TheEncodingSettingForcesOneForEveryFileOpenedLater) {
    const Bytes utf8 = Smf(1, 480, {Track().Meta(0, 0x03, "B\xE2\x99\xAD").End(0)});
    const QString path = WriteSmf("utf8.mid", utf8);
    // The profile forces latin-1, so the UTF-8 track name is read as latin-1.
    WriteConfig("zav.ini", "[Text]\nEncoding=latin-1\n");
    Start({path});
    EXPECT_EQ(Doc().GetSong().GetTextEncoding(), TextEncoding::kLatin1);

    // "Found from the texts" is chosen: kept in the profile, used from the
    // next file on.
    std::optional<TextEncoding> shown = TextEncoding::kCp932;
    m_app->SetTextEncodingDialogHook([&shown](CTextEncodingDlg& dlg) {
        shown = dlg.GetChoice();
        dlg.findChild<QRadioButton*>("auto")->setChecked(true);
        return true;
    });
    ASSERT_TRUE(Run(ID_SET_TEXT_ENCODING));
    EXPECT_EQ(shown, TextEncoding::kLatin1);
    // Changing the setting leaves the song already open unchanged.
    EXPECT_EQ(Doc().GetSong().GetTextEncoding(), TextEncoding::kLatin1);
    EXPECT_EQ(CIniProfile(ConfigPath("zav.ini")).GetString("Text", "Encoding"), "auto");
    ASSERT_TRUE(m_app->OpenDocumentFile(path));
    // With the setting at auto, the encoding is found from the file's texts, and the UTF-8 text
    // gives UTF-8.
    EXPECT_EQ(Doc().GetSong().GetTextEncoding(), TextEncoding::kUtf8);

    m_app->SetTextEncodingDialogHook([](CTextEncodingDlg& dlg) {
        dlg.findChild<QRadioButton*>("cp932")->setChecked(true);
        return true;
    });
    ASSERT_TRUE(Run(ID_SET_TEXT_ENCODING));
    EXPECT_EQ(CIniProfile(ConfigPath("zav.ini")).GetString("Text", "Encoding"), "cp932");
    ASSERT_TRUE(Run(ID_FILE_NEW));
    // Even a new song takes the encoding the setting forces.
    EXPECT_EQ(Doc().GetSong().GetTextEncoding(), TextEncoding::kCp932);
    EXPECT_TRUE(m_messages.empty());
}

TEST_F(AppFileTest, AFolderIsNotMissingButCannotBeOpened) {
    Start();
    // The fixture's config folder exists but is a directory. The message must use the cannot-open
    // wording rather than the not-found one, and carry the system's reason text.
    EXPECT_FALSE(m_app->OpenDocumentFile(TempPath("config")));
    ASSERT_EQ(m_messages.size(), 1u);
    const QString text = m_messages[0].text;
    EXPECT_FALSE(text.contains(QStringLiteral("見つかりません"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("ファイルを開けません。"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Is a directory"))) << text.toStdString();
}

TEST_F(AppFileTest, AnUnusableTemporaryFolderIsToldInJapaneseWithTheReason) {
    const QString path = WriteSmf("song.mid", GoodSong());
    Start();
    // A null result means the variable was unset, so the restore below can tell unset from empty.
    const QByteArray old = qgetenv("TMPDIR");
    const std::string missing = TempPath("no-tmp").string();
    qputenv("TMPDIR", QByteArray::fromStdString(missing));
    const bool opened = m_app->OpenDocumentFile(path);
    // Restored before any expectation, so a failing check cannot leave the variable pointing at
    // the missing folder for later code.
    if (old.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", old);
    EXPECT_FALSE(opened);
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_TRUE(m_messages[0].text.contains(
        QStringLiteral("作業用の一時フォルダを作れません。\n一時フォルダ %1 を使えません: ")
            .arg(QString::fromStdString(missing))))
        << m_messages[0].text.toStdString();
}

TEST_F(AppFileTest, ATimeCodeDivisionIsNotedInTheStatusBar) {
    // The header's division is given as a time-code value; the read still succeeds, with warning
    // 2006 in the status bar.
    const QString path = WriteSmf("smpte.mid", Smf(1, 0xE728, {Track().End(0)}));
    Start({path});
    EXPECT_TRUE(m_messages.empty());
    const QString status = m_app->GetMainFrame()->statusBar()->currentMessage();
    EXPECT_TRUE(status.contains(QStringLiteral("2006"))) << status.toStdString();
}

TEST_F(AppFileTest, AFormatThatSmfDoesNotDefineIsNotedInTheStatusBar) {
    // Format 3 is outside the standard's formats: it is read as format 1, with warning 2007 in the
    // status bar.
    const QString path = WriteSmf("three.mid", Smf(3, 480, {Track().End(0)}));
    Start({path});
    EXPECT_TRUE(m_messages.empty());
    const QString status = m_app->GetMainFrame()->statusBar()->currentMessage();
    EXPECT_TRUE(status.contains(QStringLiteral("警告 2007: "))) << status.toStdString();
    EXPECT_EQ(Doc().GetSong().GetFormat(), 1);
}

TEST_F(AppFileTest, AMissingRecentFileIsReportedAndDropped) {
    const QString path = WriteSmf("gone.mid", GoodSong());
    Start({path});
    // The file is removed after it entered the recent list, so the recent entry points at nothing.
    std::filesystem::remove(path.toStdString());
    EXPECT_TRUE(Run(ID_FILE_MRU_FILE1));
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_app->GetRecentFiles().GetCount(), 0);
    // The missing entry is reported once, dropped from the list, and its menu item is disabled.
    EXPECT_FALSE(m_app->GetRouter().Query(ID_FILE_MRU_FILE1, m_app->GetMainFrame()).IsEnabled());
}

// A FIFO as the song is refused as /dev/zero is, however it is opened, never
// waited on; saving onto one that nobody reads fails at once and keeps it.
TEST_F(AppFileTest, AFifoIsRefusedAsTheSongAndNeverReplaced) {
    const std::filesystem::path fifo = TempPath("song.mid");
    ASSERT_TRUE(testutil::MakeFifo(fifo));
    // Seeds the recent list with the FIFO, so the recent-file path can be tried as well as the
    // command line.
    WriteConfig("zav.ini", "[Recent File List]\nFile1=" + fifo.string() + "\n");
    // Each refusal must be exactly one open message with the not-a-regular-file wording; the list
    // is cleared so the next attempt starts from none.
    const auto refused = [this](const char* how) {
        ASSERT_EQ(m_messages.size(), 1u) << how;
        EXPECT_EQ(m_messages[0].caption, QStringLiteral("ZAV:開く")) << how;
        EXPECT_TRUE(m_messages[0].text.contains(QStringLiteral("通常のファイルではありません")))
            << how << ": " << m_messages[0].text.toStdString();
        m_messages.clear();
    };
    {
        // If the open waited for a writer, the watchdog would free it after its delay and Fired
        // would be true. The scope ends the watchdog's thread before the message is checked.
        testutil::FifoWatchdog watchdog(fifo);
        StartWithFile(fifo);
        EXPECT_FALSE(watchdog.Fired());
    }
    refused("command line");
    // A refused command-line file leaves a new song.
    EXPECT_EQ(Doc().GetSong().GetTrackCount(), 17u);
    {
        testutil::FifoWatchdog watchdog(fifo);
        EXPECT_TRUE(Run(ID_FILE_MRU_FILE1));
        EXPECT_FALSE(watchdog.Fired());
    }
    refused("recent file");

    Doc().SetModifiedFlag();
    m_fileAnswer = [&](const CZAVApp::FileRequest&) {
        return QString::fromStdString(fifo.string());
    };
    EXPECT_TRUE(Run(ID_FILE_SAVE_AS));
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0].caption, QStringLiteral("ZAV:保存"));
    // With no reader, the save fails at once with the no-reading-process wording. The FIFO stays a
    // FIFO and the document stays modified.
    EXPECT_TRUE(m_messages[0].text.contains(QStringLiteral("読み出すプロセスがありません")))
        << m_messages[0].text.toStdString();
    EXPECT_EQ(testutil::KindOf(fifo), S_IFIFO);
    EXPECT_TRUE(Doc().IsModified());
}

} // namespace

TEST_F(AppFileTest, EnglishShowsTheMenusMessagesAndReaderProblemsInEnglish) {
    const QString bad = WriteSmf("bad.mid", Bytes{'M', 'T', 'h', 'd', 0, 0});
    MakeApp();
    // The language and translation folder are set before InitInstance, so the menus and the first
    // messages are built in English.
    m_app->SetLanguage(UiLanguage::kEnglish, {QStringLiteral(ZAV_QM_DIR)});
    ASSERT_TRUE(m_app->InitInstance({bad}));
    CMainFrame* frame = m_app->GetMainFrame();
    QStringList menus;
    for (QAction* top : frame->menuBar()->actions())
        menus << top->text();
    EXPECT_EQ(menus.join(QLatin1Char(' ')),
              QStringLiteral("&File &Track &Edit &Play Setting&s &View &Help"));
    QStringList play;
    // The fourth top-level menu, Play in the list above, must hold English item texts.
    for (QAction* item : frame->menuBar()->actions()[3]->menu()->actions())
        play << item->text();
    EXPECT_TRUE(play.contains(QStringLiteral("Metronome"))) << play.join('|').toStdString();
    EXPECT_TRUE(play.contains(QStringLiteral("Record Settings...")));
    // A window's message and the core's problem text inside it.
    ASSERT_EQ(m_messages.size(), 1u);
    // The window's own text and the reader's problem text inside it must both be English.
    EXPECT_TRUE(m_messages[0].text.contains(QStringLiteral("Cannot read")))
        << m_messages[0].text.toStdString();
    EXPECT_TRUE(m_messages[0].text.contains(QStringLiteral("The file ends early")))
        << m_messages[0].text.toStdString();
    frame->statusBar()->clearMessage();
    QApplication::processEvents();
    EXPECT_EQ(frame->statusBar()->currentMessage(), QStringLiteral("Ready"));

    // The setting is kept for the next start, which the status bar says.
    ASSERT_TRUE(m_app->GetRouter().Execute(ID_VIEW_LANGUAGE_JAPANESE, frame));
    EXPECT_TRUE(*m_app->GetRouter().Query(ID_VIEW_LANGUAGE_JAPANESE, frame).GetCheck());
    EXPECT_FALSE(*m_app->GetRouter().Query(ID_VIEW_LANGUAGE_AUTO, frame).GetCheck());
    EXPECT_EQ(frame->statusBar()->currentMessage(),
              QStringLiteral("The language changes the next time ZAV starts"));
    EXPECT_EQ(menus.front(), frame->menuBar()->actions().front()->text());
    Quit();
    EXPECT_EQ(CIniProfile(ConfigPath("zav.ini")).GetString("Settings", "Language"), "Japanese");
    // The core's texts are Japanese again once the English application is gone.
    EXPECT_STREQ(Tr("SmfProblem", "警告"), "警告");
}

TEST_F(AppFileTest, EnglishWithoutItsTranslationFileStaysJapaneseAndSaysSo) {
    MakeApp();
    // Points the translation folder at a path that does not exist. The application falls back to
    // Japanese and names the missing translation file in the status bar.
    m_app->SetLanguage(UiLanguage::kEnglish, {QString::fromStdString(TempPath("none").string())});
    ASSERT_TRUE(m_app->InitInstance({}));
    EXPECT_EQ(m_app->GetLanguage(), UiLanguage::kJapanese);
    EXPECT_EQ(m_app->GetMainFrame()->menuBar()->actions().front()->text(),
              QStringLiteral("ﾌｧｲﾙ(&F)"));
    EXPECT_TRUE(
        m_app->GetMainFrame()->statusBar()->currentMessage().contains(QStringLiteral("zav_en.qm")));
    EXPECT_STREQ(Tr("SmfProblem", "警告"), "警告");
}
