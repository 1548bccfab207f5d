/*
 * Computes the piano roll's rectangles and coordinate conversions from one set of numbers: the
 * canvas size, the metrics, the zoom, the key height and the scroll. The ruler sits on top and the
 * grid below it; the velocity and control lanes sit under the grid, each preceded by a splitter,
 * while the keyboard and the lane labels fill the left column. Each rectangle method recomputes
 * from Grid, so they stay consistent. HitTest and FindNote build on these conversions.
 */
#include "roll/CRollLayout.h"

#include <algorithm>
#include <cmath>
#include <limits>

// Sizes below 0 become 0, a zoom that is not positive (or NaN) becomes 1, the key height is
// clamped to 4..40, and the scroll values are kept at 0 or above; topPixel is not limited to
// MaxTopPixel here.
CRollLayout::CRollLayout(int width, int height, const Metrics& metrics, double pixelsPerTick,
                         int keyHeight, double leftTick, int topPixel, bool showLanes)
    : m_metrics(metrics), m_width(std::max(0, width)), m_height(std::max(0, height)),
      m_pixelsPerTick(pixelsPerTick > 0 ? pixelsPerTick : 1),
      m_keyHeight(std::clamp(keyHeight, kMinKeyHeight, kMaxKeyHeight)),
      m_leftTick(std::max(0.0, leftTick)), m_topPixel(std::max(0, topPixel)),
      m_showLanes(showLanes) {}

RollRect CRollLayout::Ruler() const {
    return {m_metrics.keyboardWidth, 0, m_width, std::min(m_height, m_metrics.rulerHeight)};
}

RollRect CRollLayout::Grid() const {
    const int lanes = m_showLanes ? 2 * (m_metrics.laneHeight + m_metrics.splitter) : 0;
    const int top = std::min(m_height, m_metrics.rulerHeight);
    // The grid keeps at least a few rows when the window is low.
    const int bottom = std::max(top + std::min(m_height - top, 3 * m_keyHeight), m_height - lanes);
    return {m_metrics.keyboardWidth, top, m_width, std::min(bottom, m_height)};
}

RollRect CRollLayout::Keyboard() const {
    const RollRect grid = Grid();
    return {0, grid.top, m_metrics.keyboardWidth, grid.bottom};
}

RollRect CRollLayout::VelocityLane() const {
    if (!m_showLanes)
        return {m_metrics.keyboardWidth, m_height, m_width, m_height};
    const int top = std::min(m_height, Grid().bottom + m_metrics.splitter);
    return {m_metrics.keyboardWidth, top, m_width, std::min(m_height, top + m_metrics.laneHeight)};
}

RollRect CRollLayout::ControlLane() const {
    if (!m_showLanes)
        return {m_metrics.keyboardWidth, m_height, m_width, m_height};
    const int top = std::min(m_height, VelocityLane().bottom + m_metrics.splitter);
    return {m_metrics.keyboardWidth, top, m_width, std::min(m_height, top + m_metrics.laneHeight)};
}

RollRect CRollLayout::VelocityLabel() const {
    const RollRect lane = VelocityLane();
    return {0, lane.top, m_metrics.keyboardWidth, lane.bottom};
}

RollRect CRollLayout::ControlLabel() const {
    const RollRect lane = ControlLane();
    return {0, lane.top, m_metrics.keyboardWidth, lane.bottom};
}

int64_t CRollLayout::TickToX(uint64_t tick) const {
    const double x = (static_cast<double>(tick) - m_leftTick) * m_pixelsPerTick;
    const double limit = 1e15;
    // The value is clamped to ±1e15 before the cast so that it cannot overflow int64, and floored
    // so that ticks left of leftTick round further left. For example, with leftTick 100 and zoom
    // 0.5, tick 480 gives 56 + 190 = 246.
    return m_metrics.keyboardWidth + static_cast<int64_t>(std::floor(std::clamp(x, -limit, limit)));
}

uint32_t CRollLayout::XToTick(int x) const {
    const double tick = m_leftTick + (x - m_metrics.keyboardWidth) / m_pixelsPerTick;
    // The 1e-9 nudge absorbs rounding error: with zoom 0.1, three pixels give 29.999999999999996,
    // which would floor to 29 instead of 30.
    return static_cast<uint32_t>(
        std::clamp(std::floor(tick + 1e-9), 0.0, double(std::numeric_limits<uint32_t>::max())));
}

int CRollLayout::KeyTop(int key) const {
    // Key 127 is row 0. With grid top 34, no scroll and 12-pixel keys, key 60 starts at 34 + 67 *
    // 12 = 838.
    return Grid().top - m_topPixel + (kKeys - 1 - key) * m_keyHeight;
}

int CRollLayout::YToKey(int y) const {
    const int offset = y - Grid().top + m_topPixel;
    // Points above the first row give row -1, which clamps to key 127; points far below clamp to
    // key 0.
    const int row = offset >= 0 ? offset / m_keyHeight : -1;
    return std::clamp(kKeys - 1 - row, 0, kKeys - 1);
}

uint32_t CRollLayout::FirstVisibleTick() const {
    return XToTick(m_metrics.keyboardWidth);
}

uint32_t CRollLayout::LastVisibleTick() const {
    const uint32_t last = XToTick(std::max(m_width, m_metrics.keyboardWidth + 1));
    // One is added so that the range is exclusive, saturating at the largest tick. The x used is
    // at least keyboardWidth + 1, so a grid with no width still spans one pixel.
    return last == std::numeric_limits<uint32_t>::max() ? last : last + 1;
}

int CRollLayout::MaxTopPixel() const {
    // For example, 128 keys of 12 pixels are 1536 pixels; with a 414-pixel grid the result is
    // 1122, and it is 0 whenever every key fits.
    return std::max(0, kKeys * m_keyHeight - Grid().Height());
}

int CRollLayout::LaneValueAt(const RollRect& lane, int y, int min, int max) {
    const int inner = std::max(1, lane.Height() - 3);
    const int fromBottom = lane.bottom - 2 - y;
    // Values are spread from bottom - 2 upward over height - 3 pixels, with rounding. For a
    // 72-pixel lane with bottom 522, inner is 69: y = 520 gives min, and y = 451 gives (69 * 127 +
    // 34) / 69 = 127.
    const int64_t value = min + (int64_t{fromBottom} * (max - min) + inner / 2) / inner;
    return static_cast<int>(std::clamp<int64_t>(value, min, max));
}

int CRollLayout::LaneY(const RollRect& lane, int value, int min, int max) {
    const int inner = std::max(1, lane.Height() - 3);
    const int range = std::max(1, max - min);
    // The inverse of LaneValueAt, with the same rounding: with the lane above, value 127 gives 520
    // - (8763 + 63) / 127 = 451. A range of zero is treated as 1.
    return lane.bottom - 2 - static_cast<int>((int64_t{value - min} * inner + range / 2) / range);
}

RollHit CRollLayout::HitTest(int x, int y, int controlMin, int controlMax) const {
    RollHit hit;
    // Areas are tested in this order and the first match wins. The corner above the keyboard and
    // left of the ruler matches none of them and stays kNone.
    if (Ruler().Contains(x, y)) {
        hit.area = RollArea::kRuler;
        hit.tick = XToTick(x);
    } else if (Grid().Contains(x, y)) {
        hit.area = RollArea::kGrid;
        hit.tick = XToTick(x);
        hit.key = YToKey(y);
    } else if (Keyboard().Contains(x, y)) {
        hit.area = RollArea::kKeyboard;
        hit.key = YToKey(y);
    } else if (VelocityLane().Contains(x, y)) {
        hit.area = RollArea::kVelocityLane;
        hit.tick = XToTick(x);
        // The velocity lane always maps 0..127; only the control lane uses the caller's range.
        hit.value = LaneValueAt(VelocityLane(), y, 0, 127);
    } else if (ControlLane().Contains(x, y)) {
        hit.area = RollArea::kControlLane;
        hit.tick = XToTick(x);
        hit.value = LaneValueAt(ControlLane(), y, controlMin, controlMax);
    } else if (VelocityLabel().Contains(x, y) || ControlLabel().Contains(x, y)) {
        hit.area = RollArea::kLaneLabel;
    }
    return hit;
}

RollRect CRollLayout::NoteRect(const RollNotes::Note& note) const {
    const int64_t x0 = TickToX(note.start);
    // A zero-length note still gets one pixel. Both ends are clamped to ±2^28 so that they fit in
    // an int.
    const int64_t x1 = std::max(x0 + 1, TickToX(note.End()));
    const int top = KeyTop(note.key);
    const auto clampX = [](int64_t x) {
        return static_cast<int>(std::clamp<int64_t>(x, -(1 << 28), 1 << 28));
    };
    return {clampX(x0), top, clampX(x1), top + m_keyHeight};
}

CRollLayout::NoteHit CRollLayout::FindNote(std::span<const RollNotes::Note> notes, int x,
                                           int y) const {
    if (!Grid().Contains(x, y))
        return {};
    const int key = YToKey(y);
    // The loop walks backwards so that a later note, which is drawn on top, wins.
    for (std::size_t i = notes.size(); i-- > 0;) {
        if (notes[i].key != key)
            continue;
        const RollRect r = NoteRect(notes[i]);
        if (x < r.left || x >= r.right)
            continue;
        // The ends are each min(5, width / 3) pixels wide: a 30-pixel bar has 5-pixel ends, a
        // 9-pixel bar 3-pixel ends, and a 2-pixel bar none, so it is all body.
        const int edge = std::min(5, r.Width() / 3);
        NotePart part = NotePart::kBody;
        if (x < r.left + edge)
            part = NotePart::kStart;
        else if (x >= r.right - edge)
            part = NotePart::kEnd;
        return {static_cast<int>(i), part};
    }
    return {};
}
