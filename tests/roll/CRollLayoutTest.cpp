#include "roll/CRollLayout.h"
#include "roll/RollEdits.h"
#include "roll/RollNotes.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// 800 x 600 canvas, 0.1 px per tick, 10 px keys, scrolled to tick 1000 and
// 300 px down from key 127.
CRollLayout MakeLayout() {
    return CRollLayout(800, 600, CRollLayout::Metrics{}, 0.1, 10, 1000, 300);
}

TEST(CRollLayout, AreasTileTheCanvasAndMapTicksAndKeysBothWays) {
    const CRollLayout layout = MakeLayout();
    const auto m = layout.GetMetrics();
    EXPECT_EQ(layout.Grid().left, m.keyboardWidth);
    EXPECT_EQ(layout.Grid().top, m.rulerHeight);
    EXPECT_EQ(layout.ControlLane().bottom, 600);
    EXPECT_EQ(layout.VelocityLane().top, layout.Grid().bottom + m.splitter);
    EXPECT_EQ(layout.Keyboard().bottom, layout.Grid().bottom);

    EXPECT_EQ(layout.TickToX(1000), m.keyboardWidth);
    EXPECT_EQ(layout.TickToX(2000), m.keyboardWidth + 100);
    // Ten ticks per pixel: a pixel maps to its first tick and back.
    for (int x : {m.keyboardWidth, 57, 431, 799})
        EXPECT_EQ(layout.TickToX(layout.XToTick(x)), x);
    EXPECT_EQ(layout.XToTick(static_cast<int>(layout.TickToX(4567))), 4560u);
    EXPECT_EQ(layout.XToTick(-100000), 0u); // clamped, never wrapped
    EXPECT_EQ(layout.FirstVisibleTick(), 1000u);

    // Key 127's row starts 300 px above the grid's top; key 97 is at it.
    EXPECT_EQ(layout.KeyTop(97), layout.Grid().top);
    EXPECT_EQ(layout.YToKey(layout.Grid().top), 97);
    EXPECT_EQ(layout.YToKey(layout.Grid().top + 9), 97);
    EXPECT_EQ(layout.YToKey(layout.Grid().top + 10), 96);
    EXPECT_EQ(layout.MaxTopPixel(), 1280 - layout.Grid().Height());

    // Without lanes the grid takes the whole height.
    const CRollLayout bare(800, 600, m, 0.1, 10, 0, 0, false);
    EXPECT_EQ(bare.Grid().bottom, 600);
    EXPECT_EQ(bare.HitTest(400, 599).area, RollArea::kGrid);
}

TEST(CRollLayout, HitTestNamesTheAreaWithItsTickKeyAndLaneValue) {
    const CRollLayout layout = MakeLayout();
    const RollRect vel = layout.VelocityLane();
    const RollRect ctl = layout.ControlLane();
    struct Case {
        int x, y;
        RollArea area;
    } cases[] = {
        {10, 5, RollArea::kNone},
        {200, 5, RollArea::kRuler},
        {200, 100, RollArea::kGrid},
        {10, 100, RollArea::kKeyboard},
        {200, vel.top + 1, RollArea::kVelocityLane},
        {200, ctl.top + 1, RollArea::kControlLane},
        {10, ctl.top + 1, RollArea::kLaneLabel},
        {200, vel.bottom, RollArea::kNone}, // the splitter
    };
    for (const auto& c : cases)
        EXPECT_EQ(layout.HitTest(c.x, c.y).area, c.area) << c.x << "," << c.y;
    EXPECT_EQ(layout.HitTest(200, 100).tick, layout.XToTick(200));
    // Lane values run from the bottom (min) to the top (max) and back.
    EXPECT_EQ(layout.HitTest(200, vel.bottom - 2).value, 0);
    EXPECT_EQ(layout.HitTest(200, vel.top + 1).value, 127);
    EXPECT_EQ(layout.HitTest(200, ctl.top + 1, 0, 16383).value, 16383);
    // More values than pixels: the value a pixel gives is drawn at that pixel.
    for (int y = vel.top + 1; y < vel.bottom - 1; ++y)
        EXPECT_EQ(CRollLayout::LaneY(vel, CRollLayout::LaneValueAt(vel, y, 0, 127), 0, 127), y);
}

TEST(CRollLayout, FindNoteTakesTheTopNoteAndItsEnds) {
    const CRollLayout layout = MakeLayout();
    // Key 90 lies in view; a 1,000-tick note is 100 px wide.
    std::vector<RollNotes::Note> notes = {{0, 1500, 1000, 90, 100}, {1, 2000, 1000, 90, 100}};
    const int y = layout.KeyTop(90) + 5;
    const int x0 = static_cast<int>(layout.TickToX(1500));
    EXPECT_EQ(layout.FindNote(notes, x0 + 1, y).part, CRollLayout::NotePart::kStart);
    EXPECT_EQ(layout.FindNote(notes, x0 + 20, y).part, CRollLayout::NotePart::kBody);
    EXPECT_EQ(layout.FindNote(notes, x0 + 20, y).note, 0);
    // Where both lie, the later one, drawn over the first, is hit.
    EXPECT_EQ(layout.FindNote(notes, x0 + 60, y).note, 1);
    EXPECT_EQ(layout.FindNote(notes, x0 + 148, y).part, CRollLayout::NotePart::kEnd);
    EXPECT_EQ(layout.FindNote(notes, x0 + 160, y).note, -1);
    EXPECT_EQ(layout.FindNote(notes, x0 + 20, y + 10).note, -1); // the key below
    // A note one pixel wide is all body.
    notes = {{0, 1500, 1, 90, 100}};
    EXPECT_EQ(layout.FindNote(notes, x0, y).part, CRollLayout::NotePart::kBody);
}

TEST(RollNotes, CollectFindsNotesSoundingIntoTheRangeAndTheLaneValueInForce) {
    CMidiEvent cc;
    cc.status = 0xB0;
    cc.data1 = 7;
    cc.data2 = 90;
    std::vector<CMidiEvent> events = {
        RollEdits::MakeNote(0, 60, 5000, 100, 0), // sounds into the range
        cc,
        RollEdits::MakeNote(100, 62, 50, 100, 0), // over before it
        RollEdits::MakeNote(2000, 64, 10, 100, 0),
        RollEdits::MakeNote(3000, 65, 10, 100, 0), // at its end: outside
    };
    events[1].time = 10;
    std::vector<RollNotes::Note> notes;
    RollNotes::Collect(events, 1000, 3000, RollNotes::MaxLength(events), notes);
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[0].index, 0u);
    EXPECT_EQ(notes[1].key, 64);

    std::vector<RollNotes::LanePoint> points;
    RollNotes::CollectLane(events, LaneSubject{LaneSubject::kControl, 7}, 1000, 3000, points);
    ASSERT_EQ(points.size(), 1u);
    EXPECT_EQ(points[0].value, 90);
    RollNotes::CollectLane(events, LaneSubject{LaneSubject::kControl, 10}, 0, 3000, points);
    EXPECT_TRUE(points.empty());
}

} // namespace
