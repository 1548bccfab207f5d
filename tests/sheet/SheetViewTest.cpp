/*
 * Tests the sheet view's painting, hit testing, and mouse and key handling. Most tests use a
 * separate CZAVView built on the application's window context after the song opens, and sized so
 * every pixel position can be worked out. A few tests use the main window's own view instead,
 * where keys must pass through the frame. Clicks and drags go to the viewport. Results are read
 * back from the song, the document's windows and modified flag, grabbed pixels, or the regions
 * reported by the view's paint observer.
 */
#include "app/AppFixture.h"
#include "sheet/SheetFixture.h"

#include "app/CMainFrame.h"
#include "doc/CChildWindow.h"
#include "doc/CWindowContext.h"
#include "doc/CZAVDoc.h"
#include "eventlist/CEventPreviewWnd.h"
#include "listwnd/CListWnd.h"
#include "model/CSong.h"
#include "model/CTrackGuard.h"
#include "sheet/CSheetPainter.h"
#include "sheet/CZAVView.h"
#include "ui/CAccelTable.h"
#include "ui/CEnvironment.h"
#include "ui/CommandIds.h"
#include "util/Cp932.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <fstream>

namespace {

// The geometry every coordinate below is worked out for: W = 8, H = 12 give
// rows of 16 pixels, the grid from x = 241 in columns of 20, track rows from
// y = 48.
constexpr int kW = 8;
constexpr int kH = 12;

// Centre of the grid cell at visible row `row` (row 0 is track 1 here) and visible column
// `column`; for example, row 0, column 1 gives (241 + 20 + 10, 48 + 8) = (271, 56).
QPoint MeasureCell(int row, int column) {
    return {241 + column * 20 + 10, 48 + row * 16 + 8};
}
// The x comes from six centres indexed by the kind's distance from kCellTrackNumber, so the kinds
// used must follow it in this order; the y is the row centre, as in MeasureCell.
QPoint TrackCell(int kind, int row) {
    static constexpr int kCentres[] = {14, 42, 66, 94, 126, 190};
    return {kCentres[kind - kCellTrackNumber], 48 + row * 16 + 8};
}

class SheetViewTest : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        Start();
        doc = m_app->GetDocument();
        const auto bytes = sheettest::SheetSong();
        std::ofstream(TempPath("sheet.mid"), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        ASSERT_TRUE(doc->OnOpenDocument(QString::fromStdString(TempPath("sheet.mid").string())));
        // The view is built after the song is loaded and set to the fixed metrics. It is then
        // widened by the vertical scroll bar's width so that the viewport itself aims at 800
        // pixels.
        view = std::make_unique<CZAVView>(m_app->GetWindowContext());
        view->SetMetrics(kW, kH);
        view->resize(800 + view->verticalScrollBar()->sizeHint().width(), 300);
        view->show();
        // Lets the shown view lay out and paint before any test grabs pixels.
        QApplication::processEvents();
    }
    void TearDown() override {
        // The view is released first, while the window context it was built on still exists.
        view.reset();
        AppFixture::TearDown();
    }

    QWidget* Port() const { return view->viewport(); }
    CSong& Song() const { return doc->GetSong(); }
    QImage Grab() const { return view->viewport()->grab().toImage(); }
    void Click(QPoint at, Qt::MouseButton button = Qt::LeftButton) {
        QTest::mouseClick(Port(), button, Qt::NoModifier, at);
    }
    void DoubleClick(QPoint at) {
        // Sent as a single event without its own press and release; a test that needs a click
        // first makes one.
        QMouseEvent e(QEvent::MouseButtonDblClick, at, Port()->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(Port(), &e);
    }
    // Press, move and release with the left button.
    void Drag(QPoint from, QPoint to) {
        QTest::mousePress(Port(), Qt::LeftButton, Qt::NoModifier, from);
        // The move carries the left button among its held buttons, which is what makes it part of
        // a drag.
        QMouseEvent move(QEvent::MouseMove, to, Port()->mapToGlobal(to), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(Port(), &move);
        QTest::mouseRelease(Port(), Qt::LeftButton, Qt::NoModifier, to);
    }
    // Runs `answer` on the next modal dialog that opens.
    static void OnNextDialog(std::function<void(QDialog*)> answer) {
        QTimer::singleShot(0, [answer] {
            if (auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                answer(dlg);
        });
    }
    // Returns the stored bytes; the label test converts them with Cp932::ToUtf8.
    std::string TrackName(int index) const { return Song().GetTrack(index)->GetName(); }

    CZAVDoc* doc = nullptr;
    std::unique_ptr<CZAVView> view;
};

// Track 1's row spans y 48 to 63, and measure m's column spans x 241 + 20m to 260 + 20m; so x 271
// is in measure 1, x 311 in measure 3 and x 351 in measure 5.
TEST_F(SheetViewTest, PaintsCellStatesAndFramesAtTheirPixels) {
    const QImage img = Grab();
    const SheetColors c = SheetColors::Current(m_app->GetEnvironment());
    auto at = [&](int x, int y) { return img.pixel(x, y); };
    // Track 1: measure 0 empty, 1 notes, 2 empty, 3 other events, 4 end, 5 blank.
    EXPECT_EQ(at(249, 54), c.marks.rgb());  // empty: the square's corner ...
    EXPECT_EQ(at(250, 55), c.window.rgb()); // ... and its inside
    EXPECT_EQ(at(271, 56), c.notes.rgb());
    EXPECT_EQ(at(263, 50), c.highlight.rgb()); // the 3-D edge of a filled cell
    EXPECT_EQ(at(278, 61), c.darkShadow.rgb());
    EXPECT_EQ(at(311, 56), c.otherEvents.rgb());
    EXPECT_EQ(at(323, 56), c.marks.rgb()); // the end: two lines two pixels apart
    EXPECT_EQ(at(324, 56), c.window.rgb());
    EXPECT_EQ(at(325, 56), c.marks.rgb());
    EXPECT_EQ(at(351, 56), c.window.rgb()); // blank
    // Track 2 (no events) ends in measure 0; track 3 has notes there.
    EXPECT_EQ(at(243, 64 + 8), c.marks.rgb());
    EXPECT_EQ(at(251, 80 + 8), c.notes.rgb());
    // Below the last track: highlight, light, then the face.
    EXPECT_EQ(at(10, 96), c.highlight.rgb());
    EXPECT_EQ(at(10, 97), c.light.rgb());
    EXPECT_EQ(at(500, 150), c.face.rgb());
    // The selection (track 1, measure 0): two pixels of highlight inside
    // each edge, on the blank ring around the cell's fill.
    for (auto [x, y] : {std::pair{241, 55},
                        {242, 55},
                        {250, 48},
                        {250, 49},
                        {259, 55},
                        {260, 55},
                        {250, 62},
                        {250, 63}})
        EXPECT_EQ(at(x, y), c.selection.rgb()) << x << "," << y;
    // Inside the ring but off the frame, x 243 stays in the window colour.
    EXPECT_EQ(at(243, 55), c.window.rgb());
    // Separator, raised track number, white value field.
    EXPECT_EQ(at(240, 40), c.darkShadow.rgb());
    EXPECT_EQ(at(0, 48), c.highlight.rgb());
    EXPECT_EQ(at(27, 63), c.darkShadow.rgb());
    EXPECT_EQ(at(29, 50), c.darkShadow.rgb()); // field: dark inner edge
    // Ruler tick of measure 1 (5 pixels above the bottom), the strips' ticks
    // (time signature at measure 4, markers at measures 0 and 2).
    EXPECT_EQ(at(261, 43), c.windowText.rgb());
    EXPECT_EQ(at(321, 29), c.windowText.rgb());
    EXPECT_EQ(at(281, 13), c.windowText.rgb());
    EXPECT_EQ(at(600, 31), c.windowText.rgb()); // the strip's bottom line
    EXPECT_EQ(at(600, 20), c.window.rgb());
}

TEST_F(SheetViewTest, TheSelectionFrameShowsOnEveryCellState) {
    // Track 1, measures 0-5: empty, notes, empty, other events, end, blank;
    // the frame's top and bottom edges over each, then a move erases it.
    view->SetSelection({1, 1, 0, 5});
    QApplication::processEvents();
    const SheetColors c = SheetColors::Current(m_app->GetEnvironment());
    QImage img = Grab();
    for (int m = 0; m <= 5; ++m) {
        // Centre x of measure m's column.
        const int x = 241 + m * 20 + 10;
        for (int y : {48, 49, 62, 63})
            EXPECT_EQ(img.pixel(x, y), c.selection.rgb()) << m << "," << y;
    }
    // If the two colours matched, the frame checks above would pass with no frame drawn.
    EXPECT_NE(c.selection.rgb(), c.window.rgb());
    view->SetSelection({2, 2, 0, 0});
    QApplication::processEvents();
    img = Grab();
    for (int y : {48, 49, 62, 63})
        EXPECT_NE(img.pixel(241 + 3 * 20 + 10, y), c.selection.rgb()) << y;
}

TEST_F(SheetViewTest, StripToolTipsListTheVisibleEntriesInFull) {
    // y 24 hits the time signature strip and y 8 the marker strip. x 600 lies in measure 17, yet
    // every entry visible in the strip is listed.
    EXPECT_EQ(view->ToolTipAt(QPoint(600, 24)), QStringLiteral("0: 4/4\n4: 3/4"));
    const QString markers = view->ToolTipAt(QPoint(600, 8));
    EXPECT_TRUE(markers.startsWith(QStringLiteral("0: Intro\n"))) << markers.toStdString();
    EXPECT_EQ(markers.count(QLatin1Char('\n')), 2);
    EXPECT_EQ(view->ToolTipAt(QPoint(600, 100)), QString()); // a measure cell
    // Lengthening track 1 to 40 bars gives room to scroll. After scrolling three measures, the 4/4
    // at measure 0 is out of view and only the 3/4 at measure 4 remains.
    Song().GetTrack(1)->SetEndTime(1920 * 40);
    doc->UpdateAllViews(nullptr, 0);
    view->horizontalScrollBar()->setValue(3);
    EXPECT_EQ(view->ToolTipAt(QPoint(600, 24)), QStringLiteral("4: 3/4"));
}

TEST_F(SheetViewTest, HintsRepaintOnlyTheirStrip) {
    std::vector<QRegion> painted;
    // The observer receives each region the view paints, so each hint can be checked for exactly
    // one paint of the expected area.
    view->SetPaintObserver([&](const QRegion& r) { painted.push_back(r); });
    const int width = Port()->width();

    // 0x8000 with a track number repaints that track's row only; track 2 is the second visible
    // row, y 64 to 79 across the viewport.
    view->OnUpdate(nullptr, 0x8000 | 2);
    QApplication::processEvents();
    ASSERT_EQ(painted.size(), 1u);
    EXPECT_EQ(painted[0].boundingRect(), QRect(0, 64, width, 16)); // track 2's row

    painted.clear();
    // 0x8000 alone repaints the top 16-pixel strip: the grid part from x 241 to the right edge,
    // plus the field from x 44 to 204.
    view->OnUpdate(nullptr, 0x8000);
    QApplication::processEvents();
    ASSERT_EQ(painted.size(), 1u);
    EXPECT_EQ(painted[0], QRegion(QRect(241, 0, width - 241, 16)) + QRect(44, 0, 161, 16));

    painted.clear();
    view->OnUpdate(nullptr, 0x8000 | 9); // not a visible track: nothing
    QApplication::processEvents();
    EXPECT_TRUE(painted.empty());

    // Hint 0 repaints the whole viewport.
    view->OnUpdate(nullptr, 0);
    QApplication::processEvents();
    ASSERT_EQ(painted.size(), 1u);
    EXPECT_EQ(painted[0].boundingRect(), Port()->rect());
}

TEST_F(SheetViewTest, ScrollingMovesPixelsAndPaintsWhatCameIntoView) {
    // Long enough to scroll: 100 measures, 40 tracks.
    CTrack* t1 = Song().GetTrack(1);
    // Four 4/4 bars, then 100 bars of 3/4 after the change at measure 4.
    t1->SetEndTime(1920 * 4 + 1440 * 100);
    while (Song().GetTrackCount() < 40)
        Song().InsertTrack(-1);
    doc->UpdateAllViews(nullptr, 0);
    QApplication::processEvents();
    std::vector<QRegion> painted;
    view->SetPaintObserver([&](const QRegion& r) { painted.push_back(r); });

    QTest::keyClick(view.get(), Qt::Key_Right);
    QApplication::processEvents();
    EXPECT_EQ(view->GetScrollMeasure(), 1);
    ASSERT_EQ(painted.size(), 1u);
    const int width = Port()->width();
    // For an 800-pixel viewport, (800 - 241) / 20 = 27 whole columns, so right = 241 + 540 - 20 =
    // 761. The track rows from x 241 to 761 were moved, not painted.
    const int right = 241 + ((width - 241) / 20) * 20 - 20; // left of the column uncovered
    // The header strips and the columns uncovered on the right, nothing else.
    EXPECT_FALSE(painted[0].intersects(QRect(241, 48, right - 241, 200)));
    EXPECT_TRUE(painted[0].contains(QRect(241, 0, width - 241, 48)));

    painted.clear();
    QTest::keyClick(view.get(), Qt::Key_Down);
    QApplication::processEvents();
    EXPECT_EQ(view->GetScrollTrack(), 2);
    ASSERT_EQ(painted.size(), 1u);
    // Scrolling down one track paints only the bottom 16-pixel row that came into view.
    EXPECT_EQ(painted[0].boundingRect(), QRect(0, Port()->height() - 16, width, 16));
    QTest::keyClick(view.get(), Qt::Key_Up);
    QTest::keyClick(view.get(), Qt::Key_Up); // stops at track 1
    QTest::keyClick(view.get(), Qt::Key_Left);
    EXPECT_EQ(view->GetScrollTrack(), 1);
    EXPECT_EQ(view->GetScrollMeasure(), 0);
}

TEST_F(SheetViewTest, ArrowsScrollWithShiftOrCtrlHeldButNotWithAlt) {
    Song().GetTrack(1)->SetEndTime(1920 * 100);
    while (Song().GetTrackCount() < 40)
        Song().InsertTrack(-1);
    doc->UpdateAllViews(nullptr, 0);
    // The main window's own view: keys reach it through the frame.
    CZAVView* frameView = m_app->GetView();
    const Qt::KeyboardModifiers held[] = {Qt::ShiftModifier, Qt::ControlModifier,
                                          Qt::ShiftModifier | Qt::ControlModifier};
    // Each set of modifiers scrolls one step right and down, then back. Afterwards Alt, alone or
    // with Shift, scrolls nothing.
    for (Qt::KeyboardModifiers mods : held) {
        QTest::keyClick(frameView, Qt::Key_Right, mods);
        QTest::keyClick(frameView, Qt::Key_Down, mods);
        EXPECT_EQ(frameView->GetScrollMeasure(), 1) << mods;
        EXPECT_EQ(frameView->GetScrollTrack(), 2) << mods;
        QTest::keyClick(frameView, Qt::Key_Left, mods);
        QTest::keyClick(frameView, Qt::Key_Up, mods);
        EXPECT_EQ(frameView->GetScrollMeasure(), 0) << mods;
        EXPECT_EQ(frameView->GetScrollTrack(), 1) << mods;
    }
    QTest::keyClick(frameView, Qt::Key_Right, Qt::AltModifier);
    QTest::keyClick(frameView, Qt::Key_Down, Qt::AltModifier | Qt::ShiftModifier);
    EXPECT_EQ(frameView->GetScrollMeasure(), 0);
    EXPECT_EQ(frameView->GetScrollTrack(), 1);
}

TEST_F(SheetViewTest, ClicksStepTrackSettingsAndMarkTheSongModified) {
    doc->SetModifiedFlag(false);
    const CTrack* t1 = Song().GetTrack(1);
    // Track 1 starts with no port; a left click gives it port 0.
    Click(TrackCell(kCellPort, 0));
    EXPECT_EQ(t1->GetPort(), 0);
    EXPECT_TRUE(doc->IsModified()); // the next save writes the port: the song changed
    // A right click steps back to no port.
    Click(TrackCell(kCellPort, 0), Qt::RightButton);
    EXPECT_FALSE(t1->HasPort());
    doc->SetModifiedFlag(false);
    Click(TrackCell(kCellPort, 0), Qt::RightButton); // no port stays no port
    EXPECT_FALSE(t1->HasPort());
    EXPECT_FALSE(doc->IsModified());

    // Channel 15, the highest, wraps to 0 on a left click.
    Song().GetTrack(1)->SetChannel(15);
    Click(TrackCell(kCellChannel, 0));
    EXPECT_EQ(t1->GetChannel(), 0);
    // A left click moves play to solo, and a right click moves it back.
    Click(TrackCell(kCellPlayMode, 0));
    EXPECT_EQ(t1->GetPlayMode(), CTrack::kSolo);
    Click(TrackCell(kCellPlayMode, 0), Qt::RightButton);
    EXPECT_EQ(t1->GetPlayMode(), CTrack::kPlay);
    // From 35, two clicks stop at 36: the second step is held at the top of the range.
    Song().GetTrack(1)->SetKeyShift(35);
    Click(TrackCell(kCellKeyShift, 0));
    Click(TrackCell(kCellKeyShift, 0));
    EXPECT_EQ(t1->GetKeyShift(), 36);
    // A double click steps once more after the click before it.
    Click(TrackCell(kCellChannel, 0));
    // Channel 0 becomes 1 on the click and 2 on the double click.
    DoubleClick(TrackCell(kCellChannel, 0));
    EXPECT_EQ(t1->GetChannel(), 2);
}

TEST_F(SheetViewTest, TrackNumberAndTheAreaBelowChooseTheCurrentTrack) {
    EXPECT_EQ(view->GetCurrentTrack(), -1);
    // Row 1 is track 2, and a right click on row 2 also chooses its track, 3. y 101 lies below the
    // last row and clears the choice. None of this changes the song.
    Click(TrackCell(kCellTrackNumber, 1));
    EXPECT_EQ(view->GetCurrentTrack(), 2);
    Click(TrackCell(kCellTrackNumber, 2), Qt::RightButton);
    EXPECT_EQ(view->GetCurrentTrack(), 3);
    Click(QPoint(300, 48 + 3 * 16 + 5)); // below the last track
    EXPECT_EQ(view->GetCurrentTrack(), -1);
    EXPECT_FALSE(doc->IsModified());
}

TEST_F(SheetViewTest, DraggingATrackNumberMovesTheTrack) {
    const std::string name3 = TrackName(3);
    doc->SetModifiedFlag(false);
    // Onto the lower half of its own row or of the row above: no change.
    Drag(TrackCell(kCellTrackNumber, 2), QPoint(14, 48 + 2 * 16 + 12));
    Drag(TrackCell(kCellTrackNumber, 2), QPoint(14, 48 + 1 * 16 + 12));
    EXPECT_EQ(TrackName(3), name3);
    EXPECT_FALSE(doc->IsModified());
    // The drags that moved nothing still make the dragged track current.
    EXPECT_EQ(view->GetCurrentTrack(), 3);
    // Onto the upper half of the first row: to the top.
    Drag(TrackCell(kCellTrackNumber, 2), QPoint(14, 50));
    EXPECT_EQ(TrackName(1), name3);
    EXPECT_EQ(view->GetCurrentTrack(), 1);
    EXPECT_TRUE(doc->IsModified()); // the chunk order of the next save changed
    // Far below the last track: to the end.
    Drag(TrackCell(kCellTrackNumber, 0), QPoint(14, 280));
    EXPECT_EQ(TrackName(3), name3);
    EXPECT_EQ(view->GetCurrentTrack(), 3);
}

TEST_F(SheetViewTest, DraggingOverMeasuresSelects) {
    // From track 2, measure 2 to track 3, measure 4; the press gives the first corner and the
    // release the second, unsorted, as the next drag shows.
    Drag(MeasureCell(1, 2), MeasureCell(2, 4));
    EXPECT_EQ(view->GetSelection(), (SheetSelection{2, 3, 2, 4}));
    // Below the last track and left of the grid: track 1, measure 0.
    Drag(MeasureCell(1, 2), QPoint(100, 280));
    EXPECT_EQ(view->GetSelection(), (SheetSelection{2, 1, 2, 0}));
    // The right button leaves the selection alone.
    Click(MeasureCell(0, 5), Qt::RightButton);
    EXPECT_EQ(view->GetSelection(), (SheetSelection{2, 1, 2, 0}));
}

TEST_F(SheetViewTest, RulerSetsThePositionMarker) {
    // Pressed on the ruler row (y 40) in measure 3 and released in measure 6; the marker ends
    // where the button is released.
    Drag(QPoint(241 + 3 * 20 + 5, 40), QPoint(241 + 6 * 20 + 5, 40));
    EXPECT_EQ(view->GetPositionMarker(), 6);
}

TEST_F(SheetViewTest, LabelsOpenTheirEntryOnlyWhenReleasedOverThem) {
    int dialogs = 0;
    // This answer is queued but finds no modal dialog when it fires, so it is dropped; later
    // dialogs get their own answers.
    OnNextDialog([&](QDialog* dlg) {
        ++dialogs;
        dlg->reject();
    });
    Drag(QPoint(10, 8), QPoint(100, 100)); // off "TITLE" before the release
    QApplication::processEvents();
    EXPECT_EQ(dialogs, 0);

    doc->SetModifiedFlag(false);
    OnNextDialog([](QDialog* dlg) {
        EXPECT_EQ(dlg->windowTitle(), QStringLiteral("ZAV:TITLE"));
        dlg->findChild<QLineEdit*>()->setText(QStringLiteral("夜想曲"));
        dlg->accept();
    });
    // The title label at (10, 8) opens its entry; the text entered becomes track 0's name.
    Click(QPoint(10, 8));
    EXPECT_EQ(Cp932::ToUtf8(TrackName(0)), "夜想曲");
    EXPECT_TRUE(doc->IsModified());

    OnNextDialog([](QDialog* dlg) {
        EXPECT_EQ(dlg->windowTitle(), QStringLiteral("ZAV:Track Name (Trk2)"));
        dlg->findChild<QLineEdit*>()->setText(QStringLiteral("Bass"));
        dlg->accept();
    });
    // The name cell of row 1, track 2, shows the placeholder in the caption because that track has
    // no name.
    Click(TrackCell(kCellTrackName, 1));
    EXPECT_EQ(TrackName(2), "Bass");

    OnNextDialog([](QDialog* dlg) {
        EXPECT_EQ(dlg->windowTitle(), QStringLiteral("ZAV:COPYA"));
        dlg->findChild<QLineEdit*>()->setText(QStringLiteral("(C) 2026"));
        dlg->accept();
    });
    Click(QPoint(10, 24));
    EXPECT_EQ(Song().GetPool().GetString(Song().GetCopyrightIndex()), "(C) 2026");
}

TEST_F(SheetViewTest, DoubleClickOnAMeasureOpensTheTrackAtThatMeasure) {
    // Without event list windows nothing opens, and nothing breaks.
    doc->SetWindowFactory(CChildWindow::kTrackWindow, nullptr);
    DoubleClick(MeasureCell(2, 5));
    EXPECT_TRUE(doc->GetWindows().empty());
    // The time signature strip opens the time signature window at the first
    // signature from the measure on (4/4 at 0, 3/4 at 4; measure 2 here).
    DoubleClick(QPoint(300, 20));
    ASSERT_EQ(doc->GetWindows().size(), 1u);
    CChildWindow* sigs = doc->GetWindows()[0];
    EXPECT_EQ(sigs->GetWindowKind(), CChildWindow::kTimeSigWindow);
    auto* sigList = dynamic_cast<CListWnd*>(sigs->GetWidget());
    ASSERT_NE(sigList, nullptr);
    EXPECT_EQ(sigList->GetLineGroup(sigList->GetCursorLine()), 4);
    sigs->DestroyWindow();

    CWindowContext& context = m_app->GetWindowContext();
    doc->SetWindowFactory(CChildWindow::kTrackWindow, [&context](CZAVDoc& d, int track) {
        return new CEventPreviewWnd(context, d.GetSong().GetTrack(static_cast<std::size_t>(track)));
    });
    // Track 3 gets 100 controllers in each of measures 0..4 (4/4, then 3/4).
    {
        CTrackGuard g(Song().GetTrack(3));
        // i / 100 picks a measure from 0 to 4 at 1920-tick steps. (i % 100) * 14 spreads the
        // events up to 1386 ticks into it, inside even a 3/4 measure of 1440.
        for (uint32_t i = 0; i < 500; ++i) {
            CMidiEvent e;
            e.status = 0xB9;
            e.data1 = 7;
            e.time = (i / 100) * 1920 + (i % 100) * 14;
            g->InsertEventByTime(e);
        }
        g.SetChanged();
    }
    // Row 2 is track 3 and column 3 is measure 3. The cursor lands on the first line of measure 3,
    // the line above it belongs to measure 2, and the cursor line is scrolled to the top.
    DoubleClick(MeasureCell(2, 3));
    ASSERT_EQ(doc->GetWindows().size(), 1u);
    auto* list = dynamic_cast<CEventPreviewWnd*>(doc->GetWindows()[0]->GetWidget());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetTrack(), Song().GetTrack(3));
    const int target = list->GetCursorLine();
    EXPECT_EQ(list->GetLineGroup(target), 3);
    EXPECT_EQ(list->GetLineGroup(target - 1), 2);
    EXPECT_EQ(list->GetFirstVisibleLine(), target); // at the top of the page
    // Past every line: the first line.
    DoubleClick(MeasureCell(2, 9));
    EXPECT_EQ(list->GetCursorLine(), 0);
    EXPECT_EQ(doc->GetWindows().size(), 1u);
}

TEST_F(SheetViewTest, KeysScrollToggleOverwriteAndPostTheirCommands) {
    CZAVView* frameView = m_app->GetView();
    // Insert toggles the overwrite mode shown in the status pane; Ctrl+Insert is a copy key and
    // leaves the mode alone.
    QTest::keyClick(frameView, Qt::Key_Insert);
    EXPECT_EQ(m_app->GetMainFrame()->GetPaneText(ID_INDICATOR_OVR), QStringLiteral("挿入"));
    QTest::keyClick(frameView, Qt::Key_Insert, Qt::ControlModifier); // copy, not a toggle
    EXPECT_FALSE(frameView->IsOverwriteMode());
    QTest::keyClick(frameView, Qt::Key_Insert);
    EXPECT_EQ(m_app->GetMainFrame()->GetPaneText(ID_INDICATOR_OVR), QStringLiteral("上書"));

    struct Key {
        int key;
        Qt::KeyboardModifiers mods;
        int command;
    };
    const Key keys[] = {
        {Qt::Key_C, Qt::ControlModifier, ID_EDIT_COPY},
        {Qt::Key_M, Qt::ControlModifier, ID_EDIT_MIX},
        {Qt::Key_N, Qt::ControlModifier, ID_FILE_NEW},
        {Qt::Key_O, Qt::ControlModifier, ID_FILE_OPEN},
        {Qt::Key_S, Qt::ControlModifier, ID_FILE_SAVE},
        {Qt::Key_V, Qt::ControlModifier, ID_EDIT_PASTE},
        {Qt::Key_Backspace, Qt::AltModifier, ID_EDIT_UNDO},
        {Qt::Key_Delete, Qt::NoModifier, ID_EDIT_DELETE},
        {Qt::Key_Delete, Qt::ShiftModifier, ID_EDIT_CUT},
        {Qt::Key_Insert, Qt::ControlModifier, ID_EDIT_COPY},
        {Qt::Key_Insert, Qt::ShiftModifier, ID_EDIT_PASTE},
        {Qt::Key_X, Qt::ControlModifier, ID_EDIT_CUT},
        {Qt::Key_Z, Qt::ControlModifier, ID_EDIT_UNDO},
        {Qt::Key_Y, Qt::ControlModifier, ID_EDIT_REDO},
        {Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier, ID_EDIT_REDO},
        {Qt::Key_R, Qt::ControlModifier, ID_TRACK_PIANO_ROLL},
        {Qt::Key_Home, Qt::NoModifier, ID_NEXT_WINDOW},
        {Qt::Key_End, Qt::NoModifier, ID_PREV_WINDOW},
    };
    const CAccelTable& table = CZAVView::GetKeyTable();
    // The table holds exactly the eighteen keys listed and no others.
    EXPECT_EQ(table.GetEntries().size(), std::size(keys));
    for (const Key& k : keys)
        EXPECT_EQ(table.Lookup(k.key, k.mods), k.command) << k.key;
    // Exactly those modifiers: Ctrl+Shift+C is not copy.
    EXPECT_EQ(table.Lookup(Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier), 0);
}

TEST_F(SheetViewTest, ContextMenusDependOnTheCell) {
    auto texts = [&](QPoint at) {
        QStringList out;
        // CreateContextMenu may return no menu; an empty list then stands for no menu.
        std::unique_ptr<QMenu> menu(view->CreateContextMenu(view->HitTest(at)));
        if (menu)
            for (QAction* a : menu->actions())
                out << a->text() + (a->isEnabled() ? "" : " (off)");
        return out;
    };
    // Items are compared by prefix, so any text after the label does not matter.
    const QStringList number = texts(TrackCell(kCellTrackNumber, 0));
    const QStringList numberItems{"ﾄﾗｯｸのﾌﾟﾛﾊﾟﾃｨ(&P)...", "ﾄﾗｯｸの編集(&E)...",
                                  "ピアノロール(&R)...", "ﾄﾗｯｸの追加(&A)", "ﾄﾗｯｸの削除(&D)"};
    ASSERT_EQ(number.size(), numberItems.size());
    for (int i = 0; i < number.size(); ++i)
        EXPECT_TRUE(number[i].startsWith(numberItems[i])) << number[i].toStdString();
    const QStringList measure = texts(MeasureCell(0, 1));
    ASSERT_EQ(measure.size(), 7);
    EXPECT_TRUE(measure[0].startsWith("切り取り(&T)"));
    EXPECT_TRUE(measure[1].startsWith("ｺﾋﾟｰ(&C)"));
    // No song data on the clipboard: paste and mix are greyed.
    EXPECT_EQ(measure[2], "貼り付け(&P) (off)");
    EXPECT_EQ(measure[3], "混合(&M) (off)");
    EXPECT_TRUE(measure[4].startsWith("削除(&L)"));
    EXPECT_TRUE(measure[5].isEmpty()); // a separator
    EXPECT_TRUE(measure[6].startsWith("ピアノロール(&R)..."));
    // Below the last track only adding a track is offered; the name cell and the ruler row give no
    // menu.
    const QStringList below = texts(QPoint(300, 48 + 3 * 16 + 5));
    ASSERT_EQ(below.size(), 1);
    EXPECT_TRUE(below[0].startsWith("ﾄﾗｯｸの追加(&A)"));
    EXPECT_TRUE(texts(TrackCell(kCellTrackName, 0)).isEmpty());
    EXPECT_TRUE(texts(QPoint(300, 40)).isEmpty());
}

} // namespace

// Each click on track 1's channel cell is its own undo step, taking channel 0 to 1 to 2. Ctrl+Z
// takes one step back. Alt+Backspace takes the other, returning the document to unmodified with
// nothing left to undo. Ctrl+Shift+Z then redoes the first step.
TEST_F(SheetViewTest, CtrlZUndoesAClickOnACellAndCtrlShiftZRedoesIt) {
    doc->SetModifiedFlag(false);
    const CTrack* t1 = Song().GetTrack(1);
    Click(TrackCell(kCellChannel, 0));
    QApplication::processEvents(); // the next click is the next step
    Click(TrackCell(kCellChannel, 0));
    QApplication::processEvents();
    ASSERT_EQ(t1->GetChannel(), 2);
    QTest::keyClick(view.get(), Qt::Key_Z, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_EQ(t1->GetChannel(), 1);
    EXPECT_TRUE(doc->IsModified());
    QTest::keyClick(view.get(), Qt::Key_Backspace, Qt::AltModifier);
    QApplication::processEvents();
    EXPECT_EQ(t1->GetChannel(), 0);
    EXPECT_FALSE(doc->IsModified());
    EXPECT_FALSE(doc->CanUndo());
    QTest::keyClick(view.get(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QApplication::processEvents();
    EXPECT_EQ(t1->GetChannel(), 1);
    EXPECT_EQ(doc->GetRedoName(), QStringLiteral("トラックの設定"));
}
