/*
 * Each test fills the song's tracks, builds a CPlayer at a start tick on a manual clock, starts
 * it, moves that clock on, and then checks the play list, the bytes, send times and stamps each
 * virtual output received, and the notices the player sent. The Player fixture owns the song, the
 * device settings and the collected notices. Make must run before `clock` is used, because `clock`
 * points at the clock the player owns. All times are microseconds. At maps list ticks to send
 * times from `start`, with 480 ticks to a quarter.
 */
#include "MidiTestUtil.h"

#include "model/ModelTestUtil.h"

#include "midi/CMidiDevList.h"
#include "midi/CPlayer.h"
#include "midi/MidiDeviceSettings.h"

#include <gtest/gtest.h>

using namespace miditest;
using namespace testutil;

namespace {

// With 480 ticks to a quarter one tick is 1041.67 us, so At(240) is start + 250'000.
constexpr int64_t kQuarter = 500'000; // 120 beats per minute

class Player : public VirtualMidiTest {
protected:
    void SetUp() override {
        VirtualMidiTest::SetUp();
        song.New();
        settings.nameOut = "Virtual Out 1";
    }

    // The manual clock starts at the fixture's `now`. Its raw pointer goes into `clock` before
    // ownership passes to the player, so `clock` dangles once the player is destroyed. Ports are
    // built from `settings` and an empty device list, at least one must open, and every notice is
    // appended to `notices`.
    std::unique_ptr<CPlayer> Make(uint32_t startTick) {
        auto c = std::make_unique<CManualPlayClock>(now);
        clock = c.get();
        auto p = std::make_unique<CPlayer>(song, startTick, std::move(c));
        p->GetPortMap().Build(settings, CMidiDevList());
        EXPECT_GT(p->GetPortMap().Open(), 0);
        p->SetNotify([this](const PlayNotice& n) { notices.push_back(n); });
        return p;
    }
    // Starts and runs the whole song, end notification included.
    std::unique_ptr<CPlayer> PlayAll(uint32_t startTick = 0) {
        // `start` is taken after Start, so At measures from the moment playback began. Moving the
        // clock on an hour runs every timer, the end timer included.
        auto p = Make(startTick);
        EXPECT_TRUE(p->Start());
        start = now;
        clock->AdvanceTo(now + 3'600'000'000LL);
        return p;
    }
    // Multiplies before dividing so that odd ticks keep their fraction: At(1) is start + 1041, not
    // start + 1000.
    int64_t At(int64_t ticks) const { return start + ticks * kQuarter / 480; }
    // Only the latest notice is checked, since the end notice comes after every position notice.
    bool Ended() const { return !notices.empty() && notices.back().ended; }

    CSong song;
    MidiDeviceSettings settings;
    // Not owned: valid only while the player made by Make is alive.
    CManualPlayClock* clock = nullptr;
    std::vector<PlayNotice> notices;
    int64_t start = 0;
};

// A start at tick 0 needs no preroll: the chase marker sits at list time 0, the offset is 0, and
// list times equal song ticks.
TEST_F(Player, FromTheFirstMeasureEventsKeepTheirTimes) {
    Fill(song.GetTrack(1), {Note(0, 60, 480, 100), Control(240, 7, 90)});
    auto p = PlayAll();
    const auto& list = p->GetPlayList();
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0].message, CPlayer::kChaseMarker);
    EXPECT_EQ(list[0].time, 0u);
    EXPECT_EQ(p->GetTimeOffset(), 0u);
    // The list runs marker, note-on at 0, controller at 240, note-off at 480.
    EXPECT_EQ(list[2].time, 240u);
    const auto sent = Sent();
    ASSERT_EQ(sent.size(), 3u); // the empty chase sends nothing
    EXPECT_EQ(sent[0].bytes, Bytes({0x90, 60, 100}));
    EXPECT_EQ(sent[0].time, At(0));
    EXPECT_EQ(sent[1].bytes, Bytes({0xB0, 7, 90}));
    EXPECT_EQ(sent[1].time, At(240));
    EXPECT_EQ(sent[2].bytes, Bytes({0x90, 60, 0}));
    EXPECT_EQ(sent[2].time, At(480));
    EXPECT_TRUE(Ended());
}

// With nothing before tick 3840, the marker and the note land on list time 4, one 4-tick step. The
// offset 3836 maps that back: 4 + 3836 = 3840.
TEST_F(Player, ALaterStartWithNothingBeforeItBeginsAfterOneStep) {
    Fill(song.GetTrack(1), {Note(3840, 60, 10)});
    auto p = Make(3840);
    ASSERT_TRUE(p->Start());
    const auto& list = p->GetPlayList();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].message, CPlayer::kChaseMarker);
    EXPECT_EQ(list[0].time, 4u);
    EXPECT_EQ(list[1].time, 4u);
    EXPECT_EQ(p->GetTimeOffset(), 3836u);
}

// Before tick 1920 the events fall into three groups. The program changes at 0 and 100 and
// controller 74 at 200 are replayed as preroll at list times 0, 4 and 8. Controllers 7 and 10, the
// bend and note 64, held across the start, are chased. Note 62 ends at 500 and is neither sent nor
// chased. The marker follows at 12, so the offset is 1920 - 12 = 1908.
TEST_F(Player, ChaseSendsTheStateAtTheStartAndPrerollKeepsTheRest) {
    song.GetTrack(2)->SetChannel(1);
    Fill(song.GetTrack(1),
         {Control(100, 7, 80), Short(100, 0xC0, 5), Control(200, 74, 33), Note(300, 64, 5000, 90),
          Note(400, 62, 100, 70), Short(400, 0xE0, 0, 80), Control(2000, 7, 95)});
    Fill(song.GetTrack(2), {Short(0, 0xC0, 9), Control(1900, 10, 20)});
    auto p = PlayAll(1920);

    const auto& list = p->GetPlayList();
    // Preroll: one step of 4 ticks per distinct time of an event that is sent.
    ASSERT_GE(list.size(), 5u);
    EXPECT_EQ(list[0].time, 0u); // program change of track 2 at tick 0
    EXPECT_EQ(list[1].time, 4u); // program change at 100
    EXPECT_EQ(list[2].time, 8u); // controller 74 at 200 is not tracked
    EXPECT_EQ(list[3].message, CPlayer::kChaseMarker);
    EXPECT_EQ(list[3].time, 12u);
    EXPECT_EQ(p->GetTimeOffset(), 1920u - 12u);

    // Channel 0's chased state comes out before channel 1's controller, so the chase order is per
    // channel.
    const std::vector<std::vector<uint8_t>> expected = {
        Bytes({0xC1, 9}), Bytes({0xC0, 5}), Bytes({0xB0, 74, 33}),
        // the chase: controllers in table order, the bend, then notes still held
        Bytes({0xB0, 7, 80}), Bytes({0xE0, 0, 80}), Bytes({0x90, 64, 90}), Bytes({0xB1, 10, 20}),
        // after the start
        Bytes({0xB0, 7, 95}), Bytes({0x90, 64, 0})};
    const auto sent = Sent();
    ASSERT_EQ(sent.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(sent[i].bytes, expected[i]) << i;
    EXPECT_EQ(sent[2].time, At(8));
    EXPECT_EQ(sent[3].time, At(12));
    // Controller 7 at song tick 2000 plays at list time 2000 - 1908 = 92, that is 12 + 80.
    EXPECT_EQ(sent[7].time, At(12 + 80));
    // Note 64 starts at 300 and lasts 5000 ticks, so its note-off at 5300 plays at list time 5300
    // - 1908.
    EXPECT_EQ(sent[8].time, At(5300 - 1908));
}

// Track 3's solo silences tracks 1 and 2, yet the muted conductor still sets the tempo. At 250'000
// us a quarter, the note at tick 480 comes out one quarter after the start.
TEST_F(Player, SoloTracksPlayWithTheConductorOnly) {
    Fill(song.GetTrack(0), {Tempo(song, 0, 250'000)});
    Fill(song.GetTrack(1), {Note(480, 61, 10)});
    Fill(song.GetTrack(2), {Note(480, 62, 10)});
    Fill(song.GetTrack(3), {Note(480, 63, 10)});
    song.GetTrack(2)->SetPlayMode(CTrack::kMute);
    song.GetTrack(3)->SetPlayMode(CTrack::kSolo);
    song.GetTrack(0)->SetPlayMode(CTrack::kMute); // the conductor plays with a solo all the same
    auto p = PlayAll();
    const auto sent = Sent();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].bytes, Bytes({0x92, 63, 100}));
    // 0x92: track 3 plays on channel 2.
    EXPECT_EQ(sent[0].time, start + 250'000);
}

// With no solo, muting the conductor drops its tempo. The note at 480 then comes at the default
// 500'000 us a quarter.
TEST_F(Player, AMutedConductorLeavesTheDefaultTempo) {
    Fill(song.GetTrack(0), {Tempo(song, 0, 250'000)});
    Fill(song.GetTrack(1), {Note(480, 61, 10)});
    song.GetTrack(0)->SetPlayMode(CTrack::kMute);
    song.GetTrack(2)->SetPlayMode(CTrack::kMute);
    auto p = PlayAll();
    const auto sent = Sent();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].time, start + kQuarter);
}

// 1000 quarters at 468'750 us end at 468'750'000 us. The 600'000 us tempo starts there, so the
// note one quarter later is due 600'000 us after that.
TEST_F(Player, DueTimesAreExactMicroseconds) {
    // 468.75 ms per quarter: whole milliseconds would play 0.16 % fast.
    Fill(song.GetTrack(0), {Tempo(song, 0, 468'750), Tempo(song, 480 * 1000, 600'000)});
    Fill(song.GetTrack(1), {Note(480 * 1000, 60, 1), Note(480 * 1001, 62, 1)});
    auto p = PlayAll();
    const auto sent = Sent();
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(sent[0].time, start + 468'750'000);
    // sent[1] is the first note's note-off, one tick after it, so sent[2] is the second note-on.
    EXPECT_EQ(sent[2].time, start + 468'750'000 + 600'000);
}

// The tempo changes at tick 480, one quarter in. The note at 960 is then another 480 ticks at
// 250'000 us a quarter, due start + kQuarter + 250'000.
TEST_F(Player, ATempoSegmentStartsWhenItsEventWasDueNotWhenItRan) {
    Fill(song.GetTrack(0), {Tempo(song, 480, 250'000)});
    Fill(song.GetTrack(1), {Note(0, 60, 2000), Note(960, 62, 2000)});
    auto p = Make(0);
    ASSERT_TRUE(p->Start());
    start = now;
    clock->AdvanceTo(start + 1000);
    // Once the first note-on has gone, the next timer is the tempo event, not the note-offs, which
    // come 2000 ticks later.
    EXPECT_EQ(clock->GetNextDue(), start + kQuarter);
    clock->RunLate(start + kQuarter + 3000); // the tempo event's callback runs 3 ms late
    // The next due time is reckoned from the tempo event's due time, so the 3 ms lateness is not
    // carried into the new segment.
    EXPECT_EQ(clock->GetNextDue(), start + kQuarter + 250'000);
    clock->AdvanceTo(start + 10'000'000);
    const auto sent = Sent();
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(sent[1].bytes, Bytes({0x90, 62, 100}));
    EXPECT_EQ(sent[1].time, start + kQuarter + 250'000);
}

// `due` lists offsets from the start clock for note-on 0 and note-off 480. At 480 the tempo
// becomes 250'000, so tick 700 is 220 ticks into the new segment and the second note's on and off
// are 481 and 491 ticks in.
TEST_F(Player, DevicesThatPlayAtTheStampGetEventsAheadWithTheirDueTimes) {
    Fill(song.GetTrack(0), {Tempo(song, 480, 250'000)});
    Fill(song.GetTrack(1), {Note(0, 60, 480), Control(700, 7, 90), Note(961, 62, 10)});
    const std::vector<int64_t> due = {0, kQuarter, kQuarter + 220 * 250'000 / 480,
                                      kQuarter + 481 * 250'000 / 480,
                                      kQuarter + 491 * 250'000 / 480};
    struct Case {
        const char* name;
        bool out1Timed;
        bool out2Timed;
        int priority;
        int64_t ahead;
    } cases[] = {
        {"every device plays at the stamp: sent ahead", true, true, 10, CPlayer::kSendAheadMicros},
        {"the same at normal priority: further ahead", true, true, 0,
         CPlayer::kSendAheadNormalMicros},
        {"one device sends at once: nothing is sent ahead", true, false, 0, 0},
    };
    settings.nameOut = "Virtual Out 1";
    settings.ports = {{5, "Virtual Out 2"}};
    // `ahead` is chosen by whether every output delivers at the stamp and by the clock's real-time
    // priority. Each output then gets messages stamped with their due time and sent `ahead`
    // earlier.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Virtual().ClearMessages();
        Virtual().SetDeliversAtStamp("Virtual Out 1", c.out1Timed);
        Virtual().SetDeliversAtStamp("Virtual Out 2", c.out2Timed);
        auto p = Make(0);
        clock->SetRealtimePriority(c.priority);
        const int64_t launched = now;
        ASSERT_TRUE(p->Start());
        EXPECT_EQ(p->GetSendAhead(), c.ahead);
        // The first events are due one send-ahead after the start, so that
        // they too keep their distance to the rest.
        start = launched + c.ahead;
        EXPECT_EQ(p->GetStartClock(), start);
        clock->RunLate(now); // whatever is due at once
        clock->AdvanceTo(now + 10'000'000);
        const auto sent = Sent();
        ASSERT_EQ(sent.size(), due.size());
        for (std::size_t i = 0; i < sent.size(); ++i) {
            EXPECT_EQ(sent[i].stamp, start + due[i]) << i;
            EXPECT_EQ(sent[i].time, start + due[i] - c.ahead) << i;
        }
        // The player and its clock are dropped, and `now` moves on one second, so the next case
        // builds a fresh clock at a new time.
        p.reset();
        now += 1'000'000;
    }
}

// Three controllers on two tracks share tick 480. After the marker, the first notice already names
// tick 480 and its due time as the next stop.
TEST_F(Player, EqualTimesGoInOneCallbackInListOrder) {
    Fill(song.GetTrack(1), {Control(480, 7, 1), Control(480, 10, 2)});
    Fill(song.GetTrack(2), {Control(480, 11, 3)});
    auto p = Make(0);
    ASSERT_TRUE(p->Start());
    start = now;
    clock->AdvanceTo(start);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].position.nextTick, 480u);
    EXPECT_EQ(notices[0].position.due, At(480));
    clock->AdvanceTo(At(480));
    const auto sent = Sent();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0].bytes, Bytes({0xB0, 7, 1}));
    EXPECT_EQ(sent[1].bytes, Bytes({0xB0, 10, 2}));
    EXPECT_EQ(sent[2].bytes, Bytes({0xB1, 11, 3}));
    // No wait between them: the next thing pending is the end timer.
    EXPECT_EQ(notices.size(), 1u);
    // All three went out in a single callback, so no further position notice came between them.
    EXPECT_EQ(clock->GetNextDue(), At(480) + CPlayer::kEndDelayMicros);
}

// The last event is the note-off at 960. The end notice fires exactly kEndDelayMicros after it,
// not a microsecond earlier, and no timer is left pending.
TEST_F(Player, TheEndIsReportedTwoSecondsAfterTheLastEvent) {
    Fill(song.GetTrack(1), {Note(0, 60, 960)});
    auto p = Make(0);
    ASSERT_TRUE(p->Start());
    start = now;
    clock->AdvanceTo(At(960) + CPlayer::kEndDelayMicros - 1);
    EXPECT_FALSE(Ended());
    clock->AdvanceTo(At(960) + CPlayer::kEndDelayMicros);
    EXPECT_TRUE(Ended());
    EXPECT_EQ(clock->GetPendingCount(), 0u);
}

// From tick 1920, the note at 1000 is over before the start, so only the marker and the note at
// 2000 with its note-off at 2100 produce notices.
TEST_F(Player, PositionsCarrySongTicks) {
    Fill(song.GetTrack(1), {Note(1000, 60, 100), Note(2000, 62, 100)});
    auto p = Make(1920);
    ASSERT_TRUE(p->Start());
    start = now;
    clock->AdvanceTo(start + 10'000'000);
    std::vector<std::pair<uint32_t, uint32_t>> ticks;
    for (const auto& n : notices)
        if (!n.ended) {
            ticks.emplace_back(n.position.lastTick, n.position.nextTick);
            EXPECT_EQ(n.position.startClock, start);
        }
    // The marker (one step after the start), then 2000 and its note-off. Before
    // anything was sent the last tick is the start tick.
    EXPECT_EQ(ticks, (std::vector<std::pair<uint32_t, uint32_t>>{
                         {1920, 1920}, {1920, 2000}, {2000, 2100}}));
}

TEST_F(Player, SysexAndPortChangesReachTheirDevices) {
    settings.ports = {{2, "Virtual Out 2"}};
    // Meta event 0x21 with data byte 2 switches track 1 to port 2 from tick 10. The settings route
    // port 2 to Virtual Out 2.
    CMidiEvent portChange;
    portChange.Init(0x21, song);
    portChange.time = 10;
    const uint8_t two = 2;
    ASSERT_TRUE(portChange.SetData({&two, 1}, song));
    Fill(song.GetTrack(1), {Sysex(song, 0, Bytes({0x41, 0x10, 0x42, 0xF7})), portChange,
                            Short(20, 0xC0, 7), Sysex(song, 30, Bytes({0x7E, 0xF7}))});
    auto p = PlayAll();
    const auto out1 = Sent("Virtual Out 1");
    const auto out2 = Sent("Virtual Out 2");
    ASSERT_EQ(out1.size(), 1u);
    // The stored system exclusive has no leading 0xF0; the player adds it on the way out.
    EXPECT_EQ(out1[0].bytes, Bytes({0xF0, 0x41, 0x10, 0x42, 0xF7}));
    ASSERT_EQ(out2.size(), 2u);
    EXPECT_EQ(out2[0].bytes, Bytes({0xC0, 7}));
    EXPECT_EQ(out2[1].bytes, Bytes({0xF0, 0x7E, 0xF7}));
}

// A Sysex with status 0xF2, 0xF3 or 0xF6 sends that status followed by its data. Status 0xF7 sends
// its data as raw bytes, so an empty one sends nothing.
TEST_F(Player, SystemMessagesGoOutWithTheirDataAndEscapesAsRawBytes) {
    Fill(song.GetTrack(1),
         {Sysex(song, 0, Bytes({0x10, 0x20}), 0xF2), Sysex(song, 10, Bytes({0x05}), 0xF3),
          Sysex(song, 20, Bytes({0xF3, 0x05}), 0xF7), Sysex(song, 30, {}, 0xF6),
          Sysex(song, 40, {}, 0xF7)});
    auto p = PlayAll();
    const auto out = Sent("Virtual Out 1");
    ASSERT_EQ(out.size(), 4u);
    EXPECT_EQ(out[0].bytes, Bytes({0xF2, 0x10, 0x20}));
    EXPECT_EQ(out[1].bytes, Bytes({0xF3, 0x05}));
    EXPECT_EQ(out[2].bytes, Bytes({0xF3, 0x05}));
    EXPECT_EQ(out[3].bytes, Bytes({0xF6})); // an empty escape sends nothing
}

// Track 1 on channel 0 plays to Out 1, and track 2 on channel 1 to Out 2 through port 2. From tick
// 1920, the program changes at 0 and 100 take list times 0 and 4, and the chase marker falls at 8
// with both notes held.
TEST_F(Player, StopSilencesEveryDeviceInThePrerollAndAfterTheChase) {
    settings.ports = {{2, "Virtual Out 2"}};
    song.GetTrack(2)->SetPort(2);
    Fill(song.GetTrack(1), {Short(0, 0xC0, 1), Short(100, 0xC0, 2), Note(200, 60, 5000)});
    Fill(song.GetTrack(2), {Short(0, 0xC1, 1), Note(200, 64, 5000)});

    for (bool afterChase : {false, true}) {
        Virtual().ClearMessages();
        notices.clear();
        auto p = Make(1920);
        ASSERT_TRUE(p->Start());
        start = now;
        clock->AdvanceTo(start); // the program changes at 0 only: still in the preroll
        if (afterChase)
            clock->AdvanceTo(At(8));
        Virtual().ClearMessages();
        p->Stop();
        for (const char* device : {"Virtual Out 1", "Virtual Out 2"}) {
            const auto sent = Sent(device);
            // Index 12 of "Virtual Out N" is the digit N.
            const int channel = device[12] == '1' ? 0 : 1;
            std::size_t i = 0;
            if (afterChase) {
                ASSERT_FALSE(sent.empty()) << device;
                EXPECT_EQ(sent[0].bytes, Bytes({0x80 | channel, channel ? 64 : 60, 0})) << device;
                i = 1;
            }
            // After any note-off, each device gets 48 messages, from channel 0's controller 120 to
            // channel 15's controller 64 at 0.
            ASSERT_EQ(sent.size(), i + 48) << device << afterChase;
            EXPECT_EQ(sent[i].bytes, Bytes({0xB0, 120, 0}));
            EXPECT_EQ(sent.back().bytes, Bytes({0xBF, 64, 0}));
        }
        EXPECT_EQ(clock->GetPendingCount(), 0u);
        const std::size_t count = notices.size();
        clock->AdvanceTo(now + 100'000'000);
        EXPECT_EQ(notices.size(), count); // nothing after the stop, no end notice
        p.reset();
        // Destroying the player closes its outputs.
        EXPECT_EQ(Virtual().GetOpenCount("Virtual Out 1"), 0);
    }
}

TEST_F(Player, LaunchReportsWhyPlaybackDidNotStart) {
    CPlayer::StartError error{};
    // Each Launch consumes its clock, so every call gets a fresh one.
    auto clockFor = [this] { return std::make_unique<CManualPlayClock>(now); };
    EXPECT_EQ(CPlayer::Launch(song, 0, settings, {}, error, clockFor()), nullptr);
    EXPECT_EQ(error, CPlayer::StartError::kNothingToPlay); // no events

    Fill(song.GetTrack(1), {Note(0, 60, 10)});
    for (std::size_t t = 0; t < song.GetTrackCount(); ++t)
        song.GetTrack(t)->SetPlayMode(CTrack::kMute);
    EXPECT_EQ(CPlayer::Launch(song, 0, settings, {}, error, clockFor()), nullptr);
    EXPECT_EQ(error, CPlayer::StartError::kNothingToPlay); // everything muted
    song.GetTrack(1)->SetPlayMode(CTrack::kPlay);

    MidiDeviceSettings none;
    none.nameOut = "Not here";
    EXPECT_EQ(CPlayer::Launch(song, 0, none, {}, error, clockFor()), nullptr);
    EXPECT_EQ(error, CPlayer::StartError::kNoDevice);
    // A failed launch leaves no output open.
    EXPECT_EQ(Virtual().GetOpenCount("Virtual Out 1"), 0);

    auto p = CPlayer::Launch(song, 0, settings, {}, error, clockFor());
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(error, CPlayer::StartError::kNone);
}

} // namespace
