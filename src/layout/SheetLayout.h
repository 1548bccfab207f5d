#pragma once

#include <algorithm>
#include <cstdint>

// The cell kinds of the track sheet. Every rectangle of the sheet is one of
// them; the numbers are those of hit records and repaint requests.
enum SheetCellKind : int {
    kCellNone = -1,
    kCellTitleLabel = 0,  // "TITLE"
    kCellTitle = 1,       // song title (name of track 0)
    kCellSysLabel = 2,    // "SYS."
    kCellMarkers = 3,     // marker strip
    kCellCopyLabel = 4,   // "COPY."
    kCellCopyright = 5,   // copyright text
    kCellCondLabel = 6,   // "COND"
    kCellTimeSigs = 7,    // time-signature strip
    kCellHeaderLeft = 8,  // left part of the header row (a bound only)
    kCellHeaderDev = 9,   // "DEV"
    kCellHeaderNo = 10,   // "No."
    kCellHeaderCh = 11,   // "Ch"
    kCellHeaderPlay = 12, // "PLAY"
    kCellHeaderKey = 13,  // "KEY"
    kCellHeaderName = 14, // "Track Name"
    kCellRuler = 15,      // measure ruler
    kCellSeparator = 16,  // 1-pixel column between track columns and grid
    kCellTrackNumber = 17,
    kCellPort = 18,
    kCellChannel = 19,
    kCellPlayMode = 20,
    kCellKeyShift = 21,
    kCellTrackName = 22,
    kCellMeasure = 23,     // one measure of one track
    kCellTrackGrid = 24,   // the grid part of one track row
    kCellGrid = 25,        // the whole grid below the header rows
    kCellBelowTracks = 26, // hit-test result only
};

// A pixel rectangle; right and bottom are exclusive.
struct SheetRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool IsEmpty() const { return right <= left || bottom <= top; }
    bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
    bool Intersects(const SheetRect& o) const {
        return !IsEmpty() && !o.IsEmpty() && left < o.right && o.left < right && top < o.bottom &&
               o.top < bottom;
    }
    SheetRect Intersected(const SheetRect& o) const {
        return {std::max(left, o.left), std::max(top, o.top), std::min(right, o.right),
                std::min(bottom, o.bottom)};
    }
    bool operator==(const SheetRect&) const = default;
};

// What a point of the sheet is over.
struct SheetHit {
    int kind = kCellNone;
    int row = -1;         // track row counted from the first visible one; -1 otherwise
    int column = -1;      // measure column counted from the first visible one; -1 outside the grid
    int track = -1;       // track index; -1 if none
    int32_t measure = -1; // measure index; -1 if none

    bool operator==(const SheetHit&) const = default;
};

// A scroll bar's range as the sheet sets it: positions min..max with a page
// of `page` units (the highest position a scroll can reach is max - page + 1).
struct SheetScrollRange {
    int min = 0;
    int max = 0;
    int page = 0;

    // `pos` moved into min .. max - page + 1 (min when that is empty).
    int Clamp(int64_t pos) const;
    // The highest position a scroll can reach.
    int Last() const { return std::max(min, max - std::max(page - 1, 0)); }
};

// The tracks x measures a selection covers; either end may be the larger.
struct SheetSelection {
    int firstTrack = 1;
    int lastTrack = 1;
    int32_t firstMeasure = 0;
    int32_t lastMeasure = 0;

    int TopTrack() const { return std::min(firstTrack, lastTrack); }
    int BottomTrack() const { return std::max(firstTrack, lastTrack); }
    int32_t LeftMeasure() const { return std::min(firstMeasure, lastMeasure); }
    int32_t RightMeasure() const { return std::max(firstMeasure, lastMeasure); }
    bool operator==(const SheetSelection&) const = default;
};

// The sheet's geometry: every rectangle is arithmetic on two font metrics,
// W (width of a half-width character) and H (character height), in pixels.
// Client sizes are those of the sheet's drawing area.
class CSheetLayout {
public:
    // Width of the selection frame's lines, in pixels, inside its rectangle:
    // they lie on the gaps around the cells' fills.
    static constexpr int kSelectionLine = 2;

    CSheetLayout(int charWidth, int charHeight)
        : m_w(std::max(charWidth, 1)), m_h(std::max(charHeight, 1)) {}

    int W() const { return m_w; }
    int H() const { return m_h; }
    int R() const { return m_h + 4; }             // every row's height
    int X0() const { return 27 * m_w + 25; }      // left edge of the measure grid
    int CellWidth() const { return 2 * m_w + 4; } // one measure column
    int GridTop() const { return 3 * R(); }       // top of the first track row

    // The rectangle of a cell. `row` counts track rows from the first visible
    // one (track-row kinds), `column` measure columns from the first visible
    // one (kind 23). Empty for kind 26 and unknown kinds.
    SheetRect CellRect(int kind, int row, int column, int clientWidth, int clientHeight) const;

    // What the point (x, y) is over, with the scroll positions h (first
    // visible measure) and v (track shown in the first track row).
    SheetHit HitTest(int x, int y, int32_t h, int v, int trackCount) const;

    // Measure columns 0..n-1 of which any part is visible (the last may be cut).
    int VisibleColumns(int clientWidth) const;
    // Track rows 0..n-1 that start inside the client height.
    int VisibleRows(int clientHeight) const;

    SheetScrollRange HorizontalRange(int32_t lastMeasure, int clientWidth) const;
    SheetScrollRange VerticalRange(int trackCount, int clientHeight) const;

    // The selection frame before clipping to the grid area.
    SheetRect SelectionRect(const SheetSelection& sel, int32_t h, int v) const;

    // The dashed rectangle that follows the pointer while a track is dragged:
    // the size of a track-number cell, centred on y.
    SheetRect TrackDragRect(int y) const;
    // Where a track dragged by its number cell goes when released at y: the
    // index of the track it is placed before (trackCount: after the last).
    int TrackMoveTarget(int y, int v, int trackCount) const;

private:
    int m_w;
    int m_h;
};
