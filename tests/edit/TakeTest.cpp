/*
 * Tests CTake, which records timed short messages and system exclusive messages. It pairs each
 * note-on with its release to give the note a length, keeps channel messages, drops system
 * messages, and can spill chunks of events to a scratch file under a directory. After Finish sets
 * the stop tick, Collect returns the events together with data records pointing into a byte pool.
 * MakeTakeEdit turns a take into a CTrackEdit that merges into, or replaces, a span of a track.
 */
#include "model/ModelTestUtil.h"

#include "edit/CTake.h"
#include "model/CTrackEdit.h"

#include <gtest/gtest.h>

using namespace testutil;

namespace {

// Packs status into the low byte, data1 into the next byte and data2 into the one above, the form
// AddShort takes here.
uint32_t Msg(int status, int d1 = 0, int d2 = 0) {
    return static_cast<uint32_t>(status | (d1 << 8) | (d2 << 16));
}

// Fails the test on a Collect error and returns only the events, discarding the data records and
// bytes.
std::vector<CMidiEvent> Collected(const CTake& take) {
    std::vector<CMidiEvent> events;
    std::vector<CTrackEdit::NewData> data;
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_TRUE(take.Collect(events, data, bytes, error)) << error;
    return events;
}

// value holds a note-on's length and 0 or packed bytes otherwise.
struct Expected {
    uint32_t time;
    int status, data1, data2;
    uint32_t value;
};

void ExpectEvents(const std::vector<CMidiEvent>& got, const std::vector<Expected>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(got[i].time, want[i].time) << i;
        EXPECT_EQ(got[i].status, want[i].status) << i;
        EXPECT_EQ(got[i].data1, want[i].data1) << i;
        EXPECT_EQ(got[i].data2, want[i].data2) << i;
        EXPECT_EQ(got[i].value, want[i].value) << i;
    }
}

TEST(Take, PairsNotesKeepsChannelMessagesAndDropsSystemMessages) {
    CSong song;
    CTake take(song.GetTempDir());
    const std::pair<uint32_t, uint32_t> input[] = {
        {Msg(0xF8), 0},           // clock
        {Msg(0x90, 60, 100), 10}, // held 10..110
        {Msg(0xB1, 64, 127), 20}, // sustain on channel 2
        {Msg(0xFE), 25},          // active sensing
        {Msg(0x91, 64, 90), 30},  // ended by a note-on of velocity 0
        {Msg(0xE0, 0, 64), 40},   // pitch bend
        {Msg(0xC0, 5), 50},       // program change
        {Msg(0xD0, 33), 55},      // channel pressure
        {Msg(0xA0, 60, 44), 57},  // key pressure
        {Msg(0x91, 64, 0), 60},
        {Msg(0x90, 62, 70), 70}, // struck again before its release: the first ends at 80
        {Msg(0x90, 62, 71), 80},
        {Msg(0x80, 60, 0), 110},
        {Msg(0x80, 61, 0), 115},  // a release never pressed
        {Msg(0xF2, 1, 2), 118},   // song position
        {Msg(0x90, 67, 50), 120}, // still held at the stop
    };
    for (const auto& [m, t] : input)
        take.AddShort(m, t);
    take.Finish(200);
    take.AddShort(Msg(0x90, 40, 40), 210); // after the stop
    // Note 60 runs 10..110, giving 100. The channel-2 note 64 ends at 60, giving 30. The first 62
    // is cut by the second at 80, giving 10. The second 62 and note 67 are held to the stop at
    // 200, giving 120 and 80. Releases, the unmatched release of 61, system messages and the note
    // after Finish leave no events.
    ExpectEvents(Collected(take), {
                                      {10, 0x90, 60, 100, 100},
                                      {20, 0xB1, 64, 127, 0},
                                      {30, 0x91, 64, 90, 30},
                                      {40, 0xE0, 0, 64, 0},
                                      {50, 0xC0, 5, 0, 0},
                                      {55, 0xD0, 33, 0, 0},
                                      {57, 0xA0, 60, 44, 0},
                                      {70, 0x90, 62, 70, 10},
                                      {80, 0x90, 62, 71, 120},
                                      {120, 0x90, 67, 50, 80},
                                  });
    // The first tick is the first kept event rather than the clock at 0; the last tick is the
    // stop.
    EXPECT_EQ(take.GetFirstTick(), 10u);
    EXPECT_EQ(take.GetLastTick(), 200u);
}

TEST(Take, AChannelFilterTakesOnlyItsChannel) {
    CSong song;
    // Channel filter 3 matches status low nibble 3, so 0x93 and 0xB3 are kept and 0x90 is not.
    CTake take(song.GetTempDir(), 3);
    take.AddShort(Msg(0x90, 60, 100), 0);
    take.AddShort(Msg(0x93, 61, 100), 0);
    take.AddShort(Msg(0xB3, 7, 100), 5);
    take.AddLong(std::vector<uint8_t>{0xF0, 0x7E, 0xF7}, 6); // system exclusive has no channel
    take.Finish(10);
    // The unreleased note 61 is held to the stop at 10. The short system exclusive message comes
    // back with data2 2 and its two bytes after 0xF0 packed into value.
    ExpectEvents(Collected(take),
                 {{0, 0x93, 61, 100, 10}, {5, 0xB3, 7, 100, 0}, {6, 0xF0, 0, 2, 0xF77E}});
}

TEST(Take, ChunksGoToTheScratchFileAndComeBackInOrderWithTheirData) {
    CSong song;
    // The third argument sets 4 events per chunk, so the 1000 controllers alone fill well over 200
    // chunks.
    CTake take(song.GetTempDir(), -1, 4); // a chunk every 4 events
    std::vector<uint8_t> longSysex{0xF0, 0x41, 0x10, 0x42, 0x12, 0x40,
                                   0x00, 0x7F, 0x00, 0x41, 0xF7};
    // Never released, this note runs to the stop at 5000.
    take.AddShort(Msg(0x90, 30, 1), 0); // a note held over every chunk
    for (uint32_t i = 0; i < 1000; ++i) {
        take.AddShort(Msg(0xB0, 1, i % 128), 10 + i);
        if (i == 500)
            take.AddLong(longSysex, 10 + i);
    }
    take.AddLong(std::vector<uint8_t>{0x43}, 2000); // not a system exclusive message: dropped
    take.Finish(5000);
    EXPECT_GT(take.GetSpilledChunks(), 200u);
    EXPECT_TRUE(take.GetSpillError().empty());

    std::vector<CMidiEvent> events;
    std::vector<CTrackEdit::NewData> data;
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(take.Collect(events, data, bytes, error)) << error;
    // 1 note, 1000 controllers and 1 system exclusive message; the one-byte 0x43 message is not
    // counted.
    ASSERT_EQ(events.size(), 1002u);
    EXPECT_EQ(events[0].value, 5000u); // the note, by its note-on
    for (std::size_t i = 1; i < events.size(); ++i)
        EXPECT_LE(events[i - 1].time, events[i].time);
    // The system exclusive message after the controller that came before it.
    EXPECT_EQ(events[502].status, 0xF0);
    EXPECT_EQ(events[501].status, 0xB0);
    EXPECT_EQ(events[501].time, events[502].time);
    // Only the long message gets a data record; it points at event 502, and its bytes in the pool
    // exclude the leading 0xF0 but keep the closing 0xF7.
    ASSERT_EQ(data.size(), 1u);
    EXPECT_EQ(data[0].event, 502u);
    EXPECT_EQ(std::vector<uint8_t>(
                  bytes.begin() + static_cast<std::ptrdiff_t>(data[0].offset),
                  bytes.begin() + static_cast<std::ptrdiff_t>(data[0].offset + data[0].length)),
              std::vector<uint8_t>(longSysex.begin() + 1, longSysex.end()));
}

class TakeEdit : public ::testing::Test {
protected:
    void SetUp() override {
        song.New();
        // Track 1 holds notes at 0, 600 and 960, a meta event at 480, a controller at 500, and
        // ends at 1200. The take adds a note at 480 held to the stop, a sustain at 600 and a
        // system exclusive message at 700.
        Fill(song.GetTrack(1),
             {Note(0, 48, 100), Meta(480, 0x01), Control(500, 7, 100), Note(600, 50, 100),
              Note(960, 52, 100)},
             1200);
        take.AddShort(Msg(0x90, 72, 100), 480);
        take.AddShort(Msg(0xB0, 64, 127), 600);
        take.AddLong(std::vector<uint8_t>{0xF0, 1, 2, 3, 4, 5, 0xF7}, 700);
        take.Finish(2000);
    }
    std::vector<std::pair<uint32_t, int>> Apply(TakeMode mode) {
        CTrackGuard g(song.GetTrack(1));
        CTrackEdit edit;
        std::string error;
        // Edits the span [480, 960). Afterwards the track end grows to the take's stop at 2000,
        // and the written system exclusive message reads back via GetData without its leading
        // 0xF0.
        EXPECT_TRUE(MakeTakeEdit(*g, take, mode, 480, 960, edit, error)) << error;
        EXPECT_TRUE(edit.Apply(*g));
        g.SetChanged();
        std::vector<std::pair<uint32_t, int>> out;
        for (std::size_t i = 0; i < g->GetCount(); ++i)
            out.emplace_back(g->GetEvent(i).time, g->GetEvent(i).status);
        EXPECT_EQ(g->GetEndTime(), 2000u);
        std::vector<uint8_t> bytes;
        for (std::size_t i = 0; i < g->GetCount(); ++i)
            if (g->GetEvent(i).status == 0xF0)
                g->GetEvent(i).GetData(bytes, song);
        EXPECT_EQ(bytes, (std::vector<uint8_t>{1, 2, 3, 4, 5, 0xF7}));
        return out;
    }
    CSong song;
    CTake take{std::filesystem::temp_directory_path()};
};

TEST_F(TakeEdit, MergeKeepsEverythingAndPutsTheTakeAfterEventsOfTheSameTick) {
    // In merge mode nothing is removed; the meta at 480 stays ahead of the take's note at 480, and
    // the track's note at 600 ahead of the sustain.
    EXPECT_EQ(Apply(TakeMode::kMerge), (std::vector<std::pair<uint32_t, int>>{{0, 0x90},
                                                                              {480, 0xFF},
                                                                              {480, 0x90},
                                                                              {500, 0xB0},
                                                                              {600, 0x90},
                                                                              {600, 0xB0},
                                                                              {700, 0xF0},
                                                                              {960, 0x90}}));
}

TEST_F(TakeEdit, ReplaceClearsChannelEventsOfTheRecordedSpanButKeepsMetaEvents) {
    // In replace mode the controller at 500 and the note at 600 are removed. The meta at 480
    // stays, and so does the note at 960, which sits on the span's end tick.
    EXPECT_EQ(Apply(TakeMode::kReplace),
              (std::vector<std::pair<uint32_t, int>>{
                  {0, 0x90}, {480, 0xFF}, {480, 0x90}, {600, 0xB0}, {700, 0xF0}, {960, 0x90}}));
}

TEST(Take, AnEmptyTakeMakesNoEdit) {
    CSong song;
    song.New();
    CTake take(song.GetTempDir());
    take.AddShort(Msg(0xFE), 5);
    take.Finish(100);
    CTrackGuard g(song.GetTrack(1));
    CTrackEdit edit;
    std::string error;
    // Active sensing is dropped, so the take holds nothing: MakeTakeEdit returns false with an
    // empty error, meaning nothing to do rather than a failure.
    EXPECT_FALSE(MakeTakeEdit(*g, take, TakeMode::kReplace, 0, 100, edit, error));
    EXPECT_TRUE(error.empty());
}

} // namespace
