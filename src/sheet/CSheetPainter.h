#pragma once

#include "layout/SheetLayout.h"
#include "ui/ListDraw.h"

#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QRect>
#include <QSize>

#include <cstdint>
#include <functional>
#include <map>

class CEnvironment;
class CSong;
class QPainter;
class QRegion;

// The colours the sheet paints with, taken once per paint from the system
// roles and the display colours.
struct SheetColors {
    QColor face, buttonText, highlight, light, shadow, darkShadow;
    QColor window, windowText, grayText;
    QColor notes, otherEvents; // measure cell fills
    // The end and empty-measure marks. The classic look drew them in the
    // button face, which stands out from a white grid only where the face is
    // a mid grey; the shadow keeps them visible under any scheme.
    QColor marks;
    QColor playOk, playSolo, playMute;
    QColor selection; // the selection frame

    static SheetColors Current(const CEnvironment& env);
};

// What of the view's state the picture depends on.
struct SheetViewState {
    int32_t h = 0; // first visible measure
    int v = 1;     // track of the first track row
    int currentTrack = -1;
    SheetSelection selection;
    int32_t positionMarker = 0;
    int rulerInterval = 4;
    int rulerOffset = 1;
    // A label or track name held down by the mouse: drawn sunken.
    int pressedKind = kCellNone;
    int pressedRow = -1;
    // The dashed rectangle of a track being dragged (empty: none).
    QRect dragRect;
};

// Paints the track sheet, or part of it, on a painter: every cell that meets
// the area and nothing else. Used by the view's paint event and by the
// benchmark (into an image).
class CSheetPainter {
public:
    CSheetPainter(QPainter& painter, const CSheetLayout& layout, const CSong& song,
                  const SheetViewState& state, const SheetColors& colors, const QFont& font,
                  QSize client);

    // The whole paint: header cells, track rows, selection frame and drag
    // rectangle, limited to `area`.
    void Paint(const QRegion& area);

    // Measure cells drawn so far (tests and the benchmark count them).
    int GetCellsDrawn() const { return m_cellsDrawn; }

private:
    QRect Rect(int kind, int row = 0, int column = 0) const;
    void DrawHeaderCell(int kind);
    void DrawStrip(int kind);
    void DrawRuler();
    // The track rows (or the floor below the last) within one rectangle.
    void DrawTrackRows(const QRect& bounds);
    void DrawTrackRow(int row, int track, const QRect& bounds);
    // A track cell's 3-D frame, filled.
    void DrawFrame(int kind, const QRect& rect, ListDraw::FrameStyle style);
    // A pixmap drawn once per painter by `draw` and copied from then on.
    const QPixmap& Sprite(int key, QSize size, const std::function<void(QPainter&)>& draw);
    void DrawMeasureCells(int row, int track, int firstColumn, int lastColumn);
    void DrawSelection();
    // UTF-8 text on the cell grid by the song's width rule, vertically centred
    // in a row at `top`.
    void DrawText(int x, int top, const std::string& text, const QColor& color);

    QPainter& m_p;
    const CSheetLayout& m_layout;
    const CSong& m_song;
    const SheetViewState& m_state;
    const SheetColors& m_colors;
    QFont m_font;
    QSize m_client;
    int m_ascent = 0;
    int m_cellsDrawn = 0;
    std::map<int, QPixmap> m_sprites;
};
