#include "ui/ScoreSymbols.h"

#include "views/ScoreLayout.h"

#include <QColor>
#include <QPainter>
#include <QPainterPath>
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

} // namespace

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
