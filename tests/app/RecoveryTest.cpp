/*
 * Tests the editor's crash recovery from end to end. Helpers either fake a dead run's leftovers
 * directly through CRecoveryStore or run the real editor in a forked child and then kill it. Each
 * test then starts the app again with scripted message-box answers. It checks how often the next
 * start asks to restore, which document it restores, what stays in or is moved aside in the
 * recovery folder, and what gets reported. Songs are compared through Written, so two songs match
 * only when they write the same SMF bytes.
 */
#include "AppFixture.h"

#include "doc/CAutoSaver.h"
#include "doc/CZAVDoc.h"
#include "model/CSong.h"
#include "model/CTrackGuard.h"
#include "recovery/CRecoveryStore.h"
#include "recovery/CrashReport.h"
#include "smf/CMemoryByteSink.h"
#include "smf/CSmfWriter.h"
#include "smf/SmfFile.h"
#include "app/CAutoSaveDlg.h"
#include "app/CMainFrame.h"
#include "pianoroll/CPianoRollWnd.h"
#include "pianoroll/RollCommandIds.h"
#include "util/CIniProfile.h"
#include "ui/CCommandRouter.h"
#include "ui/CommandIds.h"
#include "util/UiLanguage.h"
#include "TestFiles.h"

#include <QApplication>
#include <QMenuBar>
#include <QStatusBar>

#include <csignal>
#include <fstream>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Serializes the song into memory with CSmfWriter. A write error is reported, but the bytes are
// still returned, so the comparison that follows fails too.
std::vector<uint8_t> Written(CSong& song) {
    CMemoryByteSink sink;
    CSmfWriter writer(sink, song);
    EXPECT_TRUE(writer.Write()) << writer.GetError();
    return sink.GetBytes();
}

// Reads the file and writes it back out, so a file on disk and a song in memory are compared in
// the same written form rather than by raw file bytes.
std::vector<uint8_t> WrittenFile(const fs::path& path) {
    CSong song;
    EXPECT_TRUE(SmfFile::Read(path, song).ok) << path;
    return Written(song);
}

// Adds recovery helpers to AppFixture. m_childOut holds the read end of a child's stdout pipe
// between RunChild and the test's own reads, and TearDown closes it if an assertion ends the test
// early.
class RecoveryTest : public AppFixture {
protected:
    // The folder under the fixture's config directory where these tests both plant recovery files
    // and look for what is left.
    fs::path RecoveryDir() const { return m_configDir / "recovery"; }

    // A song file with a few notes.
    fs::path MakeSong(const char* name) {
        CSong song;
        song.New();
        {
            CTrackGuard g(song.GetTrack(1));
            // Eight notes one quarter (480 ticks) apart, at pitches 60 to 67 and ticks 0 to 3360.
            // The end time 8 * 480 = 3840 closes the track right after the last note. The English
            // test counts these eight notes in the piano roll.
            for (uint32_t i = 0; i < 8; ++i) {
                CMidiEvent note;
                note.status = 0x90;
                note.data1 = static_cast<uint8_t>(60 + i);
                note.data2 = 100;
                note.value = 240;
                note.time = i * 480;
                g->InsertEvent(note, -1);
            }
            g->SetEndTime(8 * 480);
            g.SetChanged();
        }
        // The song is saved only after the guard's block has ended.
        const fs::path path = TempPath(name);
        EXPECT_TRUE(SmfFile::Save(song, path).ok);
        return path;
    }

    // What a run leaves when it is killed after an autosave of `song`.
    std::string DeadRun(const fs::path& original, const fs::path& song, int64_t time = 1797142000) {
        // Claims a fresh slot, writes the song read from `song` under a record naming `original`,
        // and releases the claim with true. The tests below then find this stem's files as a dead
        // run's leftovers. The returned stem names those files (stem.mid and stem.rec).
        CRecoveryStore run(RecoveryDir());
        std::string why;
        EXPECT_TRUE(run.Claim(why)) << why;
        CSong content;
        EXPECT_TRUE(SmfFile::Read(song, content).ok);
        RecoveryRecord record;
        record.original = original;
        record.title = "題名";
        record.time = time;
        record.uid = ::getuid();
        EXPECT_TRUE(run.Write(content, record, why)) << why;
        const std::string stem = run.GetStem();
        run.Release(true);
        return stem;
    }

    // Starts with the message boxes answered in turn (Ok once they run out).
    void StartAnswering(std::vector<QMessageBox::StandardButton> answers) {
        MakeApp();
        // The hook captures its own copy of `answers` and a running index, so each message takes
        // the next answer. Every message is also logged to m_messages for Questions() and the
        // checks.
        m_app->SetMessageHook([this, answers, next = std::size_t(0)](
                                  const CZAVApp::MessageRequest& r) mutable {
            m_messages.push_back(r);
            return next < answers.size() ? answers[next++] : QMessageBox::Ok;
        });
        // InitInstance runs with no file. processEvents then lets queued events run before the
        // test looks at the messages.
        ASSERT_TRUE(m_app->InitInstance({}));
        QApplication::processEvents();
    }

    // Counts only the restore question, matched by the start of its text, so other boxes in
    // m_messages are ignored. Each true startsWith adds one.
    int Questions() const {
        int n = 0;
        for (const auto& m : m_messages)
            n += m.text.startsWith(QStringLiteral("前回、保存されていない編集が残っています。復元しますか？"));
        return n;
    }

    // Runs the editor in a child process until it says "ready"; its pid.
    pid_t RunChild(const char* mode, const fs::path& song, const fs::path& expected,
                   const fs::path& tmp) {
        // The child's stdout goes into a pipe whose read end the test keeps. TMPDIR points at
        // `tmp`, so the SIGTERM case can check that the child's work folder is removed. If exec
        // fails, the child exits 127 and never says ready.
        int out[2];
        EXPECT_EQ(::pipe(out), 0);
        const pid_t child = ::fork();
        if (child == 0) {
            ::dup2(out[1], STDOUT_FILENO);
            ::close(out[0]);
            ::setenv("TMPDIR", tmp.c_str(), 1);
            ::execl(ZAV_RECOVERY_CHILD, ZAV_RECOVERY_CHILD, mode, song.c_str(), expected.c_str(),
                    static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(out[1]);
        m_childOut = out[0];
        // Blocks until the child's first line. The child prints it only after its autosave
        // succeeded and the expected file was written, so the signal sent next cannot come too
        // early.
        EXPECT_EQ(ReadLine(), "ready");
        return child;
    }

    // Reads one byte at a time up to a newline, the end of the pipe, or 120 seconds without data.
    // The newline is dropped. On a timeout or end of pipe, the partial line is returned, and the
    // caller's comparison then fails.
    std::string ReadLine() {
        std::string line;
        char c = 0;
        pollfd p{m_childOut, POLLIN, 0};
        while (::poll(&p, 1, 120000) == 1 && ::read(m_childOut, &c, 1) == 1 && c != '\n')
            line += c;
        return line;
    }

    // Closes a pipe left open by a failed assertion before the base fixture tears down.
    void TearDown() override {
        if (m_childOut >= 0)
            ::close(m_childOut);
        AppFixture::TearDown();
    }

    // -1 while no child pipe is open, so TearDown knows there is nothing to close.
    int m_childOut = -1;
};

TEST_F(RecoveryTest, AfterSigkillOrSigtermTheNextStartRecoversExactlyTheEditedSong) {
    // Both modes run in turn against the same config directory. Each round ends with Quit, which
    // must clear the recovery files, so the second round finds only its own dead run.
    for (const char* mode : {"kill", "term"}) {
        SCOPED_TRACE(mode);
        const fs::path song = MakeSong("song.mid");
        const fs::path expected = TempPath("expected.mid");
        const fs::path tmp = TempPath(std::string("tmp-") + mode);
        fs::create_directories(tmp);
        const pid_t child = RunChild(mode, song, expected, tmp);
        const bool term = std::string_view(mode) == "term";
        ::kill(child, term ? SIGTERM : SIGKILL);
        if (term) {
            EXPECT_EQ(ReadLine(), "ended");
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        if (term) {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
            EXPECT_TRUE(fs::is_empty(tmp)) << "the work folder is gone";
        } else {
            EXPECT_TRUE(WIFSIGNALED(status));
        }
        ::close(m_childOut);
        m_childOut = -1;

        m_messages.clear();
        // Yes answers the restore question, so the Start that follows restores the dead run's
        // song.
        m_answer = QMessageBox::Yes;
        Start();
        ASSERT_EQ(Questions(), 1);
        EXPECT_TRUE(m_messages[0].text.contains(QStringLiteral("song.mid")));
        CZAVDoc& doc = *m_app->GetDocument();
        // The restored document keeps the song's own path but is marked modified. Its content
        // equals what the child held, which differs from the file on disk because the child never
        // saved there.
        EXPECT_TRUE(doc.IsModified());
        EXPECT_EQ(doc.GetPath(), song);
        EXPECT_EQ(Written(doc.GetSong()), WrittenFile(expected));
        EXPECT_NE(WrittenFile(song), WrittenFile(expected));
        // Closing saves to the song's own file and lets the recovery files go.
        Quit();
        EXPECT_EQ(WrittenFile(song), WrittenFile(expected));
        EXPECT_TRUE(CRecoveryStore(RecoveryDir()).FindOrphans().empty());
    }
}

// Here the child's stderr is captured instead of stdout, and no ready is awaited. In crash mode
// the child raises SIGSEGV right after writing the expected file, so waitpid alone waits for the
// crash.
TEST_F(RecoveryTest, ACrashIsReportedAtTheNextStartWithWhereItsReportIs) {
    const fs::path song = MakeSong("crash.mid");
    const fs::path expected = TempPath("expected.mid");
    int out[2];
    ASSERT_EQ(::pipe(out), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(out[1], STDERR_FILENO);
        ::execl(ZAV_RECOVERY_CHILD, ZAV_RECOVERY_CHILD, "crash", song.c_str(), expected.c_str(),
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(out[1]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGSEGV);
    std::string said(4096, 0);
    // A single read of up to 4096 bytes. A failed read returns -1, which is clamped to 0, so the
    // string ends up empty instead of being resized by a negative count.
    said.resize(static_cast<std::size_t>(std::max<ssize_t>(0, ::read(out[0], said.data(), said.size()))));
    ::close(out[0]);
    // The crash message must point to a report file in the config directory whose name starts with
    // crash-.
    EXPECT_NE(said.find("zav: 異常終了しました (SIGSEGV)。報告: " + m_configDir.string() + "/crash-"),
              std::string::npos)
        << said;

    m_answer = QMessageBox::Yes;
    Start();
    // At least two boxes are expected: first the crash notice, then the restore question for the
    // autosave the crashed run left behind.
    ASSERT_GE(m_messages.size(), 2u);
    EXPECT_TRUE(m_messages[0].text.startsWith(QStringLiteral("前回 ZAV は異常終了しました")));
    EXPECT_TRUE(m_messages[0].text.contains(QString::fromStdString(m_configDir.string() + "/crash-")));
    EXPECT_EQ(Questions(), 1) << "its autosave comes back as well";
    EXPECT_EQ(Written(m_app->GetDocument()->GetSong()), WrittenFile(expected));
    // Exactly one file with the crash-2 prefix must exist, and it must record the last status
    // message the child showed before raising SIGSEGV.
    std::vector<fs::path> reports;
    for (const auto& entry : fs::directory_iterator(m_configDir))
        if (entry.path().filename().string().rfind("crash-2", 0) == 0)
            reports.push_back(entry.path());
    ASSERT_EQ(reports.size(), 1u);
    const std::string report = testutil::ReadWholeFile(reports[0]);
    EXPECT_NE(report.find("last status: 落ちる直前"), std::string::npos) << report;
    Quit();
    m_messages.clear();
    // After Quit, a second start shows no boxes at all: the crash notice is not repeated and no
    // recovery is offered.
    Start();
    EXPECT_TRUE(m_messages.empty()) << "told once";
}

TEST_F(RecoveryTest, NoAsksAgainBeforeDeletingAndCancelKeepsTheSongForNextTime) {
    using B = QMessageBox::StandardButton;
    // Each case plants a fresh dead run and starts with scripted answers. The document stays
    // unmodified in all three. Whether stem.mid survives depends on the answers: Cancel keeps it,
    // No then No keeps it, and No then Yes deletes it.
    const fs::path song = MakeSong("a.mid");
    const struct {
        std::vector<B> answers;
        bool kept;
    } cases[] = {
        {{B::Cancel}, true},
        {{B::No, B::No}, true},
        {{B::No, B::Yes}, false},
    };
    for (const auto& c : cases) {
        // The trace label is the answer count times ten plus kept: 11 for Cancel, 21 for No/No,
        // and 20 for No/Yes.
        SCOPED_TRACE(c.answers.size() * 10 + c.kept);
        const std::string stem = DeadRun(song, song);
        m_messages.clear();
        StartAnswering(c.answers);
        EXPECT_EQ(Questions(), 1);
        // The question names the original file followed by the record's title in parentheses.
        EXPECT_TRUE(m_messages[0].text.contains(QStringLiteral("a.mid (題名)")));
        EXPECT_FALSE(m_app->GetDocument()->IsModified());
        EXPECT_EQ(fs::exists(RecoveryDir() / (stem + ".mid")), c.kept);
        Quit();
        // A kept file is still an orphan after Quit. It is discarded here so that the next case
        // starts with exactly one dead run.
        if (c.kept) {
            CRecoveryStore next(RecoveryDir());
            auto orphans = next.FindOrphans();
            ASSERT_EQ(orphans.size(), 1u);
            CRecoveryStore::Discard(orphans[0]);
        }
    }
}

TEST_F(RecoveryTest, AnUnreadableRecoveryFileIsReportedOnceAndKeptAside) {
    // Two unusable runs are planted: one whose song file is overwritten with text, and one whose
    // .rec file is removed. Each must be reported exactly once, either under the caption ZAV:開く or
    // with the unusable-file text, and moved into recovery/aside. Nothing is restored, and the
    // next start has nothing left to report.
    const fs::path song = MakeSong("b.mid");
    const std::string broken = DeadRun(song, song);
    std::ofstream(RecoveryDir() / (broken + ".mid"), std::ios::trunc) << "not a MIDI file";
    const std::string noRecord = DeadRun(song, song, 1);
    fs::remove(RecoveryDir() / (noRecord + ".rec"));
    m_answer = QMessageBox::Yes;
    Start();
    int reports = 0;
    for (const auto& m : m_messages)
        reports += m.caption == QStringLiteral("ZAV:開く") ||
                   m.text.startsWith(QStringLiteral("復元用のファイルは使えません"));
    EXPECT_EQ(reports, 2);
    EXPECT_FALSE(m_app->GetDocument()->IsModified());
    EXPECT_TRUE(fs::exists(RecoveryDir() / "aside" / (broken + ".mid")));
    EXPECT_TRUE(fs::exists(RecoveryDir() / "aside" / (noRecord + ".mid")));
    Quit();
    m_messages.clear();
    Start();
    EXPECT_TRUE(m_messages.empty());
}

// The question, a reason from the recovery store, the recovered note and a
// plural of the piano roll, all through the English translation.
TEST_F(RecoveryTest, EnglishAsksAndExplainsInEnglish) {
    const fs::path song = MakeSong("e.mid");
    DeadRun(song, song);
    // The second run's record is overwritten with format 99, which the store refuses with a
    // reason, while the first run is asked about. Sorting the caption plus the first two lines of
    // each message makes the check independent of their order.
    const std::string newer = DeadRun(song, song, 1);
    std::ofstream(RecoveryDir() / (newer + ".rec"), std::ios::trunc) << "ZAV-Recovery 99\n";
    MakeApp();
    // The language is set after MakeApp and before InitInstance, so the start-up messages already
    // come through the English translation.
    m_app->SetLanguage(UiLanguage::kEnglish, {QStringLiteral(ZAV_QM_DIR)});
    m_app->SetMessageHook([this](const CZAVApp::MessageRequest& r) {
        m_messages.push_back(r);
        return QMessageBox::Yes;
    });
    ASSERT_TRUE(m_app->InitInstance({}));
    QApplication::processEvents();
    QStringList texts;
    for (const auto& m : m_messages)
        texts << m.caption + QLatin1Char('|') + m.text.section(QLatin1Char('\n'), 0, 1);
    texts.sort();
    EXPECT_EQ(texts.join(QLatin1Char('/')),
              QStringLiteral("ZAV:Recovery|The recovery file cannot be used.\n"
                             "A recovery file of a newer ZAV (format 99)/"
                             "ZAV:Recovery|Unsaved changes from your last session were found. "
                             "Recover them?\n"));
    EXPECT_TRUE(m_app->GetMainFrame()->statusBar()->currentMessage().contains(
        QStringLiteral("Recovered your last session's changes; Save writes them to ")));

    // A piano roll on track 1 of the restored song checks the translated menus and the plural in
    // the status text. The eight notes from MakeSong give Selected 8 notes.
    auto* roll = dynamic_cast<CPianoRollWnd*>(
        m_app->GetDocument()->OpenWindow(CChildWindow::kPianoRollWindow, 1));
    ASSERT_NE(roll, nullptr);
    QStringList menus;
    for (QAction* top : roll->menuBar()->actions())
        menus << top->text();
    EXPECT_EQ(menus.join(QLatin1Char(' ')), QStringLiteral("&Edit &Note &Tools &View"));
    ASSERT_TRUE(m_app->GetRouter().Execute(ID_ROLL_SELECT_ALL, roll));
    EXPECT_EQ(roll->GetStatusText(), QStringLiteral("Selected 8 notes"));
}

TEST_F(RecoveryTest, AnotherRunningEditorsFilesAreLeftAloneAndTheIntervalIsASetting) {
    const fs::path song = MakeSong("c.mid");
    // A store claimed by this test process stands for a live editor. Its files must not be offered
    // for restore, the app must claim a different stem, and Quit must leave the live song file in
    // place.
    CRecoveryStore live(RecoveryDir());
    std::string why;
    ASSERT_TRUE(live.Claim(why));
    CSong content;
    ASSERT_TRUE(SmfFile::Read(song, content).ok);
    ASSERT_TRUE(live.Write(content, RecoveryRecord{}, why));
    Start();
    EXPECT_EQ(Questions(), 0);
    EXPECT_TRUE(m_app->GetAutoSaver()->GetStore().IsClaimed());
    EXPECT_NE(m_app->GetAutoSaver()->GetStore().GetStem(), live.GetStem());

    // The interval starts at 1. The dialog hook sets 5 and accepts, and the command must both
    // apply that value to the saver and store it under AutoSave/Interval in the profile.
    EXPECT_EQ(m_app->GetAutoSaver()->GetInterval(), 1);
    m_app->SetAutoSaveDialogHook([](CAutoSaveDlg& dlg) {
        dlg.SetMinutes(5);
        return true;
    });
    m_app->GetRouter().Execute(ID_SET_AUTOSAVE, m_app->GetMainFrame());
    EXPECT_EQ(m_app->GetAutoSaver()->GetInterval(), 5);
    EXPECT_EQ(m_app->GetProfile().GetInt("AutoSave", "Interval", 0), 5);
    Quit();
    EXPECT_TRUE(fs::exists(live.GetSongPath()));
}

} // namespace
