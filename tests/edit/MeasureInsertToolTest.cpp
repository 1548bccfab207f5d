/*
 * Tests InsertMeasures, which moves events at or after a measure's start later by the inserted
 * length and adds time-signature entries. A refused request reports why and leaves both the track
 * and the map as they were.
 */
#include "model/ModelTestUtil.h"

#include "edit/MeasureInsertTool.h"

#include <gtest/gtest.h>

using namespace testutil;

namespace {

TEST(MeasureInsertToolTest, TwoMeasuresOfThreeFourAtMeasureFive) {
    CSong song;
    song.New();
    Fill(song.GetTrack(1), {Note(9599, 60, 1), Note(9600, 62, 1), Note(20000, 64, 1)}, 21000);
    std::string why;
    // {5, 2, 3, 2} is two measures of 3/4 at measure 5. In the default 4/4 (1920 ticks per
    // measure) measure 5 starts at 9600, and 2 × 1440 = 2880 ticks are inserted, so the note at
    // 9599 stays put and the later ones move.
    ASSERT_TRUE(InsertMeasures(song, {5, 2, 3, 2}, &why)) << why;
    EXPECT_EQ(Times(song.GetTrack(1)), (std::vector<uint32_t>{9599, 9600 + 2880, 20000 + 2880}));
    EXPECT_EQ(song.GetTrack(1)->GetEndTime(), 21000u + 2880);
    const CTimeSigMap& map = song.GetTimeSigMap();
    EXPECT_EQ(map.GetEntryAtMeasure(5).numerator, 3);
    EXPECT_EQ(map.GetEntryAtMeasure(6).numerator, 3);
    // Measure 7 returns to the 4/4 that was in force before the insert.
    EXPECT_EQ(map.GetEntryAtMeasure(7).numerator, 4);
    EXPECT_EQ(map.MeasureToTick(7), 9600u + 2880);
}

TEST(MeasureInsertToolTest, RefusedInsertsSayWhyAndChangeNothing) {
    CSong song;
    song.New();
    // Four 4/4 measures are 7680 ticks, and 4294960000 + 7680 exceeds the largest uint32_t, which
    // is why the last case is refused.
    Fill(song.GetTrack(1), {Note(0, 60, 1), Note(4294960000u, 62, 1)});
    const MeasureInsert cases[] = {
        {5, 0, 4, 2},   // no measures
        {5, 1, 0, 2},   // no beats
        {5, 1, 4, 8},   // no such beat unit
        {-1, 1, 4, 2},  // before the song
        {0, 1, 128, 2}, // past the numerator's limit
        {0, 4, 4, 2},   // the last event would pass the last tick
    };
    for (const MeasureInsert& c : cases) {
        std::string why;
        EXPECT_FALSE(InsertMeasures(song, c, &why)) << c.position << " " << c.count;
        EXPECT_FALSE(why.empty());
    }
    // Every refusal left the track times and the single default map entry unchanged.
    EXPECT_EQ(Times(song.GetTrack(1)), (std::vector<uint32_t>{0, 4294960000u}));
    EXPECT_EQ(song.GetTimeSigMap().GetCount(), 1u);
}

} // namespace
