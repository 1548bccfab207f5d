#pragma once

#include "doc/CChildWindow.h"

#include <QFont>
#include <QMainWindow>
#include <QRect>

#include <algorithm>
#include <string>
#include <string_view>

class QMenu;

class CSong;
struct CWindowContext;
class QKeyEvent;
class QMouseEvent;
class QPaintEvent;
class QScrollBar;

// The base of the scrolling text-grid windows (the event list window and the
// time signature window): a top-level window owned by the main window, with
// its own menu bar, a fixed number of character columns, one header line and
// one line per list entry, a keyboard cursor in one field of one line, and an
// input buffer for a new value of that field.
//
// The base owns geometry, painting, scrolling, the cursor line, typed input,
// the customisable keys (the environment record's four key tables; key
// functions 1-12 are carried out here), mouse clicks, the fixed width and
// switching to the document's next or previous window. A derived window says
// what the lines hold and what a field edit does by overriding the virtual
// operations, and calls Create() at the end of its constructor.
//
// Geometry, in units of the sheet font (W = character width, H = character
// height, both in pixels) on the canvas below the menu bar: the header from
// y 0 to H, a one-pixel separator at y H, visible line i from y
// (i + 1)(H + 1) + 1, H high, lines H + 1 apart; text starts at x 1 and cell c
// at x 1 + cW; the text area is W × columns + 2 wide. The cursor field is a
// sunken frame one pixel around its cells.
//
// Painting touches only the visible lines in the region that changed; a line
// changes by RedrawLine, scrolling copies the pixels and paints the lines
// uncovered. UI thread only.
class CListWnd : public QMainWindow, public CChildWindow {
    Q_OBJECT
public:
    // Joins the window list of the context's document, as a window of the
    // context's main window. `columns` is the width of the text area in
    // characters.
    CListWnd(CWindowContext& context, int kind, int columns, CTrack* track = nullptr);
    ~CListWnd() override;

    // --- Virtual operations (the derived window fills them in) --------------
    // Bit value 1: the font or colours changed; the fixed size is applied
    // again (returns true). Bit value 2 is for the derived window.
    bool OnSettingsChanged(int flags) override;
    void RecalcLayout() override;
    // Moves the cursor to a line (clamped), scrolling it into view.
    virtual bool GoToLine(int line);
    // The cursor to the first line whose group is the measure or a later
    // one (line 0 when every line lies in an earlier measure), that line at
    // the top of the page unless it is on the last page.
    void GoToMeasure(int32_t measure) override;
    // Places the cursor field on the field under a character column.
    virtual bool SetCursorColumn(int column);
    virtual int GetLineCount() const;
    // The group of a line (the measure in the event list); the previous and
    // next group keys move between runs of equal groups.
    virtual int GetLineGroup(int line) const;
    // UTF-8 text of the header line.
    virtual std::string GetHeaderText() const;
    // The two layers of a line as UTF-8 text on cells (the song's width rule,
    // TextCodec::IsEastAsian): `main` in the button-text colour, `grey` (drawn
    // over it) in the grey-text colour. The views stay valid until the next
    // call. False: nothing to show.
    virtual bool GetLineText(int line, std::string_view& main, std::string_view& grey);
    // Painting is about to ask GetLineText for `firstLine` and the lines after
    // it, in order. A window whose line texts depend on the line above (the
    // event list shows only the part of a time stamp that changed) prepares
    // here; `firstLine` is GetFirstVisibleLine() when the top line is painted.
    virtual void BeginLineTexts(int firstLine);
    // The cursor moved to another line (GetCursorLine()).
    virtual void OnCursorLineChanged();
    // Carries out a key function the base does not (codes 13-24; 24 is a
    // function key with `argument` = F-number − 1, + 24 with Shift, + 48 with
    // Ctrl). False when it was not handled.
    virtual bool ExecuteKeyFunction(int code, int argument);
    // Applies GetInputBuffer() to the field under the cursor.
    virtual void CommitInput();

    // --- State -------------------------------------------------------------
    int GetColumns() const { return m_columns; }
    // -1 until the cursor is placed.
    int GetCursorLine() const { return m_cursorLine; }
    int GetFirstVisibleLine() const { return m_first; }
    // Whole lines the window shows (at least 1).
    int GetPageSize() const;
    const std::string& GetInputBuffer() const { return m_input; }
    int GetCursorFieldColumn() const { return m_fieldColumn; }
    int GetCursorFieldWidth() const { return m_fieldWidth; }
    // On the canvas, in pixels.
    QRect GetCursorFieldRect() const;
    QWidget* GetCanvas() const;
    QScrollBar* GetScrollBar() const { return m_scrollBar; }
    int GetCharWidth() const { return m_charWidth; }
    int GetCharHeight() const { return m_charHeight; }

    // Commands 32811 and 32812 (and key functions 9 and 10): the next or
    // previous window of the document's list, the main window past either end.
    void OnNextWindow();
    void OnPrevWindow();

protected:
    // Sets the caption, lays the window out, shows it and places the cursor.
    // Call at the end of the derived constructor (the virtual operations are
    // used from here on).
    void Create(const QString& caption);
    // The last items of every list window's "&Option" menu: "&Next Window",
    // "&Prev Window" and "Close\tBreak".
    void AddWindowItems(QMenu* menu);

    CSong& GetSong() const { return m_song; }
    CWindowContext& GetContext() const { return m_context; }
    const CCommandMap& GetCommandMap() const override;

    // The cursor field: its first column, its width in characters (also the
    // most characters the input buffer takes) and the characters typing may
    // add. Redraws the cursor line when it changes.
    void SetCursorField(int column, int width, std::string_view accepted);
    // Calls CommitInput when something was typed, then empties the buffer.
    void CommitPendingInput();
    // Empties the buffer without committing.
    void DiscardInput();
    void RedrawLine(int line);
    // Every line below the header.
    void RedrawLines();
    // After the line count changed: the scroll range again, and the cursor
    // kept in view.
    void ResetScrollRange();
    // Empties the input buffer and moves the cursor into the visible page.
    void KeepCursorInView();

    // Key-down handling: the key tables, then typed characters. True when the
    // key was used.
    bool HandleKey(QKeyEvent* event);
    void PaintCanvas(QPaintEvent* event);
    void HandleMousePress(QMouseEvent* event);
    void HandleCanvasResize();

private:
    class Canvas;
    friend class Canvas;

    void RunKeyFunction(int code);
    bool HandleTypedText(QKeyEvent* event);
    void ScrollTo(int first);
    void OnScrollBarMoved(int value);
    void ActivateNeighbour(int step);
    QRect LineRect(int line) const;
    int LinePitch() const { return m_charHeight + 1; }
    int TextAreaWidth() const { return m_charWidth * m_columns + 2; }
    // Blank pixels right of the last column, before the scroll bar.
    int RightMargin() const { return std::max(3, m_charWidth / 2); }

    CWindowContext& m_context;
    CSong& m_song;
    const int m_columns;
    Canvas* m_canvas;
    QScrollBar* m_scrollBar;
    bool m_created = false;
    bool m_movingScrollBar = false;

    QFont m_font;
    int m_charWidth = 8;
    int m_charHeight = 16;
    int m_ascent = 12;

    int m_first = 0;
    int m_cursorLine = -1;
    int m_fieldColumn = 0;
    int m_fieldWidth = 1;
    std::string m_accepted;
    std::string m_input;
};
