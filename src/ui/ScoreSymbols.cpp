#include "ui/ScoreSymbols.h"

#include "layout/ScoreLayout.h"

#include <QColor>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QTransform>

namespace ScoreSymbols {

namespace {

// Straight strokes are whole-pixel rectangles, so they are as crisp at 100 %
// as at 200 %; only the curved shapes are antialiased.
void DrawSharp(QPainter& p, const QColor& c) {
    p.fillRect(3, 4, 1, 13, c);
    p.fillRect(6, 3, 1, 13, c);
    p.fillRect(1, 7, 8, 2, c);
    p.fillRect(1, 11, 8, 2, c);
}

void DrawNatural(QPainter& p, const QColor& c) {
    p.fillRect(3, 3, 1, 11, c);
    p.fillRect(7, 7, 1, 11, c);
    p.fillRect(3, 7, 5, 2, c);
    p.fillRect(3, 11, 5, 2, c);
}

void DrawFlat(QPainter& p, const QColor& c) {
    p.fillRect(3, 1, 1, 13, c);
    QPainterPath bowl;
    bowl.moveTo(4, 9);
    bowl.cubicTo(6, 6.8, 9.5, 7.2, 8.6, 9.6);
    bowl.cubicTo(8.0, 11.4, 5.8, 12.8, 4, 14);
    bowl.lineTo(4, 12.4);
    bowl.cubicTo(5.8, 11.3, 7.4, 10.2, 7.2, 9.4);
    bowl.cubicTo(6.9, 8.4, 5.2, 9.2, 4, 10.6);
    bowl.closeSubpath();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.fillPath(bowl, c);
}

void DrawNoteHead(QPainter& p, const QColor& c) {
    QPainterPath head;
    head.addEllipse(QPointF(0, 0), 4.9, 3.7);
    QTransform t;
    t.translate(5, 10);
    t.rotate(-22);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.fillPath(t.map(head), c);
}

// The treble clef, the G line at y 0 (staff spaces are 8 pixels): a tail
// with a ball ending a space below the staff (clear of the bass staff), the
// stem up to a loop above it, and the spiral around the G line.
void DrawTrebleClef(QPainter& p, const QColor& c) {
    QPainterPath line;
    line.moveTo(5.6, 15.0);
    line.cubicTo(8.6, 17.8, 12.6, 15.6, 12.1, 10.5);
    line.lineTo(9.0, -27.0);
    line.cubicTo(8.6, -32.5, 11.5, -37.5, 13.8, -36.5);
    line.cubicTo(16.5, -35.0, 15.0, -29.0, 10.5, -25.0);
    line.cubicTo(5.0, -20.0, 1.2, -14.0, 1.4, -6.0);
    line.cubicTo(1.6, 3.0, 8.5, 7.6, 13.5, 6.6);
    line.cubicTo(18.5, 5.6, 19.5, -1.0, 16.5, -4.5);
    line.cubicTo(13.5, -8.0, 7.0, -6.5, 7.4, -1.0);
    line.cubicTo(7.6, 1.6, 9.5, 2.6, 11.0, 2.4);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.strokePath(line, QPen(c, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    QPainterPath ball;
    ball.addEllipse(QPointF(5.4, 13.6), 2.4, 2.4);
    p.fillPath(ball, c);
}

// The bass clef, the F line at y 0: a round head on the line, an arc over it
// down to the space below the staff, and the two dots around the F line.
void DrawBassClef(QPainter& p, const QColor& c) {
    QPainterPath arc;
    arc.moveTo(2.6, -1.0);
    arc.cubicTo(3.5, -6.4, 9.0, -8.4, 13.0, -7.0);
    arc.cubicTo(17.5, -5.8, 17.6, 1.0, 15.0, 6.0);
    arc.cubicTo(12.0, 12.0, 6.5, 17.0, 1.0, 20.0);
    arc.lineTo(1.0, 18.6);
    arc.cubicTo(5.5, 15.5, 10.5, 10.5, 12.6, 5.0);
    arc.cubicTo(14.6, -0.5, 13.6, -5.4, 10.5, -6.0);
    arc.cubicTo(7.5, -6.6, 4.8, -4.6, 4.4, -1.0);
    arc.closeSubpath();
    arc.addEllipse(QPointF(4.2, 0.0), 2.8, 2.8);
    arc.addEllipse(QPointF(20.0, -4.0), 1.4, 1.4);
    arc.addEllipse(QPointF(20.0, 4.0), 1.4, 1.4);
    arc.setFillRule(Qt::WindingFill);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.fillPath(arc, c);
}

} // namespace

void DrawClef(QPainter& p, int clef, int x, int y, const QColor& color) {
    p.save();
    p.translate(x, y);
    if (clef == ScoreLayout::kTrebleClef)
        DrawTrebleClef(p, color);
    else if (clef == ScoreLayout::kBassClef)
        DrawBassClef(p, color);
    p.restore();
}

void Draw(QPainter& p, int symbol, int x, int y, const QColor& color) {
    p.save();
    p.translate(x, y);
    switch (symbol) {
    case ScoreLayout::kSharp:
        DrawSharp(p, color);
        break;
    case ScoreLayout::kNatural:
        DrawNatural(p, color);
        break;
    case ScoreLayout::kFlat:
        DrawFlat(p, color);
        break;
    case ScoreLayout::kNoteHead:
        DrawNoteHead(p, color);
        break;
    default:
        break;
    }
    p.restore();
}

} // namespace ScoreSymbols
