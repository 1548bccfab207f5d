#include "midi/backend/CJackTimeMap.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

constexpr uint32_t kRate = 48000;
constexpr uint32_t kPeriod = 256;
constexpr int64_t kPeriodMicros = 5333; // 256 frames at 48 kHz, rounded down

// Runs `cycles` cycles of a server whose estimate of cycle n's start is
// `when(n)` (µs), starting at raw frame `firstFrame`.
CJackTimeMap RunServer(int cycles, uint32_t firstFrame, const std::function<int64_t(int)>& when,
                 const std::function<bool(int)>& idle = [](int) { return false; }) {
    CJackTimeMap map;
    for (int n = 0; n < cycles; ++n)
        map.Cycle(firstFrame + static_cast<uint32_t>(n) * kPeriod, when(n), kPeriod, kRate,
                  idle(n));
    return map;
}

int64_t Exact(int n) {
    return 1'000'000 + n * kPeriod * int64_t{1'000'000} / kRate;
}

TEST(JackTimeMap, PlacesEachTimeOnePeriodLaterAtItsExactFrame) {
    const CJackTimeMap map = RunServer(1, 5000, Exact);
    ASSERT_TRUE(map.IsReady());
    EXPECT_EQ(map.GetCycleStart(), 5000);
    // Due at the start of the cycle: the start of the next one.
    EXPECT_EQ(map.FrameAt(1'000'000), 5000 + kPeriod);
    EXPECT_EQ(map.FrameAt(1'000'000 + 1000), 5000 + kPeriod + 48);
    EXPECT_EQ(map.FrameAt(1'000'000 + 10), 5000 + kPeriod + 0);  // 0.48 frames
    EXPECT_EQ(map.FrameAt(1'000'000 + 11), 5000 + kPeriod + 1);  // 0.528
    EXPECT_EQ(map.FrameAt(1'000'000 - 11), 5000 + kPeriod - 1);
    // Input: the inverse.
    EXPECT_EQ(map.MicrosAt(5000 + kPeriod + 48), 1'001'000);
    // Within the cycle now running (one period after 1 s): late, in it, later;
    // "now" and a time no steady clock can have play at once.
    const int64_t cycle = 1'000'000 - kPeriodMicros;
    EXPECT_EQ(map.OffsetOf(cycle - 1000), -48);
    EXPECT_EQ(map.OffsetOf(cycle + 1000), 48);
    EXPECT_GE(map.OffsetOf(cycle + kPeriodMicros + 21), kPeriod);
    EXPECT_EQ(map.OffsetOf(0), 0);
    EXPECT_EQ(map.OffsetOf(cycle + 3'000'000), 0);
}

TEST(JackTimeMap, MovesOnlyWhereItMust) {
    struct Case {
        const char* name;
        std::function<int64_t(int)> when;
        std::function<bool(int)> idle;
        int64_t moved; // frames the map moved by the last cycle
    };
    const auto never = [](int) { return false; };
    const std::vector<Case> cases = {
        {"jitter within the dead band: the map stays",
         [](int n) { return Exact(n) + (n == 0 ? 0 : n % 2 ? 300 : -300); }, never, 0},
        // From cycle 10 the server is 2 ms (96 frames) ahead of the map, 48
        // beyond the dead band: taken a frame a cycle, 20 cycles so far.
        {"ahead beyond the dead band: a frame per cycle",
         [](int n) { return Exact(n) - (n >= 10 ? 2000 : 0); }, never, 20},
        {"a jump ahead of more than two periods: anchored afresh",
         [](int n) { return Exact(n) - (n >= 10 ? 3 * kPeriodMicros : 0); }, never, 3 * kPeriod},
        {"far behind while playing: the notes keep their places",
         [](int n) { return Exact(n) + (n >= 10 ? 500'000 : 0); }, never, 0},
        {"far behind while idle: anchored afresh",
         [](int n) { return Exact(n) + (n >= 10 ? 500'000 : 0); }, [](int n) { return n >= 20; },
         -24000},
    };
    const CJackTimeMap still = RunServer(1, 0, Exact);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CJackTimeMap map = RunServer(30, 0, c.when, c.idle);
        EXPECT_NEAR(static_cast<double>(map.FrameAt(2'000'000) - still.FrameAt(2'000'000)),
                    static_cast<double>(c.moved), 1.0);
    }
}

TEST(JackTimeMap, CountsOnAcrossTheWrapOfJacksFrameCounterAndReanchorsOnANewPeriod) {
    const uint32_t nearWrap = 0xFFFFFFFFu - 300;
    const CJackTimeMap map = RunServer(4, nearWrap, Exact);
    EXPECT_EQ(map.GetCycleStart(), int64_t{nearWrap} + 3 * kPeriod);
    EXPECT_EQ(map.FrameAt(Exact(3)), int64_t{nearWrap} + 4 * kPeriod);

    CJackTimeMap changed = RunServer(4, 0, Exact);
    changed.Cycle(4 * kPeriod, Exact(4) + 7000, 128, kRate, false); // a new buffer size
    EXPECT_EQ(changed.FrameAt(Exact(4) + 7000), 4 * kPeriod + 128);
}

} // namespace
