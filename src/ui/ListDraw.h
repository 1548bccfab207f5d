#pragma once

#include <QRect>
#include <QString>
#include <Qt>

#include <string_view>

class QColor;
class QPainter;

// Drawing routines shared by the list windows, the track sheet, the score
// view and the settings dialogs. Colours come from the system colour roles
// (SysColors.h), so every window follows the desktop's scheme the same way.
// Rectangles are pixel rectangles, right and bottom exclusive as QRect's
// width and height say.
namespace ListDraw {

enum class FrameStyle {
    Raised = 0,     // highlight/dark shadow outside, light/shadow inside
    Pressed = 1,    // the raised edges mirrored
    ThinRaised = 2, // button face, then light/shadow one pixel inside
    ThinSunken = 3, // button face, then shadow/light one pixel inside
    Field = 4,      // button face outside, dark shadow/highlight inside
};

// A 3-D frame around `rect`. With `fill` the inside is filled too: button face
// for styles 0 and 1, the window colour for style 4 (styles 2 and 3 always
// fill the whole rectangle with button face first).
void Draw3DFrame(QPainter& p, const QRect& rect, FrameStyle style, bool fill);

// One edge along the border of `rect`: `topLeft` on the top row and left
// column, `bottomRight` on the bottom row and right column (which own the two
// far corners).
void DrawEdge(QPainter& p, const QRect& rect, const QColor& topLeft, const QColor& bottomRight);

// A filled 3-D frame with `text` in the button-text colour inside the
// rectangle shrunk by 2 pixels, aligned by `flags` (Qt::AlignmentFlag and
// Qt::TextFlag values; the track sheet uses single-line, vertically centred).
void DrawTextCell(QPainter& p, const QRect& rect, FrameStyle style, const QString& text,
                  int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine);

// Every second pixel of a run of `length` pixels from (x, y), starting with the
// first, to the right or downwards.
void DrawDottedLine(QPainter& p, int x, int y, int length, Qt::Orientation orientation,
                    const QColor& color);

// UTF-8 text on a grid of cells `cellWidth` pixels wide: cell i starts at
// x + i × cellWidth, each character takes the cells CellWidth gives it
// (`eastAsian`: ambiguous ones take two; pass the song's rule for its texts),
// blanks are left undrawn (the background shows). `baseline` is the text's
// baseline. The painter's pen and font are used.
void DrawCellText(QPainter& p, int x, int baseline, int cellWidth, std::string_view text,
                  bool eastAsian = true);

} // namespace ListDraw
