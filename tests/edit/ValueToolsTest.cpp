/*
 * Tests the value tools: CValueGenerator's value at each offset, the Apply and Check of
 * ValueModify, ValueExpand and DurationAdjust, and the edits built by MakeValueModifyEdit,
 * MakeValueExpandEdit and MakeDurationEdit. Edit tests fill a track of a new song and let
 * WalkEditRange build and apply each track's edit over a tick range. They then read the track's
 * events back through a CTrackGuard. CountingRandom feeds the random modes a fixed sequence, so
 * their results repeat from run to run and cover every value.
 */
#include "model/ModelTestUtil.h"

#include "edit/CValueGenerator.h"
#include "edit/ToolWalk.h"
#include "edit/ValueTools.h"

#include <gtest/gtest.h>

#include <set>

using namespace testutil;

namespace {

// Appends each event in order and sets the end time to the last event's time, or 0 for an empty
// list. It then marks the track changed through the guard.
void FillAll(CTrack* track, const std::vector<CMidiEvent>& events) {
    CTrackGuard g(track);
    for (const auto& e : events)
        g->InsertEvent(e, -1);
    g->SetEndTime(events.empty() ? 0 : events.back().time);
    g.SetChanged();
}

// Draws 0, 1, 2, ... 32767, 0, ... so that every remainder comes up.
struct CountingRandom {
    int next = 0;
    // std::exchange returns the old count and stores the next one, so the first draw is 0 and
    // 32767 is followed by 0.
    int operator()() { return std::exchange(next, (next + 1) % 32768); }
};

TEST(CValueGeneratorTest, ModesGiveTheirValues) {
    // The fade rows fit a + (b - a) * offset / span truncated toward zero. For example, 127 * 3840
    // / 7680 = 63.5 gives 63, and 127 - 126.98 at offset 7679 gives 1. Difference gives b - a,
    // here 80, and target gives b.
    const struct {
        CValueGenerator::Mode mode;
        int a, b;
        uint32_t span, offset;
        int expected;
    } cases[] = {
        {CValueGenerator::kConstant, 10, 90, 100, 50, 10},
        {CValueGenerator::kDifference, 10, 90, 100, 50, 80},
        {CValueGenerator::kTarget, 10, 90, 100, 50, 90},
        {CValueGenerator::kFade, 0, 127, 7680, 0, 0},
        {CValueGenerator::kFade, 0, 127, 7680, 3840, 63},
        {CValueGenerator::kFade, 0, 127, 7680, 7679, 126},
        {CValueGenerator::kFade, 127, 0, 7680, 7679, 1}, // falls, never quite reaching 0
        {CValueGenerator::kFade, 50, 50, 7680, 7000, 50},
        {CValueGenerator::kFade, 0, 127, 0, 0, 0}, // no span: no division
    };
    for (const auto& c : cases)
        EXPECT_EQ(CValueGenerator(c.mode, c.a, c.b, c.span).GetValue(c.offset), c.expected)
            << c.mode << " " << c.a << " " << c.b << " at " << c.offset;
}

// Both orders of the bounds give 60 through 69. The counting draws reach every value of the
// ten-wide range, and the larger bound never comes out.
TEST(CValueGeneratorTest, RandomStaysInTheHalfOpenIntervalAndEqualBoundsAreConstant) {
    for (auto [a, b] : {std::pair{60, 70}, std::pair{70, 60}}) {
        CValueGenerator gen(CValueGenerator::kRandom, a, b, 100, CountingRandom{});
        std::set<int> seen;
        for (int i = 0; i < 1000; ++i)
            seen.insert(gen.GetValue(0));
        EXPECT_EQ(*seen.begin(), 60);
        EXPECT_EQ(*seen.rbegin(), 69); // never 70
        EXPECT_EQ(seen.size(), 10u);
    }
    // With equal bounds the value is the bound itself and the random source is never called, so
    // calls stays 0.
    int calls = 0;
    CValueGenerator equal(CValueGenerator::kRandom, 64, 64, 100, [&] { return ++calls; });
    EXPECT_EQ(equal.GetValue(5), 64);
    EXPECT_EQ(calls, 0);
}

class ValueToolsTest : public ::testing::Test {
protected:
    void SetUp() override { song.New(); }

    // Runs a tool over track 1 in [0, 7680) (four 4/4 measures) and returns
    // the track's events.
    std::vector<CMidiEvent> Run(const TrackEditMaker& make) {
        WalkEditRange(song, {1, 1, 0, 7680}, make);
        CTrackGuard g(song.GetTrack(1));
        return {g->GetEvents().begin(), g->GetEvents().end()};
    }
    std::vector<CMidiEvent> Modify(const ValueModify& tool) {
        // An empty string from Check means the tool is accepted; any other text is the reason for
        // refusing it.
        EXPECT_EQ(tool.Check(), "");
        return Run([&](const CTrack& t, CTrackEdit& e) {
            // The range and the fade span are both 7680, so a fade runs from the range start to
            // its end.
            return MakeValueModifyEdit(t, 0, 7680, 7680, tool, CountingRandom{}, e);
        });
    }
    CSong song;
};

// First pass: 100 + 20 = 120, and 120 + 20 = 140 clamps to 127. The second pass works on the
// already shifted events: 25 - 30 floors at 1, and 127 - 30 = 97.
TEST_F(ValueToolsTest, ShiftAddsAndClamps) {
    Fill(song.GetTrack(1), {Note(0, 60, 10, 100), Note(10, 62, 10, 120), Note(20, 64, 10, 5)});
    ValueModify tool;
    tool.shift = 20;
    auto ev = Modify(tool);
    EXPECT_EQ(ev[0].data2, 120);
    EXPECT_EQ(ev[1].data2, 127);
    tool.shift = -30;
    ev = Modify(tool);
    EXPECT_EQ(ev[2].data2, 1); // 25 - 30, but a note keeps a velocity
    EXPECT_EQ(ev[1].data2, 97);
    EXPECT_EQ(ev[0].data1, 60); // velocity only
}

// Only bytes equal to first (100) are set to second (80); the 101 between them stays.
TEST_F(ValueToolsTest, SetChangesOnlyBytesEqualToTheFirstValue) {
    Fill(song.GetTrack(1), {Note(0, 60, 10, 100), Note(10, 62, 10, 101), Note(20, 64, 10, 100)});
    ValueModify tool;
    tool.operation = ValueOperation::kSet;
    tool.first = 100;
    tool.second = 80;
    const auto ev = Modify(tool);
    EXPECT_EQ(ev[0].data2, 80);
    EXPECT_EQ(ev[1].data2, 101);
    EXPECT_EQ(ev[2].data2, 80);
}

// Offsets 0, 3840 and 7679 of the 7680-tick span give 0, 63 and 126, as in the generator test.
TEST_F(ValueToolsTest, FadeRunsOverTheWholeRange) {
    Fill(song.GetTrack(1),
         {Note(0, 60, 10), Note(3840, 62, 10), Note(7679, 64, 10), Note(7680, 65, 10, 99)});
    ValueModify tool;
    tool.operation = ValueOperation::kFade;
    tool.first = 0;
    tool.second = 127;
    const auto ev = Modify(tool);
    EXPECT_EQ(ev[0].data2, 1); // 0, but a note-on of velocity 0 would be a note-off
    EXPECT_EQ(ev[1].data2, 63);
    EXPECT_EQ(ev[2].data2, 126);
    EXPECT_EQ(ev[3].data2, 99); // outside the range
}

TEST_F(ValueToolsTest, RandomNeverReachesTheLargerValue) {
    // 200 notes, one per tick and all with velocity 0, give enough draws to reach every value.
    // Putting first above second shows that the order of the bounds does not matter.
    std::vector<CMidiEvent> notes;
    for (uint32_t t = 0; t < 200; ++t)
        notes.push_back(Note(t, 60, 1, 0));
    FillAll(song.GetTrack(1), notes);
    ValueModify tool;
    tool.operation = ValueOperation::kRandom;
    tool.first = 70;
    tool.second = 60;
    std::set<int> seen;
    for (const auto& e : Modify(tool))
        seen.insert(e.data2);
    EXPECT_EQ(*seen.begin(), 60);
    EXPECT_EQ(*seen.rbegin(), 69);
}

TEST_F(ValueToolsTest, EachTargetChangesItsOwnByteOfItsOwnKinds) {
    // By index the events are: note, key pressure, channel pressure, controller 11, controller 7,
    // note-off, pitch bend and program change.
    const std::vector<CMidiEvent> events = {
        Note(0, 60, 10, 100), Event(1, 0xA0, 61, 50),  Event(2, 0xD0, 40),     Control(3, 11, 30),
        Control(4, 7, 30),    Event(5, 0x80, 62, 100), Event(6, 0xE0, 10, 20), Event(7, 0xC0, 5),
    };
    struct Case {
        const char* name;
        ValueSelector sel;
        std::vector<int> changed; // indices whose byte moves by +1
        bool data1;               // which byte of those moves
    };
    // A default selector reaches only NOTE velocity. With all three flags set, velocity also
    // reaches key and channel pressure, and pitch reaches key pressure. The note-off, bend and
    // program events never move.
    ValueSelector vel; // NOTE only
    ValueSelector velAll{ValueTarget::kVelocity, 11, true, true, true};
    ValueSelector pitchAll{ValueTarget::kPitch, 11, true, true, true};
    ValueSelector ctrl{ValueTarget::kControl, 11, false, false, false};
    const Case cases[] = {
        {"velocity, NOTE", vel, {0}, false},
        {"velocity, all kinds", velAll, {0, 1, 2}, false},
        {"pitch, all kinds (ChPr has no pitch)", pitchAll, {0, 1}, true},
        {"controller 11, kinds ignored", ctrl, {3}, false},
    };
    // Each case gets its own song, so shifts from earlier cases do not add up.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CSong s;
        s.New();
        FillAll(s.GetTrack(1), events);
        ValueModify tool;
        tool.selector = c.sel;
        tool.shift = 1;
        WalkEditRange(s, {1, 1, 0, 100}, [&](const CTrack& t, CTrackEdit& e) {
            return MakeValueModifyEdit(t, 0, 100, 100, tool, {}, e);
        });
        CTrackGuard g(s.GetTrack(1));
        // Every event is checked: listed indices move by one in the case's byte, and all others
        // keep both bytes.
        for (std::size_t i = 0; i < events.size(); ++i) {
            const bool moves =
                std::find(c.changed.begin(), c.changed.end(), int(i)) != c.changed.end();
            const CMidiEvent& e = g->GetEvent(i);
            // ChPr keeps its pressure in the first byte.
            const bool first = c.data1 || e.status == 0xD0;
            EXPECT_EQ(e.data1, events[i].data1 + (moves && first ? 1 : 0)) << i;
            EXPECT_EQ(e.data2, events[i].data2 + (moves && !first ? 1 : 0)) << i;
        }
    }
}

TEST_F(ValueToolsTest, ExpandScalesDistancesFromTheThreshold) {
    // Distances from 64 scale by above percent over it and by below percent under it. So 80 gives
    // 64 + 16 * 2 = 96, 48 gives 64 - 8 = 56, 110 gives 156 clamped to 127, and 0 gives 32. A
    // default ValueExpand leaves every value as it is.
    ValueExpand tool;
    tool.threshold = 64;
    tool.above = 200;
    tool.below = 50;
    EXPECT_EQ(tool.Check(), "");
    for (auto [in, out] : {std::pair{80, 96}, {48, 56}, {64, 64}, {110, 127}, {0, 32}})
        EXPECT_EQ(tool.Apply(in), out) << in;
    ValueExpand same;
    for (int v = 0; v < 128; ++v)
        EXPECT_EQ(same.Apply(v), v);

    Fill(song.GetTrack(1), {Note(0, 60, 10, 80), Note(10, 60, 10, 64)});
    const auto ev = Run(
        [&](const CTrack& t, CTrackEdit& e) { return MakeValueExpandEdit(t, 0, 7680, tool, e); });
    EXPECT_EQ(ev[0].data2, 96);
    EXPECT_EQ(ev[1].data2, 64);
}

// Adding floors the result at 1, so 480 - 999 and 480 - 480 both give 1. Scaling by percent may
// reach 0: 5 * 10% = 0.5 gives 0.
TEST_F(ValueToolsTest, DurationsAddOrScale) {
    const struct {
        bool scale;
        int amount;
        uint32_t in, out;
    } cases[] = {
        {false, -999, 480, 1}, {false, 20, 480, 500}, {false, -480, 480, 1},
        {true, 10, 5, 0},      {true, 50, 480, 240},  {true, 400, 0, 0},
    };
    for (const auto& c : cases) {
        DurationAdjust tool{c.scale, c.amount};
        EXPECT_EQ(tool.Check(), "");
        EXPECT_EQ(tool.Apply(c.in), c.out) << c.scale << " " << c.amount << " " << c.in;
    }
    // In the track, 480 + 999 = 1479, and the controller keeps value 0. The note at 4294967000
    // would end past the largest tick, so its duration shrinks to 295.
    Fill(song.GetTrack(1), {Note(0, 60, 480), Control(1, 7, 3), Note(4294967000u, 60, 100)});
    const auto ev = Run([&](const CTrack& t, CTrackEdit& e) {
        return MakeDurationEdit(t, 0, 4294967295u, DurationAdjust{false, 999}, e);
    });
    EXPECT_EQ(ev[0].value, 1479u);
    EXPECT_EQ(ev[1].value, 0u);
    EXPECT_EQ(ev[2].time + ev[2].value, 4294967295u); // the note still ends on a tick
}

TEST(ValueSymbolTest, SymbolsAndTheNotePreview) {
    // Shift has no symbol; a fade shows its direction, or a dash when both ends are equal.
    EXPECT_EQ(ValueSymbol(ValueOperation::kShift, 1, 2), "");
    EXPECT_EQ(ValueSymbol(ValueOperation::kFade, 100, 80), "＞");
    EXPECT_EQ(ValueSymbol(ValueOperation::kFade, 80, 100), "＜");
    EXPECT_EQ(ValueSymbol(ValueOperation::kFade, 80, 80), "－");
    EXPECT_EQ(ValueSymbol(ValueOperation::kRandom, 1, 2), "～");
    // Note names count 60 as C4, so 0 is C-1 and 127 is G9; the operation's symbol joins the two
    // names.
    EXPECT_EQ(NotePreview(ValueOperation::kSet, 60, 64), "C4→E4");
    EXPECT_EQ(NotePreview(ValueOperation::kRandom, 0, 127), "C-1～G9");
    EXPECT_EQ(NotePreview(ValueOperation::kFade, 61, 61), "C#4－C#4");
}

TEST_F(ValueToolsTest, LimitsAreRefusedWithAReason) {
    // Each tool holds one value past its limit. Durations accept 400 percent and -999 ticks above,
    // so 401 and -1000 are the first values refused.
    ValueModify shift;
    shift.shift = 128;
    ValueModify fade;
    fade.operation = ValueOperation::kFade;
    fade.second = -1;
    ValueModify ctrl;
    ctrl.selector.target = ValueTarget::kControl;
    ctrl.selector.controller = 128;
    ValueExpand expand;
    expand.above = 9;
    for (const std::string& why :
         {shift.Check(), fade.Check(), ctrl.Check(), expand.Check(),
          DurationAdjust{true, 401}.Check(), DurationAdjust{false, -1000}.Check()})
        EXPECT_FALSE(why.empty());
}

TEST_F(ValueToolsTest, TheWalkTouchesOnlyTheRangeAndHandsOverTrimmedEdits) {
    // Tracks 1 to 3 get the same notes. Only the note at tick 100 has velocity 100 inside the
    // range, since the one at 7680 lies on the end.
    for (int t = 1; t <= 3; ++t)
        Fill(song.GetTrack(t), {Note(0, 60, 1, 1), Note(100, 60, 1, 100), Note(200, 60, 1, 1),
                                Note(7680, 60, 1, 100)});
    ValueModify tool;
    tool.operation = ValueOperation::kSet;
    tool.first = 100;
    tool.second = 50;
    std::vector<std::pair<std::size_t, std::size_t>> edits;
    const ToolWalkResult r = WalkEditRange(
        song, {1, 2, 0, 7680},
        [&](const CTrack& t, CTrackEdit& e) {
            return MakeValueModifyEdit(t, 0, 7680, 7680, tool, {}, e);
        },
        [&](CTrack& t, const CTrackEdit& e) {
            edits.emplace_back(e.first, e.removeCount);
            return e.Apply(t);
        });
    EXPECT_EQ(r.changedTracks, (std::vector<int>{1, 2}));
    // Each walked track gets one edit starting at index 1 and removing one event, so the edit
    // covers only the changed note, not the whole range. Track 3 is outside the walk and keeps
    // 100.
    EXPECT_EQ(edits, (std::vector<std::pair<std::size_t, std::size_t>>{{1, 1}, {1, 1}}));
    CTrackGuard g3(song.GetTrack(3));
    EXPECT_EQ(g3->GetEvent(1).data2, 100);
    CTrackGuard g1(song.GetTrack(1));
    EXPECT_EQ(g1->GetEvent(1).data2, 50);
    EXPECT_EQ(g1->GetEvent(3).data2, 100); // at the end tick: outside
}

} // namespace
