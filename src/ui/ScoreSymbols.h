#pragma once

class QColor;
class QPainter;

// The symbol strip of the score view: sharp, natural, flat and note head, each
// in a 10 × 20 cell (ScoreLayout::Symbol, kCellWidth × kCellHeight) whose
// vertical middle (y 10) lies on the note's line or space. Drawn as vector
// shapes in one colour, so the cell's background shows through and the
// symbols stay sharp at any device pixel ratio.
namespace ScoreSymbols {

// Draws cell `symbol` with its top-left at (x, y); an unknown cell draws nothing.
void Draw(QPainter& p, int symbol, int x, int y, const QColor& color);

// Draws a clef (ScoreLayout::Clef) from x to x + ScoreLayout::kClefWidth
// around its line at y: the G line for the treble clef (its spiral), the F
// line for the bass clef (its head, between the dots). Staff spaces are
// 2 × ScoreLayout::kStepPixels.
void DrawClef(QPainter& p, int clef, int x, int y, const QColor& color);

} // namespace ScoreSymbols
