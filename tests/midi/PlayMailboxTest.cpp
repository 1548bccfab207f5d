// The player's notices on their way from the timer thread to the UI.
#include "midi/CPlayMailbox.h"

#include <gtest/gtest.h>

#include <poll.h>

#include <thread>

namespace {

bool Readable(const CPlayMailbox& box, int timeoutMs = 0) {
    pollfd p{box.GetFd(), POLLIN, 0};
    return poll(&p, 1, timeoutMs) == 1;
}

PlayNotice At(uint32_t tick) {
    PlayNotice n;
    n.position.lastTick = tick;
    return n;
}

TEST(PlayMailbox, KeepsTheNewestPositionAndTheEndWithTheirPlayback) {
    CPlayMailbox box;
    ASSERT_GE(box.GetFd(), 0);
    EXPECT_FALSE(Readable(box));
    box.Post(7, At(100));
    box.Post(7, At(200));
    ASSERT_TRUE(Readable(box));
    CPlayMailbox::Taken t = box.Take();
    EXPECT_TRUE(t.hasPosition);
    EXPECT_EQ(t.positionSerial, 7u);
    EXPECT_EQ(t.lastTick, 200u);
    EXPECT_FALSE(t.ended);
    EXPECT_FALSE(Readable(box)) << "taken: nothing left to wake for";
    EXPECT_FALSE(box.Take().hasPosition);

    // An end is not overwritten by positions of the next playback.
    box.Post(7, PlayNotice{true, {}});
    box.Post(8, At(5));
    ASSERT_TRUE(Readable(box));
    t = box.Take();
    EXPECT_TRUE(t.ended);
    EXPECT_EQ(t.endedSerial, 7u);
    EXPECT_EQ(t.positionSerial, 8u);
    EXPECT_EQ(t.lastTick, 5u);
}

// A reader that takes whenever it is woken always ends up with the last
// position and the end: no post falls between a take and the next wake-up.
// Many short playbacks, so that ends land at every point of a take.
TEST(PlayMailbox, NoNoticeIsLeftWithoutAWakeUp) {
    CPlayMailbox box;
    ASSERT_GE(box.GetFd(), 0);
    for (uint64_t serial = 1; serial <= 3000; ++serial) {
        const uint32_t posts = static_cast<uint32_t>(serial % 17);
        std::thread timer([&] {
            for (uint32_t i = 1; i <= posts; ++i)
                box.Post(serial, At(i));
            box.Post(serial, PlayNotice{true, {}});
        });
        uint32_t last = 0;
        bool ended = false;
        while (!ended && Readable(box, 2000)) {
            const CPlayMailbox::Taken t = box.Take();
            if (t.hasPosition && t.positionSerial == serial)
                last = t.lastTick;
            ended = t.ended && t.endedSerial == serial;
        }
        timer.join();
        ASSERT_TRUE(ended) << "playback " << serial << ": its end woke nobody";
        if (!ended || posts == 0)
            continue;
        // The end may come before the reader saw the last position; then it
        // is taken with it.
        EXPECT_EQ(last, posts) << "playback " << serial;
    }
}

} // namespace
