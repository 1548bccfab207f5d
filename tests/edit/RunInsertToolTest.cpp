/*
 * Tests MakeRunInsertEdit driven by WalkEditRange on track 1. It writes a run of controller or
 * pitch-bend events every step ticks across [start, end), with constant, faded or random values,
 * replacing events of the same kind inside the span. RunInsert::Check refuses steps, values and
 * spans outside its limits.
 */
#include "model/ModelTestUtil.h"

#include "edit/RunInsertTool.h"
#include "edit/ToolWalk.h"

#include <gtest/gtest.h>

using namespace testutil;

namespace {

class RunInsertToolTest : public ::testing::Test {
protected:
    void SetUp() override { song.New(); }
    // Limits the walk to track 1 and the given span; random supplies the values for the random
    // method and is default-constructed otherwise.
    ToolWalkResult Run(const RunInsert& tool, uint32_t start, uint32_t end,
                       ToolRandom random = {}) {
        return WalkEditRange(song, {1, 1, start, end}, [&](const CTrack& t, CTrackEdit& e) {
            return MakeRunInsertEdit(t, start, end, tool, random, e);
        });
    }
    std::vector<CMidiEvent> Events() {
        CTrackGuard g(song.GetTrack(1));
        return {g->GetEvents().begin(), g->GetEvents().end()};
    }
    CSong song;
};

TEST_F(RunInsertToolTest, ConstantControllerRunReplacesThatControllerOnly) {
    // Controller 11 at 1920 and 2000 lies inside the span and is replaced; controller 7 and the
    // controller 11 at the end tick 3840 are outside the run's reach.
    Fill(song.GetTrack(1), {Control(1920, 11, 5), Control(2000, 11, 6, 3), Control(2000, 7, 9),
                            Control(3840, 11, 7)});
    RunInsert tool;
    tool.controller = 11;
    tool.first = 64;
    tool.step = 120;
    ASSERT_TRUE(Run(tool, 1920, 3840).Changed());
    std::vector<uint32_t> times11;
    for (const auto& e : Events()) {
        if (e.data1 == 11 && e.time < 3840) {
            EXPECT_EQ(e.data2, 64);
            EXPECT_EQ(e.status, 0xB0); // no own channel: plays on the track's
            times11.push_back(e.time - 1920);
        }
    }
    std::vector<uint32_t> expected;
    // A 120-tick step over 1920 ticks gives 16 onsets, 0..1800, relative to the start.
    for (uint32_t t = 0; t < 1920; t += 120)
        expected.push_back(t);
    EXPECT_EQ(times11, expected);
    const auto ev = Events();
    EXPECT_EQ(ev.size(), 16u + 2); // controller 7 and the one at the end tick stay
    EXPECT_EQ(ev.back().time, 3840u);
}

TEST_F(RunInsertToolTest, FadeWritesOnlyWhenTheValueChanges) {
    RunInsert tool;
    tool.method = RunInsert::Method::kFade;
    tool.first = 0;
    tool.second = 4;
    tool.step = 10;
    Run(tool, 0, 100);
    std::vector<std::pair<uint32_t, int>> got;
    for (const auto& e : Events())
        got.emplace_back(e.time, e.data2);
    // Ten steps land at 0..90. The expected values fit 4 × offset / 100 rounded down (80 gives
    // 3.2, so 3), and an event is written only where that value changes.
    EXPECT_EQ(got, (std::vector<std::pair<uint32_t, int>>{{0, 0}, {30, 1}, {50, 2}, {80, 3}}));
    EXPECT_EQ(song.GetTrack(1)->GetEndTime(), 90u); // moved to the last step
}

TEST_F(RunInsertToolTest, BendInPercentFadesFromTheBottomUp) {
    // An existing bend on channel 3, flagged as carrying its own channel.
    Fill(song.GetTrack(1), {Event(50, 0xE3, 0, 64, 0, CMidiEvent::kOwnChannel)});
    RunInsert tool;
    tool.bend = true;
    tool.bendInput = RunInsert::BendInput::kPercent;
    tool.method = RunInsert::Method::kFade;
    tool.first = -100;
    tool.second = 100;
    tool.step = 120;
    // Check takes the span length and returns empty text when valid.
    EXPECT_EQ(tool.Check(1920), "");
    Run(tool, 0, 1920);
    const auto ev = Events();
    ASSERT_EQ(ev.size(), 16u); // the old bend (own channel) is gone too
    // -100 % maps to the stored value 0, so both data bytes are 0; each later step rises, and the
    // last stays below 16383 because the end tick itself is never written.
    EXPECT_EQ(ev[0].data1, 0);
    EXPECT_EQ(ev[0].data2, 0);
    for (std::size_t i = 1; i < ev.size(); ++i) {
        EXPECT_EQ(ev[i].status, 0xE0);
        EXPECT_GT(ev[i].GetBend(), ev[i - 1].GetBend());
    }
    EXPECT_LT(ev.back().GetBend(), 16383);
    EXPECT_EQ(tool.ToStoredValue(100), 16383);
    RunInsert direct;
    direct.bend = true;
    // Direct bend input is signed, -8192..8191, and is stored offset into 0..16383.
    EXPECT_EQ(direct.ToStoredValue(-8192), 0);
    EXPECT_EQ(direct.ToStoredValue(8191), 16383);
}

TEST_F(RunInsertToolTest, AnEventAtTheStartTickStaysInFront) {
    Fill(song.GetTrack(1), {Control(0, 7, 1), Note(0, 60, 10)});
    RunInsert tool;
    tool.step = 999;
    Run(tool, 0, 1920);
    const auto ev = Events();
    // A 999-tick step gives onsets at 0 and 999; the controller 7 and the note already at 0 stay
    // ahead of the new controller 11 written there.
    ASSERT_EQ(ev.size(), 4u);
    EXPECT_EQ(ev[0].data1, 7);
    EXPECT_EQ(ev[1].status, 0x90);
    EXPECT_EQ(ev[2].data1, 11);
    EXPECT_EQ(ev[3].time, 999u);
}

TEST_F(RunInsertToolTest, RandomWithEqualValuesWritesTheConstantOnce) {
    RunInsert tool;
    tool.method = RunInsert::Method::kRandom;
    tool.first = tool.second = 42;
    // With both bounds at 42 every random value is 42, and the run holds a single event.
    Run(tool, 0, 100, [] { return 12345; });
    const auto ev = Events();
    ASSERT_EQ(ev.size(), 1u);
    EXPECT_EQ(ev[0].data2, 42);
}

TEST_F(RunInsertToolTest, StepsAndValuesOutsideTheLimitsAreRefused) {
    Fill(song.GetTrack(1), {Control(0, 11, 5)});
    // Steps of 0, a negative value and 1000 all fail Check, and the walk reports no change for
    // them.
    for (int step : {0, -5, 1000}) {
        RunInsert tool;
        tool.step = step;
        EXPECT_FALSE(tool.Check().empty()) << step;
        EXPECT_FALSE(Run(tool, 0, 1920).Changed()) << step;
    }
    RunInsert bend;
    bend.bend = true;
    // 8192 is one past the largest signed bend value, 8191.
    bend.first = 8192;
    EXPECT_FALSE(bend.Check().empty());
    RunInsert tooLong;
    tooLong.step = 1;
    // Check refuses a 1-tick step across a span of 4000000000 ticks.
    EXPECT_FALSE(tooLong.Check(4000000000u).empty());
    // Only the controller from Fill remains; none of the refused runs wrote anything.
    EXPECT_EQ(Events().size(), 1u);
}

} // namespace
