#include "roll/RollSnap.h"
#include "model/CTimeSigMap.h"

#include <gtest/gtest.h>

#include <string>

namespace {

int ChoiceOf(const std::string& label) {
    const auto choices = RollSnap::Choices();
    for (std::size_t i = 0; i < choices.size(); ++i)
        if (label == choices[i].label)
            return static_cast<int>(i);
    return RollSnap::OffChoice();
}

// 4/4 for measures 0-1, then 3/4, at 480 ticks per quarter.
CTimeSigMap FourThenThree() {
    CTimeSigMap map;
    map.SetTicksPerQuarter(480);
    map.SetEntry({0, 2, 3, 2, 24, 8}, false);
    map.Recompute(false);
    return map;
}

TEST(RollSnap, GridTicksCoverPlainTripletAndDottedValues) {
    struct Case {
        const char* label;
        uint16_t ticksPerQuarter;
        uint32_t ticks;
    } cases[] = {
        {"1/1", 480, 1920},  {"1/4", 480, 480},  {"1/64", 480, 30},
        {"1/8T", 480, 160},  {"1/32T", 480, 40}, {"1/4.", 480, 720},
        {"1/16.", 480, 180}, {"1/64", 120, 8}, // 7.5 rounds up, it does not drift to 7
        {"1/64", 1, 1},                        // never 0
        {"", 480, 0},                          // off
    };
    for (const auto& c : cases)
        EXPECT_EQ(RollSnap::GridTicks(ChoiceOf(c.label), c.ticksPerQuarter), c.ticks) << c.label;
    EXPECT_EQ(RollSnap::GridTicks(99, 480), 0u);
    EXPECT_EQ(RollSnap::GridTicks(RollSnap::DefaultChoice(), 480), 120u);
}

TEST(RollSnap, GridRestartsAtEveryBarLine) {
    const CTimeSigMap map = FourThenThree();
    // A dotted quarter does not divide 4/4: 0, 720, 1440, then the bar at 1920.
    EXPECT_EQ(RollSnap::Nearest(1600, 720, map), 1440u);
    EXPECT_EQ(RollSnap::Nearest(1800, 720, map), 1920u);
    EXPECT_EQ(RollSnap::Floor(1919, 720, map), 1440u);
    EXPECT_EQ(RollSnap::Next(1440, 720, map), 1920u);
    EXPECT_EQ(RollSnap::Next(1920, 720, map), 2640u);
    EXPECT_EQ(RollSnap::Previous(1920, 720, map), 1440u);
    // In the 3/4 measures (from tick 3840) the grid starts at each bar.
    EXPECT_EQ(RollSnap::Floor(3840 + 1440 + 10, 720, map), 3840u + 1440);
    EXPECT_EQ(RollSnap::Nearest(3840 + 1400, 720, map), 3840u + 1440); // the next bar
    // Off leaves the tick alone and steps by one.
    EXPECT_EQ(RollSnap::Nearest(1234, 0, map), 1234u);
    EXPECT_EQ(RollSnap::Next(1234, 0, map), 1235u);
    EXPECT_EQ(RollSnap::Previous(0, 120, map), 0u);
}

TEST(RollSnap, LinesMarkBarsBeatsAndSnapStepsAndThinOutWhenZoomedOut) {
    const CTimeSigMap map = FourThenThree();
    // One 4/4 measure at 0.1 px per tick: beats 48 px apart, 1/8 steps 24.
    auto lines = RollSnap::Lines(map, 0, 1920, 240, 0.1, 6);
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[0].kind, RollSnap::Line::kBar);
    EXPECT_EQ(lines[1].kind, RollSnap::Line::kSnap);
    EXPECT_EQ(lines[2].kind, RollSnap::Line::kBeat);
    EXPECT_EQ(lines[2].tick, 480u);

    // The 3/4 bars are numbered from the map.
    lines = RollSnap::Lines(map, 3000, 6000, 0, 0.1, 6);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front().kind, RollSnap::Line::kBeat);
    bool sawBar2 = false;
    for (const auto& l : lines)
        sawBar2 = sawBar2 || (l.kind == RollSnap::Line::kBar && l.tick == 3840 && l.measure == 2);
    EXPECT_TRUE(sawBar2);

    // A whole long song at a fraction of a pixel per measure: bar lines only,
    // no closer than the spacing, so the count stays near the width.
    lines = RollSnap::Lines(map, 0, 2'000'000'000u, 120, 1000.0 / 2e9, 4);
    EXPECT_LE(lines.size(), 260u);
    for (const auto& l : lines)
        EXPECT_EQ(l.kind, RollSnap::Line::kBar);
}

} // namespace
