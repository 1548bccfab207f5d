#include "layout/SheetLayout.h"

namespace {

// Left edge and width of the six track columns (and their headers), in
// multiples of W plus pixels.
struct Column {
    int w;
    int px;
    int widthW;
    int widthPx;
};
constexpr Column kTrackColumns[6] = {
    {0, 0, 3, 4}, {3, 4, 3, 4}, {6, 8, 2, 4}, {8, 12, 4, 4}, {12, 16, 3, 4}, {15, 20, 12, 4},
};

// Floor division, so that points above or left of the origin fall into row or
// column -1 rather than 0.
int FloorDiv(int a, int b) {
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

} // namespace

int SheetScrollRange::Clamp(int64_t pos) const {
    return static_cast<int>(std::clamp<int64_t>(pos, min, Last()));
}

SheetRect CSheetLayout::CellRect(int kind, int row, int column, int clientWidth,
                                 int clientHeight) const {
    const int w = m_w;
    const int r = R();
    auto at = [&](int rowTop, int left, int width) {
        return SheetRect{left, rowTop, left + width, rowTop + r};
    };
    const int trackTop = (row + 3) * r;
    switch (kind) {
    case kCellTitleLabel:
    case kCellCopyLabel:
        return at(kind == kCellTitleLabel ? 0 : r, 0, 5 * w + 4);
    case kCellTitle:
    case kCellCopyright:
        return at(kind == kCellTitle ? 0 : r, 5 * w + 4, 18 * w + 17);
    case kCellSysLabel:
    case kCellCondLabel:
        return at(kind == kCellSysLabel ? 0 : r, 23 * w + 21, 4 * w + 4);
    case kCellMarkers:
    case kCellTimeSigs:
    case kCellRuler: {
        const int top = kind == kCellMarkers ? 0 : kind == kCellTimeSigs ? r : 2 * r;
        return {X0(), top, clientWidth, top + r};
    }
    case kCellHeaderLeft:
        return at(2 * r, 0, X0());
    case kCellHeaderDev:
    case kCellHeaderNo:
    case kCellHeaderCh:
    case kCellHeaderPlay:
    case kCellHeaderKey:
    case kCellHeaderName: {
        const Column& c = kTrackColumns[kind - kCellHeaderDev];
        return at(2 * r, c.w * w + c.px, c.widthW * w + c.widthPx);
    }
    case kCellSeparator:
        return {27 * w + 24, 2 * r, 27 * w + 25, clientHeight};
    case kCellTrackNumber:
    case kCellPort:
    case kCellChannel:
    case kCellPlayMode:
    case kCellKeyShift:
    case kCellTrackName: {
        const Column& c = kTrackColumns[kind - kCellTrackNumber];
        return at(trackTop, c.w * w + c.px, c.widthW * w + c.widthPx);
    }
    case kCellMeasure:
        return at(trackTop, X0() + column * CellWidth(), CellWidth());
    case kCellTrackGrid:
        return {X0(), trackTop, clientWidth, trackTop + r};
    case kCellGrid:
        return {X0(), 3 * r, clientWidth, clientHeight};
    default:
        return {};
    }
}

SheetHit CSheetLayout::HitTest(int x, int y, int32_t h, int v, int trackCount) const {
    SheetHit hit;
    const int r = FloorDiv(y, R());
    if (r < 0 || x < 0)
        return hit;
    if (x >= X0()) {
        // The grid part. (A point on the grid's first pixel column counts as
        // measure column 0, which the candidate list below would give too.)
        hit.column = (x - X0()) / CellWidth();
        hit.kind = r == 0   ? kCellMarkers
                   : r == 1 ? kCellTimeSigs
                   : r == 2 ? kCellRuler
                            : kCellMeasure;
        if (r >= 3)
            hit.row = r - 3;
    } else {
        static constexpr int kRow0[] = {kCellTitleLabel, kCellTitle, kCellSysLabel};
        static constexpr int kRow1[] = {kCellCopyLabel, kCellCopyright, kCellCondLabel};
        static constexpr int kRow2[] = {kCellHeaderDev,  kCellHeaderNo,  kCellHeaderCh,
                                        kCellHeaderPlay, kCellHeaderKey, kCellHeaderName,
                                        kCellSeparator};
        static constexpr int kTrackRow[] = {kCellTrackNumber, kCellPort,     kCellChannel,
                                            kCellPlayMode,    kCellKeyShift, kCellTrackName,
                                            kCellSeparator};
        auto tryKinds = [&](const auto& kinds, int row) {
            for (int kind : kinds) {
                // The rectangles of these kinds end left of the grid, so any
                // client size that reaches x will do.
                if (CellRect(kind, row, 0, x + 1, y + 1).Contains(x, y)) {
                    hit.kind = kind;
                    return;
                }
            }
        };
        if (r == 0)
            tryKinds(kRow0, 0);
        else if (r == 1)
            tryKinds(kRow1, 0);
        else if (r == 2)
            tryKinds(kRow2, 0);
        else {
            hit.row = r - 3;
            tryKinds(kTrackRow, hit.row);
        }
    }
    if (hit.row >= 0) {
        const int64_t track = static_cast<int64_t>(v) + hit.row;
        if (track >= trackCount) {
            hit.kind = kCellBelowTracks;
            hit.track = -1;
        } else {
            hit.track = static_cast<int>(track);
        }
    }
    if (hit.column >= 0)
        hit.measure = static_cast<int32_t>(
            std::min<int64_t>(static_cast<int64_t>(h) + hit.column, INT32_MAX));
    return hit;
}

int CSheetLayout::VisibleColumns(int clientWidth) const {
    return clientWidth > X0() ? (clientWidth - X0() - 1) / CellWidth() + 1 : 0;
}

int CSheetLayout::VisibleRows(int clientHeight) const {
    return clientHeight > GridTop() ? (clientHeight - GridTop() - 1) / R() + 1 : 0;
}

SheetScrollRange CSheetLayout::HorizontalRange(int32_t lastMeasure, int clientWidth) const {
    const int64_t max = std::min<int64_t>(static_cast<int64_t>(lastMeasure) + 4, INT32_MAX);
    return {0, static_cast<int>(max), std::max(0, (clientWidth - X0()) / CellWidth())};
}

SheetScrollRange CSheetLayout::VerticalRange(int trackCount, int clientHeight) const {
    return {1, trackCount - 1, std::max(0, (clientHeight - GridTop()) / R())};
}

SheetRect CSheetLayout::SelectionRect(const SheetSelection& sel, int32_t h, int v) const {
    const int64_t cw = CellWidth();
    const int64_t left = X0() + (static_cast<int64_t>(sel.LeftMeasure()) - h) * cw;
    const int64_t right = X0() + (static_cast<int64_t>(sel.RightMeasure()) - h + 1) * cw;
    const int64_t top = GridTop() + (static_cast<int64_t>(sel.TopTrack()) - v) * R();
    const int64_t bottom = GridTop() + (static_cast<int64_t>(sel.BottomTrack()) - v + 1) * R();
    // Far-away edges are pinned just outside any client area.
    auto pin = [](int64_t p) {
        return static_cast<int>(std::clamp<int64_t>(p, -(1 << 24), 1 << 24));
    };
    return {pin(left), pin(top), pin(right), pin(bottom)};
}

SheetRect CSheetLayout::TrackDragRect(int y) const {
    const int top = y - R() / 2;
    return {0, top, 3 * m_w + 4, top + R()};
}

int CSheetLayout::TrackMoveTarget(int y, int v, int trackCount) const {
    // The dragged rectangle's top decides: on the lower half of a row the
    // track goes after that row's track, on the upper half before it. Above
    // the track rows it goes to the top. (On the upper half of the first
    // visible row it goes before that row's track, not to the top of the
    // song: otherwise a mere click on the number of the first visible track
    // of a scrolled sheet would move that track to the top.)
    int target = 1;
    if (y >= GridTop())
        target = v + FloorDiv(y - R() / 2 - GridTop(), R()) + 1;
    // A release below the last track puts the track at the end.
    return std::clamp(target, 1, std::max(trackCount, 1));
}
