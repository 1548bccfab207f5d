// Real-time priority through rtkit, as a desktop user without an rtprio limit
// gets it. Run by RunRtkitTest.sh as an unprivileged user, against rtkit's
// own daemon (capped at priority 5 and 100 ms of real-time CPU time) on a
// system bus of the script's own; skipped elsewhere.
#include "midi/CSteadyPlayClock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <thread>

#include <sched.h>
#include <sys/resource.h>

namespace {

using namespace std::chrono_literals;

bool OnRtkitBus() {
    return std::getenv("ZAV_RTKIT_BUS") != nullptr;
}

int64_t ThreadCpuMicros() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return int64_t{t.tv_sec} * 1'000'000 + t.tv_nsec / 1000;
}

// Runs `work` on the clock's timer thread and waits for it.
template <typename Work>
void OnTimerThread(CSteadyPlayClock& clock, Work work) {
    std::atomic<bool> done{false};
    clock.SetTimer(clock.NowMicros(), [&] {
        work();
        done = true;
    });
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!done && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(1ms);
    ASSERT_TRUE(done) << "the timer thread never ran the work";
}

TEST(Rtkit, GrantsTheTimerThreadThePriorityItAllows) {
    if (!OnRtkitBus())
        GTEST_SKIP() << "needs rtkit's services: run by RunRtkitTest.sh";
    CSteadyPlayClock clock;
    EXPECT_EQ(clock.GetRealtimePriority(), 5) << "asked for 10, rtkit allows 5";
    // The kernel's own word (glibc's pthread_getschedparam may answer from a cache).
    int policy = -1;
    sched_param param{};
    OnTimerThread(clock, [&] {
        policy = sched_getscheduler(0);
        sched_getparam(0, &param);
    });
    EXPECT_EQ(policy & ~SCHED_RESET_ON_FORK, SCHED_RR) << "what rtkit grants";
    EXPECT_TRUE(clock.IsRoundRobin());
    EXPECT_EQ(param.sched_priority, 5);
    rlimit limit{};
    ASSERT_EQ(getrlimit(RLIMIT_RTTIME, &limit), 0);
    EXPECT_LE(limit.rlim_max, 100'000u) << "rtkit refuses a larger bound";
    EXPECT_LT(limit.rlim_cur, limit.rlim_max) << "room to step down before the kill";
}

// A burst that keeps the thread busy past the limit rtkit demands would have
// the kernel kill the editor; it is put back to normal scheduling instead.
TEST(Rtkit, AThreadThatRunsPastTheLimitIsDemotedNotKilled) {
    if (!OnRtkitBus())
        GTEST_SKIP() << "needs rtkit's services: run by RunRtkitTest.sh";
    CSteadyPlayClock clock;
    ASSERT_GT(clock.GetRealtimePriority(), 0);
    int policy = -1;
    OnTimerThread(clock, [&] {
        const int64_t start = ThreadCpuMicros();
        while (ThreadCpuMicros() - start < 300'000) {
        }
        policy = sched_getscheduler(0);
    });
    EXPECT_EQ(policy & ~SCHED_RESET_ON_FORK, SCHED_OTHER);
}

TEST(Rtkit, ARefusalLeavesNormalScheduling) {
    if (!OnRtkitBus())
        GTEST_SKIP() << "needs rtkit's services: run by RunRtkitTest.sh";
    CSteadyPlayClock first;
    EXPECT_EQ(first.GetRealtimePriority(), 0);
    // Not asked again at the next play (each ask costs a round trip).
    const auto before = std::chrono::steady_clock::now();
    CSteadyPlayClock second;
    EXPECT_EQ(second.GetRealtimePriority(), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - before, 1s);
}

} // namespace
