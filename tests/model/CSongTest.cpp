/*
 * Tests for CSong: the track layout after New, the temporary directory's lifetime and the removal
 * of stale ones, and Clear. They also cover moving, inserting and deleting tracks, and inserting
 * or deleting measures, which shift events, end times, the time-signature map and the per-measure
 * summary. Further cases check the last measure, marker caches, and the exception when no
 * temporary directory can be made.
 */
#include "ModelTestUtil.h"

#include "model/CSong.h"
#include "model/TempFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

using namespace testutil;
namespace fs = std::filesystem;

namespace {

// Track 1 gets channel 0 and track 16 channel 15; every track starts on port 0x80 with play mode 0
// and end time 0. Index 17 is past the end and returns nullptr.
TEST(CSong, NewSongHasSeventeenTracks) {
    CSong song;
    song.New();
    ASSERT_EQ(song.GetTrackCount(), 17u);
    EXPECT_EQ(song.GetFormat(), 1);
    EXPECT_EQ(song.GetTicksPerQuarter(), 480);
    EXPECT_EQ(song.GetTrack(0)->GetChannel(), 0);
    EXPECT_EQ(song.GetTrack(1)->GetChannel(), 0);
    EXPECT_EQ(song.GetTrack(16)->GetChannel(), 15);
    for (std::size_t i = 0; i < 17; ++i) {
        EXPECT_EQ(song.GetTrack(i)->GetPort(), 0x80);
        EXPECT_EQ(song.GetTrack(i)->GetPlayMode(), 0);
        EXPECT_EQ(song.GetTrack(i)->GetEndTime(), 0u);
    }
    EXPECT_EQ(song.GetTrack(17), nullptr);
}

// The directory name starts with "ZAV" and its owner file holds this process's id; destroying the
// song removes the directory.
TEST(CSong, TemporaryDirectoryLivesWithTheSong) {
    fs::path dir;
    {
        CSong song;
        song.New();
        dir = song.GetTempDir();
        EXPECT_TRUE(fs::is_directory(dir));
        EXPECT_EQ(dir.filename().string().rfind("ZAV", 0), 0u);
        std::ifstream owner(dir / TempFiles::kOwnerFileName);
        long pid = 0;
        owner >> pid;
        EXPECT_EQ(pid, getpid());
    }
    EXPECT_FALSE(fs::exists(dir));
}

// One directory's owner file names an id that does not exist and must be removed. The other names
// the parent process, which is alive, and must stay, as must the song's own directory. The count
// is only checked as at least 1, since other stale directories may also exist.
TEST(CSong, StaleDirectoriesOfDeadProcessesAreRemoved) {
    const fs::path stale = fs::temp_directory_path() / "ZAVstaletest";
    fs::create_directories(stale);
    std::ofstream(stale / TempFiles::kOwnerFileName) << 999999999 << '\n'; // no such process
    const fs::path mine = fs::temp_directory_path() / "ZAVlivetest";
    fs::create_directories(mine);
    std::ofstream(mine / TempFiles::kOwnerFileName) << getppid() << '\n';
    CSong song; // a live directory of this process stays too
    EXPECT_GE(TempFiles::RemoveStaleSongDirectories(), 1);
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_TRUE(fs::exists(mine));
    EXPECT_TRUE(fs::exists(song.GetTempDir()));
    fs::remove_all(mine);
}

// Clear drops all tracks, resets the format, flag and pool, and empties the temporary directory
// except for the owner file. Ticks per quarter stay at 96.
TEST(CSong, ClearKeepsTicksPerQuarter) {
    CSong song;
    song.New();
    song.SetTicksPerQuarter(96);
    song.SetParameterFlag(true);
    uint32_t text = 0;
    song.GetPool().SetString(text, "x");
    song.Clear();
    EXPECT_EQ(song.GetTrackCount(), 0u);
    EXPECT_EQ(song.GetTicksPerQuarter(), 96);
    EXPECT_EQ(song.GetFormat(), 0);
    EXPECT_FALSE(song.GetParameterFlag());
    EXPECT_EQ(song.GetPool().GetStoreSize(), 0u);
    EXPECT_EQ(std::distance(fs::directory_iterator(song.GetTempDir()), fs::directory_iterator()), 1)
        << "only the owner file remains";
}

// MoveTrack returns the final index. The track is taken out first, so moving 2 to 5 lands at 4,
// and 0 to 17 clamps to the last index, 16. A negative source returns -1 and moves nothing.
TEST(CSong, MoveTrack) {
    struct Case {
        int from, to, result;
    } cases[] = {{2, 3, 2}, {2, 2, 2}, {2, 5, 4}, {5, 2, 2}, {0, 17, 16}, {3, 0, 0}, {-1, 2, -1}};
    for (const auto& c : cases) {
        CSong song;
        song.New();
        CTrack* moved = song.GetTrack(static_cast<std::size_t>(std::max(c.from, 0)));
        EXPECT_EQ(song.MoveTrack(c.from, c.to), c.result) << c.from << "->" << c.to;
        if (c.from >= 0) {
            EXPECT_EQ(song.GetTrack(static_cast<std::size_t>(c.result)), moved);
        }
        EXPECT_EQ(song.GetTrackCount(), 17u);
    }
}

// Inserting at 0 shifts the first track to index 1. Indices past the end (100) or negative (-5)
// append, giving 18 and then 19. Deleting index 1000 does nothing.
TEST(CSong, InsertAndDeleteTracks) {
    CSong song;
    song.New();
    CTrack* first = song.GetTrack(0);
    EXPECT_EQ(song.InsertTrack(0), 0);
    EXPECT_EQ(song.GetTrack(1), first);
    EXPECT_EQ(song.InsertTrack(100), 18);
    EXPECT_EQ(song.InsertTrack(-5), 19);
    song.DeleteTrack(0);
    song.DeleteTrack(1000); // nothing
    EXPECT_EQ(song.GetTrack(0), first);
    EXPECT_EQ(song.GetTrackCount(), 19u);
}

// With 480 ticks per quarter, a 4/4 measure is 1920 ticks, so measure 4 starts at 7680. Two
// measures of 3/4 add 2 × 3 × 480 = 2880 ticks. Events at 7680 or later move, while 7679 stays.
// The map gains 3/4 at measure 4 and 4/4 again at measure 6, tick 10560.
TEST(CSong, InsertMeasuresShiftsEventsAndMap) {
    CSong song;
    song.New();
    Fill(song.GetTrack(1),
         {Note(0, 60, 10), Note(7679, 60, 10), Note(7680, 62, 10), Note(9000, 64, 10)});
    ASSERT_TRUE(song.InsertMeasures(4, 2, 3, 2));
    EXPECT_EQ(Times(song.GetTrack(1)), (std::vector<uint32_t>{0, 7679, 7680 + 2880, 9000 + 2880}));
    EXPECT_EQ(song.GetTrack(1)->GetEndTime(), 9000u + 2880);
    const CTimeSigMap& map = song.GetTimeSigMap();
    ASSERT_EQ(map.GetCount(), 3u);
    EXPECT_EQ(map.GetEntry(0).numerator, 4);
    EXPECT_EQ(map.GetEntry(1).measure, 4);
    EXPECT_EQ(map.GetEntry(1).numerator, 3);
    EXPECT_EQ(map.GetEntry(1).clocksPerClick, 24);
    EXPECT_EQ(map.GetEntry(2).measure, 6);
    EXPECT_EQ(map.GetEntry(2).numerator, 4);
    EXPECT_EQ(map.GetEntry(2).tick, 7680u + 2880);
    // The summary follows the new measure numbers: the note at old 7680 is now in measure 6.
    const CTrack* t = song.GetTrack(1);
    ASSERT_GE(t->GetSummaryLength(), 7);
    EXPECT_EQ(t->GetSummaryBits(4), 0);
    EXPECT_EQ(t->GetSummaryBits(6), 0x01);
}

// Shifting the note at 0xFFFF0000 by 100 measures would pass the last tick, so nothing changes,
// not even the map.
TEST(CSong, InsertMeasuresRefusesToPassTheLastTick) {
    CSong song;
    song.New();
    Fill(song.GetTrack(1), {Note(0xFFFF0000u, 60, 10)});
    const auto mapBefore = song.GetTimeSigMap().GetEntries();
    EXPECT_FALSE(song.InsertMeasures(0, 100, 4, 2));
    EXPECT_EQ(Times(song.GetTrack(1)), std::vector<uint32_t>{0xFFFF0000u});
    EXPECT_EQ(song.GetTimeSigMap().GetEntries(), mapBefore);
}

// Deleting measures 1–2 removes ticks 1920..5759, which is 3840 ticks. The notes at 1920 and 5759
// go, 5760 becomes 1920 and 8000 becomes 4160. Track 2's end at 3000 lay inside the gap and is
// pulled to 1920; track 3's end at 1000 lay before it and is kept.
TEST(CSong, DeleteMeasuresRemovesAndPullsBack) {
    CSong song;
    song.New();
    Fill(song.GetTrack(1), {Note(100, 60, 10), Note(1920, 60, 10), Note(5759, 60, 10),
                            Note(5760, 60, 10), Note(8000, 60, 10)});
    Fill(song.GetTrack(2), {Note(0, 60, 10)}, 3000);
    Fill(song.GetTrack(3), {Note(0, 60, 10)}, 1000);
    EXPECT_TRUE(song.DeleteMeasures(1, 2));
    EXPECT_EQ(Times(song.GetTrack(1)), (std::vector<uint32_t>{100, 1920, 8000 - 3840}));
    EXPECT_EQ(song.GetTrack(1)->GetEndTime(), 8000u - 3840);
    EXPECT_EQ(song.GetTrack(2)->GetEndTime(), 1920u);
    EXPECT_EQ(song.GetTrack(3)->GetEndTime(), 1000u);
}

// The map holds 3/4 at measure 2, 5/8 at measure 3 and 2/4 at measure 8. Deleting measures 1–4
// makes old measure 5 the new measure 1, so it starts with the 5/8 then in force. Old measure 8
// becomes 4, at 1920 + 3 × (5 × 240) = 5520.
TEST(CSong, DeleteMeasuresKeepsTheSignatureInForceAfterTheGap) {
    CSong song;
    song.New();
    CTimeSigMap& map = song.GetTimeSigMap();
    map.SetEntry({0, 2, 3, 2, 24, 8}, false);
    map.SetEntry({0, 3, 5, 3, 24, 8}, false);
    map.SetEntry({0, 8, 2, 2, 24, 8}, false);
    map.Recompute(false);
    song.DeleteMeasures(1, 4);
    ASSERT_EQ(map.GetCount(), 3u);
    EXPECT_EQ(map.GetEntry(1).measure, 1);
    EXPECT_EQ(map.GetEntry(1).numerator, 5); // the 5/8 was in force at measure 5
    EXPECT_EQ(map.GetEntry(1).tick, 1920u);
    EXPECT_EQ(map.GetEntry(2).measure, 4);
    EXPECT_EQ(map.GetEntry(2).tick, 1920u + 3 * 1200);
}

// The song serves as the data pool here. An end at 4000 lies in measure 2 (3840..5759), and
// RebuildAllCaches builds track 0's marker list.
TEST(CSong, LastMeasureAndMarkers) {
    CSong song;
    song.New();
    CMidiEvent marker;
    marker.Init(0x06, 480);
    marker.time = 480;
    ASSERT_TRUE(marker.SetData(std::vector<uint8_t>{'A'}, song));
    Fill(song.GetTrack(0), {marker}, 4000);
    EXPECT_EQ(song.GetLastMeasure(), 2);
    ASSERT_TRUE(song.RebuildAllCaches());
    ASSERT_NE(song.GetTrack(0)->GetMarkers(), nullptr);
    EXPECT_EQ(song.GetTrack(0)->GetMarkers()->GetSize(), 1u);
}

// Points TMPDIR at a missing path so the constructor throws, then restores or unsets the variable
// for later tests.
TEST(CSong, ThrowsWithoutATemporaryDirectory) {
    const char* old = getenv("TMPDIR");
    const std::string saved = old ? old : "";
    setenv("TMPDIR", "/nonexistent/zav-test", 1);
    EXPECT_THROW(CSong song, std::runtime_error);
    if (old)
        setenv("TMPDIR", saved.c_str(), 1);
    else
        unsetenv("TMPDIR");
}

} // namespace
