/*
 * Tests CMTrkList, the line editor over one track's events. The fixture fills track 1 of a new
 * song, builds a list over it with direct edits, and each test calls the list's edit methods and
 * then reads the track back directly. The list shows one line per event plus a final end line that
 * holds the track's end time. Each edit returns an Outcome giving whether anything changed, the
 * line to put the cursor on, and whether every line must be redrawn.
 */
#include "edit/CMTrkList.h"

#include "model/CSong.h"
#include "model/CTrack.h"
#include "model/ITrackEdits.h"
#include "model/ModelTestUtil.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

using testutil::Control;
using testutil::Event;
using testutil::Meta;
using testutil::Note;

namespace {

// Ticks per quarter note that the expected values assume. A new default note lasts kQ, and the
// song is taken as 4/4, so one measure is 4 * kQ = 1920 ticks.
constexpr uint32_t kQ = 480;

class MTrkListTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The song is reset first so that track 1 exists. The track stays open for the whole test
        // and is closed in TearDown.
        m_song.New();
        m_track = m_song.GetTrack(1);
        m_track->Open();
    }
    void TearDown() override { m_track->Close(); }

    // Puts the events into the track (in order) and makes the list over it.
    CMTrkList& Make(std::vector<CMidiEvent> events, uint32_t end = 0) {
        // The track is emptied first, so each call starts from exactly the given events.
        m_track->GetEvents().Clear();
        for (const auto& e : events)
            m_track->InsertEvent(e, -1);
        // The end is the explicit value when it is nonzero, otherwise the last given event's time,
        // otherwise 0. For example, {Note(300, …)} ends at 300. Events are expected in time order.
        m_track->SetEndTime(end ? end : (events.empty() ? 0 : events.back().time));
        // Each call replaces m_list and destroys the previous list, so a reference returned by an
        // earlier Make must not be used after the next one.
        m_list = std::make_unique<CMTrkList>(m_song, *m_track, m_edits);
        return *m_list;
    }
    // Reads the track itself, so the list's filter does not affect which event index i reaches.
    const CMidiEvent& At(std::size_t i) const { return m_track->GetEvent(i); }
    std::vector<uint32_t> Times() const {
        std::vector<uint32_t> out;
        for (std::size_t i = 0; i < m_track->GetCount(); ++i)
            out.push_back(At(i).time);
        return out;
    }
    std::vector<uint8_t> Data(std::size_t i) const {
        std::vector<uint8_t> out;
        // The song is passed because pooled data bytes live in the song's pool rather than in the
        // event.
        At(i).GetData(out, m_song);
        return out;
    }

    CSong m_song;
    CTrack* m_track = nullptr;
    // All edits made by the list go through this object, and its change count counts only the
    // edits that were accepted.
    CDirectTrackEdits m_edits;
    std::unique_ptr<CMTrkList> m_list;
};

// The sharps/flats byte goes in the low byte of value and the mode in the next byte. A negative
// key is passed as its raw byte, e.g. 0xFE.
CMidiEvent KeySig(uint32_t time, uint8_t sf, uint8_t mi) {
    CMidiEvent e = Meta(time, 0x59);
    e.value = sf | (mi << 8);
    return e;
}

// Splits a 14-bit bend into its low 7 bits (data1) and high 7 bits (data2). The centre, 8192,
// becomes data1 0 and data2 64, and 16383 becomes 127 and 127.
CMidiEvent Bend(int value) {
    return Event(0, 0xE0, static_cast<uint8_t>(value & 0x7F), static_cast<uint8_t>(value >> 7));
}

TEST_F(MTrkListTest, SlotsFollowTheLineKind) {
    CMTrkList& list = Make(
        {Note(0, 60, kQ), Control(0, 7, 100), Meta(0, 0x51), Meta(0, 0x01), Event(0, 0x80, 60, 0)});
    using S = CMTrkList::Slots;
    // Each entry is the field that one slot edits, and equal neighbouring entries are one field
    // spread over several slots. Here the control line pairs slots 2–3 and 4–5, the tempo line
    // gives slots 2–5 to field 12, and the text meta, note-off and end lines have only field 0.
    EXPECT_EQ(list.GetSlots(0), (S{0, 1, 2, 3, 11, 5}));
    EXPECT_EQ(list.GetSlots(1), (S{0, 1, 6, 6, 7, 7}));
    EXPECT_EQ(list.GetSlots(2), (S{0, 0, 12, 12, 12, 12}));
    EXPECT_EQ(list.GetSlots(3), (S{0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(list.GetSlots(4), (S{0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(list.GetSlots(5), (S{0, 0, 0, 0, 0, 0})); // end line
    // Moving right skips repeated slots of one field; the column picks the
    // field under it.
    EXPECT_EQ(list.NextSlot(1, 2), 4);
    // From slot 4, slot 5 belongs to the same field, so there is no further field and the result
    // is kSlots. Moving left from slot 5 skips slot 4 and lands on slot 3, the last slot of the
    // previous field.
    EXPECT_EQ(list.NextSlot(1, 4), CMTrkList::kSlots);
    EXPECT_EQ(list.PrevSlot(1, 5), 3);
    EXPECT_EQ(list.PrevSlot(0, 0), -1);
    EXPECT_EQ(list.SlotForColumn(0, 26), 3);
    EXPECT_EQ(list.SlotForColumn(0, 40), 5);
    EXPECT_EQ(list.SlotForColumn(0, 5), 0);
    EXPECT_EQ(list.SlotForColumn(2, 30), 5);
}

// Typed text for one field of one event: the stored record afterwards.
TEST_F(MTrkListTest, TypedValuesAreStoredClampedOrRefused) {
    // Time is not compared; only status, data bytes, flags and value are.
    struct Case {
        const char* name;
        CMidiEvent event;
        int slot;
        const char* text;
        bool changed;
        CMidiEvent expected;
    };
    // Channel text sets the low nibble of the status together with the own-channel flag. "20" is
    // clamped to channel 16, giving nibble F. "0" clears only the flag, so the status stays 0x92.
    const uint8_t own = CMidiEvent::kOwnChannel;
    // Notes count octave -1 from 0, so C4 is 12 * 5 = 60. "A#" on 62 keeps octave 4, giving 70.
    // "9" on 62 keeps pitch class 2, giving 12 * 10 + 2 = 122. Durations read quarters/ticks:
    // "2/0" is 960, "5" on 500 keeps its one quarter, giving 485, and "1/600" is 1080.
    const Case cases[] = {
        {"channel 3", Note(0, 60, kQ), 1, "3", true, Event(0, 0x92, 60, 100, kQ, own)},
        {"channel 0 clears", Event(0, 0x92, 60, 100, kQ, own), 1, "0", true,
         Event(0, 0x92, 60, 100, kQ)},
        {"channel past 16", Note(0, 60, kQ), 1, "20", true, Event(0, 0x9F, 60, 100, kQ, own)},
        {"note C4", Note(0, 50, kQ), 2, "C4", true, Note(0, 60, kQ)},
        {"note C-1", Note(0, 50, kQ), 2, "c-1", true, Note(0, 0, kQ)},
        {"note A# keeps the octave", Note(0, 62, kQ), 2, "A#", true, Note(0, 70, kQ)},
        {"note 9 keeps the class", Note(0, 62, kQ), 2, "9", true, Note(0, 122, kQ)},
        {"note 99 clamped", Note(0, 62, kQ), 2, "99", true, Note(0, 127, kQ)},
        {"number clamped", Note(0, 60, kQ), 3, "200", true, Note(0, 127, kQ)},
        {"velocity", Note(0, 60, kQ), 4, "1", true, Note(0, 60, kQ, 1)},
        {"duration quarters", Note(0, 60, 7), 5, "2/0", true, Note(0, 60, 960)},
        {"duration ticks keep quarters", Note(0, 60, 500), 5, "5", true, Note(0, 60, 485)},
        {"duration ticks past a quarter", Note(0, 60, 0), 5, "1/600", true, Note(0, 60, 1080)},
        {"duration two slashes", Note(0, 60, 7), 5, "1/2/3", false, Note(0, 60, 7)},
        {"duration past the last tick", Note(0, 60, 7), 5, "99999999/0", false, Note(0, 60, 7)},
        {"controller", Control(0, 7, 100), 2, "10", true, Control(0, 10, 100)},
        {"controller value", Control(0, 7, 100), 4, "-5", true, Control(0, 7, 0)},
        {"bad decimal", Control(0, 7, 100), 4, "1-2", false, Control(0, 7, 100)},
        {"program", Event(0, 0xC0, 1), 2, "127", true, Event(0, 0xC0, 127)},
        {"channel pressure", Event(0, 0xD0, 1), 3, "64", true, Event(0, 0xD0, 64)},
        {"bend lowest", Bend(8192), 2, "-8192", true, Bend(0)},
        {"bend past the top", Bend(8192), 2, "9000", true, Bend(16383)},
        {"bend percent", Bend(8192), 4, "-100", true, Bend(0)},
        {"bend percent clamped", Bend(8192), 5, "250", true, Bend(16383)},
    };
    // Make runs per case, so no case sees another's edits. Bend slot 2 is an offset from 8192, so
    // "-8192" gives 0 and "9000" is clamped to 16383. Slots 4–5 are a percentage, so -100 gives 0
    // and 250 is clamped to the top.
    for (const Case& c : cases) {
        CMTrkList& list = Make({c.event});
        const CMTrkList::Outcome out = list.Commit(0, c.slot, c.text);
        EXPECT_EQ(out.changed, c.changed) << c.name;
        const CMidiEvent& e = At(0);
        EXPECT_EQ(e.status, c.expected.status) << c.name;
        EXPECT_EQ(e.data1, c.expected.data1) << c.name;
        EXPECT_EQ(e.data2, c.expected.data2) << c.name;
        EXPECT_EQ(e.flags, c.expected.flags) << c.name;
        EXPECT_EQ(e.value, c.expected.value) << c.name;
    }
}

TEST_F(MTrkListTest, TypedMetaValuesBecomeDataBytes) {
    struct Case {
        const char* name;
        CMidiEvent event;
        int slot;
        const char* text;
        std::vector<uint8_t> data;
    };
    // Tempo bytes are 60,000,000 / BPM, stored big-endian. "1000" is lowered to 999 BPM, giving
    // 60060 = 0x00EA9C, and "3" is raised to 5 BPM, giving 12,000,000 = 0xB71B00. Key text stores
    // -3 as 0xFD, limits sharps to 7 and the mode to 1.
    const Case cases[] = {
        {"tempo 1000 is 999 BPM", Meta(0, 0x51), 2, "1000", {0x00, 0xEA, 0x9C}},
        {"tempo 3 is 5 BPM", Meta(0, 0x51), 2, "3", {0xB7, 0x1B, 0x00}},
        {"tempo 120", Meta(0, 0x51), 3, "120", {0x07, 0xA1, 0x20}},
        {"key flats", KeySig(0, 0, 0), 2, "-3", {0xFD, 0x00}},
        {"key sharps clamped", KeySig(0, 0, 0), 2, "9", {0x07, 0x00}},
        {"key mode", KeySig(0, 2, 0), 3, "1", {0x02, 0x01}},
        {"key mode clamped", KeySig(0, 2, 0), 5, "5", {0x02, 0x01}},
        {"port", Meta(0, 0x21), 2, "5", {0x05}},
        {"port clamped", Meta(0, 0x21), 4, "300", {0x7F}},
    };
    for (const Case& c : cases) {
        CMTrkList& list = Make({c.event});
        // Only the stored bytes are checked here, not the Outcome.
        list.Commit(0, c.slot, c.text);
        EXPECT_EQ(Data(0), c.data) << c.name;
    }
}

TEST_F(MTrkListTest, StepsMoveByOneWithinTheirLimits) {
    struct Case {
        const char* name;
        CMidiEvent event;
        int slot;
        int delta;
        CMidiEvent expected;
    };
    const uint8_t own = CMidiEvent::kOwnChannel;
    // Without the own-channel flag the status nibble is not a channel. So stepping up from 0x93
    // gives channel 1 with nibble 0, and stepping down from channel 1 removes the flag. Steps that
    // would pass a limit leave the event unchanged.
    const Case cases[] = {
        {"channel 1 down clears it", Event(0, 0x90, 60, 100, kQ, own), 1, -1,
         Event(0, 0x90, 60, 100, kQ)},
        {"no channel up is channel 1", Event(0, 0x93, 60, 100, kQ), 1, 1,
         Event(0, 0x90, 60, 100, kQ, own)},
        {"channel 16 up stays", Event(0, 0x9F, 60, 100, kQ, own), 1, 1,
         Event(0, 0x9F, 60, 100, kQ, own)},
        {"note name steps the number", Note(0, 60, kQ), 2, 1, Note(0, 61, kQ)},
        {"velocity at 127 stays", Note(0, 60, kQ, 127), 4, 1, Note(0, 60, kQ, 127)},
        {"duration 0 down stays", Note(0, 60, 0), 5, -1, Note(0, 60, 0)},
        {"duration up", Note(0, 60, 5), 5, 1, Note(0, 60, 6)},
        {"bend up", Bend(16382), 3, 1, Bend(16383)},
        {"bend at the top stays", Bend(16383), 3, 1, Bend(16383)},
        {"controller value down", Control(0, 7, 1), 5, -1, Control(0, 7, 0)},
    };
    for (const Case& c : cases) {
        CMTrkList& list = Make({c.event});
        list.Step(0, c.slot, c.delta);
        const CMidiEvent& e = At(0);
        EXPECT_EQ(e.status, c.expected.status) << c.name;
        EXPECT_EQ(e.data1, c.expected.data1) << c.name;
        EXPECT_EQ(e.data2, c.expected.data2) << c.name;
        EXPECT_EQ(e.flags, c.expected.flags) << c.name;
        EXPECT_EQ(e.value, c.expected.value) << c.name;
    }
    // A stored key byte above 10 counts as negative; the tempo steps in BPM.
    CMTrkList& list = Make({KeySig(0, 0xFE, 0), Meta(0, 0x51)});
    // 0xFE reads as -2, and one step down gives -3, stored as 0xFD.
    list.Step(0, 2, -1);
    EXPECT_EQ(Data(0), (std::vector<uint8_t>{0xFD, 0x00}));
    // 60,000,000 / 121 is 495867.7, stored rounded down as 0x0790FB.
    list.Step(1, 2, 1); // 121 BPM = 495867 us
    EXPECT_EQ(Data(1), (std::vector<uint8_t>{0x07, 0x90, 0xFB}));
}

TEST_F(MTrkListTest, TimeMovesKeepTheTrackSorted) {
    // Later onto two events of one time: first among them.
    CMTrkList& list =
        Make({Note(0, 1, 1), Note(100, 2, 1), Note(200, 3, 1), Note(200, 4, 1), Note(300, 5, 1)});
    CMTrkList::Outcome out = list.MoveToTime(0, 200);
    EXPECT_EQ(Times(), (std::vector<uint32_t>{100, 200, 200, 200, 300}));
    EXPECT_EQ(At(1).data1, 1);
    EXPECT_EQ(out.line, 1);
    EXPECT_TRUE(out.repaintAll);
    // Earlier onto them: last among them.
    out = list.MoveToTime(4, 200);
    EXPECT_EQ(At(4).time, 200u);
    EXPECT_EQ(At(4).data1, 5);
    EXPECT_EQ(out.line, 4);
    // A move that keeps the place redraws its line only.
    out = list.MoveToTime(0, 150);
    EXPECT_EQ(out.line, 0);
    EXPECT_FALSE(out.repaintAll);
    // Past the end: the end moves with it.
    list.MoveToTime(0, 1000);
    EXPECT_EQ(m_track->GetEndTime(), 1000u);
    // The end line cannot go before the last event.
    list.MoveToTime(list.GetEndLine(), 10);
    EXPECT_EQ(m_track->GetEndTime(), 1000u);
    list.Commit(list.GetEndLine(), 0, "0");
    EXPECT_EQ(m_track->GetEndTime(), 1000u);
}

TEST_F(MTrkListTest, TypedTimesReadFromTheRight) {
    // 4/4, 480 per quarter: 1/2/3 (measure 1, beat 2, tick 3) = 1920 + 480 + 3.
    const uint32_t start = 1920 + 480 + 3;
    struct Case {
        const char* text;
        bool changed;
        uint32_t time;
    } cases[] = {{"5", true, 1920 + 480 + 5},
                 {"3/", true, 1920 + 960 + 3},
                 {"2//", true, 2 * 1920 + 480 + 3},
                 {"0/1/0", true, 0},
                 {"0/0/0", true, 480}, // a beat of 0 keeps the beat
                 {"1/2/3/4", false, start},
                 {"1/2x", false, start},
                 {"9999999/1/0", false, start}};
    for (const auto& c : cases) {
        // An end this far out keeps every tested move short of the end.
        CMTrkList& list = Make({Note(start, 60, 1)}, 1u << 31);
        EXPECT_EQ(list.Commit(0, 0, c.text).changed, c.changed) << c.text;
        EXPECT_EQ(At(0).time, c.time) << c.text;
    }
    // A step below 0 or past the last tick changes nothing.
    CMTrkList& list = Make({Note(0, 60, 1), Note(0xFFFFFFFFu, 60, 1)});
    EXPECT_FALSE(list.Step(0, 0, -1).changed);
    EXPECT_FALSE(list.Step(1, 0, 1).changed);
    EXPECT_EQ(Times(), (std::vector<uint32_t>{0, 0xFFFFFFFFu}));
}

TEST_F(MTrkListTest, InsertAndDelete) {
    CMTrkList& list =
        Make({Event(10, 0x92, 60, 100, kQ, CMidiEvent::kOwnChannel), Meta(20, 1)}, 100);
    // A copy in front of a channel event; nothing on a meta line.
    EXPECT_TRUE(list.Insert(0).changed);
    ASSERT_EQ(m_track->GetCount(), 3u);
    // The copy matches byte for byte, including time, flags and value.
    EXPECT_EQ(std::memcmp(&At(0), &At(1), sizeof(CMidiEvent)), 0);
    EXPECT_FALSE(list.Insert(2).changed);
    // On the end line: a default note at the end, the end a quarter later.
    EXPECT_TRUE(list.Insert(3).changed);
    ASSERT_EQ(m_track->GetCount(), 4u);
    EXPECT_EQ(At(3).time, 100u);
    EXPECT_EQ(At(3).status, 0x90);
    EXPECT_EQ(At(3).data1, 60);
    EXPECT_EQ(At(3).data2, 64);
    EXPECT_EQ(At(3).value, kQ);
    EXPECT_EQ(At(3).flags, 0);
    EXPECT_EQ(m_track->GetEndTime(), 100 + kQ);
    // Delete keeps the line number; the end line cannot be deleted.
    CMTrkList::Outcome out = list.Delete(1);
    EXPECT_EQ(out.line, 1);
    EXPECT_EQ(m_track->GetCount(), 3u);
    EXPECT_EQ(list.GetEvent(1).status, 0xFF);
    EXPECT_FALSE(list.Delete(list.GetEndLine()).changed);
    // Two inserts and one delete; the refused Insert and Delete are not counted.
    EXPECT_EQ(m_edits.GetChangeCount(), 3);
}

TEST_F(MTrkListTest, DeletingPooledDataFreesIt) {
    CMTrkList& list = Make({Meta(0, 1)}, 10);
    const std::vector<uint8_t> text(20, 'a');
    // The 20 bytes go into the song's pool, and the event's value becomes their pool entry.
    ASSERT_TRUE(list.SetData(0, text));
    const uint32_t entry = At(0).value;
    ASSERT_EQ(m_song.GetPool().GetLength(entry), 20u);
    list.Delete(0);
    // A length of 0 shows that the entry was released.
    EXPECT_EQ(m_song.GetPool().GetLength(entry), 0u);
}

TEST_F(MTrkListTest, InsertKindStartsFromTheCursorEvent) {
    const uint8_t own = CMidiEvent::kOwnChannel;
    CMTrkList& list = Make({Event(5, 0x92, 61, 100, 7, own), Control(9, 7, 1)}, 50);
    // A note on a note line duplicates it; on a CTRL line it is a default note.
    list.InsertKind(0, 0x90);
    EXPECT_EQ(std::memcmp(&At(0), &At(1), sizeof(CMidiEvent)), 0);
    CMTrkList::Outcome out = list.InsertKind(2, 0x90);
    EXPECT_EQ(out.line, 2);
    EXPECT_EQ(At(2).time, 9u);
    EXPECT_EQ(At(2).data1, 60);
    EXPECT_EQ(At(2).data2, 64);
    EXPECT_EQ(At(2).value, kQ);
    EXPECT_EQ(At(2).flags, 0);
    // A tempo at the end line: 120 BPM, at the end time.
    list.InsertKind(list.GetEndLine(), 0x51);
    EXPECT_EQ(At(4).time, 50u);
    EXPECT_EQ(At(4).GetTempo(true), 120u);
    // Data that does not fit a fixed-length meta type inserts nothing.
    const uint8_t two[] = {1, 2};
    // Meta type 0x20 takes exactly one data byte, so two bytes are refused while one is accepted.
    EXPECT_FALSE(list.InsertKind(0, 0x20, two, true).changed);
    EXPECT_EQ(m_track->GetCount(), 5u);
    EXPECT_TRUE(list.InsertKind(0, 0x20, std::span(two, 1), true).changed);
    EXPECT_EQ(Data(0), (std::vector<uint8_t>{1}));
    // Replacing the data with two bytes is refused, so the stored byte is kept.
    EXPECT_FALSE(list.SetData(0, two));
    EXPECT_EQ(Data(0), (std::vector<uint8_t>{1}));
}

TEST_F(MTrkListTest, NewEventsOfEachKindStartFromTheirDefaults) {
    struct Case {
        int kind;
        uint8_t status, data1, data2;
        uint32_t value;
        std::vector<uint8_t> data;
    } cases[] = {
        {0x90, 0x90, 60, 64, kQ, {}},
        {0xA0, 0xA0, 60, 64, 0, {}},
        {0xC0, 0xC0, 0, 0, 0, {}},
        {0xD0, 0xD0, 64, 0, 0, {}},
        {0xE0, 0xE0, 0, 64, 0, {}},
        {0xF0, 0xF0, 0, 0, 0, {}},
        {0xF7, 0xF7, 0, 0, 0, {}},
        {0x00, 0xFF, 0x00, 2, 0, {0, 0}},
        {0x20, 0xFF, 0x20, 1, 0, {0}},
        {0x21, 0xFF, 0x21, 1, 0, {0}},
        {0x51, 0xFF, 0x51, 3, 0x20A107, {0x07, 0xA1, 0x20}},
        {0x59, 0xFF, 0x59, 2, 0, {0, 0}},
        {0x7F, 0xFF, 0x7F, 0, 0, {}},
    };
    for (const Case& c : cases) {
        // On a line of another kind (a controller with its own channel).
        CMidiEvent ctrl = Control(77, 5, 9, 3);
        ctrl.flags = CMidiEvent::kOwnChannel;
        CMTrkList& list = Make({ctrl}, 500);
        list.InsertKind(0, c.kind);
        const CMidiEvent& e = At(0);
        EXPECT_EQ(e.time, 77u) << c.kind;
        EXPECT_EQ(e.status, c.status) << c.kind;
        EXPECT_EQ(e.data1, c.data1) << c.kind;
        EXPECT_EQ(e.data2, c.data2) << c.kind;
        EXPECT_FALSE(e.HasOwnChannel()) << c.kind;
        // Events that GetKind(0) reports as 0xF0 are checked by their bytes, the others by value.
        // The tempo default 0x07A120 is 500000 µs, i.e. 120 BPM.
        if (e.GetKind(0) == 0xF0)
            EXPECT_EQ(Data(0), c.data) << c.kind;
        else
            EXPECT_EQ(e.value, c.value) << c.kind;
    }
}

TEST_F(MTrkListTest, FilterHidesKindsAndControllerChangesRebuild) {
    CMTrkList& list =
        Make({Note(0, 60, 1), Control(1, 11, 5), Control(2, 7, 5), Meta(3, 1), Bend(8192)});
    EventFilter filter;
    // Only the controller 11 event passes, so the lines are that event and the end line.
    filter.mask = EventFilter::kCtrlNumber;
    filter.controller = 11;
    list.SetFilter(filter);
    ASSERT_EQ(list.GetLineCount(), 2);
    EXPECT_EQ(list.GetEventIndex(0), 1u);
    // Changing the number away from the filter's hides the event at once.
    CMTrkList::Outcome out = list.Commit(0, 2, "12");
    EXPECT_TRUE(out.changed);
    EXPECT_TRUE(out.repaintAll);
    EXPECT_EQ(list.GetLineCount(), 1);
    // Hiding only notes leaves four events plus the end line.
    filter.mask = EventFilter::kAll & ~EventFilter::kNote;
    list.SetFilter(filter);
    EXPECT_EQ(list.GetLineCount(), 5);
    // A hidden NOTE kind makes the step keys do nothing.
    EXPECT_FALSE(list.StepEntry(0, 0, 100, 50).changed);
}

TEST_F(MTrkListTest, StepEntryWalksTheGroupsAfterTheChord) {
    // Chord at 0 (two notes and a controller), groups at 10, 20, 900, end 1000.
    CMTrkList& list = Make({Note(0, 60, 1), Control(0, 7, 1), Note(0, 64, 1), Note(10, 1, 1),
                            Note(20, 2, 1), Note(20, 3, 1), Note(900, 4, 1)},
                           1000);
    // Step 240: 10 → 240, 20 → 240 + min(240, 480) = 480, 900 stays.
    CMTrkList::Outcome out = list.StepEntry(0, 0, 240, 120);
    EXPECT_EQ(Times(), (std::vector<uint32_t>{0, 0, 0, 240, 480, 480, 900}));
    EXPECT_EQ(At(0).value, 120u);
    EXPECT_EQ(At(2).value, 120u);
    EXPECT_EQ(At(3).value, 1u);
    EXPECT_EQ(out.line, 3);
    // Shift moves without setting durations; the walk reaches the end marker.
    out = list.StepEntry(6, 24, 2000, 5);
    EXPECT_EQ(At(6).value, 1u);
    EXPECT_EQ(m_track->GetEndTime(), 2900u);
    EXPECT_EQ(out.line, list.GetEndLine());
    // On the end line: a note of the key's duration, the end a step later.
    out = list.StepEntry(list.GetEndLine(), 1, 240, 200);
    EXPECT_EQ(m_track->GetCount(), 8u);
    EXPECT_EQ(At(7).time, 2900u);
    EXPECT_EQ(At(7).value, 200u);
    EXPECT_EQ(m_track->GetEndTime(), 3140u);
    EXPECT_EQ(out.line, list.GetEndLine());
    // Ctrl sets the duration of a note and moves down one line; Shift+Ctrl
    // does nothing.
    out = list.StepEntry(3, 48, 240, 77);
    EXPECT_EQ(At(3).value, 77u);
    EXPECT_EQ(out.line, 4);
    EXPECT_FALSE(list.StepEntry(3, 72, 240, 77).changed);
    EXPECT_FALSE(list.StepEntry(1, 48, 240, 77).changed); // a CTRL line
}

TEST_F(MTrkListTest, ChordEntryOverwritesThenInserts) {
    // With a key shift of 2, typed notes are stored 2 lower.
    m_track->SetKeyShift(2);
    CMTrkList& list =
        Make({Note(0, 40, 5, 90), Control(0, 7, 1), Note(0, 41, 5, 90), Note(480, 50, 5)}, 960);
    const uint8_t notes[] = {67, 62, 64, 60};
    CMTrkList::Outcome out = list.ChordEntry(0, notes);
    // Two notes overwritten (key shift taken off), two inserted behind the
    // chord copying the last overwritten one.
    ASSERT_EQ(m_track->GetCount(), 6u);
    EXPECT_EQ(At(0).data1, 58);
    EXPECT_EQ(At(1).status, 0xB0);
    EXPECT_EQ(At(2).data1, 60);
    EXPECT_EQ(At(3).data1, 62);
    EXPECT_EQ(At(4).data1, 65);
    EXPECT_EQ(At(3).time, 0u);
    EXPECT_EQ(At(3).value, 5u);
    EXPECT_EQ(At(3).data2, 90);
    EXPECT_EQ(out.line, 5);
    EXPECT_EQ(m_track->GetEndTime(), 960u);
}

TEST_F(MTrkListTest, ChordEntryOnTheEndLineStepsTheEnd) {
    CMTrkList& list = Make({Note(0, 40, 5, 90), Note(300, 41, 7, 80)}, 480);
    const uint8_t notes[] = {72, 76};
    CMTrkList::Outcome out = list.ChordEntry(list.GetEndLine(), notes);
    ASSERT_EQ(m_track->GetCount(), 4u);
    EXPECT_EQ(At(2).time, 480u);
    EXPECT_EQ(At(2).data1, 72);
    // Duration 7 is copied from the note at 300, the track's last note, not from the note at 0.
    EXPECT_EQ(At(2).value, 7u); // copies the track's last note
    EXPECT_EQ(At(3).data1, 76);
    EXPECT_EQ(m_track->GetEndTime(), 480u + 180u);
    EXPECT_EQ(out.line, list.GetEndLine());
    // With no note in the track: default notes, a quarter note on.
    CMTrkList& empty = Make({}, 100);
    empty.ChordEntry(0, notes);
    EXPECT_EQ(At(0).data2, 64);
    EXPECT_EQ(At(0).value, kQ);
    EXPECT_EQ(m_track->GetEndTime(), 100 + kQ);
}

TEST_F(MTrkListTest, MeasureLinesForOpeningAtAMeasure) {
    CMTrkList& list = Make({Note(0, 1, 1), Note(1920, 2, 1), Note(1930, 3, 1), Note(5760, 4, 1)});
    EXPECT_EQ(list.FindMeasureLine(0), 0);
    EXPECT_EQ(list.FindMeasureLine(1), 1);
    EXPECT_EQ(list.FindMeasureLine(2), 3); // no events: the next measure's line
    EXPECT_EQ(list.GetMeasure(3), 3);
}

} // namespace
