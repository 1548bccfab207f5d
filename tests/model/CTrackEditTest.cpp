/*
 * Checks that CTrackEdit replaces a run of a loaded track's events, moves every later event by a
 * signed shift, sets the end time and stores new pool data, or returns false and leaves the track
 * as it was when the edit does not fit. Each test takes the track through a CTrackGuard, fills the
 * edit's fields after Reset, and calls Apply once. A last test checks the tick range CEditRange
 * builds from measures.
 */
#include "ModelTestUtil.h"

#include "model/CEditRange.h"
#include "model/CTrackEdit.h"

#include <gtest/gtest.h>

using namespace testutil;

namespace {

class CTrackEditTest : public ::testing::Test {
protected:
    void SetUp() override {
        song.New();
        track = song.GetTrack(1);
    }
    CMidiEvent Sysex(uint32_t time, std::vector<uint8_t> bytes) {
        CMidiEvent e;
        e.time = time;
        e.status = 0xF0;
        e.SetData(bytes, song);
        return e;
    }
    CSong song;
    CTrack* track = nullptr;
};

TEST_F(CTrackEditTest, ReplacesARunShiftsTheTailAndSetsTheEnd) {
    Fill(track, {Note(0, 60, 10), Note(100, 61, 10), Note(200, 62, 10), Note(300, 63, 10)}, 400);
    CTrackGuard g(track);
    CTrackEdit edit;
    // The third argument is one past the last removed index, so indices 1 and 2 go and removeCount
    // becomes 2.
    edit.Reset(*g, 1, 3); // the notes at 100 and 200
    edit.events = {Note(100, 70, 5), Note(120, 71, 5), Note(150, 72, 5)};
    // The tail is only the note at 300; shifted by 50 it lands at 350, behind the new run's last
    // note at 150.
    edit.shift = 50;
    edit.endTime = 450;
    ASSERT_TRUE(edit.Apply(*g));
    std::vector<std::pair<uint32_t, int>> got;
    for (std::size_t i = 0; i < g->GetCount(); ++i)
        got.emplace_back(g->GetEvent(i).time, g->GetEvent(i).data1);
    EXPECT_EQ(got, (std::vector<std::pair<uint32_t, int>>{
                       {0, 60}, {100, 70}, {120, 71}, {150, 72}, {350, 63}}));
    EXPECT_EQ(g->GetEndTime(), 450u);
    EXPECT_EQ(g->GetState(), CTrack::kChanged);
}

TEST_F(CTrackEditTest, FreesOnlyThePoolDataOfEventsItDropsAndStoresNewData) {
    Fill(track, {Sysex(0, {1, 2, 3, 4, 5, 6}), Sysex(10, {7, 7, 7, 7, 7, 7, 7})}, 10);
    CTrackGuard g(track);
    // A copy of the second event goes back into the new run, so its pool entry must stay alive
    // while the first event's entry is freed.
    const CMidiEvent kept = g->GetEvent(1);
    const std::size_t liveBefore = song.GetPool().GetLiveCount();

    CTrackEdit edit;
    edit.Reset(*g, 0, 2);
    CMidiEvent fresh;
    fresh.time = 5;
    fresh.status = 0xF7;
    fresh.data2 = CMidiEvent::kPooled;
    edit.events = {fresh, kept};
    edit.dataBytes = {9, 9, 9, 9, 9, 9, 9, 9};
    // Event 0 of the new run takes 8 bytes from offset 0 of dataBytes.
    edit.newData = {{0, 0, 8}};
    edit.endTime = 10;
    ASSERT_TRUE(edit.Apply(*g));

    ASSERT_EQ(g->GetCount(), 2u);
    std::vector<uint8_t> data;
    g->GetEvent(0).GetData(data, song);
    EXPECT_EQ(data, std::vector<uint8_t>(8, 9));
    g->GetEvent(1).GetData(data, song);
    EXPECT_EQ(data, std::vector<uint8_t>(7, 7));          // the kept event's entry survived
    // The first event's entry is freed and the fresh event's entry is added, so the live count
    // comes out equal.
    EXPECT_EQ(song.GetPool().GetLiveCount(), liveBefore); // one freed, one added
}

TEST_F(CTrackEditTest, AnEditThatDoesNotFitChangesNothing) {
    Fill(track, {Note(100, 60, 10), Note(200, 61, 10), Note(300, 62, 10)}, 300);
    CTrackGuard g(track);
    const std::vector<uint32_t> before = {100, 200, 300};
    struct Case {
        const char* name;
        std::size_t first, remove;
        std::vector<CMidiEvent> events;
        int64_t shift;
        std::vector<CTrackEdit::NewData> newData;
    };
    // With three events at 100, 200 and 300: 2 plus 5 runs past the count; a shift of -250 takes
    // 200 below zero; 300 plus 4294967295 overflows a 32-bit tick; 50 falls before the neighbour
    // at 100; 350 falls behind the neighbour at 300; 250 then 210 is out of order; four bytes are
    // asked for while dataBytes is empty.
    const Case cases[] = {
        {"range past the end", 2, 5, {}, 0, {}},
        {"tail shifted before zero", 0, 1, {}, -250, {}},
        {"tail shifted past the last tick", 0, 1, {}, 4294967295LL, {}},
        {"new run before its left neighbour", 1, 1, {Note(50, 1, 1)}, 0, {}},
        {"new run behind its right neighbour", 1, 1, {Note(350, 1, 1)}, 0, {}},
        {"new run out of order", 1, 1, {Note(250, 1, 1), Note(210, 1, 1)}, 0, {}},
        {"new data outside the bytes", 1, 1, {Note(200, 1, 1)}, 0, {{0, 0, 4}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTrackEdit edit;
        edit.Reset(*g, c.first, c.first);
        edit.removeCount = c.remove;
        edit.events = c.events;
        edit.shift = c.shift;
        edit.newData = c.newData;
        // An end that differs from 300 shows whether a failed Apply wrote anything.
        edit.endTime = 999;
        EXPECT_FALSE(edit.Apply(*g));
        std::vector<uint32_t> times;
        for (std::size_t i = 0; i < g->GetCount(); ++i)
            times.push_back(g->GetEvent(i).time);
        EXPECT_EQ(times, before);
        EXPECT_EQ(g->GetEndTime(), 300u);
    }
    // No failed Apply marks the track as changed.
    EXPECT_EQ(g->GetState(), CTrack::kOpen);
}

TEST(CEditRangeTest, MeasuresGiveTheTicksOfTheSelection) {
    CSong song;
    song.New();
    // The tracks are given high to low and still come out first 2 and last 5; measures 1 to 3 at
    // 1920 ticks each give a start of 1920 and an end at the start of measure 4.
    const CEditRange r = CEditRange::FromMeasures(song, 5, 2, 3, 1);
    EXPECT_EQ(r.firstTrack, 2);
    EXPECT_EQ(r.lastTrack, 5);
    EXPECT_EQ(r.startTick, 1920u);
    EXPECT_EQ(r.endTick, 4u * 1920);
    EXPECT_EQ(r.GetSpan(), 3u * 1920);
}

} // namespace
