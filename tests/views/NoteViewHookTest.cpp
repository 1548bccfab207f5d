#include "app/AppFixture.h"

#include "doc/CZAVDoc.h"
#include "edit/TrackSteps.h"
#include "eventlist/CMTrkWnd.h"
#include "eventlist/MTrkCommandIds.h"
#include "model/CSong.h"
#include "model/ModelTestUtil.h"
#include "ui/CCmdUI.h"
#include "ui/CCommandRouter.h"
#include "ui/CommandIds.h"
#include "ui/KeyFunctions.h"
#include "views/CNoteView.h"

#include <QApplication>
#include <QPointer>
#include <QTest>

using testutil::Note;

namespace {

// The score view as the event list window opens, moves and closes it.
class NoteViewHookTest : public AppFixture {
protected:
    CZAVDoc& Doc() { return *m_app->GetDocument(); }
    CMTrkWnd* Open(int index, std::initializer_list<CMidiEvent> events) {
        testutil::Fill(Doc().GetSong().GetTrack(static_cast<std::size_t>(index)), events, 3840);
        auto* w = dynamic_cast<CMTrkWnd*>(Doc().OpenWindow(CChildWindow::kTrackWindow, index));
        Flush();
        return w;
    }
    static void Flush() {
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    }
    static CNoteView* View(CMTrkWnd* w) { return dynamic_cast<CNoteView*>(w->GetNoteView()); }
    bool Checked(CMTrkWnd* w) {
        return m_app->GetRouter().Query(ID_NOTE_VIEW, w).GetCheck().value_or(false);
    }
};

TEST_F(NoteViewHookTest, OpensWithTheWindowFollowsTheCursorAndTheKeyShiftAndCloses) {
    Start();
    CMTrkWnd* w = Open(1, {Note(0, 60, 480), Note(1920, 62, 480), Note(3000, 64, 480)});
    ASSERT_NE(w, nullptr);
    // The window of a track opens its score view by itself.
    CNoteView* view = View(w);
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->isVisible());
    EXPECT_EQ(view->windowTitle(), QStringLiteral("Note View (MTrk[1]:)"));
    EXPECT_EQ(view->GetPositionTick(), 0u);
    EXPECT_TRUE(Checked(w));
    w->GoToLine(1);
    EXPECT_EQ(view->GetPositionTick(), 1920u);
    EXPECT_EQ(view->GetFirstMeasure(), 1);

    // Every cursor move, by key or by program, tells the view.
    QTest::keyClick(w->GetCanvas(), Qt::Key_Down);
    EXPECT_EQ(view->GetPositionTick(), 3000u);
    w->GoToLine(0);
    EXPECT_EQ(view->GetPositionTick(), 0u);
    // The end line gives the track's end.
    w->GoToLine(w->GetLineCount() - 1);
    EXPECT_EQ(view->GetPositionTick(), 3840u);

    // A key-shift step on the sheet redraws the view in the shifted key.
    EXPECT_EQ(view->GetKey(), 0);
    TrackSettings settings = TrackSettings::Of(*Doc().GetSong().GetTrack(1));
    settings.keyShift = 2;
    ASSERT_TRUE(Doc().SetTrackSettings(nullptr, 1, settings));
    Flush();
    EXPECT_EQ(view->GetKey(), 2);

    // A track inserted before it renumbers the window and the view; undoing
    // the insert numbers them back.
    ASSERT_EQ(Doc().InsertTrack(1), 1);
    Flush();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("MTrk[2]:"));
    EXPECT_EQ(view->windowTitle(), QStringLiteral("Note View (MTrk[2]:)"));
    QString why;
    ASSERT_TRUE(Doc().Undo(why)) << why.toStdString();
    Flush();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("MTrk[1]:"));
    EXPECT_EQ(view->windowTitle(), QStringLiteral("Note View (MTrk[1]:)"));

    // Key function 21 closes it again.
    QPointer<QWidget> watched = view;
    EXPECT_TRUE(w->ExecuteKeyFunction(KeyFunctions::kNoteView, 0));
    EXPECT_TRUE(watched.isNull());
    EXPECT_EQ(w->GetNoteView(), nullptr);
    EXPECT_FALSE(Checked(w));
}

TEST_F(NoteViewHookTest, ClosingEitherWindowLeavesNoDanglingView) {
    Start();
    CMTrkWnd* w = Open(1, {Note(0, 60, 480)});
    ASSERT_NE(w, nullptr);
    // The user closes the view: the window forgets it and can open another.
    QPointer<QWidget> first = View(w);
    ASSERT_FALSE(first.isNull());
    first->close();
    Flush();
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(w->GetNoteView(), nullptr);
    w->GoToLine(1); // no view to tell

    // Closing the event list window deletes its view with it.
    ASSERT_TRUE(w->ExecuteKeyFunction(KeyFunctions::kNoteView, 0));
    QPointer<QWidget> second = View(w);
    ASSERT_FALSE(second.isNull());
    m_app->GetRouter().Execute(ID_WINDOW_CLOSE, w);
    Flush();
    EXPECT_EQ(Doc().FindWindow(CChildWindow::kTrackWindow, 1), nullptr);
    EXPECT_TRUE(second.isNull());
}

TEST_F(NoteViewHookTest, TheConductorTrackHasNoScoreView) {
    Start();
    CMTrkWnd* w = Open(0, {});
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(m_app->GetRouter().IsEnabled(ID_NOTE_VIEW, w));
    EXPECT_FALSE(w->ExecuteKeyFunction(KeyFunctions::kNoteView, 0));
    EXPECT_EQ(w->GetNoteView(), nullptr);
}

} // namespace
