#include "layout/SheetLayout.h"

#include <gtest/gtest.h>

namespace {

// The metrics every expectation below is worked out for.
const CSheetLayout kLayout(8, 12);
constexpr int kClientW = 800;
constexpr int kClientH = 600;

TEST(SheetLayout, MetricsFollowTheFont) {
    EXPECT_EQ(kLayout.R(), 16);
    EXPECT_EQ(kLayout.X0(), 241);
    EXPECT_EQ(kLayout.CellWidth(), 20);
    EXPECT_EQ(kLayout.GridTop(), 48);
    const CSheetLayout wide(10, 20);
    EXPECT_EQ(wide.R(), 24);
    EXPECT_EQ(wide.X0(), 295);
    EXPECT_EQ(wide.CellWidth(), 24);
}

TEST(SheetLayout, EveryCellKindHasItsRectangle) {
    struct Case {
        int kind, row, column;
        SheetRect rect;
    };
    const Case cases[] = {
        {kCellTitleLabel, 0, 0, {0, 0, 44, 16}},
        {kCellTitle, 0, 0, {44, 0, 205, 16}},
        {kCellSysLabel, 0, 0, {205, 0, 241, 16}},
        {kCellMarkers, 0, 0, {241, 0, 800, 16}},
        {kCellCopyLabel, 0, 0, {0, 16, 44, 32}},
        {kCellCopyright, 0, 0, {44, 16, 205, 32}},
        {kCellCondLabel, 0, 0, {205, 16, 241, 32}},
        {kCellTimeSigs, 0, 0, {241, 16, 800, 32}},
        {kCellHeaderLeft, 0, 0, {0, 32, 241, 48}},
        {kCellHeaderDev, 0, 0, {0, 32, 28, 48}},
        {kCellHeaderNo, 0, 0, {28, 32, 56, 48}},
        {kCellHeaderCh, 0, 0, {56, 32, 76, 48}},
        {kCellHeaderPlay, 0, 0, {76, 32, 112, 48}},
        {kCellHeaderKey, 0, 0, {112, 32, 140, 48}},
        {kCellHeaderName, 0, 0, {140, 32, 240, 48}},
        {kCellRuler, 0, 0, {241, 32, 800, 48}},
        {kCellSeparator, 0, 0, {240, 32, 241, 600}},
        {kCellTrackNumber, 0, 0, {0, 48, 28, 64}},
        {kCellTrackNumber, 2, 0, {0, 80, 28, 96}},
        {kCellPort, 0, 0, {28, 48, 56, 64}},
        {kCellChannel, 0, 0, {56, 48, 76, 64}},
        {kCellPlayMode, 0, 0, {76, 48, 112, 64}},
        {kCellKeyShift, 0, 0, {112, 48, 140, 64}},
        {kCellTrackName, 1, 0, {140, 64, 240, 80}},
        {kCellMeasure, 0, 0, {241, 48, 261, 64}},
        {kCellMeasure, 1, 2, {281, 64, 301, 80}},
        {kCellTrackGrid, 3, 0, {241, 96, 800, 112}},
        {kCellGrid, 0, 0, {241, 48, 800, 600}},
        {kCellBelowTracks, 0, 0, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kLayout.CellRect(c.kind, c.row, c.column, kClientW, kClientH), c.rect)
            << "kind " << c.kind << " row " << c.row;
    // The headers stand exactly above the track columns.
    for (int i = 0; i < 6; ++i) {
        const SheetRect head = kLayout.CellRect(kCellHeaderDev + i, 0, 0, kClientW, kClientH);
        const SheetRect cell = kLayout.CellRect(kCellTrackNumber + i, 0, 0, kClientW, kClientH);
        EXPECT_EQ(head.left, cell.left);
        EXPECT_EQ(head.right, cell.right);
    }
}

TEST(SheetLayout, HitTestFindsEveryKind) {
    // Scrolled to measure 10 and track 1 of tracks 0..4: rows 0..3 are tracks 1..4.
    struct Case {
        int x, y;
        SheetHit hit;
    };
    const Case cases[] = {
        {0, 0, {kCellTitleLabel, -1, -1, -1, -1}},    {43, 15, {kCellTitleLabel, -1, -1, -1, -1}},
        {44, 0, {kCellTitle, -1, -1, -1, -1}},        {205, 5, {kCellSysLabel, -1, -1, -1, -1}},
        {240, 5, {kCellSysLabel, -1, -1, -1, -1}},    {241, 5, {kCellMarkers, -1, 0, -1, 10}},
        {261, 5, {kCellMarkers, -1, 1, -1, 11}},      {10, 20, {kCellCopyLabel, -1, -1, -1, -1}},
        {100, 20, {kCellCopyright, -1, -1, -1, -1}},  {220, 20, {kCellCondLabel, -1, -1, -1, -1}},
        {300, 20, {kCellTimeSigs, -1, 2, -1, 12}},    {5, 40, {kCellHeaderDev, -1, -1, -1, -1}},
        {30, 40, {kCellHeaderNo, -1, -1, -1, -1}},    {60, 40, {kCellHeaderCh, -1, -1, -1, -1}},
        {80, 40, {kCellHeaderPlay, -1, -1, -1, -1}},  {120, 40, {kCellHeaderKey, -1, -1, -1, -1}},
        {239, 40, {kCellHeaderName, -1, -1, -1, -1}}, {240, 40, {kCellSeparator, -1, -1, -1, -1}},
        {241, 47, {kCellRuler, -1, 0, -1, 10}},       {5, 50, {kCellTrackNumber, 0, -1, 1, -1}},
        {30, 63, {kCellPort, 0, -1, 1, -1}},          {60, 64, {kCellChannel, 1, -1, 2, -1}},
        {100, 50, {kCellPlayMode, 0, -1, 1, -1}},     {130, 50, {kCellKeyShift, 0, -1, 1, -1}},
        {200, 50, {kCellTrackName, 0, -1, 1, -1}},    {240, 50, {kCellSeparator, 0, -1, 1, -1}},
        {245, 50, {kCellMeasure, 0, 0, 1, 10}},       {799, 100, {kCellMeasure, 3, 27, 4, 37}},
        {250, 112, {kCellBelowTracks, 4, 0, -1, 10}}, {5, 500, {kCellBelowTracks, 28, -1, -1, -1}},
        {-1, 5, {kCellNone, -1, -1, -1, -1}},         {300, -1, {kCellNone, -1, -1, -1, -1}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kLayout.HitTest(c.x, c.y, 10, 1, 5), c.hit) << "at " << c.x << "," << c.y;
}

TEST(SheetLayout, VisibleColumnsAndRowsCountPartlyShownOnes) {
    EXPECT_EQ(kLayout.VisibleColumns(241), 0);
    EXPECT_EQ(kLayout.VisibleColumns(242), 1);
    EXPECT_EQ(kLayout.VisibleColumns(261), 1);
    EXPECT_EQ(kLayout.VisibleColumns(262), 2);
    EXPECT_EQ(kLayout.VisibleRows(48), 0);
    EXPECT_EQ(kLayout.VisibleRows(49), 1);
    EXPECT_EQ(kLayout.VisibleRows(64), 1);
    EXPECT_EQ(kLayout.VisibleRows(65), 2);
}

TEST(SheetLayout, ScrollRangesAndClamps) {
    // Five whole columns: measures 0..14 (last measure 10 + 4) of which 5 show.
    const SheetScrollRange h = kLayout.HorizontalRange(10, 241 + 5 * 20 + 7);
    EXPECT_EQ(h.min, 0);
    EXPECT_EQ(h.max, 14);
    EXPECT_EQ(h.page, 5);
    EXPECT_EQ(h.Clamp(100), 10);
    EXPECT_EQ(h.Clamp(-3), 0);

    const SheetScrollRange v = kLayout.VerticalRange(20, 48 + 4 * 16 + 5);
    EXPECT_EQ(v.min, 1);
    EXPECT_EQ(v.max, 19);
    EXPECT_EQ(v.page, 4);
    EXPECT_EQ(v.Clamp(100), 16);
    EXPECT_EQ(v.Clamp(0), 1);

    // Only the conductor track: the range is 1..0 and the position stays 1.
    const SheetScrollRange none = kLayout.VerticalRange(1, 600);
    EXPECT_EQ(none.max, 0);
    EXPECT_EQ(none.Clamp(5), 1);
    // A window too small for one column still scrolls over every measure.
    const SheetScrollRange narrow = kLayout.HorizontalRange(10, 100);
    EXPECT_EQ(narrow.page, 0);
    EXPECT_EQ(narrow.Clamp(20), 14);
}

TEST(SheetLayout, SelectionRectSpansItsEndsInEitherOrder) {
    const SheetSelection sel{3, 2, 5, 2};
    EXPECT_EQ(kLayout.SelectionRect(sel, 1, 2), (SheetRect{261, 48, 341, 80}));
    const SheetSelection reversed{2, 3, 2, 5};
    EXPECT_EQ(kLayout.SelectionRect(reversed, 1, 2), kLayout.SelectionRect(sel, 1, 2));
    // Scrolled past: the left edge lies left of the grid.
    EXPECT_LT(kLayout.SelectionRect(sel, 4, 2).left, kLayout.X0());
}

TEST(SheetLayout, TrackDragFollowsThePointerAndDropsBetweenRows) {
    EXPECT_EQ(kLayout.TrackDragRect(100), (SheetRect{0, 92, 28, 108}));
    // Tracks 1..4 in rows starting at 48, 64, 80, 96.
    struct Case {
        int y, target;
    };
    const Case cases[] = {
        {0, 1},   // above the grid: to the top
        {55, 1},  // upper half of the first row
        {56, 2},  // its lower half: after track 1
        {75, 3},  // lower half of track 2's row
        {90, 4},  // lower half of track 3's row
        {104, 5}, // lower half of the last row: append
        {500, 5}, // far below: append
    };
    for (const Case& c : cases)
        EXPECT_EQ(kLayout.TrackMoveTarget(c.y, 1, 5), c.target) << "y " << c.y;
    // Scrolled down by two tracks the rows show tracks 3..: the upper half of
    // the first row places before track 3 (a click there moves nothing);
    // above the rows still means the top.
    EXPECT_EQ(kLayout.TrackMoveTarget(56, 3, 9), 4);
    EXPECT_EQ(kLayout.TrackMoveTarget(50, 3, 9), 3);
    EXPECT_EQ(kLayout.TrackMoveTarget(47, 3, 9), 1);
}

} // namespace
