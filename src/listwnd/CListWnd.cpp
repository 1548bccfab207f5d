/*
 * Base of the list windows: a fixed-width main window whose Canvas paints a header row and one
 * text line per list entry, with a vertical scroll bar beside it. The canvas hands keys, mouse
 * presses, resizes and paints to the window. Keys are mapped through the environment's key tables
 * to built-in cursor moves or to the virtual ExecuteKeyFunction, while typed characters gather in
 * m_input for the cursor field until committed or discarded. The contents come from virtual hooks
 * whose defaults here give an empty list. m_first and the scroll bar value are kept equal, with
 * m_movingScrollBar marking the window's own changes; nothing scrolls until Create sets m_created.
 */
#include "listwnd/CListWnd.h"

#include "doc/CWindowContext.h"
#include "doc/CZAVDoc.h"
#include "model/CSong.h"
#include "text/ListHelpers.h"
#include "ui/AppIcons.h"
#include "ui/CCommandRouter.h"
#include "ui/CEnvironment.h"
#include "ui/CommandIds.h"
#include "ui/KeyFunctions.h"
#include "ui/ListDraw.h"
#include "ui/SysColors.h"
#include "util/TextCodec.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

// The text area. It paints everything itself and hands its input to the
// window.
class CListWnd::Canvas : public QWidget {
public:
    // Opaque painting tells Qt the paint handler covers every dirty pixel, so no background is
    // erased first. Strong focus lets the canvas take the keyboard by click or by Tab.
    explicit Canvas(CListWnd& owner) : QWidget(&owner), m_owner(owner) {
        setObjectName(QStringLiteral("ListCanvas"));
        setAttribute(Qt::WA_OpaquePaintEvent);
        setFocusPolicy(Qt::StrongFocus);
    }

protected:
    bool event(QEvent* e) override {
        // Tab and Shift+Tab are keys of the key tables, not focus moves.
        if (e->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(e);
            if (m_owner.HandleKey(key))
                key->accept();
            else
                key->ignore();
            // Returning true for every key press keeps QWidget::event from using Tab as a focus
            // move. ignore() leaves keys the window did not use unaccepted.
            return true;
        }
        return QWidget::event(e);
    }
    void paintEvent(QPaintEvent* e) override { m_owner.PaintCanvas(e); }
    void mousePressEvent(QMouseEvent* e) override { m_owner.HandleMousePress(e); }
    void resizeEvent(QResizeEvent*) override { m_owner.HandleCanvasResize(); }
    // Wheel turns go to the scroll bar, whose valueChanged then scrolls the list through
    // OnScrollBarMoved.
    void wheelEvent(QWheelEvent* e) override { QApplication::sendEvent(m_owner.m_scrollBar, e); }

private:
    CListWnd& m_owner;
};

namespace {

// The position of a key in the key tables; -1 for another key.
int KeyPosition(int key) {
    // Return and keypad Enter share one position. Keys without a position, such as letters and
    // digits, reach HandleTypedText unless Ctrl is held.
    switch (key) {
    case Qt::Key_Home:
        return KeyFunctions::kHome;
    case Qt::Key_End:
        return KeyFunctions::kEnd;
    case Qt::Key_PageUp:
        return KeyFunctions::kPageUpKey;
    case Qt::Key_PageDown:
        return KeyFunctions::kPageDownKey;
    case Qt::Key_Up:
        return KeyFunctions::kUp;
    case Qt::Key_Down:
        return KeyFunctions::kDown;
    case Qt::Key_Left:
        return KeyFunctions::kLeftKey;
    case Qt::Key_Right:
        return KeyFunctions::kRightKey;
    case Qt::Key_Insert:
        return KeyFunctions::kIns;
    case Qt::Key_Delete:
        return KeyFunctions::kDel;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return KeyFunctions::kEnter;
    case Qt::Key_Escape:
        return KeyFunctions::kEsc;
    case Qt::Key_Tab:
        return KeyFunctions::kTab;
    default:
        return -1;
    }
}

} // namespace

// A column count below 1 is raised to 1. The window deletes itself when closed, and the focus
// proxy gives the keyboard focus to the canvas.
CListWnd::CListWnd(CWindowContext& context, int kind, int columns, CTrack* track)
    : QMainWindow(context.mainWindow, Qt::Window), CChildWindow(this, context.doc, kind, track),
      m_context(context), m_song(context.doc.GetSong()), m_columns(std::max(1, columns)) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowIcon(AppIcons::GetAppIcon());
    auto* body = new QWidget(this);
    body->setObjectName(QStringLiteral("ListBody"));
    auto* layout = new QHBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_canvas = new Canvas(*this);
    m_scrollBar = new QScrollBar(Qt::Vertical, body);
    m_scrollBar->setObjectName(QStringLiteral("ListScrollBar"));
    m_scrollBar->setFocusPolicy(Qt::NoFocus);
    m_scrollBar->setMinimumHeight(1);
    // The canvas takes any width the window gets beyond its own (a maximised
    // window), so that the scroll bar stays at the right edge.
    layout->addWidget(m_canvas, 1);
    layout->addWidget(m_scrollBar, 0);
    setCentralWidget(body);
    setFocusProxy(m_canvas);
    connect(m_scrollBar, &QScrollBar::valueChanged, this, &CListWnd::OnScrollBarMoved);
}

CListWnd::~CListWnd() = default;

QWidget* CListWnd::GetCanvas() const {
    return m_canvas;
}

const CCommandMap& CListWnd::GetCommandMap() const {
    // Built once and shared by every CListWnd; both entries step through the document's windows in
    // order.
    static const CCommandMap map{{
        {ID_NEXT_WINDOW, &CListWnd::OnNextWindow},
        {ID_PREV_WINDOW, &CListWnd::OnPrevWindow},
    }};
    return map;
}

void CListWnd::Create(const QString& caption) {
    setWindowTitle(caption);
    m_created = true;
    RecalcLayout();
    // Without a placement of its own the window shows a good screenful of lines.
    int height = menuBar()->sizeHint().height() + LinePitch() * 32 + 3;
    // The height is capped at three quarters of the primary screen's available height when a
    // primary screen exists.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        height = std::min(height, screen->availableGeometry().height() * 3 / 4);
    resize(width(), height);
    show();
    // The range is set after resize and show, because the page size is derived from the canvas
    // height.
    ResetScrollRange();
}

void CListWnd::AddWindowItems(QMenu* menu) {
    CCommandRouter& router = m_context.router;
    menu->addAction(
        router.CreateAction(ID_NEXT_WINDOW, QStringLiteral("&Next Window"), this, this));
    menu->addAction(
        router.CreateAction(ID_PREV_WINDOW, QStringLiteral("&Prev Window"), this, this));
    menu->addSeparator();
    menu->addAction(
        router.CreateAction(ID_WINDOW_CLOSE, QStringLiteral("Close\tBreak"), this, this));
}

// --- Virtual operations -------------------------------------------------------

bool CListWnd::OnSettingsChanged(int flags) {
    return CChildWindow::OnSettingsChanged(flags);
}

void CListWnd::RecalcLayout() {
    CEnvironment& env = m_context.env;
    // Character sizes are kept at 1 or more, because pixel positions are divided by them.
    m_font = env.GetFont();
    m_charWidth = std::max(1, env.GetCharWidth());
    m_charHeight = std::max(1, env.GetCharHeight());
    m_ascent = QFontMetrics(m_font).ascent();
    m_canvas->setFont(m_font);

    // The width is fixed: the text area with a margin that keeps the last
    // column off the scroll bar, and the scroll bar; nothing to drag.
    const int canvasWidth = TextAreaWidth() + RightMargin();
    m_canvas->setMinimumWidth(canvasWidth);
    // At its lowest the window shows the header and one whole line; the
    // scroll bar shrinks with it rather than holding the window taller.
    m_canvas->setMinimumHeight(2 * LinePitch());
    const int total = canvasWidth + m_scrollBar->sizeHint().width();
    setMinimumWidth(total);
    setMaximumWidth(total);
    // Before Create only the size limits are set. Afterwards the window is resized to the new
    // fixed width and the scroll range is recomputed for the new line pitch.
    if (m_created) {
        resize(total, height());
        ResetScrollRange();
    }
    m_canvas->update();
}

// An empty list changes nothing. Otherwise the line is clamped to 0 to count - 1 and scrolled into
// view, and both the old and new cursor lines are repainted so the cursor frame moves. Always
// returns true.
bool CListWnd::GoToLine(int line) {
    const int count = GetLineCount();
    if (count <= 0)
        return true;
    line = std::clamp(line, 0, count - 1);
    ScrollTo(ListHelpers::ScrollIntoView(line, m_first, GetPageSize(), count));
    if (line != m_cursorLine) {
        const int old = m_cursorLine;
        m_cursorLine = line;
        // OnCursorLineChanged runs after m_cursorLine is updated and before the two lines are
        // repainted.
        OnCursorLineChanged();
        RedrawLine(old);
        RedrawLine(line);
    }
    return true;
}

void CListWnd::GoToMeasure(int32_t measure) {
    // Pending input is applied to the current cursor line before the cursor moves away.
    CommitPendingInput();
    // Lines are in time order, so the lines of the measure and later ones are
    // a tail of the list.
    const int count = GetLineCount();
    int lo = 0;
    int hi = count;
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        if (GetLineGroup(mid) >= measure)
            hi = mid;
        else
            lo = mid + 1;
    }
    // Through the last line, so that the target comes to the top of the page.
    GoToLine(count - 1);
    GoToLine(lo < count ? lo : 0);
    RedrawLines();
}

// The defaults below describe a window with no lines, no header, no fields and no key functions of
// its own.
bool CListWnd::SetCursorColumn(int) {
    return true;
}

int CListWnd::GetLineCount() const {
    return 0;
}

int CListWnd::GetLineGroup(int) const {
    return 0;
}

std::string CListWnd::GetHeaderText() const {
    return {};
}

bool CListWnd::GetLineText(int, std::string_view&, std::string_view&) {
    return false;
}

void CListWnd::BeginLineTexts(int) {}

void CListWnd::OnCursorLineChanged() {}

bool CListWnd::ExecuteKeyFunction(int, int) {
    return false;
}

void CListWnd::CommitInput() {}

// --- Cursor and input ------------------------------------------------------------

int CListWnd::GetPageSize() const {
    // One line fewer than fit in the canvas, leaving room for the header row, and never below 1.
    // Example: a canvas 340 pixels high with a pitch of 17 gives 20 - 1 = 19.
    return std::max(1, m_canvas->height() / LinePitch() - 1);
}

QRect CListWnd::GetCursorFieldRect() const {
    // The + 1 skips the header row. The two extra pixels in each size hold the frame drawn around
    // the field.
    return QRect(m_charWidth * m_fieldColumn, (m_cursorLine - m_first + 1) * LinePitch(),
                 m_fieldWidth * m_charWidth + 2, m_charHeight + 2);
}

void CListWnd::SetCursorField(int column, int width, std::string_view accepted) {
    width = std::max(1, width);
    // Unchanged settings return early to avoid a repaint. Input longer than a new, narrower field
    // is cut to the field's width.
    if (column == m_fieldColumn && width == m_fieldWidth && accepted == m_accepted)
        return;
    m_fieldColumn = std::max(0, column);
    m_fieldWidth = width;
    m_accepted.assign(accepted);
    if (m_input.size() > static_cast<std::size_t>(m_fieldWidth))
        m_input.resize(static_cast<std::size_t>(m_fieldWidth));
    RedrawLine(m_cursorLine);
}

void CListWnd::CommitPendingInput() {
    // The input is cleared and the line repainted even when nothing was typed.
    if (!m_input.empty())
        CommitInput();
    m_input.clear();
    RedrawLine(m_cursorLine);
}

void CListWnd::DiscardInput() {
    if (m_input.empty())
        return;
    m_input.clear();
    RedrawLine(m_cursorLine);
}

void CListWnd::KeepCursorInView() {
    // Typed input is dropped, not committed, when scrolling moves the view. The cursor moves only
    // when ClampIntoPage returns a different line.
    DiscardInput();
    const int count = GetLineCount();
    if (count <= 0)
        return;
    const int line = ListHelpers::ClampIntoPage(m_cursorLine, m_first, GetPageSize(), count);
    if (line != m_cursorLine)
        GoToLine(line);
}

// --- Keys ------------------------------------------------------------------------

bool CListWnd::HandleKey(QKeyEvent* event) {
    const Qt::KeyboardModifiers mods = event->modifiers();
    // Any key with Alt held is returned unhandled.
    if (mods & Qt::AltModifier)
        return false;
    bool shift = (mods & Qt::ShiftModifier) != 0;
    const bool ctrl = (mods & Qt::ControlModifier) != 0;
    int key = event->key();
    // Shift+Tab arrives as Backtab. Turning it back into Tab with Shift selects the shifted key
    // table, as for any other shifted key.
    if (key == Qt::Key_Backtab) {
        key = Qt::Key_Tab;
        shift = true;
    }
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24) {
        // Function keys are numbered from 0, plus 24 with Shift and plus 48 with Ctrl. Example:
        // Shift+F3 gives 2 + 24 = 26, and Ctrl+Shift+F1 gives 72.
        const int number = (key - Qt::Key_F1) + (shift ? 24 : 0) + (ctrl ? 48 : 0);
        return ExecuteKeyFunction(KeyFunctions::kStepKey, number);
    }
    const int position = KeyPosition(key);
    if (position >= 0) {
        // Tables 0, 4, 8 and 12 are plain, Shift, Ctrl and Ctrl+Shift.
        const int table = (shift ? 4 : 0) + (ctrl ? 8 : 0);
        const int code = m_context.env.GetRecord().GetKeyFunction(table, position);
        // Codes from kFirstLine to kCancel are run by the window itself and always consume the
        // key. Other codes go to ExecuteKeyFunction, and a key it declines may still be typed
        // text.
        if (code >= KeyFunctions::kFirstLine && code <= KeyFunctions::kCancel) {
            RunKeyFunction(code);
            return true;
        }
        if (code != KeyFunctions::kNone && ExecuteKeyFunction(code, 0))
            return true;
    }
    // Keys with Ctrl held are never typed into the field.
    if (ctrl)
        return false;
    return HandleTypedText(event);
}

bool CListWnd::HandleTypedText(QKeyEvent* event) {
    // Backspace is mapped to \b here and removes the last typed character, if any.
    const QString text = event->key() == Qt::Key_Backspace ? QStringLiteral("\b") : event->text();
    bool changed = false;
    // A character is kept only if it is printable ASCII, listed in m_accepted and fits in the
    // field. If nothing changes, the key counts as unhandled.
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        if (c == u'\b') {
            if (m_input.empty())
                continue;
            m_input.pop_back();
            changed = true;
        } else if (c >= 0x20 && c < 0x7F &&
                   m_accepted.find(static_cast<char>(c)) != std::string::npos &&
                   m_input.size() < static_cast<std::size_t>(m_fieldWidth)) {
            m_input.push_back(static_cast<char>(c));
            changed = true;
        }
    }
    if (changed)
        RedrawLine(m_cursorLine);
    return changed;
}

void CListWnd::RunKeyFunction(int code) {
    using namespace KeyFunctions;
    // Widens groups to 64 bits for the ListHelpers group searches.
    const auto group = [this](int line) { return static_cast<int64_t>(GetLineGroup(line)); };
    switch (code) {
    // Each cursor move commits pending input first, so a typed value applies to the line it was
    // typed on. GoToLine clamps targets such as -1 or lines past the end.
    case kFirstLine:
        CommitPendingInput();
        GoToLine(0);
        break;
    case kLastLine:
        CommitPendingInput();
        GoToLine(GetLineCount() - 1);
        break;
    case kPageUp:
        CommitPendingInput();
        GoToLine(m_cursorLine - GetPageSize());
        break;
    case kPageDown:
        CommitPendingInput();
        GoToLine(m_cursorLine + GetPageSize());
        break;
    case kPrevGroup:
        CommitPendingInput();
        if (m_cursorLine > 0)
            GoToLine(ListHelpers::PreviousGroupLine(m_cursorLine, group));
        break;
    case kNextGroup:
        CommitPendingInput();
        if (GetLineCount() > 0)
            GoToLine(ListHelpers::NextGroupLine(std::max(0, m_cursorLine), GetLineCount(), group));
        break;
    case kLineUp:
        CommitPendingInput();
        GoToLine(m_cursorLine - 1);
        break;
    case kLineDown:
        CommitPendingInput();
        GoToLine(m_cursorLine + 1);
        break;
    case kNextWindow:
        OnNextWindow();
        break;
    case kPrevWindow:
        OnPrevWindow();
        break;
    case kCommit:
        // After the commit, GoToLine on the same line scrolls the cursor back into view if needed.
        CommitPendingInput();
        GoToLine(m_cursorLine);
        break;
    case kCancel:
        DiscardInput();
        break;
    default:
        break;
    }
}

// --- Mouse -----------------------------------------------------------------------

void CListWnd::HandleMousePress(QMouseEvent* event) {
    const Qt::MouseButton button = event->button();
    if (button != Qt::LeftButton && button != Qt::RightButton) {
        event->ignore();
        return;
    }
    const QPoint pos = event->position().toPoint();
    // A click on the cursor field runs kIncrement for the left button and kDecrement for the
    // right, without moving the cursor.
    if (m_cursorLine >= 0 && GetCursorFieldRect().contains(pos)) {
        ExecuteKeyFunction(
            button == Qt::LeftButton ? KeyFunctions::kIncrement : KeyFunctions::kDecrement, 0);
        return;
    }
    if (pos.y() > m_charHeight && GetLineCount() > 0) {
        // Typed input belongs to the field it was typed for: it is applied
        // before the cursor moves, as a key would.
        CommitPendingInput();
        GoToLine(pos.y() / LinePitch() + m_first - 1);
        // The column is the character cell under x, with 1 subtracted for the text's left margin.
        SetCursorColumn(std::max(0, pos.x() - 1) / m_charWidth);
        RedrawLine(m_cursorLine);
        return;
    }
    event->ignore();
}

// --- Scrolling ---------------------------------------------------------------------

void CListWnd::ResetScrollRange() {
    const int count = GetLineCount();
    const int page = GetPageSize();
    const int max = std::max(0, count - page);
    // setRange can move the value and emit valueChanged. The flag makes OnScrollBarMoved ignore
    // that echo while m_first is settled below.
    m_movingScrollBar = true;
    m_scrollBar->setRange(0, max);
    m_scrollBar->setPageStep(page);
    m_scrollBar->setSingleStep(1);
    m_movingScrollBar = false;
    // A shorter list or a taller canvas can leave m_first past the new maximum. It is pulled back
    // and every line repainted.
    if (m_first > max) {
        m_first = max;
        RedrawLines();
    }
    m_movingScrollBar = true;
    m_scrollBar->setValue(m_first);
    m_movingScrollBar = false;
    // Last, the cursor is moved into the possibly resized page.
    KeepCursorInView();
}

void CListWnd::ScrollTo(int first) {
    // Clamped to 0 to count - page, so the last page stays full when the list is long enough.
    first = std::clamp(first, 0, std::max(0, GetLineCount() - GetPageSize()));
    const int delta = first - m_first;
    if (delta == 0)
        return;
    m_first = first;
    // Move the pixels of the lines by whole lines; Qt paints the uncovered
    // lines (or everything when the jump is longer than the window).
    const int pitch = LinePitch();
    // The area starts one pitch down, so the header row never moves. A larger m_first moves the
    // pixels up.
    const QRect area(0, pitch, m_canvas->width(), std::max(0, m_canvas->height() - pitch));
    if (std::abs(delta) < GetPageSize() + 1)
        m_canvas->scroll(0, -delta * pitch, area);
    else
        m_canvas->update(area);
    // The flag stops the scroll bar's valueChanged from calling ScrollTo again.
    m_movingScrollBar = true;
    m_scrollBar->setValue(m_first);
    m_movingScrollBar = false;
}

void CListWnd::OnScrollBarMoved(int value) {
    // Values the window set itself, and any before Create, are ignored. A user's scroll also
    // brings the cursor into the page.
    if (m_movingScrollBar || !m_created)
        return;
    ScrollTo(value);
    KeepCursorInView();
}

void CListWnd::HandleCanvasResize() {
    if (!m_created)
        return;
    ResetScrollRange();
}

// --- Painting ------------------------------------------------------------------------

QRect CListWnd::LineRect(int line) const {
    // The line and the gap rows above and below it, where the cursor frame lies.
    return QRect(0, (line - m_first + 1) * LinePitch(), m_canvas->width(), LinePitch() + 1);
}

void CListWnd::RedrawLine(int line) {
    // Skips lines above the page and lines beyond the row just past the full page. That row,
    // m_first + page, may be partly visible.
    if (line < m_first || line > m_first + GetPageSize())
        return;
    m_canvas->update(LineRect(line));
}

void CListWnd::RedrawLines() {
    // Repaints from just below the header's separator row to the bottom, leaving the header itself
    // untouched.
    m_canvas->update(QRect(0, m_charHeight + 1, m_canvas->width(), m_canvas->height()));
}

void CListWnd::PaintCanvas(QPaintEvent* event) {
    QPainter p(m_canvas);
    p.setFont(m_font);
    p.setBackgroundMode(Qt::TransparentMode);
    const QRect dirty = event->rect();
    const int W = m_charWidth;
    const int H = m_charHeight;
    const int pitch = LinePitch();
    // The header, the rows and the end mark run to the scroll bar: the
    // margin and any width a maximised window adds belong to the list.
    const int width = m_canvas->width();
    const int clientHeight = m_canvas->height();

    // The header is repainted only when the dirty area reaches it.
    if (dirty.top() < H) {
        p.fillRect(QRect(0, 0, width, H), GetSysColor(SysColor::Window));
        p.setPen(GetSysColor(SysColor::WindowText));
        ListDraw::DrawCellText(p, 1, m_ascent, W, GetHeaderText());
    }
    // The separator and background are filled across the whole canvas; the painter clips them to
    // the dirty region.
    p.fillRect(QRect(0, H, width, 1), GetSysColor(SysColor::ButtonShadow));
    p.fillRect(QRect(0, H + 1, width, clientHeight - H - 1), GetSysColor(SysColor::ButtonFace));

    // Lines whose rows meet the dirty region, run by run (a scroll and a
    // cursor move give two bands far apart); line i spans rows (i+1)·pitch to
    // (i+2)·pitch, its text from one row below the top.
    const int visible = (clientHeight - 1) / pitch;
    std::vector<std::pair<int, int>> runs;
    for (const QRect& r : event->region()) {
        // visible counts rows that start inside the canvas: height 340 with pitch 17 gives 339 /
        // 17 = 19. Row indices subtract one pitch for the header, so a rectangle lying only in the
        // header gives first above last and no run.
        const int first = std::max(0, r.top() / pitch - 1);
        const int last = std::min(visible - 1, r.bottom() / pitch - 1);
        if (first <= last)
            runs.emplace_back(first, last);
    }
    std::sort(runs.begin(), runs.end());
    const int count = GetLineCount();
    const QColor mainColor = GetSysColor(SysColor::ButtonText);
    const QColor greyColor = GetSysColor(SysColor::GrayText);
    const bool eastAsian = TextCodec::IsEastAsian(GetDocument().GetSong().GetTextEncoding());
    int painted = -1; // the last row painted
    for (auto [first, last] : runs) {
        // Runs are sorted by first row, and painted skips rows an earlier run covered, so
        // overlapping rectangles never draw a line twice.
        first = std::max(first, painted + 1);
        if (first > last)
            continue;
        painted = last;
        bool begun = false;
        for (int i = first; i <= last; ++i) {
            const int line = m_first + i;
            const int top = H + 2 + i * pitch;
            if (line >= count) {
                // The row just after the last line gets the end mark of three 1-pixel rules. Later
                // rows stay background.
                if (line == count) {
                    p.fillRect(QRect(0, top, width, 1), Qt::black);
                    p.fillRect(QRect(0, top + 1, width, 1), Qt::white);
                    p.fillRect(QRect(0, top + 2, width, 1), Qt::black);
                }
                break;
            }
            // BeginLineTexts is called once per run, with the run's first existing line, before
            // any GetLineText of that run.
            if (!begun) {
                BeginLineTexts(line);
                begun = true;
            }
            std::string_view main;
            std::string_view grey;
            // A line whose text is not supplied stays background.
            if (!GetLineText(line, main, grey))
                continue;
            p.setPen(mainColor);
            // Both strings are drawn from the same origin, the grey one after the main one.
            ListDraw::DrawCellText(p, 1, top + m_ascent, W, main, eastAsian);
            p.setPen(greyColor);
            ListDraw::DrawCellText(p, 1, top + m_ascent, W, grey, eastAsian);
        }
    }

    // The field is drawn only for a cursor on an existing line, and only when it meets the dirty
    // area.
    if (m_cursorLine >= 0 && m_cursorLine < count) {
        const QRect field = GetCursorFieldRect();
        if (field.intersects(dirty)) {
            ListDraw::DrawEdge(p, field, GetSysColor(SysColor::DarkShadow3D),
                               GetSysColor(SysColor::ButtonHighlight));
            if (!m_input.empty()) {
                p.fillRect(field.adjusted(1, 1, -1, -1), GetSysColor(SysColor::Highlight));
                p.setPen(GetSysColor(SysColor::HighlightText));
                // Typed input is right-aligned in the field: with a field width of 3, the input
                // "5" starts two cells in.
                const int x =
                    field.left() + 1 + (m_fieldWidth - static_cast<int>(m_input.size())) * W;
                ListDraw::DrawCellText(p, x, field.top() + 1 + m_ascent, W, m_input);
            }
        }
    }
}

// --- Other windows ------------------------------------------------------------------

void CListWnd::OnNextWindow() {
    ActivateNeighbour(1);
}

void CListWnd::OnPrevWindow() {
    ActivateNeighbour(-1);
}

void CListWnd::ActivateNeighbour(int step) {
    // Neighbours follow the document's window order without wrapping. Moving before the first
    // window or after the last, or from a window not in the list, activates the main window
    // instead, restoring it if minimised.
    const std::vector<CChildWindow*>& windows = GetDocument().GetWindows();
    const auto it = std::find(windows.begin(), windows.end(), static_cast<CChildWindow*>(this));
    if (it != windows.end()) {
        const std::ptrdiff_t index = (it - windows.begin()) + step;
        if (index >= 0 && index < static_cast<std::ptrdiff_t>(windows.size())) {
            windows[static_cast<std::size_t>(index)]->Activate();
            return;
        }
    }
    if (QWidget* frame = m_context.mainWindow) {
        if (frame->isMinimized())
            frame->showNormal();
        frame->raise();
        frame->activateWindow();
    }
}
