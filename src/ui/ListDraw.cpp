#include "ui/ListDraw.h"

#include "ui/SysColors.h"
#include "util/CellWidth.h"
#include "util/Utf8.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPoint>

#include <optional>
#include <vector>

namespace ListDraw {

void DrawEdge(QPainter& p, const QRect& r, const QColor& topLeft, const QColor& bottomRight) {
    if (r.width() <= 0 || r.height() <= 0)
        return;
    const int x0 = r.left();
    const int y0 = r.top();
    const int x1 = r.left() + r.width() - 1;
    const int y1 = r.top() + r.height() - 1;
    p.fillRect(QRect(x0, y0, r.width() - 1, 1), topLeft);
    p.fillRect(QRect(x0, y0, 1, r.height() - 1), topLeft);
    p.fillRect(QRect(x0, y1, r.width(), 1), bottomRight);
    p.fillRect(QRect(x1, y0, 1, r.height()), bottomRight);
}

void Draw3DFrame(QPainter& p, const QRect& rect, FrameStyle style, bool fill) {
    const QRect inner = rect.adjusted(1, 1, -1, -1);
    const QRect inside = rect.adjusted(2, 2, -2, -2);
    switch (style) {
    case FrameStyle::Raised:
        DrawEdge(p, rect, GetSysColor(SysColor::ButtonHighlight),
                 GetSysColor(SysColor::DarkShadow3D));
        DrawEdge(p, inner, GetSysColor(SysColor::Light3D), GetSysColor(SysColor::ButtonShadow));
        if (fill && inside.isValid())
            p.fillRect(inside, GetSysColor(SysColor::ButtonFace));
        break;
    case FrameStyle::Pressed:
        DrawEdge(p, rect, GetSysColor(SysColor::DarkShadow3D),
                 GetSysColor(SysColor::ButtonHighlight));
        DrawEdge(p, inner, GetSysColor(SysColor::ButtonShadow), GetSysColor(SysColor::Light3D));
        if (fill && inside.isValid())
            p.fillRect(inside, GetSysColor(SysColor::ButtonFace));
        break;
    case FrameStyle::ThinRaised:
        p.fillRect(rect, GetSysColor(SysColor::ButtonFace));
        DrawEdge(p, inner, GetSysColor(SysColor::Light3D), GetSysColor(SysColor::ButtonShadow));
        break;
    case FrameStyle::ThinSunken:
        p.fillRect(rect, GetSysColor(SysColor::ButtonFace));
        DrawEdge(p, inner, GetSysColor(SysColor::ButtonShadow), GetSysColor(SysColor::Light3D));
        break;
    case FrameStyle::Field:
        DrawEdge(p, rect, GetSysColor(SysColor::ButtonFace), GetSysColor(SysColor::ButtonFace));
        DrawEdge(p, inner, GetSysColor(SysColor::DarkShadow3D),
                 GetSysColor(SysColor::ButtonHighlight));
        if (fill && inside.isValid())
            p.fillRect(inside, GetSysColor(SysColor::Window));
        break;
    }
}

void DrawTextCell(QPainter& p, const QRect& rect, FrameStyle style, const QString& text,
                  int flags) {
    Draw3DFrame(p, rect, style, true);
    p.setPen(GetSysColor(SysColor::ButtonText));
    p.setBackgroundMode(Qt::TransparentMode);
    p.drawText(rect.adjusted(2, 2, -2, -2), flags, text);
}

void DrawDottedLine(QPainter& p, int x, int y, int length, Qt::Orientation orientation,
                    const QColor& color) {
    if (length <= 0)
        return;
    std::vector<QPoint> points;
    points.reserve(static_cast<std::size_t>(length + 1) / 2);
    for (int i = 0; i < length; i += 2)
        points.push_back(orientation == Qt::Horizontal ? QPoint(x + i, y) : QPoint(x, y + i));
    const QPen old = p.pen();
    p.setPen(QPen(color, 0));
    p.drawPoints(points.data(), static_cast<int>(points.size()));
    p.setPen(old);
}

namespace {

// One character in `cells` cells from `x`. A glyph wider than its cells (a
// symbol of ambiguous width that the font draws full-width, a fallback font's
// letter) is centred on its ink, or squeezed when even the ink is wider, so
// that it never covers the next column.
void DrawGlyph(QPainter& p, const QFontMetrics& fm, int x, int baseline, int room,
               const QString& glyph) {
    if (fm.horizontalAdvance(glyph) <= room) {
        p.drawText(QPoint(x, baseline), glyph);
        return;
    }
    const QRect ink = fm.tightBoundingRect(glyph);
    if (ink.width() <= room) {
        p.drawText(QPoint(x + (room - ink.width()) / 2 - ink.left(), baseline), glyph);
        return;
    }
    p.save();
    p.translate(x, baseline);
    p.scale(static_cast<qreal>(room) / ink.width(), 1.0);
    p.drawText(QPointF(-ink.left(), 0), glyph);
    p.restore();
}

} // namespace

void DrawCellText(QPainter& p, int x, int baseline, int cellWidth, std::string_view text,
                  bool eastAsian) {
    // Runs of plain ASCII are drawn in one go; every other character is drawn
    // at its own cell, so columns hold whatever the fallback fonts' advances.
    std::optional<QFontMetrics> fm;
    std::size_t i = 0;
    int cell = 0;
    const std::size_t n = text.size();
    while (i < n) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c <= ' ' || c == 0x7F) { // blanks; stray control bytes show as blanks too
            ++i;
            ++cell;
            continue;
        }
        const int cellX = x + cell * cellWidth;
        std::size_t end = i;
        if (c < 0x7F) {
            while (end < n) {
                const auto d = static_cast<unsigned char>(text[end]);
                if (d <= ' ' || d >= 0x7F)
                    break;
                ++end;
            }
            // A letter with a combining mark after it is drawn with its mark.
            if (std::size_t at = end;
                end < n && CellWidth::Of(Utf8::Next(text, at), eastAsian) == 0)
                --end;
        }
        if (end > i) {
            p.drawText(QPoint(cellX, baseline),
                       QString::fromLatin1(text.data() + i, static_cast<qsizetype>(end - i)));
            cell += static_cast<int>(end - i);
            i = end;
            continue;
        }
        const std::size_t from = i;
        const char32_t cp = Utf8::Next(text, i);
        if (cp == Utf8::kInvalid) {
            p.drawText(QPoint(cellX, baseline), QStringLiteral("?"));
            ++cell;
            continue;
        }
        const int width = CellWidth::Of(cp, eastAsian);
        // Combining marks go with the character before them.
        while (i < n) {
            std::size_t next = i;
            const char32_t mark = Utf8::Next(text, next);
            if (mark == Utf8::kInvalid || CellWidth::Of(mark, eastAsian) != 0)
                break;
            i = next;
        }
        if (width == 0) // a mark with no character before it
            continue;
        if (cp < 0x20 || (cp >= 0x7F && cp < 0xA0)) { // a C1 control shows as a blank
            cell += width;
            continue;
        }
        if (!fm)
            fm.emplace(p.font());
        DrawGlyph(p, *fm, cellX, baseline, width * cellWidth,
                  QString::fromUtf8(text.data() + from, static_cast<qsizetype>(i - from)));
        cell += width;
    }
}

} // namespace ListDraw
