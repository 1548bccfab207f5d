#include "app/AppFixture.h"

#include "doc/CZAVDoc.h"
#include "eventlist/CMTrkWnd.h"
#include "model/CSong.h"
#include "model/CTrack.h"
#include "model/CTrackEdit.h"
#include "model/ModelTestUtil.h"
#include "pianoroll/CPianoRollWnd.h"
#include "pianoroll/RollCommandIds.h"
#include "roll/RollSnap.h"
#include "sheet/CZAVView.h"
#include "tools/CQuantizeDlg.h"
#include "ui/CCommandRouter.h"
#include "ui/CEnvironment.h"
#include "ui/CommandIds.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QSpinBox>
#include <QTest>

#include <string>
#include <vector>

using testutil::Control;
using testutil::Note;

namespace {

class PianoRollWndTest : public AppFixture {
protected:
    CSong& Song() { return m_app->GetDocument()->GetSong(); }
    CZAVDoc& Doc() { return *m_app->GetDocument(); }

    CPianoRollWnd* Open(int index, std::initializer_list<CMidiEvent> events = {},
                        uint32_t end = 0) {
        if (events.size() > 0)
            testutil::Fill(Song().GetTrack(static_cast<std::size_t>(index)), events, end);
        auto* w =
            dynamic_cast<CPianoRollWnd*>(Doc().OpenWindow(CChildWindow::kPianoRollWindow, index));
        Flush();
        if (w) {
            // A known view: a quarter is 48 pixels from tick 0, keys 12 high
            // with key 72 at the grid's top; snap 1/16 (120 ticks).
            w->SetZoom(0.1, 12);
            w->ScrollTo(0, (127 - 72) * 12);
            w->SetSnapChoice(RollSnap::DefaultChoice());
        }
        return w;
    }
    static void Flush() {
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    }
    // The middle of the grid cell of a tick and key.
    static QPoint At(CPianoRollWnd* w, uint32_t tick, int key) {
        const CRollLayout layout = w->GetLayout();
        return QPoint(static_cast<int>(layout.TickToX(tick)) + 1,
                      layout.KeyTop(key) + layout.KeyHeight() / 2);
    }
    static void Click(CPianoRollWnd* w, QPoint at, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::mouseClick(w->GetCanvas(), Qt::LeftButton, mods, at);
        Flush();
    }
    static void Drag(CPianoRollWnd* w, QPoint from, QPoint to,
                     Qt::KeyboardModifiers mods = Qt::NoModifier,
                     Qt::MouseButton button = Qt::LeftButton) {
        QTest::mousePress(w->GetCanvas(), button, mods, from);
        // A few steps on the way, as a hand would.
        for (int i = 1; i <= 4; ++i)
            QTest::mouseMove(w->GetCanvas(), from + (to - from) * i / 4);
        QTest::mouseRelease(w->GetCanvas(), button, mods, to);
        Flush();
    }
    static void Key(CPianoRollWnd* w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::keyClick(w->GetCanvas(), Qt::Key(key), mods);
        Flush();
    }
    // "time:key:length:velocity" of the track's notes.
    static std::string Notes(CPianoRollWnd* w) {
        std::string out;
        for (const CMidiEvent& e : TrackEvents(w->GetRollTrack())) {
            if ((e.status & 0xF0) != 0x90)
                continue;
            if (!out.empty())
                out += ' ';
            out += std::to_string(e.time) + ":" + std::to_string(e.data1) + ":" +
                   std::to_string(e.value) + ":" + std::to_string(e.data2);
        }
        return out;
    }
    bool Undo() {
        QString why;
        Doc().EndEditGroup();
        return Doc().Undo(why);
    }
};

TEST_F(PianoRollWndTest, OpensFromTheSheetOncePerTrackAndFollowsTheTrackNumber) {
    Start();
    ASSERT_TRUE(Doc().GetSong().GetTrack(2)->SetName("Melody"));
    testutil::Fill(Song().GetTrack(2), {Note(0, 60, 480)}, 48000);
    CZAVView* view = m_app->GetView();
    view->SetCurrentTrack(2);
    view->SetSelection({2, 2, 3, 3});
    ASSERT_TRUE(m_app->GetRouter().Execute(ID_TRACK_PIANO_ROLL, view->window()));
    Flush();
    auto* w = dynamic_cast<CPianoRollWnd*>(Doc().FindWindow(CChildWindow::kPianoRollWindow, 2));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Piano Roll (MTrk[2]:Melody)"));
    // At the selection's measure (3 × 1,920 ticks).
    EXPECT_EQ(w->GetLayout().FirstVisibleTick(), 5760u);
    EXPECT_EQ(Doc().OpenWindow(CChildWindow::kPianoRollWindow, 2), w);
    EXPECT_EQ(Doc().GetWindows().size(), 1u);

    // A track inserted before it renumbers the caption; deleting the track
    // closes the roll.
    Doc().InsertTrack(1);
    Flush();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Piano Roll (MTrk[3]:Melody)"));
    EXPECT_TRUE(Doc().DeleteTrack(3));
    Flush();
    EXPECT_EQ(Doc().FindWindow(CChildWindow::kPianoRollWindow, 3), nullptr);
    EXPECT_TRUE(Doc().GetWindows().empty());

    // From the event list window, at its cursor's measure.
    testutil::Fill(Song().GetTrack(1), {Note(4000, 64, 480)}, 4800);
    auto* list = dynamic_cast<CMTrkWnd*>(Doc().OpenWindow(CChildWindow::kTrackWindow, 1));
    ASSERT_NE(list, nullptr);
    list->GoToLine(0);
    ASSERT_TRUE(m_app->GetRouter().Execute(ID_TRACK_PIANO_ROLL, list));
    Flush();
    auto* fromList =
        dynamic_cast<CPianoRollWnd*>(Doc().FindWindow(CChildWindow::kPianoRollWindow, 1));
    ASSERT_NE(fromList, nullptr);
    EXPECT_EQ(fromList->GetLayout().FirstVisibleTick(), 3840u);
}

// The quantize dialog opened from the roll moves only the selected notes,
// as one undo step; with nothing selected it asks for a selection.
TEST_F(PianoRollWndTest, QuantizeFromTheRollMovesTheSelectedNotesOnly) {
    Start();
    CPianoRollWnd* w = Open(1, {Note(10, 60, 100), Note(250, 62, 100), Note(490, 64, 100)}, 1920);
    ASSERT_NE(w, nullptr);
    w->SetSelection({0, 2});
    ASSERT_TRUE(m_app->GetRouter().Execute(ID_ROLL_QUANTIZE, w));
    Flush();
    auto* dialog = w->findChild<CQuantizeDlg*>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->Execute());
    Flush();
    EXPECT_EQ(Notes(w), "0:60:100:100 250:62:100:100 480:64:100:100");
    ASSERT_TRUE(Undo());
    Flush();
    EXPECT_EQ(Notes(w), "10:60:100:100 250:62:100:100 490:64:100:100");

    w->SetSelection({});
    m_messages.clear();
    EXPECT_FALSE(dialog->Execute());
    EXPECT_EQ(Notes(w), "10:60:100:100 250:62:100:100 490:64:100:100");
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_TRUE(m_messages[0].text.contains(QStringLiteral("選択"))) << m_messages[0].text.toStdString();
}

// The ruler follows the sheet's marker at once, not at the next look.
TEST_F(PianoRollWndTest, TheRulerRepaintsWhenTheSheetsMarkerMoves) {
    Start();
    CPianoRollWnd* w = Open(1, {Note(0, 60, 480)}, 1920 * 8);
    ASSERT_NE(w, nullptr);
    struct PaintCounter : QObject {
        int paints = 0;
        bool eventFilter(QObject*, QEvent* e) override {
            paints += e->type() == QEvent::Paint;
            return false;
        }
    } counter;
    w->GetCanvas()->installEventFilter(&counter);
    Flush();
    counter.paints = 0;
    m_app->GetView()->SetPositionMarker(3);
    Flush();
    EXPECT_GT(counter.paints, 0);
    w->GetCanvas()->removeEventFilter(&counter);
}

TEST_F(PianoRollWndTest, MouseWritesAMelodyEachClickOneUndoStepAndTheListShowsIt) {
    Start();
    Doc().GetSong().GetTrack(1)->SetChannel(3);
    CPianoRollWnd* w = Open(1);
    ASSERT_NE(w, nullptr);
    w->SetTool(CPianoRollWnd::Tool::kPencil);
    // Three clicks on the 1/16 grid, the last one dragged to a quarter.
    Click(w, At(w, 0, 60));
    Click(w, At(w, 130, 62)); // snaps back to 120
    Drag(w, At(w, 480, 64), At(w, 900, 64));
    EXPECT_EQ(Notes(w), "0:60:120:100 120:62:120:100 480:64:480:100");
    const CMidiEvent& first = TrackEvents(w->GetRollTrack())[0];
    EXPECT_EQ(first.status, 0x93); // the track's channel
    EXPECT_FALSE(first.HasOwnChannel());
    EXPECT_EQ(w->GetSelection(), (std::vector<std::size_t>{2}));

    // Each gesture is one step.
    EXPECT_TRUE(Undo());
    EXPECT_EQ(Notes(w), "0:60:120:100 120:62:120:100");

    // The event list shows exactly what was drawn.
    auto* list = dynamic_cast<CMTrkWnd*>(Doc().OpenWindow(CChildWindow::kTrackWindow, 1));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetLineCount(), 3); // two notes and the end line
    EXPECT_EQ(list->GetList().GetEvent(1).data1, 62);
    EXPECT_EQ(list->GetList().GetEvent(1).time, 120u);

    // Drawn into the next note of its key: cut where that one starts, with a
    // word in the status bar.
    Drag(w, At(w, 0, 62), At(w, 470, 62));
    EXPECT_EQ(Notes(w), "0:60:120:100 0:62:120:100 120:62:120:100");
    EXPECT_FALSE(w->GetStatusText().isEmpty());
    // Moved to start where a note of its key sounds: refused, nothing moves.
    w->SetTool(CPianoRollWnd::Tool::kSelect);
    Drag(w, At(w, 180, 62), At(w, 180, 60));
    EXPECT_EQ(Notes(w), "0:60:120:100 0:62:120:100 120:60:120:100");
    Drag(w, At(w, 180, 60), At(w, 110, 60));
    EXPECT_EQ(Notes(w), "0:60:120:100 0:62:120:100 120:60:120:100");
    EXPECT_FALSE(w->GetStatusText().isEmpty());
}

TEST_F(PianoRollWndTest, DragsMoveResizeAndDuplicateTheSelectionInOneStepEach) {
    Start();
    CPianoRollWnd* w = Open(1, {Note(0, 60, 480), Note(480, 62, 480), Note(960, 64, 480)}, 1920);
    ASSERT_NE(w, nullptr);
    // Rubber band around the first two notes.
    Drag(w, At(w, 0, 63), At(w, 700, 59));
    EXPECT_EQ(w->GetSelection(), (std::vector<std::size_t>{0, 1}));

    // Move both a measure later and up two keys: snapped, one step.
    Drag(w, At(w, 100, 60), At(w, 2030, 62));
    EXPECT_EQ(Notes(w), "960:64:480:100 1920:62:480:100 2400:64:480:100");
    EXPECT_EQ(w->GetSelection().size(), 2u);
    EXPECT_TRUE(Undo());
    EXPECT_EQ(Notes(w), "0:60:480:100 480:62:480:100 960:64:480:100");

    // Shift keeps one axis: a mostly sideways drag does not change keys.
    w->SetSelection({0});
    Drag(w, At(w, 100, 60), At(w, 1100, 61), Qt::ShiftModifier);
    EXPECT_EQ(Notes(w), "480:62:480:100 960:64:480:100 960:60:480:100");
    EXPECT_TRUE(Undo());

    // The end of the third note, dragged, lengthens it to the grid.
    w->SetSelection({2});
    const int endX = static_cast<int>(w->GetLayout().TickToX(1440)) - 2;
    Drag(w, QPoint(endX, At(w, 960, 64).y()), QPoint(endX + 24, At(w, 960, 64).y()));
    EXPECT_EQ(Notes(w), "0:60:480:100 480:62:480:100 960:64:720:100");

    // Ctrl+drag duplicates; the originals stay.
    w->SetSelection({0});
    Drag(w, At(w, 100, 60), At(w, 100 + 1920, 60), Qt::ControlModifier);
    EXPECT_EQ(Notes(w), "0:60:480:100 480:62:480:100 960:64:720:100 1920:60:480:100");
    EXPECT_TRUE(Undo());
    EXPECT_EQ(Notes(w), "0:60:480:100 480:62:480:100 960:64:720:100");

    // Eraser over two notes: one step.
    w->SetTool(CPianoRollWnd::Tool::kEraser);
    Drag(w, At(w, 100, 60), At(w, 600, 62));
    EXPECT_EQ(Notes(w), "960:64:720:100");
    EXPECT_TRUE(Undo());
    EXPECT_EQ(Notes(w), "0:60:480:100 480:62:480:100 960:64:720:100");
}

TEST_F(PianoRollWndTest, KeyboardAloneWritesAndFixesAMelody) {
    Start();
    CPianoRollWnd* w = Open(1);
    ASSERT_NE(w, nullptr);
    w->GetCanvas()->setFocus();
    w->SetSnapChoice(2); // quarters
    w->SetCursor(0, 60);
    Key(w, Qt::Key_Return);                    // C4 at 0, selected
    Key(w, Qt::Key_Up);                        // C#4
    Key(w, Qt::Key_Up);                        // D4
    Key(w, Qt::Key_Escape);                    // the cursor moves, not the note
    Key(w, Qt::Key_Return);                    // D4 at 480 (the cursor went past the first)
    Key(w, Qt::Key_Up, Qt::ShiftModifier);     // an octave up
    Key(w, Qt::Key_Right, Qt::AltModifier);    // a quarter longer
    Key(w, Qt::Key_Down, Qt::ControlModifier); // velocity 100 - 8
    EXPECT_EQ(Notes(w), "0:62:480:100 480:74:960:92");

    // Tab walks the notes; Delete; Ctrl+A, copy and paste at the marker.
    Key(w, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(w->GetSelection(), (std::vector<std::size_t>{0}));
    Key(w, Qt::Key_Delete);
    EXPECT_EQ(Notes(w), "480:74:960:92");
    Key(w, Qt::Key_A, Qt::ControlModifier);
    Key(w, Qt::Key_C, Qt::ControlModifier);
    m_app->ShowPlayMeasure(2);
    Key(w, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Notes(w), "480:74:960:92 3840:74:960:92");
    // Right with a selection moves it by the grid.
    Key(w, Qt::Key_Right);
    EXPECT_EQ(Notes(w), "480:74:960:92 4320:74:960:92");
    for (int i = 0; i < 2; ++i)
        EXPECT_TRUE(Undo());
    EXPECT_EQ(Notes(w), "480:74:960:92");
}

TEST_F(PianoRollWndTest, LanesDrawVelocitiesAndControllersAndShowEditsMadeElsewhere) {
    Start();
    CPianoRollWnd* w = Open(1, {Note(0, 60, 480), Note(480, 62, 480), Note(960, 64, 480)}, 1920);
    ASSERT_NE(w, nullptr);
    const RollRect vel = w->GetLayout().VelocityLane();
    // A stroke along the lane's top over the first two notes.
    const int x0 = static_cast<int>(w->GetLayout().TickToX(0));
    const int x1 = static_cast<int>(w->GetLayout().TickToX(480));
    Drag(w, QPoint(x0 + 1, vel.top + 1), QPoint(x1 + 1, vel.top + 1));
    EXPECT_EQ(Notes(w), "0:60:480:127 480:62:480:127 960:64:480:100");
    EXPECT_TRUE(Undo());

    // Controller 7 drawn as a line with Shift: values along the 1/16 grid.
    w->SetLaneSubject({LaneSubject::kControl, 7});
    const RollRect ctl = w->GetLayout().ControlLane();
    Drag(w, QPoint(x0 + 1, ctl.bottom - 2), QPoint(x1 + 1, ctl.top + 1), Qt::ShiftModifier);
    std::vector<int> values;
    for (const CMidiEvent& e : TrackEvents(w->GetRollTrack()))
        if (e.status == 0xB0 && e.data1 == 7)
            values.push_back(e.data2);
    EXPECT_EQ(values, (std::vector<int>{0, 32, 64, 95, 127}));
    // Right-drag erases the range.
    Drag(w, QPoint(x0, ctl.top + 10), QPoint(x1 + 3, ctl.top + 10), Qt::NoModifier,
         Qt::RightButton);
    for (const CMidiEvent& e : TrackEvents(w->GetRollTrack()))
        EXPECT_NE(e.status, 0xB0);

    // During playback the marker follows the player and, with "follow"
    // on, the view pages along.
    w->SetPlayPosition(20000);
    EXPECT_LE(w->GetLayout().FirstVisibleTick(), 20000u);
    EXPECT_GT(w->GetLayout().LastVisibleTick(), 20000u);

    // An edit made elsewhere shows at once; the selection goes with it.
    w->SetSelection({0});
    CTrack& track = w->GetRollTrack();
    Doc().ChangeEvent(track, 1, Note(480, 70, 480, 50));
    Flush();
    EXPECT_TRUE(w->GetSelection().empty());
    EXPECT_EQ(Notes(w), "0:60:480:100 480:70:480:50 960:64:480:100");
}

TEST_F(PianoRollWndTest, PaintsNotesInTheColourSettingsAndMarksTheSelection) {
    Start();
    m_app->GetEnvironment().SetColor(CEnvironment::kRollSelected, 0x00ff00); // green
    m_app->GetEnvironment().SetColor(CEnvironment::kRollNote, 0xff0000);     // blue
    CPianoRollWnd* w = Open(1, {Note(0, 60, 480, 127), Note(480, 62, 480, 127)}, 1920);
    ASSERT_NE(w, nullptr);
    w->SetSelection({1});
    QImage image(w->GetCanvas()->size(), QImage::Format_RGB32);
    QPainter p(&image);
    w->PaintAll(p);
    p.end();
    const QPoint plain = At(w, 240, 60);
    const QPoint chosen = At(w, 720, 62);
    EXPECT_EQ(QColor(image.pixel(plain)), QColor(0, 0, 255));
    EXPECT_EQ(QColor(image.pixel(chosen)), QColor(0, 255, 0));
    // An empty cell is the grid's background, not a note colour.
    const QColor empty(image.pixel(At(w, 1500, 66)));
    EXPECT_NE(empty, QColor(0, 0, 255));
    EXPECT_NE(empty, QColor(0, 255, 0));
}

TEST_F(PianoRollWndTest, MoreNotesThanPixelsStillShowEveryColumnAndTheSelection) {
    Start();
    m_app->GetEnvironment().SetColor(CEnvironment::kRollSelected, 0x00ff00);
    CPianoRollWnd* w = Open(1);
    ASSERT_NE(w, nullptr);
    // 4,000 loud notes of key 60, 30 ticks apart: several to a pixel below.
    std::vector<CMidiEvent> notes;
    for (uint32_t i = 0; i < 4000; ++i)
        notes.push_back(Note(i * 30, 60, 20, 127));
    CTrack& track = w->GetRollTrack();
    Doc().ReplaceRange(track, 0, track.GetCount(), notes, 120000);
    Flush();
    w->resize(1000, 600);
    Flush();
    w->SetZoom(0.005, 12); // 120,000 ticks in 600 pixels
    ASSERT_GT(w->GetLayout().LastVisibleTick(), 125000u);
    w->SetSelection({2000});
    QImage image(w->GetCanvas()->size(), QImage::Format_RGB32);
    QPainter p(&image);
    w->PaintAll(p);
    p.end();
    const CRollLayout layout = w->GetLayout();
    const int y = layout.KeyTop(60) + layout.KeyHeight() / 2;
    const QColor background(image.pixel(static_cast<int>(layout.TickToX(121000)), y));
    for (uint32_t tick : {0u, 30000u, 119000u})
        EXPECT_NE(QColor(image.pixel(static_cast<int>(layout.TickToX(tick)), y)), background)
            << tick;
    EXPECT_EQ(QColor(image.pixel(static_cast<int>(layout.TickToX(60000)), y)), QColor(0, 255, 0));
}

} // namespace

namespace {

// The whole window, grabbed as it shows a short tune with velocities, a
// controller, other tracks and a selection. With ZAV_ROLL_SHOT_DIR set the
// grab is written there (run once more with QT_SCALE_FACTOR=2 for 200 %).
TEST_F(PianoRollWndTest, GrabsTheWholeWindowAtAnyScale) {
    Start();
    testutil::Fill(Song().GetTrack(2),
                   {Note(0, 48, 1920, 80), Note(1920, 43, 1920, 80), Note(3840, 45, 1920, 80),
                    Note(5760, 41, 1920, 80)},
                   7680);
    ASSERT_TRUE(Song().GetTrack(1)->SetName("Melody"));
    CPianoRollWnd* w =
        Open(1,
             {Note(0, 60, 480, 40), Control(0, 7, 60), Note(480, 62, 480, 70),
              Note(960, 64, 480, 100), Note(1440, 65, 240, 127), Note(1680, 67, 240, 110),
              Control(1920, 7, 90), Note(1920, 69, 960, 90), Note(2880, 67, 960, 60),
              Control(3840, 7, 120), Note(3840, 72, 1920, 127)},
             7680);
    ASSERT_NE(w, nullptr);
    w->resize(900, 560);
    w->SetZoom(0.1, 10);
    w->ScrollTo(0, (127 - 80) * 10);
    w->SetLaneSubject({LaneSubject::kControl, 7});
    w->SetShowOthers(true);
    w->SetSelection({5, 6});
    m_app->ShowPlayMeasure(1);
    Flush();
    const QPixmap shot = w->grab();
    const qreal scale = w->devicePixelRatioF();
    EXPECT_EQ(shot.width(), qRound(w->width() * scale));
    // The selected notes show in their colour wherever the scale puts them.
    const QImage image = shot.toImage();
    const QPoint at = w->GetCanvas()->mapTo(w, At(w, 1700, 67));
    EXPECT_EQ(QColor(image.pixel(at * scale)),
              m_app->GetEnvironment().GetColor(CEnvironment::kRollSelected));
    if (const QByteArray dir = qgetenv("ZAV_ROLL_SHOT_DIR"); !dir.isEmpty())
        shot.save(QString::fromUtf8(dir) +
                  QStringLiteral("/pianoroll-%1.png").arg(qRound(scale * 100)));
}

} // namespace
