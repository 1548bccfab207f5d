/*
 * Tests for CTimeSigMap: converting ticks to and from measure/beat/tick on the default 4/4 at 480
 * ticks per quarter, beat and measure lengths, text parsing, conversions that clamp instead of
 * wrapping, and how entries are keyed, removed and recomputed from ticks or from measures.
 */
#include "model/CTimeSigMap.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

// Field order: tick, measure, numerator, power, with 24 and 8 for the two clock fields.
TimeSigEntry Sig(uint32_t tick, int32_t measure, uint8_t num, uint8_t pow) {
    return {tick, measure, num, pow, 24, 8};
}

// 1000 = 2 × 480 + 40, so beat index 2 with 40 ticks left; FormatTime counts beats from 1, giving
// "0/3/40".
TEST(CTimeSigMap, DefaultMapConversions) {
    CTimeSigMap map;
    const MeasureTime mt = map.TickToMeasure(1000);
    EXPECT_EQ(mt.measure, 0);
    EXPECT_EQ(mt.beat, 2);
    EXPECT_EQ(mt.tick, 40u);
    EXPECT_EQ(mt.beatLength, 480u);
    EXPECT_EQ(map.FormatTime(1000), "0/3/40");
    EXPECT_EQ(map.FormatTime(1920), "1/1/0");
}

// Measure 1 of 3/4 runs 1920..3359 (1440 ticks), so 3360 starts measure 2.
TEST(CTimeSigMap, ThreeFourAfterFourFour) {
    CTimeSigMap map;
    ASSERT_EQ(map.SetEntry(Sig(1920, 1, 3, 2), true), 1);
    const MeasureTime mt = map.TickToMeasure(3360);
    EXPECT_EQ(mt.measure, 2);
    EXPECT_EQ(mt.beat, 0);
    EXPECT_EQ(mt.tick, 0u);
    EXPECT_EQ(map.MeasureToTick(2, 0, 0), 3360u);
    // Beats and ticks past the measure run on.
    EXPECT_EQ(map.MeasureToTick(1, 4, 0), 1920u + 4 * 480);
}

// A beat is 4 × 480 / 2^power ticks: for 6/8 that is 1920 / 8 = 240, and a measure is 6 × 240 =
// 1440. With a time base of 0, a beat is clamped to 1 tick, so tick 100 falls in measure 100 / 4 =
// 25.
TEST(CTimeSigMap, DerivedLengths) {
    CTimeSigMap map;
    const TimeSigEntry sixEight = Sig(0, 0, 6, 3);
    EXPECT_EQ(map.BeatLength(sixEight), 240u);
    EXPECT_EQ(map.MeasureLength(sixEight), 1440u);
    EXPECT_EQ(map.BeatLength(Sig(0, 0, 4, 4)), 120u);
    EXPECT_EQ(map.BeatLength(Sig(0, 0, 4, 1)), 960u);
    // Lengths never reach 0, whatever the power or time base.
    EXPECT_EQ(map.BeatLength(Sig(0, 0, 4, 200)), 1u);
    map.SetTicksPerQuarter(0);
    EXPECT_EQ(map.TickToMeasure(100).measure, 25);
}

// Parts left out keep the base 3/2/7, and a lone number replaces only the tick. '|' also separates
// parts, and spaces are skipped even inside numbers. A failed parse leaves t as it was; 2237963 ×
// 1920 = 4,296,888,960 passes 2^32.
TEST(CTimeSigMap, ParseTime) {
    CTimeSigMap map;
    const uint32_t base = map.MeasureToTick(3, 1, 7); // 3/2/7
    struct Case {
        const char* text;
        bool ok;
        const char* expected; // FormatTime of the result
    } cases[] = {
        {"2/3/100", true, "2/3/100"},
        {"120", true, "3/2/120"},
        {"5//", true, "5/2/7"},
        {"5||", true, "5/2/7"},
        {"0/0/0", true, "0/2/0"}, // beat 0 counts as omitted
        {" 1 2 / 1 / 0", true, "12/1/0"},
        {"", true, "3/2/7"},
        {"1/2/3/4", false, nullptr},
        {"1/a/3", false, nullptr},
        {"99999999999999999999", false, nullptr},
        {"4294967295", false, nullptr}, // past the last tick from measure 3
        {"0000000000000000000000000012", true, "3/2/12"},
        {"2237963/1/0", false, nullptr}, // measure beyond 2^32 ticks
    };
    for (const auto& c : cases) {
        uint32_t t = base;
        EXPECT_EQ(map.ParseTime(c.text, t), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(map.FormatTime(t), c.expected) << c.text;
        } else {
            EXPECT_EQ(t, base) << c.text;
        }
    }
}

// TryMeasureToTick reports failure without touching out, while MeasureToTick clamps to 0xFFFFFFFF
// above and 0 below.
TEST(CTimeSigMap, MeasureToTickNeverWraps) {
    CTimeSigMap map;
    uint32_t out = 123;
    EXPECT_FALSE(map.TryMeasureToTick(3000000, 0, 0, out));
    EXPECT_EQ(out, 123u);
    EXPECT_EQ(map.MeasureToTick(3000000), 0xFFFFFFFFu);
    EXPECT_FALSE(map.TryMeasureToTick(-1, 0, 0, out));
    EXPECT_EQ(map.MeasureToTick(-1), 0u);
    EXPECT_TRUE(map.TryMeasureToTick(0, 0, 0xFFFFFFFFLL, out));
    EXPECT_EQ(out, 0xFFFFFFFFu);
}

// SetEntry returns the entry's index, or -1 for a numerator of 0, and removing the last entry
// brings back the default. Entries added with false get their ticks only from Recompute(false):
// measure 2 is at 3840, and measure 4 at 3840 + 2 × 1200 = 6240.
TEST(CTimeSigMap, EntriesKeyedAndRemoved) {
    CTimeSigMap map;
    EXPECT_EQ(map.SetEntry(Sig(0, 0, 3, 2), true), 0); // replaces the default at tick 0
    EXPECT_EQ(map.GetCount(), 1u);
    EXPECT_EQ(map.SetEntry(Sig(0, 0, 0, 2), true), -1); // numerator 0 never enters
    EXPECT_EQ(map.GetEntry(0).numerator, 3);
    map.RemoveEntry(0);
    ASSERT_EQ(map.GetCount(), 1u);
    EXPECT_EQ(map.GetEntry(0), CTimeSigMap::kDefaultEntry);
    map.RemoveEntry(5); // out of range: nothing
    EXPECT_EQ(map.GetCount(), 1u);

    EXPECT_EQ(map.SetEntry(Sig(0, 4, 2, 2), false), 1);
    EXPECT_EQ(map.SetEntry(Sig(0, 2, 5, 3), false), 1);
    map.Recompute(false);
    EXPECT_EQ(map.GetEntry(1).tick, 2u * 1920);
    EXPECT_EQ(map.GetEntry(2).tick, 2u * 1920 + 2 * 5 * 240);
    EXPECT_EQ(map.GetEntryAtMeasure(3).numerator, 5);
    EXPECT_EQ(map.GetEntryAtMeasure(1).numerator, 4);
}

// Recompute(true) works from ticks: 2000 lies in measure 1, so the entry moves back to that
// measure's start at 1920.
TEST(CTimeSigMap, ReaderStyleInsertMovesToMeasureStart) {
    CTimeSigMap map;
    map.SetEntry(Sig(2000, 0, 3, 2), true);
    map.Recompute(true);
    ASSERT_EQ(map.GetCount(), 2u);
    EXPECT_EQ(map.GetEntry(1).tick, 1920u);
    EXPECT_EQ(map.GetEntry(1).measure, 1);
}

TEST(CTimeSigMap, TwoSignaturesInOneMeasureLeaveTheLater) {
    CTimeSigMap map;
    map.SetEntry(Sig(1930, 0, 3, 2), true);
    map.Recompute(true);
    map.SetEntry(Sig(2000, 0, 2, 2), true);
    map.Recompute(true);
    ASSERT_EQ(map.GetCount(), 2u);
    EXPECT_EQ(map.GetEntry(1).tick, 1920u);
    EXPECT_EQ(map.GetEntry(1).numerator, 2);
}

// Recomputing only from the index SetEntry returned must give the same entries as a full recompute
// after each of the 300 random inserts.
TEST(CTimeSigMap, RecomputingFromTheNewEntryEqualsRecomputingAll) {
    // Readers add signatures one by one and recompute from the one added.
    std::mt19937 rng(3);
    CTimeSigMap whole, partial;
    for (int i = 0; i < 300; ++i) {
        const TimeSigEntry e = Sig(rng() % 40000, 0, static_cast<uint8_t>(1 + rng() % 7),
                                   static_cast<uint8_t>(rng() % 5));
        whole.SetEntry(e, true);
        whole.Recompute(true);
        partial.Recompute(true, static_cast<std::size_t>(partial.SetEntry(e, true)));
        ASSERT_EQ(partial.GetEntries(), whole.GetEntries()) << i;
    }
}

// With the entry at tick 0 removed, measure 0 falls back to 4/4 with both clock fields 0.
TEST(CTimeSigMap, GetEntryAtMeasureFallback) {
    CTimeSigMap map;
    map.SetEntry(Sig(1920, 1, 3, 2), true);
    map.RemoveEntry(0);
    const TimeSigEntry e = map.GetEntryAtMeasure(0);
    EXPECT_EQ(e.numerator, 4);
    EXPECT_EQ(e.clocksPerClick, 0);
    EXPECT_EQ(e.thirtySecondsPerQuarter, 0);
    EXPECT_EQ(map.TickToMeasure(100).measure, 0); // falls back to 4/4 from tick 0
}

} // namespace
