/*
 * Tests quantizing. Quantize parses grid texts such as "1/8t" and validates its strength and
 * window. NearestGridLine snaps a tick to a grid counted from each measure start, with optional
 * swing. MakeQuantizeEdit (a tick range) and MakeQuantizeNotesEdit (chosen event indices) build a
 * CTrackEdit, which the tests then apply to the track under a CTrackGuard. A final case drives the
 * same edit through WalkEditRange across two tracks.
 */
#include "model/ModelTestUtil.h"

#include "edit/QuantizeTool.h"
#include "edit/ToolWalk.h"
#include "model/CTimeSigMap.h"

#include <gtest/gtest.h>

using namespace testutil;

namespace {

// Fails the calling test when the grid text does not parse; swing is given in percent.
Quantize Grid(const char* grid, int swing = 0) {
    Quantize q;
    EXPECT_TRUE(q.ParseGrid(grid)) << grid;
    q.swing = swing;
    return q;
}

TEST(Quantize, NearestGridLine) {
    CTimeSigMap map; // 480 ticks per quarter, 4/4
    CTimeSigMap threeEight;
    ASSERT_GE(threeEight.SetEntry({0, 0, 3, 3, 24, 8}, true), 0); // 3/8: 720-tick measures
    // 4/4, a measure of 5/16 (600 ticks) from 1920, 4/4 again from 2520.
    CTimeSigMap changes;
    // Puts 5/16 at measure 1 and 4/4 at measure 2; Recompute then places measure 1 at 1920 and
    // measure 2 at 1920 + 5 × 120 = 2520.
    ASSERT_GE(changes.SetEntry({0, 1, 5, 4, 24, 8}, false), 0);
    ASSERT_GE(changes.SetEntry({0, 2, 4, 2, 24, 8}, false), 0);
    changes.Recompute(false);
    ASSERT_EQ(changes.GetEntry(2).tick, 2520u);
    const struct {
        const CTimeSigMap& map;
        const char* grid;
        int swing;
        uint32_t tick, line;
    } cases[] = {
        {map, "1/16", 0, 130, 120},
        {map, "1/16", 0, 180, 120}, // halfway: the earlier line
        {map, "1/16", 0, 181, 240},
        {map, "1/4", 0, 1919, 1920},
        {map, "1/8t", 0, 100, 160}, // triplet eighths: 160 ticks
        {map, "1/64", 0, 31, 30},
        {map, "1/16", 100, 150, 160}, // every second line a third of the grid later
        {map, "1/16", 100, 70, 0},
        {map, "1/16", 50, 250, 240},        // even lines stay
        {threeEight, "1/4", 0, 650, 720},   // the next measure's start is a line
        {threeEight, "1/4", 0, 1250, 1200}, // counted from the measure: 720 + 480
        {changes, "1/4", 0, 2300, 2400},    // in the 5/16 measure
        {changes, "1/4", 0, 2500, 2520},    // its end is the next line
        {changes, "1/4", 0, 2530, 2520},
        {changes, "1/4", 0, 2790, 2520 + 480},
        {changes, "1/4", 0, 100, 0}, // back before the changes
    };
    for (const auto& c : cases)
        EXPECT_EQ(NearestGridLine(c.map, Grid(c.grid, c.swing), c.tick), c.line)
            << c.grid << " swing " << c.swing << " at " << c.tick;
}

TEST(Quantize, GridTextsAndLimits) {
    Quantize q;
    for (const char* bad : {"1/12", "1/16x", "16", "1/", "1/0", "1/-4"})
        EXPECT_FALSE(q.ParseGrid(bad)) << bad;
    EXPECT_TRUE(q.ParseGrid("1/32T"));
    EXPECT_TRUE(q.triplet);
    // A 1/32 is 480 × 4 / 32 = 60 ticks, and the triplet takes two thirds of that, 40.
    EXPECT_EQ(q.GridTicks(480), 40u);
    EXPECT_EQ(q.GridTicks(1), 1u); // never 0
    EXPECT_TRUE(q.Check().empty());
    // Check returns empty text only when valid; strength above 100 and a window of 0 are both
    // rejected.
    q.strength = 101;
    EXPECT_FALSE(q.Check().empty());
    q.strength = 100;
    q.window = 0;
    EXPECT_FALSE(q.Check().empty());
}

// One note-on reduced to its time, its length (the event's value) and its pitch.
struct NoteAt {
    uint32_t time, length;
    int note;
    bool operator==(const NoteAt&) const = default;
};

// Keeps only events whose status high nibble is 0x90, whatever the channel.
std::vector<NoteAt> Notes(CTrack* track) {
    CTrackGuard g(track);
    std::vector<NoteAt> out;
    for (std::size_t i = 0; i < g->GetCount(); ++i)
        if ((g->GetEvent(i).status & 0xF0) == 0x90)
            out.push_back({g->GetEvent(i).time, g->GetEvent(i).value, g->GetEvent(i).data1});
    return out;
}

class QuantizeEdit : public ::testing::Test {
protected:
    void SetUp() override {
        song.New();
        // Starts 10, 130, 250, 475 with lengths 100, 50, 200, 10 give one note just off each of
        // several 1/16 lines.
        Fill(song.GetTrack(1),
             {Note(10, 60, 100), Note(130, 62, 50), Note(250, 64, 200), Note(475, 65, 10)}, 1920);
    }
    // Returns false when MakeQuantizeEdit finds nothing to move; otherwise it applies the edit and
    // marks the track changed through the guard.
    bool Run(const Quantize& q, uint32_t start = 0, uint32_t end = 1920) {
        CTrackGuard g(song.GetTrack(1));
        CTrackEdit edit;
        if (!MakeQuantizeEdit(*g, song.GetTimeSigMap(), start, end, q, edit))
            return false;
        EXPECT_TRUE(edit.Apply(*g));
        g.SetChanged();
        return true;
    }
    CSong song;
};

TEST_F(QuantizeEdit, WhatMovesStrengthAndWindow) {
    const struct {
        const char* name;
        QuantizeWhat what;
        int strength, window;
        std::vector<NoteAt> expected;
    } cases[] = {
        {"start",
         QuantizeWhat::kStart,
         100,
         100,
         {{0, 100, 60}, {120, 50, 62}, {240, 200, 64}, {480, 10, 65}}},
        {"half strength",
         QuantizeWhat::kStart,
         50,
         100,
         {{5, 100, 60}, {125, 50, 62}, {245, 200, 64}, {478, 10, 65}}},
        {"window 5 %",
         QuantizeWhat::kStart,
         100,
         5, // within 6 ticks of a line
         {{10, 100, 60}, {130, 50, 62}, {250, 200, 64}, {480, 10, 65}}},
        // An end drawn onto its start's line goes to the next line.
        {"start and length",
         QuantizeWhat::kBoth,
         100,
         100,
         {{0, 120, 60}, {120, 120, 62}, {240, 240, 64}, {480, 120, 65}}},
        {"length only",
         QuantizeWhat::kLength,
         100,
         100,
         {{10, 110, 60}, {130, 110, 62}, {250, 230, 64}, {475, 5, 65}}},
    };
    for (const auto& c : cases) {
        // SetUp is run again for each case because the previous Run already quantized the track.
        SetUp();
        Quantize q = Grid("1/16");
        q.what = c.what;
        q.strength = c.strength;
        q.window = c.window;
        EXPECT_TRUE(Run(q)) << c.name;
        EXPECT_EQ(Notes(song.GetTrack(1)), c.expected) << c.name;
    }
}

TEST_F(QuantizeEdit, AMovedNoteTakesItsPlaceInTimeOrderAcrossTheRangeStart) {
    song.New();
    // The note at 235 belongs to the range [230, 480) and moves to 240; the
    // one at 125 is outside it; the controller at 238 is passed by nothing.
    Fill(song.GetTrack(1),
         {Note(125, 60, 10), Note(235, 62, 10), Control(238, 1, 1), Note(300, 64, 10)}, 480);
    Quantize q = Grid("1/8");
    // On a 1/8 grid (240 ticks) the notes at 235 and 300 both snap to 240. The moved notes are
    // then placed after the controller at 238.
    ASSERT_TRUE(Run(q, 230, 480));
    EXPECT_EQ(Times(song.GetTrack(1)), (std::vector<uint32_t>{125, 238, 240, 240}));
    EXPECT_EQ(Notes(song.GetTrack(1)),
              (std::vector<NoteAt>{{125, 10, 60}, {240, 10, 62}, {240, 10, 64}}));
    EXPECT_FALSE(Run(q, 230, 480)); // already on the grid: nothing changes
}

TEST_F(QuantizeEdit, ChosenNotesAloneMoveAndOtherKindsAreLeftAlone) {
    Quantize q = Grid("1/16");
    CTrackGuard g(song.GetTrack(1));
    CTrackEdit edit;
    // Indices 1 and 3 pick the notes at 130 and 475; the notes at indices 0 and 2 stay where they
    // are.
    const std::size_t chosen[] = {1, 3};
    ASSERT_TRUE(MakeQuantizeNotesEdit(*g, song.GetTimeSigMap(), chosen, q, edit));
    ASSERT_TRUE(edit.Apply(*g));
    g.SetChanged();
    // The guard is released before Notes takes its own guard on the same track.
    g.Release();
    EXPECT_EQ(Notes(song.GetTrack(1)),
              (std::vector<NoteAt>{{10, 100, 60}, {120, 50, 62}, {250, 200, 64}, {480, 10, 65}}));
}

TEST_F(QuantizeEdit, ThroughTheToolWalkItIsOneEditPerTrack) {
    Fill(song.GetTrack(2), {Note(7, 40, 10)}, 100);
    const Quantize q = Grid("1/4");
    // Tracks 1 and 2 over ticks 0..1920; on the 480-tick grid track 2's note at 7 snaps to 0, and
    // track 1's notes move as well, so the apply callback runs once per track.
    CEditRange range{1, 2, 0, 1920};
    int applied = 0;
    const ToolWalkResult r = WalkEditRange(
        song, range,
        [&](const CTrack& t, CTrackEdit& edit) {
            return MakeQuantizeEdit(t, song.GetTimeSigMap(), range.startTick, range.endTick, q,
                                    edit);
        },
        [&](CTrack& t, const CTrackEdit& edit) {
            ++applied;
            return edit.Apply(t);
        });
    EXPECT_EQ(r.changedTracks, (std::vector<int>{1, 2}));
    EXPECT_EQ(applied, 2);
    EXPECT_EQ(Notes(song.GetTrack(2)), (std::vector<NoteAt>{{0, 10, 40}}));
}

} // namespace
