/*
 * Tests the on-disk recovery store, which keeps a song and a record per run in a shared folder
 * marked by lock files. Each store must Claim before it can Write. DeadRun simulates a run killed
 * after an autosave by writing and then releasing while keeping its files. A later store lists
 * such leftovers with FindOrphans, newest first, and may Adopt one as its own or PutAside one that
 * cannot be restored. Orphans held by one store stay hidden from other stores until the Orphan
 * objects are dropped.
 */
#include "recovery/CRecoveryStore.h"

#include "model/CSong.h"
#include "model/ModelTestUtil.h"
#include "smf/SmfFile.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using namespace testutil;

class RecoveryStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "zavrecXXXXXX").string();
        // The recovery folder itself is left uncreated, so the store has to make it; TearDown
        // removes the whole temporary parent.
        m_dir = fs::path(::mkdtemp(tmpl.data())) / "recovery";
    }
    void TearDown() override { fs::remove_all(m_dir.parent_path()); }

    // What a run leaves when it is killed after an autosave.
    std::string DeadRun(const std::string& title, int64_t time) {
        CRecoveryStore run(m_dir);
        std::string why;
        EXPECT_TRUE(run.Claim(why)) << why;
        CSong song;
        song.New();
        Fill(song.GetTrack(1), {Note(0, 60, 240)}, 480);
        RecoveryRecord record;
        record.original = "/music/" + title + ".mid";
        record.title = title;
        record.time = time;
        record.uid = ::getuid();
        EXPECT_TRUE(run.Write(song, record, why)) << why;
        const std::string stem = run.GetStem();
        // Release(true) leaves the song and record behind, which is what makes this run look
        // killed to later stores.
        run.Release(true);
        return stem;
    }

    fs::path m_dir;
};

TEST_F(RecoveryStoreTest, LiveRunsAreNeverOrphansAndDeadOnesComeNewestFirst) {
    CRecoveryStore live(m_dir);
    std::string why;
    ASSERT_TRUE(live.Claim(why)) << why;
    CSong song;
    song.New();
    // The live store writes too, yet it must not be listed because it still holds its claim.
    ASSERT_TRUE(live.Write(song, RecoveryRecord{}, why)) << why;
    const std::string older = DeadRun("old", 1000);
    const std::string newer = DeadRun("new", 2000);

    CRecoveryStore next(m_dir);
    ASSERT_TRUE(next.Claim(why));
    std::vector<CRecoveryStore::Orphan> orphans = next.FindOrphans();
    ASSERT_EQ(orphans.size(), 2u);
    // Times 2000 and 1000 put the "new" run first.
    EXPECT_EQ(orphans[0].stem, newer);
    EXPECT_EQ(orphans[0].info.title, "new");
    EXPECT_EQ(orphans[0].info.original, fs::path("/music/new.mid"));
    EXPECT_TRUE(orphans[0].problem.empty()) << orphans[0].problem;
    EXPECT_EQ(orphans[1].stem, older);
    // While this start holds them, another start does not see them either.
    CRecoveryStore other(m_dir);
    EXPECT_TRUE(other.FindOrphans().empty());
    orphans.clear();
    // Clearing the vector drops the Orphan objects, which frees those stems for other stores.
    EXPECT_EQ(other.FindOrphans().size(), 2u);
}

TEST_F(RecoveryStoreTest, AnAdoptedOrphanIsThisRunsOwnUntilACleanEnd) {
    const std::string stem = DeadRun("song", 1000);
    CRecoveryStore next(m_dir);
    std::string why;
    ASSERT_TRUE(next.Claim(why));
    const std::string own = next.GetStem();
    std::vector<CRecoveryStore::Orphan> orphans = next.FindOrphans();
    ASSERT_EQ(orphans.size(), 1u);
    next.Adopt(std::move(orphans[0]));
    EXPECT_EQ(next.GetStem(), stem);
    // Adopt takes over the orphan's stem and removes this run's own lock file.
    EXPECT_FALSE(fs::exists(m_dir / (own + ".lock")));
    EXPECT_TRUE(fs::exists(next.GetSongPath()));
    EXPECT_TRUE(CRecoveryStore(m_dir).FindOrphans().empty());
    next.Release(false);
    // A clean release removes the adopted song, its record and its lock, leaving the folder empty.
    EXPECT_TRUE(fs::is_empty(m_dir));
}

TEST_F(RecoveryStoreTest, ALockWithoutASongGoesQuietlyAndBadFilesAreRefusedWithAReason) {
    {
        CRecoveryStore killedEarly(m_dir);
        std::string why;
        ASSERT_TRUE(killedEarly.Claim(why));
    } // released, keeping nothing but its lock file
    const std::string noRecord = DeadRun("a", 1000);
    // Deleting the record leaves a song whose info cannot be read.
    fs::remove(m_dir / (noRecord + ".rec"));
    const std::string older = DeadRun("b", 1000);
    std::ofstream(m_dir / (older + ".rec")) << "ZAV-Recovery 0\ntime=5\n";
    const std::string foreign = DeadRun("c", 1000);
    std::ofstream(m_dir / (foreign + ".rec")) << "ZAV-Recovery 1\ntime=5\nuid=" << ::getuid() + 1 << "\n";

    CRecoveryStore next(m_dir);
    std::vector<CRecoveryStore::Orphan> orphans = next.FindOrphans();
    // Three orphans come from the three dead runs; the lock with no song is not among them.
    ASSERT_EQ(orphans.size(), 3u);
    for (auto& orphan : orphans) {
        SCOPED_TRACE(orphan.stem);
        if (orphan.stem == noRecord)
            EXPECT_NE(orphan.problem.find("を読めません"), std::string::npos) << orphan.problem;
        else if (orphan.stem == older)
            EXPECT_EQ(orphan.problem, "古い ZAV の復元ファイルです (形式 0)");
        else
            EXPECT_EQ(orphan.problem, "他のユーザー (uid " + std::to_string(::getuid() + 1) +
                                          ") の復元ファイルです");
        std::string why;
        const fs::path aside = next.PutAside(orphan, why);
        ASSERT_FALSE(aside.empty()) << why;
        EXPECT_EQ(aside.parent_path(), m_dir / "aside");
        // Even a refused orphan's song is moved aside as a readable MIDI file.
        EXPECT_TRUE(SmfFile::Read(aside, *std::make_unique<CSong>()).ok);
    }
    EXPECT_TRUE(CRecoveryStore(m_dir).FindOrphans().empty());
}

TEST_F(RecoveryStoreTest, AFolderThatCannotBeMadeIsToldAndWritesFailWithoutAClaim) {
    fs::create_directories(m_dir.parent_path());
    std::ofstream(m_dir) << "a file where the folder should be";
    CRecoveryStore store(m_dir / "recovery");
    std::string why;
    EXPECT_FALSE(store.Claim(why));
    // m_dir is a plain file, so the store cannot make its folder, and the reason must name that
    // folder.
    EXPECT_NE(why.find((m_dir / "recovery").string()), std::string::npos) << why;
    CSong song;
    song.New();
    // Without a successful claim the write is refused.
    EXPECT_FALSE(store.Write(song, RecoveryRecord{}, why));
}

} // namespace
