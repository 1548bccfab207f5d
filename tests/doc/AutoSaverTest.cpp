/*
 * Tests the autosaver, which copies a modified document's song into a recovery folder on a worker
 * thread. Each test reads the recovery file back through SmfFile and compares its re-serialised
 * bytes with the live song's. The fixture builds a fresh document whose message boxes are answered
 * automatically, and MakeSaver must run before any helper that reads m_saver. The tests cover when
 * a write happens, that Save and New remove the recovery file, how Finish keeps or drops it, a
 * folder that cannot be made, and the interval timer.
 */
#include "doc/CAutoSaver.h"

#include "DocTestHost.h"
#include "doc/CZAVDoc.h"
#include "model/CSong.h"
#include "model/CTrackGuard.h"
#include "recovery/CRecoveryStore.h"
#include "smf/CMemoryByteSink.h"
#include "smf/CSmfWriter.h"
#include "smf/SmfFile.h"
#include "ui/CAsker.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTemporaryDir>

#include <fstream>

namespace fs = std::filesystem;

namespace {

// Serialises a song to SMF bytes in memory, so two songs can be compared byte for byte whatever
// path produced them.
std::vector<uint8_t> Written(CSong& song) {
    CMemoryByteSink sink;
    CSmfWriter writer(sink, song);
    EXPECT_TRUE(writer.Write());
    return sink.GetBytes();
}

class AutoSaverTest : public ::testing::Test {
protected:
    // Every message box gets Ok, so no dialog blocks a test; the recovery folder is only a path
    // here and is not created.
    AutoSaverTest() : m_doc(m_host, m_asker) {
        m_asker.SetMessageHook([](const CAsker::MessageRequest&) { return QMessageBox::Ok; });
        m_doc.OnNewDocument();
        m_dir = fs::path(m_temp.path().toStdString()) / "recovery";
    }

    // Assigning m_saver destroys any earlier saver, so the returned reference stays valid only
    // until the next call or m_saver.reset().
    CAutoSaver& MakeSaver(const fs::path& dir) {
        m_saver = std::make_unique<CAutoSaver>(m_doc, m_host, std::make_unique<CRecoveryStore>(dir));
        return *m_saver;
    }

    // A change through the document, as any editor makes one.
    void Edit(uint8_t velocity) {
        CTrackGuard g = m_doc.OpenTrack(1);
        CMidiEvent note;
        note.status = 0x90;
        note.data1 = 60;
        note.data2 = velocity;
        note.value = 120;
        // Each new note starts 240 ticks times the track's current event count, placing it after
        // the events already there.
        note.time = g->GetCount() * 240;
        g->InsertEvent(note, -1);
        g->SetEndTime(note.time + 240);
        g.SetChanged();
        g.Release();
        m_doc.SongChanged(nullptr, 0);
    }

    // The song the recovery files hold.
    std::vector<uint8_t> Recovered() {
        CSong song;
        // Reads what the store holds, so MakeSaver must have run first.
        EXPECT_TRUE(SmfFile::Read(m_saver->GetStore().GetSongPath(), song).ok);
        return Written(song);
    }

    // Members are built in declaration order: the constructor needs m_temp for m_dir, and m_doc
    // needs m_host and m_asker, so these come first.
    QTemporaryDir m_temp;
    fs::path m_dir;
    StatusHost m_host;
    CAsker m_asker;
    CZAVDoc m_doc;
    std::unique_ptr<CAutoSaver> m_saver;
};

TEST_F(AutoSaverTest, WritesOnlyAModifiedChangedSongAndRemovesItWhenSaved) {
    CAutoSaver& saver = MakeSaver(m_dir);
    EXPECT_FALSE(saver.AutosaveNow()) << "nothing to save in a new song";
    Edit(50);
    const std::vector<uint8_t> first = Written(m_doc.GetSong());
    // The write starts here with the song as first captured, so the edit at velocity 51 must not
    // appear in this file.
    ASSERT_TRUE(saver.AutosaveNow());
    // Edits while the worker writes land in the next autosave.
    Edit(51);
    QSignalSpy written(&saver, &CAutoSaver::Written);
    ASSERT_TRUE(written.wait(10000));
    // The first argument of Written tells whether the write succeeded.
    EXPECT_TRUE(written.front().front().toBool());
    EXPECT_EQ(Recovered(), first);
    // The velocity 51 edit is still unwritten, so a second autosave starts, and Wait blocks until
    // it ends.
    ASSERT_TRUE(saver.AutosaveNow());
    saver.Wait();
    EXPECT_EQ(Recovered(), Written(m_doc.GetSong()));
    EXPECT_FALSE(saver.AutosaveNow()) << "unchanged since";

    const fs::path song = saver.GetStore().GetSongPath();
    const fs::path saved = m_dir.parent_path() / "saved.mid";
    // Saving to a user file removes the recovery copy.
    ASSERT_TRUE(m_doc.DoSave(saved));
    EXPECT_FALSE(fs::exists(song));
    EXPECT_TRUE(fs::exists(saved)) << "autosave never touches the user's file but Save does";
    Edit(52);
    // The file exists right after SaveNow returns, so SaveNow writes before it returns.
    ASSERT_TRUE(saver.SaveNow());
    EXPECT_TRUE(fs::exists(song));
    m_doc.OnNewDocument();
    EXPECT_FALSE(fs::exists(song)) << "New lets the modified song go";
}

TEST_F(AutoSaverTest, SaveNowWritesTheLatestEditAndFinishKeepsOrRemoves) {
    CAutoSaver& saver = MakeSaver(m_dir);
    Edit(60);
    ASSERT_TRUE(saver.AutosaveNow());
    Edit(61);
    // A signal while the worker writes: wait for it, then write the rest.
    ASSERT_TRUE(saver.SaveNow());
    EXPECT_EQ(Recovered(), Written(m_doc.GetSong()));
    const fs::path song = saver.GetStore().GetSongPath();
    // Finish(true) keeps the recovery file, and after it the saver refuses further autosaves.
    saver.Finish(true);
    EXPECT_TRUE(fs::exists(song));
    Edit(62);
    EXPECT_FALSE(saver.AutosaveNow()) << "nothing is written after the end";

    // A second store on the same folder sees the kept file as an orphan of an ended run.
    CRecoveryStore next(m_dir);
    ASSERT_EQ(next.FindOrphans().size(), 1u);
    m_saver.reset();
    CAutoSaver& clean = MakeSaver(m_dir);
    ASSERT_TRUE(clean.AutosaveNow());
    // Finish(false) removes only this run's file, so the older run's orphan is still counted.
    clean.Finish(false);
    EXPECT_EQ(CRecoveryStore(m_dir).FindOrphans().size(), 1u) << "only the older run's";
}

TEST_F(AutoSaverTest, AFolderThatCannotBeWrittenIsToldOnceAndEditingGoesOn) {
    fs::create_directories(m_dir.parent_path());
    // A plain file where the recovery folder should be means its subfolder cannot be created.
    std::ofstream(m_dir) << "not a folder";
    CAutoSaver& saver = MakeSaver(m_dir / "sub");
    m_host.status.clear();
    for (int i = 0; i < 3; ++i) {
        Edit(static_cast<uint8_t>(70 + i));
        EXPECT_FALSE(saver.AutosaveNow());
    }
    // Three failed autosaves produce a single status message.
    ASSERT_EQ(m_host.status.size(), 1u);
    EXPECT_TRUE(m_host.status[0].startsWith(QStringLiteral("自動保存できません"))) << m_host.status[0].toStdString();
    QString why;
    EXPECT_FALSE(saver.SaveNow(&why));
    // A failed recovery write leaves the document marked modified.
    EXPECT_TRUE(m_doc.IsModified());
}

TEST_F(AutoSaverTest, TheTimerSavesEveryIntervalAndZeroTurnsItOff) {
    CAutoSaver& saver = MakeSaver(m_dir);
    Edit(80);
    QSignalSpy written(&saver, &CAutoSaver::Written);
    // A 20 ms interval lets the timer fire well within the wait.
    saver.SetIntervalMs(20);
    ASSERT_TRUE(written.wait(10000));
    const fs::path song = saver.GetStore().GetSongPath();
    EXPECT_TRUE(fs::exists(song));
    // Zero stops the timer and removes the file already written, so the next edit brings no
    // Written signal within 200 ms.
    saver.SetInterval(0);
    EXPECT_FALSE(fs::exists(song)) << "off leaves nothing to offer back";
    Edit(81);
    EXPECT_FALSE(written.wait(200));
}

} // namespace
