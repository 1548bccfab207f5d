#pragma once

#include "layout/SheetLayout.h"
#include "roll/RollNotes.h"

#include <cstdint>
#include <span>

// The piano roll's geometry in plain numbers: where the keyboard, the ruler,
// the note grid and the two lanes lie in the window's canvas, how ticks map
// to x and keys to y at the current zoom and scroll, and what a point hits.
// Rectangles are the sheet's (right/bottom exclusive); x and y are canvas
// pixels.
using RollRect = SheetRect;

enum class RollArea { kNone, kKeyboard, kRuler, kGrid, kVelocityLane, kControlLane, kLaneLabel };

struct RollHit {
    RollArea area = RollArea::kNone;
    uint32_t tick = 0; // the ruler, the grid and the lanes
    int key = -1;      // the keyboard and the grid
    int value = 0;     // the lanes, from 0 at the bottom to `max` at the top
};

class CRollLayout {
public:
    static constexpr int kKeys = 128;
    static constexpr int kMinKeyHeight = 4;
    static constexpr int kMaxKeyHeight = 40;

    struct Metrics {
        int keyboardWidth = 56;
        int rulerHeight = 34;
        int laneHeight = 72; // each lane
        int splitter = 4;    // between the grid and a lane
    };

    CRollLayout() = default;
    // `pixelsPerTick` > 0; `leftTick` is the tick at the grid's left edge,
    // `topPixel` how far the grid is scrolled down from key 127's top.
    CRollLayout(int width, int height, const Metrics& metrics, double pixelsPerTick, int keyHeight,
                double leftTick, int topPixel, bool showLanes = true);

    const Metrics& GetMetrics() const { return m_metrics; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    double PixelsPerTick() const { return m_pixelsPerTick; }
    int KeyHeight() const { return m_keyHeight; }
    double LeftTick() const { return m_leftTick; }
    int TopPixel() const { return m_topPixel; }

    RollRect Keyboard() const;
    RollRect Ruler() const;
    RollRect Grid() const;
    RollRect VelocityLane() const;
    RollRect ControlLane() const;
    // The label cells left of each lane (under the keyboard).
    RollRect VelocityLabel() const;
    RollRect ControlLabel() const;

    // x of a tick (may lie outside the grid; wide, so it never wraps).
    int64_t TickToX(uint64_t tick) const;
    // The tick at x, clamped to 0 .. 2^32 - 1.
    uint32_t XToTick(int x) const;
    // Top of a key's row (key 127 on top), and the key at y (clamped 0..127).
    int KeyTop(int key) const;
    int YToKey(int y) const;
    // The ticks the grid shows: [first, last).
    uint32_t FirstVisibleTick() const;
    uint32_t LastVisibleTick() const;
    // The highest `TopPixel` that still fills the grid with keys.
    int MaxTopPixel() const;

    // A lane value at y (min at the bottom, max at the top) and back.
    static int LaneValueAt(const RollRect& lane, int y, int min, int max);
    static int LaneY(const RollRect& lane, int value, int min, int max);

    RollHit HitTest(int x, int y, int controlMin = 0, int controlMax = 127) const;

    // The note drawn at a point of the grid and which part of it: the top
    // one (the last in `notes`) wins. Its ends are the outer few pixels of a
    // bar wide enough to keep a body between them.
    enum class NotePart { kNone, kBody, kStart, kEnd };
    struct NoteHit {
        int note = -1; // index into `notes`
        NotePart part = NotePart::kNone;
    };
    NoteHit FindNote(std::span<const RollNotes::Note> notes, int x, int y) const;
    // The note's bar: [x0, x1) at least one pixel wide, its key's row.
    RollRect NoteRect(const RollNotes::Note& note) const;

private:
    Metrics m_metrics;
    int m_width = 0;
    int m_height = 0;
    double m_pixelsPerTick = 1;
    int m_keyHeight = 12;
    double m_leftTick = 0;
    int m_topPixel = 0;
    bool m_showLanes = true;
};
