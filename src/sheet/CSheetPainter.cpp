/*
 * Paints the track sheet in layers: the header labels and text fields, the marker and
 * time-signature strips and the measure ruler come first. Next come the cells of each track row on
 * the left, then its measure cells, and last the selection frame and the drag rectangle.
 * SheetColors::Current gathers the palette from system colour roles and the environment's play
 * colours. A painter holds references to the painter device, layout, song, view state and colours,
 * so all of them must outlive it. It caches frame and cell pixmaps by key, so repeated cells are
 * copies.
 */
#include "sheet/CSheetPainter.h"

#include "model/CSong.h"
#include "text/MeasureCell.h"
#include "text/SheetText.h"
#include "ui/CEnvironment.h"
#include "ui/ListDraw.h"
#include "ui/SysColors.h"
#include "util/TextCodec.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPixmap>
#include <QRegion>

#include <algorithm>
#include <vector>

using ListDraw::FrameStyle;

SheetColors SheetColors::Current(const CEnvironment& env) {
    SheetColors c;
    c.face = GetSysColor(SysColor::ButtonFace);
    c.buttonText = GetSysColor(SysColor::ButtonText);
    c.highlight = GetSysColor(SysColor::ButtonHighlight);
    c.light = GetSysColor(SysColor::Light3D);
    c.shadow = GetSysColor(SysColor::ButtonShadow);
    c.darkShadow = GetSysColor(SysColor::DarkShadow3D);
    c.window = GetSysColor(SysColor::Window);
    c.windowText = GetSysColor(SysColor::WindowText);
    c.grayText = GetSysColor(SysColor::GrayText);
    c.notes = GetSysColor(SysColor::ActiveCaption);
    const QColor gradient = GetSysColor(SysColor::GradientActiveCaption);
    // The gradient caption colour is used when it is valid and differs from the note fill;
    // otherwise the inactive caption colour is used, which keeps the two cell kinds apart.
    c.otherEvents = gradient.isValid() && gradient != c.notes
                        ? gradient
                        : GetSysColor(SysColor::InactiveCaption);
    c.marks = c.shadow;
    c.playOk = env.GetColor(CEnvironment::kPlayOk);
    c.playSolo = env.GetColor(CEnvironment::kPlaySolo);
    c.playMute = env.GetColor(CEnvironment::kPlayMute);
    c.selection = GetSysColor(SysColor::Highlight);
    return c;
}

namespace {

QRect ToQRect(const SheetRect& r) {
    return QRect(r.left, r.top, r.Width(), r.Height());
}

// One measure cell's look: the state drawn inside the cell shrunk by 2.
void DrawCellState(QPainter& p, MeasureCellState state, const QRect& cell, const SheetColors& c) {
    // For example, a 16 by 20 cell gives a 12 by 16 inner area at offset 2, 2.
    const QRect in = cell.adjusted(2, 2, -2, -2);
    const int x0 = in.left(), y0 = in.top(), w = in.width(), h = in.height();
    switch (state) {
    case MeasureCellState::Notes:
    case MeasureCellState::Other:
        p.fillRect(in, state == MeasureCellState::Notes ? c.notes : c.otherEvents);
        ListDraw::DrawEdge(p, in, c.highlight, c.darkShadow);
        break;
    case MeasureCellState::End:
        // End: two one-pixel vertical bars, two pixels apart, at the left of the inner area.
        p.fillRect(QRect(x0, y0, 1, h), c.marks);
        p.fillRect(QRect(x0 + 2, y0, 1, h), c.marks);
        break;
    case MeasureCellState::Empty: {
        // Empty: a hollow 4 by 4 square centred in the inner area. With an inner width of 6, its
        // left edge is x0 + 1.
        const int cx = x0 + w / 2 - 2, cy = y0 + h / 2 - 2;
        p.fillRect(QRect(cx, cy, 4, 1), c.marks);
        p.fillRect(QRect(cx, cy + 3, 4, 1), c.marks);
        p.fillRect(QRect(cx, cy + 1, 1, 2), c.marks);
        p.fillRect(QRect(cx + 3, cy + 1, 1, 2), c.marks);
        break;
    }
    case MeasureCellState::Blank:
        break;
    }
}

} // namespace

CSheetPainter::CSheetPainter(QPainter& painter, const CSheetLayout& layout, const CSong& song,
                             const SheetViewState& state, const SheetColors& colors,
                             const QFont& font, QSize client)
    : m_p(painter), m_layout(layout), m_song(song), m_state(state), m_colors(colors), m_font(font),
      m_client(client) {
    m_p.setFont(m_font);
    // A transparent background mode keeps text from painting over the frames beneath it. The
    // ascent is cached for DrawText's baseline.
    m_p.setBackgroundMode(Qt::TransparentMode);
    m_ascent = QFontMetrics(m_font).ascent();
}

QRect CSheetPainter::Rect(int kind, int row, int column) const {
    // Cell rectangles depend on the client size, which is passed with each lookup.
    return ToQRect(m_layout.CellRect(kind, row, column, m_client.width(), m_client.height()));
}

void CSheetPainter::DrawText(int x, int top, const std::string& text, const QColor& color) {
    // Empty text draws nothing and leaves the pen unchanged.
    if (text.empty())
        return;
    m_p.setPen(color);
    // The text box is the row shrunk by 2 pixels, H high: centred.
    ListDraw::DrawCellText(m_p, x, top + 2 + m_ascent, m_layout.W(), text,
                           TextCodec::IsEastAsian(m_song.GetTextEncoding()));
}

void CSheetPainter::Paint(const QRegion& area) {
    for (int kind :
         {kCellTitleLabel, kCellTitle, kCellSysLabel, kCellMarkers, kCellCopyLabel, kCellCopyright,
          kCellCondLabel, kCellTimeSigs, kCellHeaderDev, kCellHeaderNo, kCellHeaderCh,
          kCellHeaderPlay, kCellHeaderKey, kCellHeaderName, kCellRuler, kCellSeparator}) {
        // Each cell is tested against the region, and cells it misses are skipped. The separator
        // is a solid dark-shadow fill, and every other listed kind goes to DrawHeaderCell.
        if (!area.intersects(Rect(kind)))
            continue;
        if (kind == kCellMarkers || kind == kCellTimeSigs)
            DrawStrip(kind);
        else if (kind == kCellRuler)
            DrawRuler();
        else if (kind == kCellSeparator)
            m_p.fillRect(Rect(kind), m_colors.darkShadow);
        else
            DrawHeaderCell(kind);
    }

    // Rectangle by rectangle: a scroll uncovers a column and the strips above
    // the grid, whose bounding rectangle would be nearly the whole sheet.
    for (const QRect& bounds : area)
        DrawTrackRows(bounds);
    // The selection and drag rectangle come after all rows so they lie on top. They are drawn
    // whatever the area.
    DrawSelection();
    if (!m_state.dragRect.isEmpty()) {
        m_p.setBrush(Qt::NoBrush);
        m_p.setPen(QPen(m_colors.windowText, 0, Qt::DashLine));
        // A zero-width pen outlines one pixel further right and lower, so the shrunk rectangle
        // keeps the outline inside dragRect.
        m_p.drawRect(m_state.dragRect.adjusted(0, 0, -1, -1));
    }
}

void CSheetPainter::DrawTrackRows(const QRect& bounds) {
    // A rectangle wholly above the grid holds no rows.
    if (bounds.bottom() < m_layout.GridTop())
        return;
    const int r = m_layout.R();
    const int rows = m_layout.VisibleRows(m_client.height());
    // For example, with GridTop 100, R 20 and bounds from 130 to 175, the rows are 1 to 3, clamped
    // to the visible rows.
    const int firstRow = std::max(0, (bounds.top() - m_layout.GridTop()) / r);
    const int lastRow = std::min(rows - 1, (bounds.bottom() - m_layout.GridTop()) / r);
    const int count = static_cast<int>(m_song.GetTrackCount());
    for (int row = firstRow; row <= lastRow; ++row) {
        // Row 0 shows track v, so row r shows track v + r.
        const int track = m_state.v + row;
        if (track >= count) {
            // Below the last track: a raised floor from the first missing row down.
            const int top = m_layout.GridTop() + std::max(0, count - m_state.v) * r;
            const int w = m_client.width();
            m_p.fillRect(QRect(0, top, w, 1).intersected(bounds), m_colors.highlight);
            m_p.fillRect(QRect(0, top + 1, w, 1).intersected(bounds), m_colors.light);
            m_p.fillRect(QRect(0, top + 2, w, m_client.height() - top - 2).intersected(bounds),
                         m_colors.face);
            // The floor covers the rest of the rectangle, so no later row is drawn.
            break;
        }
        DrawTrackRow(row, track, bounds);
    }
}

void CSheetPainter::DrawHeaderCell(int kind) {
    // Labels are indexed directly by kind, and headings by kind minus kCellHeaderDev, so the
    // kinds' numbering must match these orders.
    static const char* const kLabels[] = {"TITLE", nullptr, "SYS.", nullptr,
                                          "COPY.", nullptr, "COND"};
    static const char* const kHeaders[] = {"DEV", "No.", "Ch", "PLAY", "KEY", "Track Name"};
    const QRect rect = Rect(kind);
    if (kind == kCellTitle || kind == kCellCopyright) {
        ListDraw::Draw3DFrame(m_p, rect, FrameStyle::Field, true);
        const CTrack* conductor = m_song.GetTrack(0);
        const uint32_t slot = kind == kCellTitle ? (conductor ? conductor->GetNameIndex() : 0)
                                                 : m_song.GetCopyrightIndex();
        // The characters that fit are the width less 4 pixels of frame, divided by W; for example,
        // 164 pixels with W 8 give 20.
        const std::size_t cells = static_cast<std::size_t>((rect.width() - 4) / m_layout.W());
        DrawText(rect.left() + 2, rect.top(),
                 SheetText::Cut(SheetText::PoolText(m_song, slot), cells,
                                TextCodec::IsEastAsian(m_song.GetTextEncoding())),
                 m_colors.buttonText);
        return;
    }
    // Paint has already taken the ruler and separator, so the kinds from kCellHeaderDev on that
    // reach here are the column headings.
    if (kind >= kCellHeaderDev) {
        ListDraw::Draw3DFrame(m_p, rect, FrameStyle::ThinRaised, true);
        DrawText(rect.left() + 2, rect.top(), kHeaders[kind - kCellHeaderDev], m_colors.buttonText);
        return;
    }
    // Only the label cells can be drawn pressed.
    const bool pressed = m_state.pressedKind == kind;
    ListDraw::Draw3DFrame(m_p, rect, pressed ? FrameStyle::Pressed : FrameStyle::Raised, true);
    DrawText(rect.left() + 2, rect.top(), kLabels[kind], m_colors.buttonText);
}

void CSheetPainter::DrawStrip(int kind) {
    const QRect rect = Rect(kind);
    m_p.fillRect(rect, m_colors.window);
    m_p.fillRect(QRect(rect.left(), rect.bottom(), rect.width(), 1), m_colors.windowText);
    const int cw = m_layout.CellWidth();
    const bool markers = kind == kCellMarkers;
    const auto labels = SheetText::LayOutStrip(
        markers ? SheetText::Markers(m_song) : SheetText::TimeSignatures(m_song),
        markers ? SheetText::StripKind::kMarkers : SheetText::StripKind::kTimeSignatures, m_state.h,
        rect.width() / cw, cw, m_layout.W(), TextCodec::IsEastAsian(m_song.GetTextEncoding()));
    m_p.save();
    // The clip, scoped by save and restore, keeps a label that runs past the strip's right end
    // from spilling.
    m_p.setClipRect(rect);
    for (const auto& label : labels) {
        const int x = m_layout.X0() + static_cast<int>(label.column) * cw;
        m_p.fillRect(QRect(x, rect.bottom() - 2, 1, 3), m_colors.windowText);
        DrawText(x + 2, rect.top(), label.text, m_colors.windowText);
    }
    m_p.restore();
}

void CSheetPainter::DrawRuler() {
    const QRect rect = Rect(kCellRuler);
    ListDraw::Draw3DFrame(m_p, rect, FrameStyle::ThinRaised, true);
    const int cw = m_layout.CellWidth();
    const int columns = rect.width() / cw;
    // The interval is at least 1, so the modulo never divides by zero. A measure is numbered when
    // its remainder equals rulerOffset; for example, interval 4 and offset 1 number 1, 5 and 9.
    const int interval = std::max(1, m_state.rulerInterval);
    char number[16];
    // The loop includes c == columns, so a partly visible last column still gets its number.
    for (int c = 0; c <= columns; ++c) {
        // The 64-bit sum keeps h plus a column from overflowing near INT32_MAX.
        const int64_t m = static_cast<int64_t>(m_state.h) + c;
        if (m % interval != m_state.rulerOffset)
            continue;
        const int x = rect.left() + c * cw;
        m_p.fillRect(QRect(x, rect.bottom() + 1 - 5, 1, 2), m_colors.windowText);
        std::snprintf(number, sizeof number, "%lld", static_cast<long long>(m));
        DrawText(x + 2, rect.top(), number, m_colors.buttonText);
    }
    const int64_t markerColumn = static_cast<int64_t>(m_state.positionMarker) - m_state.h;
    if (markerColumn >= 0 && markerColumn <= columns) {
        const QRect cell =
            QRect(rect.left() + static_cast<int>(markerColumn) * cw, rect.top(), cw, rect.height())
                .adjusted(2, 2, -2, -2);
        const QString mark = QStringLiteral("\u25bc");
        m_p.setPen(m_colors.highlight);
        // The triangle is drawn twice: first in the highlight colour one pixel down and right,
        // then in the shadow colour on top.
        m_p.drawText(cell.translated(1, 1), Qt::AlignCenter | Qt::TextSingleLine, mark);
        m_p.setPen(m_colors.shadow);
        m_p.drawText(cell, Qt::AlignCenter | Qt::TextSingleLine, mark);
    }
}

void CSheetPainter::DrawFrame(int kind, const QRect& rect, FrameStyle style) {
    // The track cells repeat on every row: their frames are copied too.
    const int key = 16 + kind * 8 + static_cast<int>(style);
    m_p.drawPixmap(rect.topLeft(), Sprite(key, rect.size(), [&](QPainter& sp) {
                       ListDraw::Draw3DFrame(sp, QRect(QPoint(0, 0), rect.size()), style, true);
                   }));
}

void CSheetPainter::DrawTrackRow(int row, int trackIndex, const QRect& bounds) {
    // DrawTrackRows passes only indices below the track count.
    const CTrack& track = *m_song.GetTrack(static_cast<std::size_t>(trackIndex));
    const int top = m_layout.GridTop() + row * m_layout.R();
    // The left-hand cells are drawn only when the rectangle reaches left of X0, and the grid only
    // when it reaches X0 or beyond.
    if (bounds.left() < m_layout.X0()) {
        const QRect number = Rect(kCellTrackNumber, row);
        const bool current = trackIndex == m_state.currentTrack;
        DrawFrame(kCellTrackNumber, number, current ? FrameStyle::Pressed : FrameStyle::Raised);
        DrawText(number.left() + 2, top, SheetText::TrackNumber(trackIndex), m_colors.buttonText);

        const std::pair<int, std::string> values[] = {
            {kCellPort, SheetText::Port(track)},
            {kCellChannel, SheetText::Channel(track)},
            {kCellKeyShift, SheetText::KeyShift(track.GetKeyShift())},
        };
        for (const auto& [kind, text] : values) {
            const QRect rect = Rect(kind, row);
            DrawFrame(kind, rect, FrameStyle::Field);
            DrawText(rect.left() + 2, top, text, m_colors.buttonText);
        }

        const QRect play = Rect(kCellPlayMode, row);
        DrawFrame(kCellPlayMode, play, FrameStyle::Field);
        const int mode = track.GetPlayMode();
        // Solo and mute have their own colours; any other mode uses the play-ok colour.
        m_p.setPen(mode == CTrack::kSolo   ? m_colors.playSolo
                   : mode == CTrack::kMute ? m_colors.playMute
                                           : m_colors.playOk);
        m_p.drawText(play.adjusted(2, 2, -2, -2), Qt::AlignCenter | Qt::TextSingleLine,
                     QString::fromStdString(SheetText::PlayMode(mode)));

        const QRect nameRect = Rect(kCellTrackName, row);
        const bool pressed = m_state.pressedKind == kCellTrackName && m_state.pressedRow == row;
        DrawFrame(kCellTrackName, nameRect, pressed ? FrameStyle::Pressed : FrameStyle::Raised);
        // The name is cut to the characters that fit, as the title is. A placeholder name is drawn
        // in grey.
        const auto name =
            SheetText::TrackName(m_song, track, trackIndex,
                                 static_cast<std::size_t>((nameRect.width() - 4) / m_layout.W()));
        DrawText(nameRect.left() + 2, top, name.text,
                 name.placeholder ? m_colors.grayText : m_colors.buttonText);
    }
    if (bounds.right() < m_layout.X0())
        return;
    const QRect grid = Rect(kCellTrackGrid, row).intersected(bounds);
    m_p.fillRect(grid, m_colors.window);
    const int cw = m_layout.CellWidth();
    // The column range comes from the clipped grid. For example, with X0 200, cell width 16 and a
    // grid from 232 to 279, the columns are 2 to 4.
    const int firstColumn = std::max(0, (grid.left() - m_layout.X0()) / cw);
    const int lastColumn = std::min(m_layout.VisibleColumns(m_client.width()) - 1,
                                    (grid.right() - m_layout.X0()) / cw);
    DrawMeasureCells(row, trackIndex, firstColumn, lastColumn);
}

const QPixmap& CSheetPainter::Sprite(int key, QSize size,
                                     const std::function<void(QPainter&)>& draw) {
    // On first use of a key, operator[] inserts a null pixmap, which triggers the drawing. Later
    // calls with that key return the stored pixmap whatever size or draw is passed.
    QPixmap& sprite = m_sprites[key];
    if (sprite.isNull()) {
        // The pixmap is made at the device pixel ratio, or 1 when the painter has no device. It is
        // filled with the window colour first, so it is opaque.
        const qreal ratio = m_p.device() ? m_p.device()->devicePixelRatioF() : 1.0;
        sprite = QPixmap(size * ratio);
        sprite.setDevicePixelRatio(ratio);
        sprite.fill(m_colors.window);
        QPainter sp(&sprite);
        draw(sp);
    }
    return sprite;
}

void CSheetPainter::DrawMeasureCells(int row, int trackIndex, int firstColumn, int lastColumn) {
    // Thousands of cells show at once and a cell is a handful of rectangles:
    // each state is drawn once into a pixmap and copied, one call per cell.
    const CTrack& track = *m_song.GetTrack(static_cast<std::size_t>(trackIndex));
    const QSize size(m_layout.CellWidth(), m_layout.R());
    const int top = m_layout.GridTop() + row * m_layout.R();
    for (int c = firstColumn; c <= lastColumn; ++c) {
        const int64_t m = static_cast<int64_t>(m_state.h) + c;
        // No measure lies past INT32_MAX, so the row stops there.
        if (m > INT32_MAX)
            break;
        // The count is taken before the blank test, so blank cells count as drawn although nothing
        // is copied; the grid's window fill already shows them.
        ++m_cellsDrawn;
        const MeasureCellState state = GetMeasureCellState(track, static_cast<int32_t>(m));
        if (state == MeasureCellState::Blank)
            continue;
        const QPixmap& sprite = Sprite(static_cast<int>(state), size, [&](QPainter& sp) {
            DrawCellState(sp, state, QRect(QPoint(0, 0), size), m_colors);
        });
        // The x position comes from the column index, so a cell that is only partly inside the
        // rectangle is still copied whole at its column.
        m_p.drawPixmap(m_layout.X0() + c * size.width(), top, sprite);
    }
}

void CSheetPainter::DrawSelection() {
    // In the highlight colour, on the blank pixels between the cells' fills,
    // so that it shows on every cell state.
    const SheetSelection& sel = m_state.selection;
    const QRect grid = Rect(kCellGrid);
    const QRect frame = ToQRect(m_layout.SelectionRect(sel, m_state.h, m_state.v));
    const int k = CSheetLayout::kSelectionLine;
    // right and bottom are the first pixel of the right and bottom lines, which lie k pixels thick
    // inside the frame.
    const int right = frame.left() + frame.width() - k;
    const int bottom = frame.top() + frame.height() - k;
    auto line = [&](const QRect& r) {
        const QRect clipped = r.intersected(grid);
        if (!clipped.isEmpty())
            m_p.fillRect(clipped, m_colors.selection);
    };
    // Each side is drawn only when on screen. The left side shows when the first measure is not
    // scrolled off, the top when the first track is not above v. The right and bottom sides show
    // when their coordinate falls inside the grid, and every line is clipped to the grid.
    if (sel.LeftMeasure() >= m_state.h)
        line(QRect(frame.left(), frame.top(), k, frame.height()));
    if (sel.TopTrack() >= m_state.v)
        line(QRect(frame.left(), frame.top(), frame.width(), k));
    if (grid.contains(right, grid.top()))
        line(QRect(right, frame.top(), k, frame.height()));
    if (grid.contains(grid.left(), bottom))
        line(QRect(frame.left(), bottom, frame.width(), k));
}
