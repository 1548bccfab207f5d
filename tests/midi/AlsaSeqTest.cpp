// What the ALSA sequencer connections do apart from the kernel: the queue
// times messages are scheduled at, and messages cut into sequencer events and
// read back (alsa-lib's coder runs without a sequencer).
#include "midi/backend/CAlsaQueueClock.h"
#include "midi/backend/CAlsaSeqConnection.h"

#include <alsa/asoundlib.h>
#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(AlsaQueueClock, SchedulesAtTheDueTimeAndNeverBeforeWhatWasSentAhead) {
    CAlsaQueueClock clock;
    clock.Sync(5'000'000, 1'000); // the queue started just before 5 s
    struct Step {
        int64_t due, now, queue;
    };
    const std::vector<Step> steps = {
        {5'004'000, 5'000'000, 5'000},    // sent 4 ms ahead: at its time
        {5'003'000, 5'000'100, 5'000},    // due earlier than one already sent: after it
        {0, 5'000'200, 5'000},            // now (the reset at stop): after those sent ahead
        {5'001'000, 5'010'000, 11'000},   // late: now
        {5'020'000, 5'012'000, 21'000},   // ahead again
        {999'000'000, 5'013'000, 21'000}, // no time of this clock: now, after the rest
    };
    for (const Step& s : steps)
        EXPECT_EQ(clock.Schedule(s.due, s.now), s.queue) << s.due << " at " << s.now;
    EXPECT_EQ(clock.ToSteady(11'000), 5'010'000);
    EXPECT_FALSE(clock.WantsSync(5'999'999));
    EXPECT_TRUE(clock.WantsSync(6'000'000));
}

// A reading taken after the queue's timer woke late shows the queue behind
// (seen under a busy kernel: a whole take shifted by 3.5 ms at a resync);
// such readings leave the mapping where it was, a truer one moves it.
TEST(AlsaQueueClock, KeepsTheSmallestOffsetAndFollowsOnlyASlowDrift) {
    CAlsaQueueClock clock;
    clock.Sync(1'000'000, 0);
    struct Step {
        int64_t steady, queue, toSteadyOfZero;
    };
    const std::vector<Step> steps = {
        {2'000'000, 996'500, 1'000'100},   // 3.5 ms behind: only 100 ppm of a second
        {3'000'000, 2'000'000, 1'000'000}, // back in step
        {3'500'000, 2'500'400, 999'600},   // ahead: the truer reading
        {4'500'000, 3'500'400, 999'600},
    };
    for (const Step& s : steps) {
        clock.Sync(s.steady, s.queue);
        EXPECT_EQ(clock.ToSteady(0), s.toSteadyOfZero) << s.steady;
    }
}

// Input hands system exclusive on whole (recording keeps it), stamped with
// its first piece; pieces without a start and runaway messages are dropped.
TEST(AlsaSysExPieces, PutAMessageTogetherFromItsPieces) {
    CAlsaSysExPieces pieces;
    const std::vector<uint8_t> a = {0xF0, 0x41, 0x10}, b = {0x42, 0x12}, c = {0x00, 0xF7};
    EXPECT_FALSE(pieces.Add(a, 100));
    EXPECT_FALSE(pieces.Add(b, 200));
    ASSERT_TRUE(pieces.Add(c, 300));
    EXPECT_EQ(std::vector<uint8_t>(pieces.Whole().begin(), pieces.Whole().end()),
              (std::vector<uint8_t>{0xF0, 0x41, 0x10, 0x42, 0x12, 0x00, 0xF7}));
    EXPECT_EQ(pieces.Stamp(), 100);

    EXPECT_FALSE(pieces.Add(b, 400)); // no start: dropped
    EXPECT_FALSE(pieces.Add(c, 500));
    EXPECT_FALSE(pieces.Add(a, 600)); // a start lost its end: the new one counts
    EXPECT_TRUE(pieces.Add(std::vector<uint8_t>{0xF0, 0x7E, 0xF7}, 700));
    EXPECT_EQ(pieces.Whole().size(), 3u);
    EXPECT_EQ(pieces.Stamp(), 700);

    const std::vector<uint8_t> big(CAlsaSysExPieces::kMaxBytes, 0x11);
    EXPECT_FALSE(pieces.Add(a, 800));
    EXPECT_FALSE(pieces.Add(big, 900)); // too long: dropped
    EXPECT_FALSE(pieces.Add(c, 1000));
}

TEST(AlsaSeqCoder, MessagesBecomeEventsAndComeBackAsTheSameBytes) {
    snd_midi_event_t* encoder = nullptr;
    snd_midi_event_t* decoder = nullptr;
    ASSERT_EQ(snd_midi_event_new(256, &encoder), 0);
    ASSERT_EQ(snd_midi_event_new(256, &decoder), 0);
    snd_midi_event_no_status(decoder, 1);
    std::vector<uint8_t> longSysex(600, 0x11);
    longSysex.front() = 0xF0;
    longSysex.back() = 0xF7;
    const std::vector<std::vector<uint8_t>> messages = {
        {0x90, 60, 100},     {0x90, 60, 0}, // a note-off as note-on 0 stays one
        {0x90, 61, 100},                    // the same status again: sent whole
        {0xC3, 19},          {0xE0, 0, 64},
        {0xF8},              {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7},
        longSysex,
    };
    for (const auto& m : messages) {
        std::vector<uint8_t> back;
        int events = 0;
        ASSERT_TRUE(EncodeAlsaEvents(encoder, m, [&](snd_seq_event_t& ev) {
            ++events;
            if (ev.type == SND_SEQ_EVENT_SYSEX) {
                const auto* p = static_cast<const uint8_t*>(ev.data.ext.ptr);
                back.insert(back.end(), p, p + ev.data.ext.len);
                return;
            }
            uint8_t bytes[16];
            const long n = DecodeAlsaEvent(decoder, ev, bytes, sizeof bytes);
            back.insert(back.end(), bytes, bytes + n);
        }));
        EXPECT_EQ(back, m);
        if (m.size() > 256) {
            EXPECT_GT(events, 1); // in pieces, in order
        }
    }
    EXPECT_FALSE(EncodeAlsaEvents(encoder, std::vector<uint8_t>{0x40, 0x41}, [](auto&) {}));
    snd_midi_event_free(encoder);
    snd_midi_event_free(decoder);
}

} // namespace
