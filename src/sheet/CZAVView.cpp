/*
 * Draws a song as a sheet of tracks by measures inside a scroll area, and turns mouse, key,
 * context-menu and tooltip input into edits on the shared document. The horizontal bar's value is
 * the first visible measure and the vertical bar's value is the first visible track. CSheetLayout
 * does the geometry, and CSheetPainter paints from the view state held in m_state. After an edit
 * the document calls OnUpdate, which resets the scroll ranges, keeps the selection and current
 * track inside the song, and repaints only what the hint names. Commands arrive through the key
 * table and the command map; edit commands act on the rectangle-edit palette's range when that
 * palette is found, and on the sheet selection otherwise.
 */
#include "sheet/CZAVView.h"

#include "doc/CChildWindow.h"
#include "doc/CEditRangeSource.h"
#include "doc/CWindowContext.h"
#include "doc/CZAVDoc.h"
#include "doc/ZavClipboard.h"
#include "edit/TrackSteps.h"
#include "model/CEditRange.h"
#include "model/CSong.h"
#include "smf/CClipRange.h"
#include "text/SheetText.h"
#include "ui/CAccelTable.h"
#include "ui/CAsker.h"
#include "ui/CCommandRouter.h"
#include "ui/CEnvironment.h"
#include "ui/CommandIds.h"
#include "ui/QTr.h"
#include "util/Tr.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <QToolTip>

namespace {

// Label cells and track names behave like buttons: they look pressed while the mouse is down over
// them, and they open on release over the same cell.
bool IsLabel(int kind) {
    return kind == kCellTitleLabel || kind == kCellSysLabel || kind == kCellCopyLabel ||
           kind == kCellCondLabel;
}

} // namespace

// Registering with the document lets it call OnUpdate after edits; the destructor removes the view
// again.
CZAVView::CZAVView(CWindowContext& context, QWidget* parent)
    : QAbstractScrollArea(parent), m_context(context), m_doc(context.doc) {
    setObjectName(QStringLiteral("ZAVView"));
    setFocusPolicy(Qt::StrongFocus);
    // Every pixel is painted by the sheet; Qt need not clear first.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    // One step is one measure across and one track down; scrollContentsBy multiplies these steps
    // by the cell width or the row height to get pixels.
    horizontalScrollBar()->setSingleStep(1);
    verticalScrollBar()->setSingleStep(1);
    verticalScrollBar()->setRange(1, 1);
    m_doc.AddView(this);
    RecalcScrollRanges();
    // Paste and mix follow what the clipboard holds, whoever put it there.
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        connect(clipboard, &QClipboard::dataChanged, &m_context.router,
                &CCommandRouter::ScheduleUpdate);
}

CZAVView::~CZAVView() {
    m_doc.RemoveView(this);
}

// Built once and shared by every view. keyPressEvent consults it only after its own arrow and bare
// Insert handling; Ctrl+Insert and Shift+Insert still reach it, because a modifier sends that
// switch to its default.
const CAccelTable& CZAVView::GetKeyTable() {
    static const CAccelTable table{{
        {Qt::Key_C, Qt::ControlModifier, ID_EDIT_COPY},
        {Qt::Key_M, Qt::ControlModifier, ID_EDIT_MIX},
        {Qt::Key_N, Qt::ControlModifier, ID_FILE_NEW},
        {Qt::Key_O, Qt::ControlModifier, ID_FILE_OPEN},
        {Qt::Key_S, Qt::ControlModifier, ID_FILE_SAVE},
        {Qt::Key_V, Qt::ControlModifier, ID_EDIT_PASTE},
        {Qt::Key_Backspace, Qt::AltModifier, ID_EDIT_UNDO},
        {Qt::Key_Delete, Qt::NoModifier, ID_EDIT_DELETE},
        {Qt::Key_Delete, Qt::ShiftModifier, ID_EDIT_CUT},
        {Qt::Key_Insert, Qt::ControlModifier, ID_EDIT_COPY},
        {Qt::Key_Insert, Qt::ShiftModifier, ID_EDIT_PASTE},
        {Qt::Key_X, Qt::ControlModifier, ID_EDIT_CUT},
        {Qt::Key_Z, Qt::ControlModifier, ID_EDIT_UNDO},
        {Qt::Key_Y, Qt::ControlModifier, ID_EDIT_REDO},
        {Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier, ID_EDIT_REDO},
        {Qt::Key_R, Qt::ControlModifier, ID_TRACK_PIANO_ROLL},
        {Qt::Key_Home, Qt::NoModifier, ID_NEXT_WINDOW},
        {Qt::Key_End, Qt::NoModifier, ID_PREV_WINDOW},
    }};
    return table;
}

// Entries with a second id route to handlers that receive the command id, so one OnEditCopyCut
// serves copy, cut and delete, and one OnTool serves every tool id from volume to glissando.
const CCommandMap& CZAVView::GetCommandMap() const {
    static const CCommandMap map{{
        {ID_NEXT_WINDOW, &CZAVView::OnNextWindow},
        {ID_PREV_WINDOW, &CZAVView::OnPrevWindow},
        {ID_INDICATOR_OVR, nullptr, &CZAVView::OnUpdateIndicatorOvr},
        {ID_EDIT_COPY, ID_EDIT_COPY, &CZAVView::OnEditCopyCut, &CZAVView::OnUpdateEditCopyCut},
        {ID_EDIT_CUT, ID_EDIT_CUT, &CZAVView::OnEditCopyCut, &CZAVView::OnUpdateEditCopyCut},
        {ID_EDIT_DELETE, ID_EDIT_DELETE, &CZAVView::OnEditCopyCut, &CZAVView::OnUpdateEditCopyCut},
        {ID_EDIT_PASTE, ID_EDIT_PASTE, &CZAVView::OnEditPaste, &CZAVView::OnUpdateEditPaste},
        {ID_EDIT_MIX, ID_EDIT_MIX, &CZAVView::OnEditPaste, &CZAVView::OnUpdateEditPaste},
        {ID_TRACK_ADD, &CZAVView::OnTrackAdd},
        {ID_TRACK_DELETE, &CZAVView::OnTrackDelete, &CZAVView::OnUpdateTrackCommand},
        {ID_TRACK_EDIT, &CZAVView::OnTrackEdit, &CZAVView::OnUpdateTrackCommand},
        {ID_TRACK_PIANO_ROLL, &CZAVView::OnTrackPianoRoll, &CZAVView::OnUpdateTrackPianoRoll},
        {ID_TRACK_PROPERTY, &CZAVView::OnTrackProperty, &CZAVView::OnUpdateTrackCommand},
        {ID_SMF_PROPERTY, &CZAVView::OnSmfProperty},
        {ID_MEASURE_INSERT, &CZAVView::OnMeasureInsert},
        {ID_MEASURE_DELETE, &CZAVView::OnMeasureDelete},
        {ID_TOOL_VOLUME, ID_TOOL_GLISSANDO, &CZAVView::OnTool, &CZAVView::OnUpdateTool},
        {ID_RECT_EDIT, ID_RECT_EDIT, &CZAVView::OnTool, &CZAVView::OnUpdateTool},
        {ID_TOOL_QUANTIZE, ID_TOOL_QUANTIZE, &CZAVView::OnTool, &CZAVView::OnUpdateTool},
    }};
    return map;
}

// --- Geometry -----------------------------------------------------------

CSheetLayout CZAVView::GetLayout() const {
    // Metrics given to SetMetrics win only when both are positive; otherwise the environment's
    // character size sets the cell size.
    if (m_metricsW > 0 && m_metricsH > 0)
        return CSheetLayout(m_metricsW, m_metricsH);
    return CSheetLayout(m_context.env.GetCharWidth(), m_context.env.GetCharHeight());
}

void CZAVView::SetMetrics(int charWidth, int charHeight) {
    m_metricsW = charWidth;
    m_metricsH = charHeight;
    // A zero hint takes the full-update path: new scroll ranges, selection clamping without the
    // measure rule, and a repaint of the whole viewport.
    OnUpdate(nullptr, 0);
}

int32_t CZAVView::GetScrollMeasure() const {
    return horizontalScrollBar()->value();
}

int CZAVView::GetScrollTrack() const {
    return verticalScrollBar()->value();
}

SheetHit CZAVView::HitTest(const QPoint& point) const {
    // The returned hit carries the cell kind, row, track and measure; the two scroll positions
    // turn viewport pixels into song coordinates.
    return GetLayout().HitTest(point.x(), point.y(), GetScrollMeasure(), GetScrollTrack(),
                               static_cast<int>(m_doc.GetSong().GetTrackCount()));
}

QRect CZAVView::CellRect(int kind, int row, int column) const {
    const QSize size = viewport()->size();
    const SheetRect r = GetLayout().CellRect(kind, row, column, size.width(), size.height());
    return QRect(r.left, r.top, r.Width(), r.Height());
}

void CZAVView::RecalcScrollRanges() {
    const CSheetLayout layout = GetLayout();
    const QSize size = viewport()->size();
    const CSong& song = m_doc.GetSong();
    const SheetScrollRange h = layout.HorizontalRange(song.GetLastMeasure(), size.width());
    const SheetScrollRange v =
        layout.VerticalRange(static_cast<int>(song.GetTrackCount()), size.height());
    // The bars' own maximum is the last position a scroll can reach; the
    // values stay where they were, clamped.
    horizontalScrollBar()->setPageStep(std::max(1, h.page));
    horizontalScrollBar()->setRange(h.min, h.Last());
    verticalScrollBar()->setPageStep(std::max(1, v.page));
    verticalScrollBar()->setRange(v.min, v.Last());
}

// --- Repainting ---------------------------------------------------------

void CZAVView::OnUpdate(CDocView*, int hint) {
    // With the track flag set, the masked low bits name the changed track. For example, kTrackHint
    // combined with 3 repaints only that track's number, name and grid.
    if (hint & CZAVDoc::kTrackHint) {
        // An edit can lengthen the song: new measures must become reachable.
        RecalcScrollRanges();
        const int track = hint & 0x7FFF;
        // Track 0 shows in the markers strip and the title, not in a track row.
        if (track == 0) {
            RedrawCell(kCellMarkers);
            RedrawCell(kCellTitle); // the title is track 0's name
        } else {
            RedrawTrackRow(track);
        }
        return;
    }
    // Every other hint reaches here, including the zero sent by SetMetrics.
    RecalcScrollRanges();
    // Measures are clamped only for kNewSongHint.
    KeepSelectionInSong(hint == CZAVDoc::kNewSongHint);
    viewport()->update();
}

void CZAVView::KeepSelectionInSong(bool newSong) {
    const CSong& song = m_doc.GetSong();
    const int lastTrack = static_cast<int>(song.GetTrackCount()) - 1;
    // A current track that the edit removed is dropped; SetCurrentTrack also repaints it and
    // schedules a command update.
    if (m_state.currentTrack > lastTrack)
        SetCurrentTrack(-1);
    SheetSelection s = m_state.selection;
    // With no track besides the conductor there is no row to stand on; the
    // commands then say there is no track.
    if (lastTrack >= 1) {
        // Track 0 is kept out of the selection. With 5 tracks, lastTrack is 4, so a selection of
        // tracks 2 to 7 becomes 2 to 4. The guard also keeps clamp's low bound at or below its
        // high bound.
        s.firstTrack = std::clamp(s.firstTrack, 1, lastTrack);
        s.lastTrack = std::clamp(s.lastTrack, 1, lastTrack);
    }
    // Measures past the end are a place to paste to while the song is the
    // same; measures of another song are not.
    if (newSong) {
        // A negative last measure is treated as 0, so the clamp range stays valid for an empty
        // song.
        const int32_t lastMeasure = std::max(song.GetLastMeasure(), 0);
        s.firstMeasure = std::clamp(s.firstMeasure, 0, lastMeasure);
        s.lastMeasure = std::clamp(s.lastMeasure, 0, lastMeasure);
    }
    // SetSelection repaints and signals only if clamping changed something.
    SetSelection(s);
}

void CZAVView::RedrawCell(int kind, int row, int column) {
    viewport()->update(CellRect(kind, row, column));
}

void CZAVView::RedrawTrackRow(int track) {
    // Turns the track index into a visible row, and returns quietly for tracks past the song or
    // scrolled out of view.
    const int row = track - GetScrollTrack();
    if (track >= static_cast<int>(m_doc.GetSong().GetTrackCount()) || row < 0 ||
        row >= GetLayout().VisibleRows(viewport()->height()))
        return;
    // The row's number, name and grid cells together cover the whole row.
    const QRect left = CellRect(kCellTrackNumber, row).united(CellRect(kCellTrackName, row));
    viewport()->update(left.united(CellRect(kCellTrackGrid, row)));
}

void CZAVView::RedrawSelection(const SheetSelection& before) {
    // The frame's lines lie on the outer pixels of its rectangle: repaint
    // those of the old frame and of the new one.
    const CSheetLayout layout = GetLayout();
    const QRect grid = CellRect(kCellGrid);
    QRegion region;
    // Looping over the old frame and the new one erases the first and draws the second.
    for (const SheetSelection& s : {before, m_state.selection}) {
        const SheetRect r = layout.SelectionRect(s, GetScrollMeasure(), GetScrollTrack());
        // Clipping to the grid keeps the header strips from being invalidated; a selection wholly
        // off screen gives an empty frame and adds nothing.
        const QRect frame = QRect(r.left, r.top, r.Width(), r.Height()).intersected(grid);
        if (frame.isEmpty())
            continue;
        // Each edge is a strip k pixels thick. For a frame at left 10 with width 50, right() is
        // 59, so the right strip starts at 59 + 1 - k and ends on pixel 59.
        const int k = CSheetLayout::kSelectionLine;
        region += QRect(frame.left(), frame.top(), frame.width(), k);
        region += QRect(frame.left(), frame.bottom() + 1 - k, frame.width(), k);
        region += QRect(frame.left(), frame.top(), k, frame.height());
        region += QRect(frame.right() + 1 - k, frame.top(), k, frame.height());
    }
    viewport()->update(region);
}

void CZAVView::paintEvent(QPaintEvent* event) {
    QPainter p(viewport());
    // The scroll positions and ruler settings are copied into m_state on every paint, so the
    // painter reads current values from one struct.
    m_state.h = GetScrollMeasure();
    m_state.v = GetScrollTrack();
    CEnvironment& env = m_context.env;
    m_state.rulerInterval = env.GetRecord().GetRulerInterval();
    m_state.rulerOffset = env.GetRecord().GetRulerOffset();
    const CSheetLayout layout = GetLayout();
    const SheetColors colors = SheetColors::Current(env);
    CSheetPainter painter(p, layout, m_doc.GetSong(), m_state, colors, env.GetFont(),
                          viewport()->size());
    painter.Paint(event->region());
    // The observer runs after painting and sees the same region.
    if (m_paintObserver)
        m_paintObserver(event->region());
}

void CZAVView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    // A new viewport size changes how many measures and tracks fit, and so changes the page steps
    // and the last reachable positions.
    RecalcScrollRanges();
}

void CZAVView::scrollContentsBy(int dx, int dy) {
    const CSheetLayout layout = GetLayout();
    const QSize size = viewport()->size();
    if (dx != 0) {
        // The grid and the three strips above it move; what comes into view
        // is painted. The strips' texts run across columns: repaint them.
        const QRect area(layout.X0(), 0, size.width() - layout.X0(), size.height());
        // dx counts measures: dx -3 with a cell width of 20 gives -60 pixels. The 64-bit product
        // keeps a long jump from overflowing int before the comparison.
        const int64_t pixels = static_cast<int64_t>(dx) * layout.CellWidth();
        // Pixels can be reused only when the shift is smaller than the area; a larger jump
        // repaints the whole area.
        if (std::abs(pixels) < area.width())
            viewport()->scroll(static_cast<int>(pixels), 0, area);
        else
            viewport()->update(area);
        viewport()->update(QRect(layout.X0(), 0, area.width(), layout.GridTop()));
    }
    if (dy != 0) {
        // Vertical scrolling moves only what lies below GridTop, so the header strips stay put; dy
        // counts tracks and is multiplied by the row height R.
        const QRect area(0, layout.GridTop(), size.width(), size.height() - layout.GridTop());
        const int64_t pixels = static_cast<int64_t>(dy) * layout.R();
        if (std::abs(pixels) < area.height())
            viewport()->scroll(0, static_cast<int>(pixels), area);
        else
            viewport()->update(area);
    }
}

// --- State ----------------------------------------------------------------

void CZAVView::SetOverwriteMode(bool on) {
    m_overwrite = on;
    // All command UIs refresh, including the overwrite indicator, whose text OnUpdateIndicatorOvr
    // takes from m_overwrite.
    m_context.router.UpdateAll();
}

void CZAVView::SetCurrentTrack(int track) {
    const int before = m_state.currentTrack;
    // The value is stored before the comparison; an unchanged track costs no repaint and no
    // command update.
    m_state.currentTrack = track;
    if (before == track)
        return;
    for (int t : {before, track}) {
        const int row = t - GetScrollTrack();
        // Track 0 and -1 have no number cell to repaint here, and rows scrolled above the top are
        // skipped.
        if (t > 0 && row >= 0)
            RedrawCell(kCellTrackNumber, row);
    }
    // Track commands are enabled by the current track.
    m_context.router.ScheduleUpdate();
}

void CZAVView::SetSelection(const SheetSelection& selection) {
    const SheetSelection before = m_state.selection;
    m_state.selection = selection;
    // An equal selection gives no repaint, no palette refresh and no signal, so listeners see only
    // real changes.
    if (before == selection)
        return;
    RedrawSelection(before);
    SelectionMoved();
    emit SelectionChanged();
}

void CZAVView::SelectionMoved() {
    const SheetSelection& s = m_state.selection;
    // A rect-edit palette that is found takes the selection's bounds; the tools are told about the
    // range change either way.
    if (auto* palette = dynamic_cast<CEditRangeSource*>(m_tools.Find(ID_RECT_EDIT)))
        palette->RefreshFromSelection(s.firstTrack, s.lastTrack, s.firstMeasure, s.lastMeasure);
    m_tools.EditRangeChanged();
}

void CZAVView::SetPositionMarker(int32_t measure) {
    // The same measure gives no repaint and no signal, so a ruler drag emits only when it crosses
    // into another measure.
    if (m_state.positionMarker == measure)
        return;
    m_state.positionMarker = measure;
    RedrawCell(kCellRuler);
    emit PositionMarkerChanged(measure);
}

// --- Mouse ------------------------------------------------------------------

bool CZAVView::StepCell(const SheetHit& hit, bool up) {
    // Hits above the track rows, with a negative row, never step.
    if (hit.row < 0)
        return false;
    switch (hit.kind) {
    // Returning true tells the caller the click was used, so the base class does not see it.
    case kCellTrackNumber:
        SetCurrentTrack(hit.track);
        return true;
    case kCellBelowTracks:
        SetCurrentTrack(-1);
        return true;
    case kCellPort:
    case kCellChannel:
    case kCellPlayMode:
    case kCellKeyShift: {
        // A left click steps these settings up and a right click steps them down; a missing track
        // returns false.
        const CTrack* track = m_doc.GetSong().GetTrack(static_cast<std::size_t>(hit.track));
        if (!track)
            return false;
        const TrackSettings before = TrackSettings::Of(*track);
        // The cell is repainted only when the document reports a change, but true is returned even
        // without one, so the base class does not see the click.
        if (m_doc.SetTrackSettings(this, hit.track, TrackSteps::Step(before, hit.kind, up)))
            RedrawCell(hit.kind, hit.row);
        return true;
    }
    default:
        return false;
    }
}

void CZAVView::SetPressed(int kind, int row) {
    // The same cell again does nothing, so repeated move events cause no repaints.
    if (m_state.pressedKind == kind && m_state.pressedRow == row)
        return;
    const int oldKind = m_state.pressedKind;
    const int oldRow = m_state.pressedRow;
    m_state.pressedKind = kind;
    m_state.pressedRow = row;
    // kCellNone means nothing is pressed; the old cell repaints as released and the new one as
    // pressed.
    if (oldKind != kCellNone)
        RedrawCell(oldKind, oldRow);
    if (kind != kCellNone)
        RedrawCell(kind, row);
}

void CZAVView::DragSelectionTo(const SheetHit& hit) {
    // TrackSteps::Extend decides how the hit grows the selection; SetSelection skips the work when
    // the result is unchanged.
    SetSelection(TrackSteps::Extend(m_state.selection, hit));
}

void CZAVView::MarkerTo(const SheetHit& hit) {
    // A negative measure means the hit lies outside the measure columns, and the marker stays
    // where it is.
    if (hit.measure >= 0)
        SetPositionMarker(hit.measure);
}

void CZAVView::mousePressEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    if (event->button() == Qt::RightButton) {
        // A right press steps the cell downward and records the hit, but it never starts a
        // capture.
        m_hit = HitTest(pos);
        if (!StepCell(m_hit, false))
            QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    // m_hit is kept for the whole drag. Move and release dispatch on its kind, not on the cell now
    // under the pointer, so a drag begun on the ruler keeps moving the marker anywhere.
    m_hit = HitTest(pos);
    // Stepping happens first, so a press on a track number both makes that track current and
    // starts the track drag.
    const bool stepped = StepCell(m_hit, true);
    const int kind = m_hit.kind;
    if (IsLabel(kind) || kind == kCellTrackName) {
        SetPressed(kind, m_hit.row);
        m_capture = true;
    } else if (kind == kCellRuler) {
        MarkerTo(m_hit);
        m_capture = true;
    } else if (kind == kCellTrackNumber) {
        // Clears any earlier drag frame; a new frame appears only once the pointer moves.
        m_state.dragRect = QRect();
        m_capture = true;
    } else if (kind == kCellMeasure) {
        // The selection starts as the single pressed cell, and mouse moves extend it from there.
        SetSelection({m_hit.track, m_hit.track, m_hit.measure, m_hit.measure});
        m_capture = true;
    } else if (!stepped) {
        QAbstractScrollArea::mousePressEvent(event);
    }
}

void CZAVView::mouseMoveEvent(QMouseEvent* event) {
    if (!m_capture)
        return;
    const QPoint pos = event->position().toPoint();
    const SheetHit hit = HitTest(pos);
    const int kind = m_hit.kind;
    if (IsLabel(kind) || kind == kCellTrackName) {
        // A label stays pressed while the pointer is over any cell of the same kind; a track name
        // must also stay on its own row.
        const bool over = hit.kind == kind && (kind != kCellTrackName || hit.row == m_hit.row);
        SetPressed(over ? kind : kCellNone, over ? m_hit.row : -1);
    } else if (kind == kCellRuler) {
        MarkerTo(hit);
    } else if (kind == kCellTrackNumber) {
        // The drag frame follows the pointer's y; the old and new frames are repainted together,
        // so the old one is erased.
        const SheetRect r = GetLayout().TrackDragRect(pos.y());
        const QRect before = m_state.dragRect;
        m_state.dragRect = QRect(r.left, r.top, r.Width(), r.Height());
        viewport()->update(QRegion(before) + m_state.dragRect);
    } else if (kind == kCellMeasure) {
        DragSelectionTo(hit);
    }
}

void CZAVView::mouseReleaseEvent(QMouseEvent* event) {
    // A release finishes what the press began; it does nothing on its own.
    if (!m_capture || event->button() != Qt::LeftButton)
        return;
    // The capture ends before OpenCell, which can open an editing dialog.
    m_capture = false;
    const QPoint pos = event->position().toPoint();
    const SheetHit hit = HitTest(pos);
    const int kind = m_hit.kind;
    if (IsLabel(kind) || kind == kCellTrackName) {
        SetPressed(kCellNone, -1);
        // The cell opens only if the release lands on the pressed cell; a release elsewhere
        // cancels.
        if (hit.kind == kind && (kind != kCellTrackName || hit.row == m_hit.row))
            OpenCell(m_hit);
    } else if (kind == kCellRuler) {
        MarkerTo(hit);
    } else if (kind == kCellMeasure) {
        DragSelectionTo(hit);
    } else if (kind == kCellTrackNumber) {
        // For a track-number press, the release y decides where the current track moves.
        FinishTrackMove(pos.y());
    }
}

void CZAVView::FinishTrackMove(int y) {
    // The drag frame is erased even when no move follows.
    if (!m_state.dragRect.isEmpty()) {
        viewport()->update(m_state.dragRect);
        m_state.dragRect = QRect();
    }
    const int from = m_state.currentTrack;
    // With no current track, or only the conductor, nothing moves; the press on the number usually
    // made that track current through StepCell.
    if (from < 1)
        return;
    const int count = static_cast<int>(m_doc.GetSong().GetTrackCount());
    // TrackMoveTarget maps y, together with the scroll position and the track count, to a
    // destination index.
    const int target = GetLayout().TrackMoveTarget(y, GetScrollTrack(), count);
    // The document repaints every view when the track moved.
    const int at = m_doc.MoveTrack(nullptr, from, target);
    // The track's new index is stored directly, without SetCurrentTrack's repaint and command
    // update.
    m_state.currentTrack = at;
}

void CZAVView::mouseDoubleClickEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    if (event->button() == Qt::RightButton) {
        // A right double-click steps downward like a right press, so quick right clicks keep
        // stepping.
        m_hit = HitTest(pos);
        if (!StepCell(m_hit, false))
            QAbstractScrollArea::mouseDoubleClickEvent(event);
        return;
    }
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mouseDoubleClickEvent(event);
        return;
    }
    const SheetHit hit = HitTest(pos);
    // The second click of a double-click arrives here instead of in mousePressEvent, so it steps
    // again before the open below.
    StepCell(hit, true);
    if (hit.kind == kCellMarkers || hit.kind == kCellTimeSigs || hit.kind == kCellTrackNumber ||
        hit.kind == kCellMeasure)
        OpenCell(hit);
}

void CZAVView::OpenCell(const SheetHit& hit) {
    CChildWindow* window = nullptr;
    switch (hit.kind) {
    case kCellTitleLabel:
        // The title is track 0's name; the title strip repaints only if the edit succeeded.
        if (m_doc.EditTrackName(this, 0, QStringLiteral("ZAV:TITLE"), this))
            RedrawCell(kCellTitle);
        return;
    case kCellCopyLabel:
        if (m_doc.EditCopyright(this, QStringLiteral("ZAV:COPYA"), this))
            RedrawCell(kCellCopyright);
        return;
    case kCellTrackName:
        // The caption carries the track number: track 4 gives "ZAV:Track Name (Trk4)".
        if (m_doc.EditTrackName(this, hit.track,
                                QStringLiteral("ZAV:Track Name (Trk%1)").arg(hit.track), this))
            RedrawCell(kCellTrackName, hit.row);
        return;
    case kCellSysLabel:
    // The system label and the markers both open the track window for track 0.
    case kCellMarkers:
        window = m_doc.OpenWindow(CChildWindow::kTrackWindow, 0);
        break;
    case kCellCondLabel:
    case kCellTimeSigs:
        window = m_doc.OpenWindow(CChildWindow::kTimeSigWindow, 0);
        break;
    case kCellTrackNumber:
    case kCellMeasure:
        window = m_doc.OpenWindow(CChildWindow::kTrackWindow, hit.track);
        break;
    default:
        return;
    }
    // OpenWindow may return null. Only hits inside the measure columns jump to a measure, so
    // labels open at the window's own position.
    if (window && hit.measure >= 0)
        window->GoToMeasure(hit.measure);
}

// --- Context menu and keys --------------------------------------------------

QMenu* CZAVView::CreateContextMenu(const SheetHit& hit) {
    struct Item {
        int id;
        const char* text;
    };
    std::vector<Item> items;
    switch (hit.kind) {
    case kCellBelowTracks:
        items = {{ID_TRACK_ADD, Tr("CZAVView", "ﾄﾗｯｸの追加(&A)")}};
        break;
    case kCellTrackNumber:
        items = {{ID_TRACK_PROPERTY, Tr("CZAVView", "ﾄﾗｯｸのﾌﾟﾛﾊﾟﾃｨ(&P)...")},
                 {ID_TRACK_EDIT, Tr("CZAVView", "ﾄﾗｯｸの編集(&E)...")},
                 {ID_TRACK_PIANO_ROLL, Tr("CZAVView", "ピアノロール(&R)...\tCtrl+R")},
                 {ID_TRACK_ADD, Tr("CZAVView", "ﾄﾗｯｸの追加(&A)")},
                 {ID_TRACK_DELETE, Tr("CZAVView", "ﾄﾗｯｸの削除(&D)")}};
        break;
    case kCellMeasure:
        items = {{ID_EDIT_CUT, Tr("CZAVView", "切り取り(&T)")},
                 {ID_EDIT_COPY, Tr("CZAVView", "ｺﾋﾟｰ(&C)")},
                 {ID_EDIT_PASTE, Tr("CZAVView", "貼り付け(&P)")},
                 {ID_EDIT_MIX, Tr("CZAVView", "混合(&M)")},
                 {ID_EDIT_DELETE, Tr("CZAVView", "削除(&L)")},
                 {0, nullptr},
                 {ID_TRACK_PIANO_ROLL, Tr("CZAVView", "ピアノロール(&R)...\tCtrl+R")}};
        break;
    default:
        return nullptr;
    }
    // Hits above the track rows give no menu, even for the kinds listed above.
    if (hit.row < 0)
        return nullptr;
    // The roll opens at the row and measure clicked, not at the selection.
    m_rollTarget = RollTarget{hit.track, std::max<int32_t>(hit.measure, 0)};
    CCommandRouter& router = m_context.router;
    auto* menu = new QMenu(this);
    for (const Item& item : items) {
        // An id of 0 marks a separator in the item list.
        if (item.id == 0) {
            menu->addSeparator();
            continue;
        }
        // Actions are built through the router, so choosing one runs the same command path as a
        // key. Each action's enabled state comes from the update handlers at the moment the menu
        // is built.
        QAction* action = router.CreateAction(item.id, QString::fromUtf8(item.text), this, menu);
        action->setEnabled(router.IsEnabled(item.id, this));
        menu->addAction(action);
    }
    return menu;
}

void CZAVView::contextMenuEvent(QContextMenuEvent* event) {
    // The event position is in widget coordinates. It is mapped into the viewport, and points
    // outside it, such as on the scroll bars, are ignored.
    const QPoint pos = viewport()->mapFrom(this, event->pos());
    if (!viewport()->rect().contains(pos))
        return;
    // The unique_ptr deletes the menu once exec returns.
    std::unique_ptr<QMenu> menu(CreateContextMenu(HitTest(pos)));
    if (menu)
        menu->exec(event->globalPos());
    // After the command the menu posted, if any, has run.
    QTimer::singleShot(0, this, [this] { m_rollTarget.reset(); });
}

QString CZAVView::ToolTipAt(const QPoint& point) const {
    const SheetHit hit = HitTest(point);
    if (hit.kind != kCellMarkers && hit.kind != kCellTimeSigs)
        return {};
    const CSong& song = m_doc.GetSong();
    const CSheetLayout layout = GetLayout();
    const int64_t first = GetScrollMeasure();
    // The last visible measure is the first one plus the number of whole columns that fit,
    // computed in 64 bits.
    const int64_t last = first + (viewport()->width() - layout.X0()) / layout.CellWidth();
    const auto entries =
        hit.kind == kCellMarkers ? SheetText::Markers(song) : SheetText::TimeSignatures(song);
    constexpr int kMaxLines = 30;
    QStringList lines;
    int more = 0;
    for (const auto& e : entries) {
        // Entries outside the visible measures are skipped.
        if (e.measure < first || e.measure > last)
            continue;
        // At most 30 lines are listed and the rest are only counted: 45 visible entries give 30
        // lines plus one summary line with 15.
        if (lines.size() == kMaxLines) {
            ++more;
            continue;
        }
        lines << QStringLiteral("%1: %2").arg(e.measure).arg(QString::fromStdString(e.text));
    }
    if (more > 0)
        lines << QTr("CZAVView", "ほか %1 件").arg(more);
    return lines.join(QLatin1Char('\n'));
}

bool CZAVView::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QString text = ToolTipAt(help->pos());
        // Empty text hides any shown tooltip; returning true keeps the base class from handling
        // the event.
        if (text.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), text, viewport());
        return true;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

void CZAVView::keyPressEvent(QKeyEvent* event) {
    const auto mods =
        event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    // The arrows scroll with Shift or Ctrl held too; with Alt they are a
    // system key, left to the window (the scroll area would scroll).
    const bool alt = mods & Qt::AltModifier;
    const int key = event->key();
    const bool arrow =
        key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down;
    if (arrow && alt) {
        event->ignore();
        return;
    }
    // Bare keys reach this switch; with modifiers only the arrows do. Shift+Left scrolls, while
    // Shift+Insert maps to 0 and falls through to the key table.
    switch (mods == Qt::NoModifier || arrow ? key : 0) {
    case Qt::Key_Left:
        horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
        return;
    case Qt::Key_Right:
        horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        return;
    case Qt::Key_Up:
        verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
        return;
    case Qt::Key_Down:
        verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        return;
    case Qt::Key_Insert:
        // Bare Insert toggles the overwrite mode.
        SetOverwriteMode(!m_overwrite);
        return;
    default:
        break;
    }
    // Dispatch reports whether a table entry matched; unmatched keys go on to the scroll area.
    if (GetKeyTable().Dispatch(event, m_context.router, window()))
        return;
    QAbstractScrollArea::keyPressEvent(event);
}

void CZAVView::OnNextWindow() {
    // Home activates the first window in the document's list, and End the last.
    const auto& windows = m_doc.GetWindows();
    if (!windows.empty())
        windows.front()->Activate();
}

void CZAVView::OnPrevWindow() {
    const auto& windows = m_doc.GetWindows();
    if (!windows.empty())
        windows.back()->Activate();
}

void CZAVView::OnUpdateIndicatorOvr(CCmdUI& ui) {
    ui.SetText(m_overwrite ? QTr("CZAVView", "上書") : QTr("CZAVView", "挿入"));
}

// --- Edit range and clipboard commands ------------------------------------

CEditRange CZAVView::GetEditRange() const {
    // A palette that is found wins even when its range is invalid: a failed GetPaletteRange
    // returns a default range rather than falling back to the selection.
    if (auto* palette = dynamic_cast<CEditRangeSource*>(m_tools.Find(ID_RECT_EDIT))) {
        CEditRange range;
        if (palette->GetPaletteRange(range))
            return range;
        return {};
    }
    const SheetSelection& s = m_state.selection;
    // Without the palette, the selection's tracks and measures become the edit range.
    return CEditRange::FromMeasures(m_doc.GetSong(), s.firstTrack, s.lastTrack, s.firstMeasure,
                                    s.lastMeasure);
}

CEditRange CZAVView::ClampedEditRange() const {
    CEditRange range = GetEditRange();
    // Track bounds are clamped into 0 to count - 1; with 3 tracks, a range of 1 to 9 becomes 1 to
    // 2.
    range.firstTrack = std::max(range.firstTrack, 0);
    range.lastTrack =
        std::min(range.lastTrack, static_cast<int>(m_doc.GetSong().GetTrackCount()) - 1);
    return range;
}

void CZAVView::Report(const QString& why, const QString& function) {
    // An empty reason means success, and no box is shown.
    if (!why.isEmpty())
        m_context.asker.MessageBox(this, why, QStringLiteral("ZAV:") + function, QMessageBox::Ok,
                                   QMessageBox::Warning);
}

void CZAVView::OnEditCopyCut(int id) {
    const CEditRange range = ClampedEditRange();
    // Returns silently where OnUpdateEditCopyCut would disable the command with a reason.
    if (!range.HasTracks())
        return;
    // Overwrite mode leaves the stretch empty; insert mode closes the gap.
    int flags = 0;
    QString function = QTr("CZAVView", "ｺﾋﾟｰ");
    if (id != ID_EDIT_COPY) {
        // For a cut in insert mode the flags are kDelete | kCloseGap; in overwrite mode they are
        // just kDelete.
        flags = CClipRange::kDelete | (m_overwrite ? 0 : CClipRange::kCloseGap);
        function = QTr("CZAVView", "切り取り");
    }
    if (id == ID_EDIT_DELETE) {
        // Delete is a cut with kNoCopy added.
        flags |= CClipRange::kNoCopy;
        function = QTr("CZAVView", "削除");
    }
    QString why;
    // CopyRange leaves its failure reason in why, and Report shows it under the function's name.
    m_doc.CopyRange(range, flags, why);
    Report(why, function);
}

namespace {

// Why a command on the edit range cannot run now; empty when it can.
QString WhyNoRange(const CEditRange& range, bool palette) {
    if (range.HasTracks())
        return {};
    return palette ? QTr("CZAVView", "矩形編集の範囲が正しくないため、実行できません")
                   : QTr("CZAVView", "選択範囲に曲のトラックがないため、実行できません");
}

} // namespace

void CZAVView::OnUpdateEditCopyCut(CCmdUI& ui) {
    // Whether the palette is open picks which of the two reasons is shown.
    const QString why = WhyNoRange(ClampedEditRange(), m_tools.IsOpen(ID_RECT_EDIT));
    if (!why.isEmpty())
        ui.Disable(why);
}

void CZAVView::OnEditPaste(int id) {
    const CEditRange range = ClampedEditRange();
    if (!range.HasTracks())
        return;
    const bool mix = id == ID_EDIT_MIX;
    // Mix passes no flags; paste replaces in overwrite mode and inserts otherwise.
    const int flags = mix ? 0 : m_overwrite ? CClipRange::kReplace : CClipRange::kInsert;
    QString why;
    m_doc.PasteRange(range, flags, why);
    Report(why, mix ? QTr("CZAVView", "混合") : QTr("CZAVView", "貼り付け"));
}

void CZAVView::OnUpdateEditPaste(CCmdUI& ui) {
    // The clipboard is checked first, so its reason shows even when the range is also unusable.
    if (!ZavClipboard::HasData())
        ui.Disable(QTr("CZAVView", "クリップボードに ZAV のデータがないため、貼り付けられません"));
    else if (const QString why = WhyNoRange(ClampedEditRange(), m_tools.IsOpen(ID_RECT_EDIT));
             !why.isEmpty())
        ui.Disable(why);
}

// --- Track, song and measure commands ---------------------------------------

int CZAVView::CurrentTrackIndex() const {
    const int t = m_state.currentTrack;
    // Track 0 and indices past the song give -1.
    return t > 0 && t < static_cast<int>(m_doc.GetSong().GetTrackCount()) ? t : -1;
}

void CZAVView::OnUpdateTrackCommand(CCmdUI& ui) {
    // Enabled only for a real track other than track 0.
    ui.Enable(CurrentTrackIndex() > 0);
}

void CZAVView::OnTrackAdd() {
    // The current index stays, so it names the new track.
    m_doc.InsertTrack(CurrentTrackIndex() > 0 ? m_state.currentTrack : -1);
}

void CZAVView::OnTrackDelete() {
    const int index = CurrentTrackIndex();
    if (index <= 0)
        return;
    // An open track or piano-roll window for the track needs confirmation first, and No is the
    // default button.
    if (m_doc.FindWindow(CChildWindow::kTrackWindow, index) ||
        m_doc.FindWindow(CChildWindow::kPianoRollWindow, index)) {
        if (m_context.asker.MessageBox(
                this, QTr("CZAVView", "このTrackは編集中です。\n削除しますか？"),
                QTr("CZAVView", "ZAV:Track削除"), QMessageBox::Yes | QMessageBox::No,
                QMessageBox::Question, QMessageBox::No) != QMessageBox::Yes)
            return;
        // The track's windows close before the track is deleted.
        m_doc.CloseTrackWindows(index);
    }
    // The current track is cleared before deletion, so it cannot point at a removed or shifted
    // index.
    m_state.currentTrack = -1;
    m_doc.DeleteTrack(index);
    m_context.router.ScheduleUpdate();
}

void CZAVView::OnTrackEdit() {
    if (const int index = CurrentTrackIndex(); index > 0)
        m_doc.OpenWindow(CChildWindow::kTrackWindow, index);
}

CZAVView::RollTarget CZAVView::PianoRollTarget() const {
    // A target set by the context menu comes first. Otherwise the current track is used, or else
    // the selection's top track, at the selection's left measure.
    if (m_rollTarget)
        return *m_rollTarget;
    const int track = CurrentTrackIndex() > 0 ? CurrentTrackIndex() : m_state.selection.TopTrack();
    return {track, m_state.selection.LeftMeasure()};
}

void CZAVView::OnTrackPianoRoll() {
    const RollTarget target = PianoRollTarget();
    // Resetting now makes a later Ctrl+R use the current track and selection.
    m_rollTarget.reset();
    // Track 0 and indices past the song open nothing.
    if (target.track <= 0 || target.track >= static_cast<int>(m_doc.GetSong().GetTrackCount()))
        return;
    if (CChildWindow* window = m_doc.OpenWindow(CChildWindow::kPianoRollWindow, target.track))
        window->GoToMeasure(target.measure);
}

void CZAVView::OnUpdateTrackPianoRoll(CCmdUI& ui) {
    const int track = PianoRollTarget().track;
    // Uses the same bounds as OnTrackPianoRoll, so the enabled state matches what the command will
    // do.
    if (track <= 0 || track >= static_cast<int>(m_doc.GetSong().GetTrackCount()))
        ui.Disable(QTr("CZAVView", "ピアノロールで開くトラックがありません"));
    else
        ui.Enable(true);
}

void CZAVView::OnTrackProperty() {
    // Enabled for a current track, but there is no track property dialog.
}

void CZAVView::OnSmfProperty() {
    // The song-properties dialog gets the top-level window as its parent.
    m_doc.EditSongProperties(window());
}

void CZAVView::OnMeasureInsert() {
    // New measures go in at the position marker.
    m_doc.RunMeasureInsert(window(), m_state.positionMarker);
}

void CZAVView::OnMeasureDelete() {
    // The selection's measures, whatever the palette says.
    const int32_t lo = m_state.selection.LeftMeasure();
    const int32_t hi = m_state.selection.RightMeasure();
    const QString caption = QTr("CZAVView", "ZAV:小節削除");
    if (m_context.asker.MessageBox(
            this,
            QTr("CZAVView", "%1 小節目 ～ %2 小節目 のデータをすべて削除します").arg(lo).arg(hi),
            caption, QMessageBox::Ok | QMessageBox::Cancel,
            QMessageBox::Warning) != QMessageBox::Ok)
        return;
    QString why;
    // An error box appears only when the deletion fails and a reason was given.
    if (!m_doc.DeleteMeasures(lo, hi, why) && !why.isEmpty())
        m_context.asker.MessageBox(this, why, caption, QMessageBox::Ok, QMessageBox::Warning);
}

// --- Tool dialogs -------------------------------------------------------------

void CZAVView::OnTool(int id) {
    // SelectionMoved runs only when Toggle returns a widget for the rect-edit id.
    QWidget* opened = m_tools.Toggle(id);
    // A palette starts on the selection.
    if (opened && id == ID_RECT_EDIT)
        SelectionMoved();
    // Scheduling an update refreshes the tools' check marks.
    m_context.router.ScheduleUpdate();
}

void CZAVView::OnUpdateTool(CCmdUI& ui) {
    // A tool is enabled when a factory exists for its id, and checked while its dialog is open.
    ui.Enable(CToolSlots::HasFactory(ui.GetId()));
    ui.SetCheck(m_tools.IsOpen(ui.GetId()));
}
