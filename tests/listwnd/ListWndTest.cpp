/*
 * Exercises the list window base class through a small subclass whose lines, groups, header,
 * fields and key functions are fixed, so that each expectation can be worked out by hand. Each
 * test starts the application fixture, opens the window at a height of a header plus ten lines,
 * then drives it with Qt key clicks, mouse clicks and scroll-bar actions. The subclass records the
 * key functions passed down to it, the committed input and the number of formatted lines, and the
 * tests assert on those records together with cursor line, scroll position, geometry and painted
 * pixels.
 */
#include "app/AppFixture.h"

#include "app/CMainFrame.h"
#include "doc/CZAVDoc.h"
#include "listwnd/CListWnd.h"
#include "ui/CCommandRouter.h"
#include "ui/CEnvironment.h"
#include "ui/CommandIds.h"
#include "ui/SysColors.h"

#include <QApplication>
#include <QMenuBar>
#include <QScrollBar>
#include <QTest>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int kLines = 40;
constexpr int kLinesPerGroup = 4;

// A list window of fixed lines ("LINE nn", four lines per group) with two
// fields: a number at column 0 (4 wide) and a signed value at column 10 (3 wide).
class TestListWnd : public CListWnd {
public:
    // The 20 passed to the base is the line width in characters that the width test measures the
    // canvas against.
    explicit TestListWnd(CWindowContext& context, int lines = kLines)
        : CListWnd(context, kTimeSigWindow, 20), m_lines(lines) {
        Create(QStringLiteral("test"));
    }

    // Opening with 0 lines gives the empty list whose cursor line stays -1.
    int GetLineCount() const override { return m_lines; }
    int GetLineGroup(int line) const override { return line / kLinesPerGroup; }
    std::string GetHeaderText() const override { return "HEAD      VAL"; }
    // Each call counts toward m_formatted, which the repaint test reads to see how many lines were
    // drawn. The main text puts the number at columns 0 to 3 and the value, twice the line,
    // right-aligned in columns 10 to 12; the grey text is "g" right-aligned in 20 columns.
    bool GetLineText(int line, std::string_view& main, std::string_view& grey) override {
        ++m_formatted;
        std::snprintf(m_main, sizeof m_main, "LINE %02d   %3d", line, line * 2);
        std::snprintf(m_grey, sizeof m_grey, "%20s", "g");
        main = m_main;
        grey = m_grey;
        return true;
    }
    // Any column from 10 on selects the value field, any lower column the number field; the field
    // is then set up again through OnCursorLineChanged.
    bool SetCursorColumn(int column) override {
        m_field = column >= 10 ? 1 : 0;
        OnCursorLineChanged();
        return true;
    }
    // The number field is 4 wide and accepts digits only, while the value field is 3 wide and also
    // accepts a minus sign, which is why typed "-" is dropped on one field and kept on the other.
    void OnCursorLineChanged() override {
        if (m_field == 0)
            SetCursorField(0, 4, "0123456789");
        else
            SetCursorField(10, 3, "0123456789-");
    }
    // Codes below 13 are neither recorded nor claimed, so m_functions holds only the codes the
    // cursor-movement tests expect never to see.
    bool ExecuteKeyFunction(int code, int argument) override {
        if (code < 13)
            return false;
        m_functions.emplace_back(code, argument);
        return true;
    }
    // Records the cursor line together with the buffer, so a test can tell that input typed on one
    // line is committed to that line before the cursor leaves it.
    void CommitInput() override { m_commits.emplace_back(GetCursorLine(), GetInputBuffer()); }

    using CListWnd::GoToLine;

    int m_lines;
    int m_field = 0;
    // Mutable so it can be reset and read from the test through the window pointer.
    mutable int m_formatted = 0;
    std::vector<std::pair<int, int>> m_functions;
    std::vector<std::pair<int, std::string>> m_commits;

private:
    char m_main[64]{};
    char m_grey[64]{};
};

class ListWndTest : public AppFixture {
protected:
    // The window's height is adjusted by the difference between the canvas height and 11 pitches
    // plus 2, giving a header and ten whole lines, which makes the page size 10 as the first test
    // asserts.
    TestListWnd* Open(int lines = kLines) {
        auto* w = new TestListWnd(m_app->GetWindowContext(), lines);
        // Room for ten whole lines below the header.
        const int pitch = w->GetCharHeight() + 1;
        w->resize(w->width(), w->height() - w->GetCanvas()->height() + 11 * pitch + 2);
        Flush();
        return w;
    }
    // Several passes let events posted while handling earlier ones, such as resizes and repaints,
    // run before a test inspects the window.
    static void Flush() {
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    }
    static void Key(TestListWnd* w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::keyClick(w->GetCanvas(), Qt::Key(key), mods);
    }
    // The middle of a line's cell at `column`, on the canvas.
    static QPoint CellPoint(TestListWnd* w, int visibleLine, int column) {
        const int pitch = w->GetCharHeight() + 1;
        // One row is added to skip the header; with a character width of 8, column 11 lands at x =
        // 1 + 88 + 4 = 93.
        return QPoint(1 + column * w->GetCharWidth() + w->GetCharWidth() / 2,
                      (visibleLine + 1) * pitch + 1 + w->GetCharHeight() / 2);
    }
};

TEST_F(ListWndTest, DefaultKeyTablesMoveTheCursorAndPassOtherFunctionsOn) {
    Start();
    TestListWnd* w = Open();
    ASSERT_EQ(w->GetPageSize(), 10);
    ASSERT_EQ(w->GetCursorLine(), 0);

    struct Case {
        const char* name;
        int startLine;
        int key;
        Qt::KeyboardModifiers mods;
        int expectedLine;
    };
    const Case moves[] = {
        {"Ctrl+Up: first line", 17, Qt::Key_Up, Qt::ControlModifier, 0},
        {"Ctrl+Down: last line", 17, Qt::Key_Down, Qt::ControlModifier, kLines - 1},
        {"Shift+Up: a page up", 17, Qt::Key_Up, Qt::ShiftModifier, 7},
        {"Shift+Up: a page up stops at 0", 3, Qt::Key_Up, Qt::ShiftModifier, 0},
        {"Shift+Down: a page down", 17, Qt::Key_Down, Qt::ShiftModifier, 27},
        {"Shift+Left: start of this group", 18, Qt::Key_Left, Qt::ShiftModifier, 16},
        {"Shift+Left: from a group's start, the previous group", 16, Qt::Key_Left,
         Qt::ShiftModifier, 12},
        {"Shift+Left on line 0 stays", 0, Qt::Key_Left, Qt::ShiftModifier, 0},
        {"Shift+Right: next group", 17, Qt::Key_Right, Qt::ShiftModifier, 20},
        {"Shift+Right in the last group: last line", 37, Qt::Key_Right, Qt::ShiftModifier,
         kLines - 1},
        {"Up", 17, Qt::Key_Up, Qt::NoModifier, 16},
        {"Down", 17, Qt::Key_Down, Qt::NoModifier, 18},
        {"Down on the last line stays", kLines - 1, Qt::Key_Down, Qt::NoModifier, kLines - 1},
        {"Enter stays", 17, Qt::Key_Return, Qt::NoModifier, 17},
        {"Alt+Down is not a list key", 17, Qt::Key_Down, Qt::AltModifier, 17},
    };
    for (const Case& c : moves) {
        SCOPED_TRACE(c.name);
        w->GoToLine(c.startLine);
        Key(w, c.key, c.mods);
        EXPECT_EQ(w->GetCursorLine(), c.expectedLine);
        // The cursor line is always on the page.
        EXPECT_GE(w->GetCursorLine(), w->GetFirstVisibleLine());
        EXPECT_LT(w->GetCursorLine(), w->GetFirstVisibleLine() + w->GetPageSize());
        EXPECT_EQ(w->GetScrollBar()->value(), w->GetFirstVisibleLine());
    }
    EXPECT_TRUE(w->m_functions.empty());

    struct Passed {
        int key;
        Qt::KeyboardModifiers mods;
        int code;
        int argument;
    };
    // Each of these keys reaches ExecuteKeyFunction once, with the code and argument listed; the
    // function keys share code 24 and differ only in the argument.
    const Passed passed[] = {
        {Qt::Key_Left, Qt::NoModifier, 13, 0},      {Qt::Key_Right, Qt::NoModifier, 14, 0},
        {Qt::Key_Insert, Qt::NoModifier, 15, 0},    {Qt::Key_Delete, Qt::NoModifier, 16, 0},
        {Qt::Key_PageUp, Qt::NoModifier, 17, 0},    {Qt::Key_PageDown, Qt::NoModifier, 18, 0},
        {Qt::Key_Tab, Qt::NoModifier, 21, 0},       {Qt::Key_Return, Qt::ShiftModifier, 22, 0},
        {Qt::Key_Enter, Qt::ShiftModifier, 22, 0},  {Qt::Key_Backtab, Qt::ShiftModifier, 23, 0},
        {Qt::Key_F1, Qt::NoModifier, 24, 0},        {Qt::Key_F3, Qt::ShiftModifier, 24, 26},
        {Qt::Key_F12, Qt::ControlModifier, 24, 59},
    };
    for (const Passed& p : passed) {
        w->m_functions.clear();
        Key(w, p.key, p.mods);
        ASSERT_EQ(w->m_functions.size(), 1u) << p.key;
        EXPECT_EQ(w->m_functions[0], std::make_pair(p.code, p.argument)) << p.key;
    }
}

TEST_F(ListWndTest, KeysFollowTheEnvironmentTablesAsTheyAreNow) {
    Start();
    TestListWnd* w = Open();
    w->GoToLine(20);
    // Down without modifiers becomes "first line"; Ctrl+Shift+Up "line down".
    CEnvRecord& record = m_app->GetEnvironment().GetRecord();
    // The key table is edited on the live environment record without reopening the window, so the
    // new functions are expected to take effect on the very next key.
    record.SetKeyFunction(0, 5, 1);
    record.SetKeyFunction(12, 4, 8);
    Key(w, Qt::Key_Down);
    EXPECT_EQ(w->GetCursorLine(), 0);
    Key(w, Qt::Key_Up, Qt::ShiftModifier | Qt::ControlModifier);
    EXPECT_EQ(w->GetCursorLine(), 1);
    // A key given no function does nothing.
    record.SetKeyFunction(0, 4, 0);
    Key(w, Qt::Key_Up);
    EXPECT_EQ(w->GetCursorLine(), 1);
    EXPECT_TRUE(w->m_functions.empty());
}

TEST_F(ListWndTest, TypingFillsTheFieldAndNoMore) {
    Start();
    TestListWnd* w = Open();
    w->GoToLine(3);
    // The x is rejected and the field stops at four characters, so 5, 6 and 7 are dropped.
    QTest::keyClicks(w->GetCanvas(), QStringLiteral("12x34567"));
    EXPECT_EQ(w->GetInputBuffer(), "1234"); // x is not accepted; the field is 4 wide
    Key(w, Qt::Key_Backspace);
    EXPECT_EQ(w->GetInputBuffer(), "123");
    QTest::keyClicks(w->GetCanvas(), QStringLiteral("-"));
    EXPECT_EQ(w->GetInputBuffer(), "123"); // not accepted in this field

    // Return commits to the cursor line, empties the buffer and leaves the cursor where it was.
    Key(w, Qt::Key_Return);
    ASSERT_EQ(w->m_commits.size(), 1u);
    EXPECT_EQ(w->m_commits[0], std::make_pair(3, std::string("123")));
    EXPECT_TRUE(w->GetInputBuffer().empty());
    EXPECT_EQ(w->GetCursorLine(), 3);
    // Nothing typed: nothing to commit.
    Key(w, Qt::Key_Return);
    EXPECT_EQ(w->m_commits.size(), 1u);
}

TEST_F(ListWndTest, KeysCommitPendingInputWhileScrollingAndEscDiscardIt) {
    Start();
    TestListWnd* w = Open();
    w->GoToLine(2);
    QTest::keyClicks(w->GetCanvas(), QStringLiteral("42"));
    Key(w, Qt::Key_Down);
    ASSERT_EQ(w->m_commits.size(), 1u);
    EXPECT_EQ(w->m_commits[0], std::make_pair(2, std::string("42")));
    EXPECT_EQ(w->GetCursorLine(), 3);

    QTest::keyClicks(w->GetCanvas(), QStringLiteral("7"));
    // Stepping the scroll bar empties the buffer without a commit: the single commit counted at
    // the end shows that the "7" was never committed.
    w->GetScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(w->GetFirstVisibleLine(), 1);
    EXPECT_TRUE(w->GetInputBuffer().empty());
    EXPECT_EQ(w->GetCursorLine(), 3);

    // Scrolling the cursor line off the page brings the cursor along.
    w->GetScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(w->GetFirstVisibleLine(), 11);
    EXPECT_EQ(w->GetCursorLine(), 11);
    w->GetScrollBar()->triggerAction(QAbstractSlider::SliderToMaximum);
    // Scrolling to the maximum shows the last page, 40 - 10 = 30.
    EXPECT_EQ(w->GetFirstVisibleLine(), kLines - w->GetPageSize());

    QTest::keyClicks(w->GetCanvas(), QStringLiteral("9"));
    Key(w, Qt::Key_Escape);
    EXPECT_TRUE(w->GetInputBuffer().empty());
    EXPECT_EQ(w->m_commits.size(), 1u);
}

TEST_F(ListWndTest, MouseClicksMoveOrStepButNeverFromTheHeader) {
    Start();
    TestListWnd* w = Open();
    QWidget* canvas = w->GetCanvas();
    w->GoToLine(5);
    // The header line.
    QTest::mouseClick(canvas, Qt::LeftButton, {}, QPoint(20, w->GetCharHeight() / 2));
    EXPECT_EQ(w->GetCursorLine(), 5);
    EXPECT_TRUE(w->m_functions.empty());

    // Column 11 is at or beyond 10, so the click puts the cursor in the value field at column 10,
    // 3 wide.
    QTest::mouseClick(canvas, Qt::LeftButton, {}, CellPoint(w, 7, 11));
    EXPECT_EQ(w->GetCursorLine(), 7);
    EXPECT_EQ(w->GetCursorFieldColumn(), 10);
    EXPECT_EQ(w->GetCursorFieldWidth(), 3);

    // Inside the cursor field: +1 with the left button, -1 with the right.
    QTest::mouseClick(canvas, Qt::LeftButton, {}, CellPoint(w, 7, 11));
    // Clicking inside the cursor field steps the value instead of moving: the left button gives
    // code 17 and the right button code 18.
    QTest::mouseClick(canvas, Qt::RightButton, {}, CellPoint(w, 7, 12));
    ASSERT_EQ(w->m_functions.size(), 2u);
    EXPECT_EQ(w->m_functions[0], std::make_pair(17, 0));
    EXPECT_EQ(w->m_functions[1], std::make_pair(18, 0));
    EXPECT_EQ(w->GetCursorLine(), 7);

    // Typed input goes to its own field before a click moves the cursor.
    QTest::keyClicks(canvas, QStringLiteral("-5"));
    QTest::mouseClick(canvas, Qt::LeftButton, {}, CellPoint(w, 2, 1));
    ASSERT_EQ(w->m_commits.size(), 1u);
    EXPECT_EQ(w->m_commits[0], std::make_pair(7, std::string("-5")));
    EXPECT_EQ(w->GetCursorLine(), 2);
    EXPECT_EQ(w->GetCursorFieldColumn(), 0);
}

TEST_F(ListWndTest, WidthIsFixedUntilTheFontChanges) {
    Start();
    TestListWnd* w = Open();
    const int width = w->width();
    EXPECT_EQ(w->minimumWidth(), width);
    EXPECT_EQ(w->maximumWidth(), width);
    // The last column keeps clear of the scroll bar by a few blank pixels.
    EXPECT_GE(w->GetCanvas()->width() - (1 + w->GetCharWidth() * 20), 3);
    EXPECT_EQ(w->GetScrollBar()->x(), w->GetCanvas()->width());
    w->resize(width + 120, w->height() + 30);
    Flush();
    EXPECT_EQ(w->width(), width);

    CEnvironment& env = m_app->GetEnvironment();
    env.GetRecord().GetLogFont().height = 24;
    env.InvalidateFont();
    // A font change makes OnSettingsChanged(1) return true and widen the window;
    // OnSettingsChanged(2) returns false.
    EXPECT_TRUE(w->OnSettingsChanged(1));
    Flush();
    EXPECT_GT(w->width(), width);
    EXPECT_GE(w->GetCanvas()->width() - (1 + env.GetCharWidth() * 20), 3);
    EXPECT_EQ(w->minimumWidth(), w->maximumWidth());
    EXPECT_FALSE(w->OnSettingsChanged(2));
}

TEST_F(ListWndTest, AMaximisedWindowIsListToItsScrollBarAtTheRightEdge) {
    Start();
    TestListWnd* w = Open(3);
    const int width = w->width();
    w->showMaximized();
    Flush();
    // Platforms that keep the fixed width when maximising cannot show the stretched layout, so the
    // test is skipped there.
    if (w->width() <= width)
        GTEST_SKIP() << "the platform keeps the fixed width";
    QWidget* canvas = w->GetCanvas();
    EXPECT_EQ(w->GetScrollBar()->geometry().right(), w->centralWidget()->width() - 1);
    EXPECT_EQ(canvas->width(), w->GetScrollBar()->x());
    // Header, rows and the end mark run to the scroll bar.
    const QImage image = canvas->grab().toImage();
    const int x = canvas->width() - 1;
    const int h = w->GetCharHeight();
    const int pitch = h + 1;
    EXPECT_EQ(image.pixelColor(x, h / 2).rgb(), GetSysColor(SysColor::Window).rgb());
    // Row y = h is the line under the header, drawn in the button shadow colour, and the first
    // list line below it is filled with the button face colour.
    EXPECT_EQ(image.pixelColor(x, h).rgb(), GetSysColor(SysColor::ButtonShadow).rgb());
    EXPECT_EQ(image.pixelColor(x, pitch + h / 2).rgb(), GetSysColor(SysColor::ButtonFace).rgb());
    // The end mark lies below the last of the three lines: a black row with a white row under it.
    const int endMark = h + 2 + 3 * pitch; // below the third line
    EXPECT_EQ(image.pixelColor(x, endMark).rgb(), QColor(Qt::black).rgb());
    EXPECT_EQ(image.pixelColor(x, endMark + 1).rgb(), QColor(Qt::white).rgb());
    // A click out there still places the cursor on the line.
    QTest::mouseClick(canvas, Qt::LeftButton, {}, QPoint(x, pitch + 1 + h / 2 + pitch));
    EXPECT_EQ(w->GetCursorLine(), 1);
}

TEST_F(ListWndTest, TheLowestWindowShowsTheHeaderAndOneLine) {
    Start();
    // Several font sizes: the smallest fonts are below the scroll bar's own
    // minimum height.
    CEnvironment& env = m_app->GetEnvironment();
    TestListWnd* w = Open();
    for (int height : {8, 12, 16, 24, 40}) {
        env.GetRecord().GetLogFont().height = height;
        env.InvalidateFont();
        w->OnSettingsChanged(1);
        Flush();
        // A requested height of 1 is raised to the header plus one line, 2 * (h + 1), even for
        // fonts smaller than the scroll bar's own minimum height.
        w->resize(w->width(), 1);
        Flush();
        const int h = w->GetCharHeight();
        EXPECT_EQ(w->GetCanvas()->height(), 2 * h + 2) << height;
        EXPECT_EQ(w->height(), w->menuBar()->height() + 2 * h + 2) << height;
        EXPECT_EQ(w->GetPageSize(), 1) << height;
    }
}

TEST_F(ListWndTest, NextAndPreviousWindowWrapToTheMainWindow) {
    Start();
    CZAVDoc& doc = *m_app->GetDocument();
    TestListWnd* a = Open();
    TestListWnd* b = Open();
    TestListWnd* c = Open();
    ASSERT_EQ(doc.GetWindows().size(), 3u);
    // A window parented to the main frame counts as active while the frame
    // is (qWaitForWindowActive returns at once): wait for the window that
    // keys go to.
    const auto activate = [](QWidget* w) {
        w->activateWindow();
        // qWaitFor polls until keys actually go to the window, instead of trusting a window-active
        // check that passes at once.
        EXPECT_TRUE(QTest::qWaitFor([w] { return QApplication::activeWindow() == w; }));
    };
    const auto active = [] {
        Flush();
        return QApplication::activeWindow();
    };

    activate(a);
    // Home moves from a to the next window, b; from c the next window wraps round to the main
    // frame.
    Key(a, Qt::Key_Home); // key function 9
    EXPECT_EQ(active(), b);
    m_app->GetRouter().Execute(ID_NEXT_WINDOW, b);
    EXPECT_EQ(active(), c);
    Key(c, Qt::Key_Home);
    EXPECT_EQ(active(), m_app->GetMainFrame());

    activate(a);
    // End from the first window wraps backwards to the main frame.
    Key(a, Qt::Key_End); // key function 10
    EXPECT_EQ(active(), m_app->GetMainFrame());
    m_app->GetRouter().Execute(ID_PREV_WINDOW, c);
    EXPECT_EQ(active(), b);

    // A closed window leaves the list.
    b->close();
    Flush();
    ASSERT_EQ(doc.GetWindows().size(), 2u);
    activate(a);
    Key(a, Qt::Key_Home);
    EXPECT_EQ(active(), c);
}

TEST_F(ListWndTest, RepaintsOnlyTheLinesThatChanged) {
    Start();
    TestListWnd* w = Open();
    w->GoToLine(4);
    Flush();
    // Counts formatted lines: the counter is reset, the action runs, and events are flushed so the
    // repaint it caused is included.
    const auto painted = [w](auto action) {
        w->m_formatted = 0;
        action();
        Flush();
        return w->m_formatted;
    };
    // A typed character redraws the cursor line (and the gap row of the next).
    EXPECT_LE(painted([&] { QTest::keyClicks(w->GetCanvas(), QStringLiteral("1")); }), 2);
    // A line down redraws the old and the new cursor line.
    EXPECT_LE(painted([&] { Key(w, Qt::Key_Down); }), 4);
    // Scrolling by one line copies the rest and draws the line uncovered.
    EXPECT_LE(
        painted([&] { w->GetScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd); }),
        3);
    // The cursor on the top line is carried along: the new top line and the
    // uncovered bottom line are drawn, not the lines between them.
    w->GoToLine(w->GetFirstVisibleLine());
    Flush();
    EXPECT_LE(
        painted([&] { w->GetScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd); }),
        5);
    // A whole page: every visible line, and nothing beyond.
    const int page =
        painted([&] { w->GetScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd); });
    // A page step must draw at least every visible line, and no more than two lines beyond them.
    EXPECT_GE(page, w->GetPageSize());
    EXPECT_LE(page, w->GetPageSize() + 2);
}

TEST_F(ListWndTest, AnEmptyListHasNoCursorAndIgnoresKeys) {
    Start();
    TestListWnd* w = Open(0);
    EXPECT_EQ(w->GetCursorLine(), -1);
    Key(w, Qt::Key_Down);
    Key(w, Qt::Key_Up, Qt::ControlModifier);
    QTest::mouseClick(w->GetCanvas(), Qt::LeftButton, {}, CellPoint(w, 2, 1));
    EXPECT_EQ(w->GetCursorLine(), -1);
    // With no lines there is nothing to scroll, so the maximum stays 0 and clicks and keys leave
    // the cursor at -1.
    EXPECT_EQ(w->GetScrollBar()->maximum(), 0);
}

} // namespace
