/*
 * Checks CSteadyPlayClock on its own and as the clock that drives CPlayer in real time. Timers set
 * out of order must run in due order and never before their due time. Close waits for a running
 * callback, drops pending timers and refuses new ones. SteadyPlayer makes the virtual devices read
 * CSteadyPlayClock::Now, so their send times can be compared with the player's start clock.
 */
#include "MidiTestUtil.h"

#include "model/ModelTestUtil.h"

#include "midi/CPlayer.h"
#include "midi/CSteadyPlayClock.h"
#include "midi/MidiDeviceSettings.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

using namespace miditest;
using namespace std::chrono_literals;

namespace {

TEST(CSteadyPlayClock, RunsTimersInDueOrderAndNeverEarly) {
    CSteadyPlayClock clock;
    std::mutex m;
    std::condition_variable cv;
    std::vector<std::pair<int, int64_t>> ran; // id, lateness
    const int64_t base = clock.NowMicros();
    // Timers 1 and 3 share a due time. The expected order 4, 1, 3, 2, 0 runs them in the order
    // they were set.
    const int64_t dues[] = {base + 30'000, base + 10'000, base + 20'000, base + 10'000, base};
    for (int i = 0; i < 5; ++i)
        clock.SetTimer(dues[i], [&, i] {
            std::lock_guard lock(m);
            ran.emplace_back(i, CSteadyPlayClock::Now() - dues[i]);
            cv.notify_all();
        });
    std::unique_lock lock(m);
    // The callbacks run on the clock's own thread, so results are gathered under `m`, with up to
    // 10 s to wait.
    ASSERT_TRUE(cv.wait_for(lock, 10s, [&] { return ran.size() == 5; }));
    const int order[] = {4, 1, 3, 2, 0};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(ran[i].first, order[i]);
        EXPECT_GE(ran[i].second, 0) << "timer " << ran[i].first << " ran early";
    }
}

TEST(CSteadyPlayClock, CloseWaitsForARunningCallbackAndDropsTheRest) {
    CSteadyPlayClock clock;
    std::atomic<bool> entered{false};
    std::atomic<bool> finished{false};
    std::atomic<bool> farRan{false};
    clock.SetTimer(clock.NowMicros(), [&] {
        entered = true;
        std::this_thread::sleep_for(50ms);
        finished = true;
    });
    clock.SetTimer(clock.NowMicros() + 60'000'000, [&] { farRan = true; });
    // Spins until the first callback is inside its 50 ms sleep, so Close is sure to land while it
    // runs.
    while (!entered)
        std::this_thread::sleep_for(1ms);
    clock.Close();
    // Close returned only after the running callback finished. The timer due in 60 s was dropped,
    // and SetTimer fails from then on.
    EXPECT_TRUE(finished);
    EXPECT_FALSE(farRan);
    EXPECT_FALSE(clock.SetTimer(0, [] {}));
    clock.Close(); // again: harmless
}

class SteadyPlayer : public VirtualMidiTest {
protected:
    void SetUp() override {
        VirtualMidiTest::SetUp();
        Virtual().SetTimeSource(&CSteadyPlayClock::Now);
    }
};

TEST_F(SteadyPlayer, PlaysASongToItsEndOnTheTimerThread) {
    using namespace testutil;
    CSong song;
    song.New();
    std::vector<CMidiEvent> events;
    for (int i = 0; i < 20; ++i)
        events.push_back(Note(static_cast<uint32_t>(i * 10), 60 + i, 5));
    {
        CTrackGuard g(song.GetTrack(1));
        for (const auto& e : events)
            g->InsertEvent(e, -1);
        g.SetChanged();
    }
    // Note i starts at tick i * 10, so its note-on is due i * 1000 us after the start.
    Fill(song.GetTrack(0), {Tempo(song, 0, 48'000)}); // 100 us per tick

    MidiDeviceSettings settings;
    settings.nameOut = "Virtual Out 1";
    std::mutex m;
    std::condition_variable cv;
    bool ended = false;
    int positions = 0;
    std::thread::id notifyThread;
    CPlayer::StartError error{};
    auto player = CPlayer::Launch(
        song, 0, settings,
        [&](const PlayNotice& n) {
            std::lock_guard lock(m);
            notifyThread = std::this_thread::get_id();
            if (n.ended)
                ended = true;
            else
                ++positions;
            cv.notify_all();
        },
        error);
    ASSERT_NE(player, nullptr);
    {
        std::unique_lock lock(m);
        ASSERT_TRUE(cv.wait_for(lock, 20s, [&] { return ended; }));
        // Notices arrive on the timer thread, not on the test's own thread.
        EXPECT_NE(notifyThread, std::this_thread::get_id());
        EXPECT_GT(positions, 0);
    }
    const auto sent = Sent();
    // Each note lasts 5 ticks and the next starts 10 ticks on, so on and off alternate and the
    // even entries are the note-ons.
    ASSERT_EQ(sent.size(), 40u);
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(sent[2 * i].bytes, Bytes({0x90, 60 + i, 100}));
        EXPECT_GE(sent[2 * i].time, player->GetStartClock() + i * 1000) << "sent early";
    }
    player->Stop();
    player.reset();
}

} // namespace
