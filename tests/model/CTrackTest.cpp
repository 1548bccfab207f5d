/*
 * Checks how a CTrack keeps its events in a file in the song's work folder and loads them back
 * through CTrackGuard. It also checks when the guard reloads, saves or leaves a file alone,
 * including files that cannot be read or written. The remaining tests cover insertion order at
 * equal times, the per-measure summary bits, freeing pool data, finding index ranges by tick and
 * by measure, and deleting the file along with the track.
 */
#include "ModelTestUtil.h"

#include "model/CSong.h"
#include "model/CTrackGuard.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace testutil;

namespace {

class CTrackTest : public ::testing::Test {
protected:
    // No New() runs here, so the inserted track is the song's only track and has index 0.
    void SetUp() override { track = song.GetTrack(static_cast<std::size_t>(song.InsertTrack(-1))); }
    CSong song;
    CTrack* track = nullptr;
};

TEST_F(CTrackTest, NewTrackDefaultsAndFile) {
    EXPECT_EQ(track->GetPort(), 0x80);
    EXPECT_EQ(track->GetState(), CTrack::kClosed);
    EXPECT_EQ(track->GetEndTime(), 0u);
    EXPECT_TRUE(std::filesystem::exists(track->GetFilePath()));
    EXPECT_EQ(track->GetFilePath().parent_path(), song.GetTempDir());
    EXPECT_EQ(track->GetFilePath().filename().string().rfind("TRK", 0), 0u);
    EXPECT_EQ(track->GetIndex(), 0);
}

TEST_F(CTrackTest, EventsPageToTheFileAndBack) {
    Fill(track, {Note(0, 60, 240), Control(100, 7, 100), Note(480, 62, 240)}, 960);
    EXPECT_EQ(track->GetState(), CTrack::kClosed);
    // Each event takes 12 bytes in the file, so three events give 36. The End of Track is not
    // stored.
    EXPECT_EQ(std::filesystem::file_size(track->GetFilePath()), 36u);
    CTrackGuard g(track);
    ASSERT_TRUE(g.IsLoaded());
    ASSERT_EQ(g->GetCount(), 3u);
    EXPECT_EQ(g->GetEvent(1).data1, 7);
    // One past the last event is the End of Track with the end time.
    EXPECT_EQ(g->GetEvent(3).status, 0xFF);
    EXPECT_EQ(g->GetEvent(3).data1, 0x2F);
    EXPECT_EQ(g->GetEvent(3).time, 960u);
}

TEST_F(CTrackTest, EqualTimesKeepInsertionOrder) {
    Fill(track, {Control(10, 1, 1), Control(10, 1, 2), Control(10, 1, 3), Control(20, 1, 4)});
    CTrackGuard g(track);
    // An event is inserted after every existing event with the same time, so it lands at index 3,
    // ahead of the event at 20.
    const std::size_t at = g->InsertEventByTime(Control(10, 1, 9));
    EXPECT_EQ(at, 3u);
    EXPECT_EQ(g->GetEvent(3).data2, 9);
    EXPECT_EQ(g->GetEvent(4).data2, 4);
    // The guard saves the inserted event when it closes.
    g.SetChanged();
}

TEST_F(CTrackTest, InsertPastTheEndExtendsWithZeroRecords) {
    track->Open();
    // Index 3 on an empty track fills indices 0 to 2 with all-zero records before the event.
    track->InsertEvent(Control(5, 1, 1), 3);
    ASSERT_EQ(track->GetCount(), 4u);
    EXPECT_EQ(track->GetEvent(0).status, 0);
    EXPECT_EQ(track->GetEvent(3).time, 5u);
    EXPECT_EQ(track->GetState(), CTrack::kChanged);
    track->Close();
}

TEST_F(CTrackTest, GuardLeavesAHeldTrackAlone) {
    Fill(track, {Note(0, 60, 10)});
    track->Open();
    ASSERT_TRUE(track->Load());
    // The track is now open with two events, and its file still holds only the first.
    track->InsertEvent(Note(5, 61, 10), -1); // held open, not saved yet
    {
        CTrackGuard g(track);
        EXPECT_EQ(g->GetCount(), 2u); // did not reload
        g.SetChanged();
    }
    EXPECT_TRUE(track->IsOpen());
    // The file still holds only the one filled event, 12 bytes.
    EXPECT_EQ(std::filesystem::file_size(track->GetFilePath()), 12u); // did not save
    track->Close();
}

TEST_F(CTrackTest, GuardThatChangedNothingDoesNotWrite) {
    Fill(track, {Note(0, 60, 10)});
    const auto before = std::filesystem::last_write_time(track->GetFilePath());
    // The time is pushed back an hour so that any rewrite would show, even within the clock's
    // resolution.
    std::filesystem::last_write_time(track->GetFilePath(), before - std::chrono::hours(1));
    { CTrackGuard g(track); }
    EXPECT_EQ(std::filesystem::last_write_time(track->GetFilePath()),
              before - std::chrono::hours(1));
    EXPECT_FALSE(track->IsOpen());
}

TEST_F(CTrackTest, UnreadableFileIsNeverOverwritten) {
    Fill(track, {Note(0, 60, 10)});
    std::filesystem::remove(track->GetFilePath());
    // Loading fails, and the guard must then refuse to save even though SetChanged is called.
    std::filesystem::create_directory(track->GetFilePath()); // cannot be opened as a file
    {
        CTrackGuard g(track);
        EXPECT_FALSE(g.IsLoaded());
        g.SetChanged();
    }
    EXPECT_TRUE(std::filesystem::is_directory(track->GetFilePath()));
    std::filesystem::remove(track->GetFilePath());
}

TEST_F(CTrackTest, FailedSaveKeepsTheChangesOpenForTheNextGuard) {
    Fill(track, {Note(0, 60, 10)});
    {
        CTrackGuard g(track);
        g->InsertEventByTime(Note(50, 64, 10));
        g.SetChanged();
        // Make the file unwritable, even for root: a directory in its place.
        std::filesystem::remove(track->GetFilePath());
        std::filesystem::create_directory(track->GetFilePath());
        // Release reports the failed save, and the track stays open with its changes.
        EXPECT_FALSE(g.Release());
    }
    EXPECT_TRUE(track->IsOpen());
    EXPECT_TRUE(track->HasUnsavedChanges());
    std::filesystem::remove(track->GetFilePath());
    {
        CTrackGuard g(track);
        EXPECT_EQ(g->GetCount(), 2u);
    }
    EXPECT_FALSE(track->IsOpen());
    EXPECT_FALSE(track->HasUnsavedChanges());
    // The second guard finds the track already open and does not reload it. On release it saves
    // both events, 2 × 12 bytes.
    EXPECT_EQ(std::filesystem::file_size(track->GetFilePath()), 24u);
}

TEST_F(CTrackTest, MeasureSummaryMarksKindsAndDropsEmptyLastMeasure) {
    // 4/4 at 480: a measure is 1920 ticks. Events in measures 0 and 2, end in 3.
    Fill(track,
         {Meta(0, 0x51), Control(10, 7, 1), Note(2 * 1920, 60, 10), Meta(2 * 1920 + 5, 0x01)},
         3 * 1920 + 10);
    CTrackGuard g(track);
    g->RebuildCache(false);
    // The end at 3 × 1920 + 10 falls in measure 3, which holds no event, so the summary stops at 3
    // measures.
    EXPECT_EQ(g->GetSummaryLength(), 3);
    // From these asserts: notes set 0x01, controls set 0x04 and meta events set 0x40. Out-of-range
    // measures read as 0.
    EXPECT_EQ(g->GetSummaryBits(0), 0x40 | 0x04);
    EXPECT_EQ(g->GetSummaryBits(1), 0);
    EXPECT_EQ(g->GetSummaryBits(2), 0x01 | 0x40);
    EXPECT_EQ(g->GetSummaryBits(3), 0);
    EXPECT_EQ(g->GetSummaryBits(-1), 0);
}

TEST_F(CTrackTest, MeasureSummaryFollowsSignatureChangesAndUnsortedEvents) {
    // 4/4 for measures 0-1, then 3/4 (1440 ticks): measure 3 starts at 5280.
    song.GetTimeSigMap().SetEntry({0, 2, 3, 2, 24, 8}, false);
    // Measure 2 starts at 3840 and lasts 1440 ticks, so measure 3 starts at 3840 + 1440 = 5280.
    song.GetTimeSigMap().Recompute(false);
    // Each event's kind bit lands in the measure TickToMeasure gives, also
    // for the last tick of a measure and an event out of order.
    Fill(track,
         {Control(1919, 7, 1), Note(1920, 60, 1), Event(3839, 0xC0), Event(3840, 0xD0),
          Event(5279, 0xE0), Event(5280, 0xA0), Control(100, 7, 1)},
         6000);
    CTrackGuard g(track);
    g->RebuildCache(false);
    const CTimeSigMap& map = song.GetTimeSigMap();
    ASSERT_EQ(map.TickToMeasureNumber(5280), 3);
    // Control at 1919 and the late control at 100 both fall in measure 0. 1920 (note) and 3839
    // (0xC0, bit 0x08) fall in 1. 3840 (0xD0, 0x10) and 5279 (0xE0, 0x20) fall in 2. 5280 (0xA0,
    // 0x02) falls in 3.
    EXPECT_EQ(g->GetSummaryBits(0), 0x04);
    EXPECT_EQ(g->GetSummaryBits(1), 0x01 | 0x08);
    EXPECT_EQ(g->GetSummaryBits(2), 0x10 | 0x20);
    EXPECT_EQ(g->GetSummaryBits(3), 0x02);
}

TEST_F(CTrackTest, DeleteAndClearFreeThePool) {
    CDataPool& pool = song.GetPool();
    track->Open();
    track->InsertEvent(Control(0, 1, 1), -1);
    for (int i = 0; i < 3; ++i) {
        CMidiEvent sx;
        sx.Init(0xF0, 480);
        sx.time = static_cast<uint32_t>(10 * i);
        const std::vector<uint8_t> data{0x41, 0x10, 0x42, 0x12, static_cast<uint8_t>(i), 0xF7};
        ASSERT_TRUE(sx.SetData(data, pool));
        track->InsertEvent(sx, -1);
    }
    track->SetName("Strings");
    // The name takes a pool entry just as each sysex block does.
    EXPECT_EQ(pool.GetLiveCount(), 4u); // three sysex and the name
    // Removes two events from index 1, both sysex, which leaves one sysex block and the name.
    track->DeleteEvents(1, 2);
    EXPECT_EQ(pool.GetLiveCount(), 2u);
    track->ClearTrack();
    EXPECT_EQ(pool.GetLiveCount(), 0u);
    EXPECT_EQ(pool.GetStoreSize(), 0u);
    EXPECT_EQ(track->GetCount(), 0u);
    EXPECT_EQ(track->GetNameIndex(), 0u);
    track->Close();
}

TEST_F(CTrackTest, FindRanges) {
    Fill(track, {Note(0, 60, 1), Note(1920, 60, 1), Note(1920, 61, 1), Note(3840, 60, 1),
                 Note(5000, 60, 1)});
    CTrackGuard g(track);
    std::size_t a = 0, b = 0;
    // The end tick is excluded: the two events at 1920 give a = 1, and b = 3 is one past them,
    // leaving out the event at 3840.
    EXPECT_TRUE(g->FindRangeByTime(1920, 3840, a, b));
    EXPECT_EQ(a, 1u);
    EXPECT_EQ(b, 3u);
    EXPECT_FALSE(g->FindRangeByTime(100, 200, a, b));
    // Measures 1 and 2 both count, ticks 1920 to 5759, so the note at 5000 at index 4 is in and b
    // = 5.
    EXPECT_TRUE(g->FindRangeByMeasure(1, 2, a, b));
    EXPECT_EQ(a, 1u);
    EXPECT_EQ(b, 5u);
    EXPECT_TRUE(g->FindRangeByMeasure(2, 0x7FFFFFFF, a, b)); // no overflow past the last tick
    EXPECT_EQ(a, 3u);
    EXPECT_EQ(b, 5u);
}

TEST_F(CTrackTest, DestroyingTheTrackDeletesItsFile) {
    const auto path = track->GetFilePath();
    // Deleting the song's only track removes its file from disk.
    song.DeleteTrack(0);
    EXPECT_FALSE(std::filesystem::exists(path));
}

} // namespace
