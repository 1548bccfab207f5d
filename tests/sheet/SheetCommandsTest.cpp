/*
 * Drives the sheet's edit, track, measure, tool and MIDI commands the way the menus do, through
 * the application's command router against the main window. Each test checks the song, the
 * clipboard, the dialogs and the status bar text a command leaves behind. Every test starts from
 * the same four-track song, written to a temporary file and reopened, with the document unmodified
 * and the clipboard empty, so the modified flag and clipboard checks see only the command's own
 * effect. Message boxes show up in m_messages and take their answer from m_answer. Modal dialogs
 * are answered by a zero-delay timer queued before the command runs.
 */
#include "app/AppFixture.h"
#include "sheet/SheetFixture.h"

#include "app/CMainFrame.h"
#include "doc/CChildWindow.h"
#include "doc/CEditRangeSource.h"
#include "doc/CZAVDoc.h"
#include "model/CSong.h"
#include "model/CTrackGuard.h"
#include "sheet/CZAVView.h"
#include "ui/CCommandRouter.h"
#include "ui/ClipboardFormat.h"
#include "ui/CommandIds.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QLineEdit>
#include <QMimeData>
#include <QSpinBox>
#include <QStatusBar>
#include <QTest>
#include <QTimer>

#include <fstream>
#include <functional>

namespace {

// Ticks of one 4/4 measure of the sheet song, 480 ticks per quarter times 4; measure n starts at n
// * kBar until the 3/4 change at measure 4.
constexpr uint32_t kBar = 1920;

// The commands as the menus give them: through the router, in the main window.
class SheetCommandsTest : public AppFixture {
protected:
    // Start must run before the document and view are fetched. The song file is written before
    // Reopen reads it, and the clipboard is cleared first so song data left from an earlier test
    // cannot enable paste.
    void SetUp() override {
        AppFixture::SetUp();
        Start();
        doc = m_app->GetDocument();
        view = m_app->GetView();
        const auto bytes = sheettest::SheetSong();
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before Reopen reads it.
        std::ofstream(TempPath("sheet.mid"), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        QGuiApplication::clipboard()->clear();
        Reopen();
    }

    void TearDown() override {
        // Other tests of this program expect a clipboard without song data.
        QGuiApplication::clipboard()->clear();
        AppFixture::TearDown();
    }

    // Reloads the file and clears the modified flag, giving each loop case a fresh song; a failed
    // open ends the current test through ASSERT_TRUE.
    void Reopen() {
        ASSERT_TRUE(doc->OnOpenDocument(QString::fromStdString(TempPath("sheet.mid").string())));
        doc->SetModifiedFlag(false);
    }
    CCommandRouter& Router() { return m_app->GetRouter(); }
    QWidget* Frame() { return m_app->GetMainFrame(); }
    bool Enabled(int id) { return Router().IsEnabled(id, Frame()); }
    // A command with no check state reads as unchecked.
    bool Checked(int id) { return Router().Query(id, Frame()).GetCheck().value_or(false); }
    bool Run(int id) { return Router().Execute(id, Frame()); }
    CSong& Song() const { return doc->GetSong(); }
    // Arguments are first and last track, then first and last measure; tests also pass either pair
    // reversed.
    void Select(int track1, int track2, int32_t m1, int32_t m2) {
        view->SetSelection({track1, track2, m1, m2});
    }
    // Collects the time of each event of a track while a CTrackGuard holds it. The fixture's track
    // 1 gives three times, {kBar, kBar, 3*kBar}: its note-on and note-off come back as one event.
    std::vector<uint32_t> Times(int track) {
        CTrackGuard guard(Song().GetTrack(static_cast<std::size_t>(track)));
        std::vector<uint32_t> out;
        for (std::size_t i = 0; i < guard->GetCount(); ++i)
            out.push_back(guard->GetEvent(i).time);
        return out;
    }
    // Runs `answer` on the next modal dialog that opens.
    static void OnNextDialog(std::function<void(QDialog*)> answer) {
        // The timer fires once, when control reaches an event loop, which the modal dialog's own
        // loop provides. If no modal dialog is active then, answer is never called.
        QTimer::singleShot(0, [answer] {
            if (auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                answer(dlg);
        });
    }

    CZAVDoc* doc = nullptr;
    CZAVView* view = nullptr;
};

// Track 1 holds a note and a controller at the start of measure 1 and a
// controller at the start of measure 3; the selection is track 1, measure 1.
TEST_F(SheetCommandsTest, CopyCutAndDeleteFollowTheOverwriteMode) {
    // Each case runs one command on track 1, measure 1 in one mode and gives the event times left
    // on track 1 and whether song data reached the clipboard.
    struct Case {
        int id;
        bool overwrite;
        std::vector<uint32_t> times;
        bool clipboard;
    } cases[] = {
        {ID_EDIT_COPY, true, {kBar, kBar, 3 * kBar}, true},
        {ID_EDIT_CUT, true, {3 * kBar}, true},  // an empty stretch stays
        {ID_EDIT_CUT, false, {2 * kBar}, true}, // the gap closes
        {ID_EDIT_DELETE, true, {3 * kBar}, false},
        {ID_EDIT_DELETE, false, {2 * kBar}, false},
    };
    for (const Case& c : cases) {
        // Packs both fields into one number: the command id times ten, plus 1 for overwrite mode
        // or 0 for insert mode.
        SCOPED_TRACE(c.id * 10 + c.overwrite);
        Reopen();
        // Cleared for each case so that the copy or cut of the previous case cannot satisfy the
        // clipboard check of a delete.
        QGuiApplication::clipboard()->clear();
        view->SetOverwriteMode(c.overwrite);
        Select(1, 1, 1, 1);
        ASSERT_TRUE(Enabled(c.id));
        ASSERT_TRUE(Run(c.id));
        // Starting from {kBar, kBar, 3*kBar}, a cut in overwrite mode empties measure 1 and keeps
        // the controller at 3*kBar. In insert mode the measures after it move up one, so the
        // controller lands at 2*kBar.
        EXPECT_EQ(Times(1), c.times);
        // Only copy leaves the song unmodified.
        EXPECT_EQ(doc->IsModified(), c.id != ID_EDIT_COPY);
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        EXPECT_EQ(data && data->hasFormat(ZavClipboardFormat()), c.clipboard);
        EXPECT_TRUE(m_messages.empty());
    }
}

TEST_F(SheetCommandsTest, PasteAndMixPutTheClipboardAtTheSelection) {
    // Paste and mix wait for song data on the clipboard; the menus learn of
    // it from the clipboard itself, whoever changed it.
    std::unique_ptr<QAction> paste(Router().CreateAction(ID_EDIT_PASTE, "p", Frame(), nullptr));
    // The action built by the router takes its state from the router; with an empty clipboard,
    // paste and mix are both off.
    Router().UpdateAll();
    EXPECT_FALSE(Enabled(ID_EDIT_PASTE));
    EXPECT_FALSE(Enabled(ID_EDIT_MIX));
    EXPECT_FALSE(paste->isEnabled());
    auto* data = new QMimeData;
    // Only the format matters here; no paste runs on these bytes.
    data->setData(ZavClipboardFormat(), QByteArray(28, '\0'));
    QGuiApplication::clipboard()->setMimeData(data);
    // Processing events lets the clipboard's change notification reach the action before its state
    // is read.
    QApplication::processEvents();
    EXPECT_TRUE(paste->isEnabled());
    QGuiApplication::clipboard()->clear();
    QApplication::processEvents();
    EXPECT_FALSE(paste->isEnabled());

    // Each case copies track 1, measure 1, which holds a note and a controller at its start. It
    // then pastes or mixes at the given track and measure with a three-measure selection, and
    // lists that track's times afterwards.
    struct Case {
        int id;
        bool overwrite;
        int track;
        int32_t measure;
        std::vector<uint32_t> times;
    } cases[] = {
        {ID_EDIT_PASTE, true, 2, 0, {0, 0}},
        {ID_EDIT_PASTE, false, 1, 0, {0, 0, 2 * kBar, 2 * kBar, 4 * kBar}},
        {ID_EDIT_PASTE, true, 1, 3, {kBar, kBar, 3 * kBar, 3 * kBar}},
        {ID_EDIT_MIX, true, 1, 1, {kBar, kBar, kBar, kBar, 3 * kBar}},
        {ID_EDIT_MIX, false, 1, 3, {kBar, kBar, 3 * kBar, 3 * kBar, 3 * kBar}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id * 10 + c.overwrite);
        Reopen();
        Select(1, 1, 1, 1);
        ASSERT_TRUE(Run(ID_EDIT_COPY));
        view->SetOverwriteMode(c.overwrite);
        Select(c.track, c.track, c.measure, c.measure + 2);
        ASSERT_TRUE(Enabled(c.id));
        ASSERT_TRUE(Run(c.id));
        // An insert-mode paste at measure 0 puts the copied pair at tick 0 and pushes track 1's
        // events one bar later (kBar to 2*kBar, 3*kBar to 4*kBar). An overwrite paste at measure 3
        // replaces the controller there. A mix in either mode keeps every existing event and adds
        // the two copied ones.
        EXPECT_EQ(Times(c.track), c.times);
        EXPECT_TRUE(doc->IsModified());
    }
    EXPECT_TRUE(m_messages.empty());
}

TEST_F(SheetCommandsTest, ABrokenPayloadIsRefusedInTheStatusBar) {
    auto* data = new QMimeData;
    // Bytes in the song format that paste cannot use; their presence alone is enough to enable
    // paste.
    data->setData(ZavClipboardFormat(), QByteArray("\x01\x02\x03", 3));
    QGuiApplication::clipboard()->setMimeData(data);
    Select(1, 1, 0, 0);
    ASSERT_TRUE(Enabled(ID_EDIT_PASTE));
    // The result of Run is not checked; the test only requires that the track and the modified
    // flag stay as loaded and that the status bar reports the refusal.
    Run(ID_EDIT_PASTE);
    EXPECT_EQ(Times(1), (std::vector<uint32_t>{kBar, kBar, 3 * kBar}));
    EXPECT_FALSE(doc->IsModified());
    auto* frame = m_app->GetMainFrame();
    EXPECT_TRUE(frame->statusBar()->currentMessage().contains(QStringLiteral("壊れている")))
        << frame->statusBar()->currentMessage().toStdString();
}

TEST_F(SheetCommandsTest, TrackCommandsWorkOnTheCurrentTrack) {
    // Times of the two tracks before any change, compared again after undo brings the tracks back.
    const std::vector<uint32_t> times1 = Times(1), times2 = Times(2);
    // No current track: only add, which appends.
    view->SetCurrentTrack(-1);
    for (int id : {ID_TRACK_DELETE, ID_TRACK_EDIT, ID_TRACK_PROPERTY})
        EXPECT_FALSE(Enabled(id)) << id;
    // With no current track the new track is appended, so the four loaded tracks become five.
    ASSERT_TRUE(Run(ID_TRACK_ADD));
    ASSERT_EQ(Song().GetTrackCount(), 5u);
    EXPECT_TRUE(doc->IsModified());

    // With track 2 current the new track goes before it and is current.
    CTrack* old2 = Song().GetTrack(2);
    view->SetCurrentTrack(2);
    for (int id : {ID_TRACK_DELETE, ID_TRACK_EDIT, ID_TRACK_PROPERTY})
        EXPECT_TRUE(Enabled(id)) << id;
    ASSERT_TRUE(Run(ID_TRACK_ADD));
    // The old track 2 moved to index 3, and the current track stays at 2, which is now the new
    // track.
    EXPECT_EQ(Song().GetTrack(3), old2);
    EXPECT_EQ(view->GetCurrentTrack(), 2);

    // A track whose list window is open is deleted only on Yes.
    view->SetCurrentTrack(3);
    // Track 3 is the old track 2; opening its edit window makes the delete ask first.
    ASSERT_TRUE(Run(ID_TRACK_EDIT));
    ASSERT_NE(doc->FindWindow(CChildWindow::kTrackWindow, 3), nullptr);
    // Answering No keeps both the track and its list window.
    m_answer = QMessageBox::No;
    Run(ID_TRACK_DELETE);
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0].text, QStringLiteral("このTrackは編集中です。\n削除しますか？"));
    EXPECT_EQ(m_messages[0].caption, QStringLiteral("ZAV:Track削除"));
    EXPECT_EQ(m_messages[0].buttons, QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(m_messages[0].defaultButton, QMessageBox::No);
    EXPECT_EQ(Song().GetTrack(3), old2);
    EXPECT_NE(doc->FindWindow(CChildWindow::kTrackWindow, 3), nullptr);

    // Yes deletes the track, closes its window and clears the current track, which disables
    // delete; six tracks become five.
    m_answer = QMessageBox::Yes;
    Run(ID_TRACK_DELETE);
    EXPECT_EQ(Song().GetTrackCount(), 5u);
    EXPECT_NE(Song().GetTrack(3), old2);
    EXPECT_TRUE(doc->GetWindows().empty());
    EXPECT_EQ(view->GetCurrentTrack(), -1);
    EXPECT_FALSE(Enabled(ID_TRACK_DELETE));

    // Without a window nobody is asked.
    m_messages.clear();
    view->SetCurrentTrack(1);
    Run(ID_TRACK_DELETE);
    EXPECT_TRUE(m_messages.empty());
    // The delete removes track 1, so five tracks become four.
    EXPECT_EQ(Song().GetTrackCount(), 4u);

    // Ctrl+Z brings each deleted track back where it was, then takes the
    // added ones out; the list window closed by the delete stays closed.
    const auto undo = [this] {
        QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
        QApplication::processEvents();
    };
    // The undo stack holds add, add, delete, delete. The first undo restores track 1 with its
    // events, and the redo name becomes that of the track deletion.
    undo();
    ASSERT_EQ(Song().GetTrackCount(), 5u);
    EXPECT_EQ(Times(1), times1);
    EXPECT_EQ(doc->GetRedoName(), QStringLiteral("トラック削除"));
    // The second undo brings the old track 2 back at index 3 with its original times.
    undo();
    ASSERT_EQ(Song().GetTrackCount(), 6u);
    EXPECT_EQ(Times(3), times2);
    EXPECT_TRUE(doc->GetWindows().empty());
    // The list window of the track an undo takes out closes with it.
    view->SetCurrentTrack(2);
    // Index 2 is the track added before the old track 2; its window must close when the next undo
    // removes that track.
    ASSERT_TRUE(Run(ID_TRACK_EDIT));
    ASSERT_NE(doc->FindWindow(CChildWindow::kTrackWindow, 2), nullptr);
    undo();
    EXPECT_TRUE(doc->GetWindows().empty());
    // The last undo removes the appended track, leaving the four loaded tracks and an unmodified
    // document, since every change has been undone.
    undo();
    ASSERT_EQ(Song().GetTrackCount(), 4u);
    EXPECT_EQ(Times(2), times2);
    EXPECT_FALSE(doc->IsModified());
    EXPECT_TRUE(m_messages.empty());
}

TEST_F(SheetCommandsTest, MeasureDeleteAsksWithTheSelectionInOrder) {
    // Measures are given as 3 to 1; the message lists them from low to high.
    Select(1, 1, 3, 1);
    m_answer = QMessageBox::Cancel;
    Run(ID_MEASURE_DELETE);
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0].text,
              QStringLiteral("1 小節目 ～ 3 小節目 のデータをすべて削除します"));
    EXPECT_EQ(m_messages[0].caption, QStringLiteral("ZAV:小節削除"));
    EXPECT_EQ(m_messages[0].buttons, QMessageBox::Ok | QMessageBox::Cancel);
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(Times(1), (std::vector<uint32_t>{kBar, kBar, 3 * kBar}));

    // An open list window rebuilds from the shortened track.
    view->SetCurrentTrack(3);
    ASSERT_TRUE(Run(ID_TRACK_EDIT));
    m_answer = QMessageBox::Ok;
    // With Ok, measures 1 to 3 go, and track 1's events at kBar and 3*kBar both vanish.
    Run(ID_MEASURE_DELETE);
    EXPECT_TRUE(Times(1).empty());
    // The system exclusive event of measure 5 is now in measure 2.
    EXPECT_EQ(Song().GetTimeSigMap().TickToMeasureNumber(Times(3).back()), 2);
    EXPECT_TRUE(doc->IsModified());
}

TEST_F(SheetCommandsTest, MeasureInsertStartsAtThePositionMarker) {
    view->SetPositionMarker(2);
    int position = -1;
    // The dialog's position field starts at the position marker, and one measure is inserted
    // there.
    OnNextDialog([&](QDialog* dlg) {
        position = dlg->findChild<QSpinBox*>("position")->value();
        dlg->findChild<QSpinBox*>("count")->setValue(1);
        dlg->accept();
    });
    Run(ID_MEASURE_INSERT);
    EXPECT_EQ(position, 2);
    // A 4/4 measure before measure 2: the controller of measure 3 moves by one.
    EXPECT_EQ(Times(1), (std::vector<uint32_t>{kBar, kBar, 4 * kBar}));
    EXPECT_TRUE(doc->IsModified());

    // The song properties dialog only has its caption checked, then it is cancelled.
    QString caption;
    OnNextDialog([&](QDialog* dlg) {
        caption = dlg->windowTitle();
        dlg->reject();
    });
    Run(ID_SMF_PROPERTY);
    EXPECT_EQ(caption, QStringLiteral("ZAV:MIDIファイルのプロパティ"));
}

TEST_F(SheetCommandsTest, ToolCommandsToggleTheirDialogsAndThePaletteFollowsTheSelection) {
    // Each tool command opens its dialog as a child of the main window and checks its menu item; a
    // second run closes the dialog and unchecks the item.
    for (int id : {ID_TOOL_VOLUME, ID_TOOL_SCALE, ID_TOOL_CTRL, ID_TOOL_CTRL_INSERT,
                   ID_TOOL_DURATION, ID_TOOL_EXPAND, ID_TOOL_BEND_INSERT, ID_TOOL_GLISSANDO}) {
        SCOPED_TRACE(id);
        EXPECT_FALSE(Checked(id));
        ASSERT_TRUE(Run(id));
        EXPECT_TRUE(Checked(id));
        ASSERT_TRUE(view->GetToolSlots().IsOpen(id));
        EXPECT_EQ(view->GetToolSlots().Find(id)->parentWidget(), Frame());
        ASSERT_TRUE(Run(id));
        EXPECT_FALSE(Checked(id));
    }

    // Tracks 3 to 1 and measures 2 to 1, both reversed. The palette shows measure/beat/tick from
    // the start of measure 1 to the start of measure 3, so its end is exclusive.
    Select(3, 1, 2, 1);
    ASSERT_TRUE(Run(ID_RECT_EDIT));
    EXPECT_TRUE(Checked(ID_RECT_EDIT));
    QWidget* palette = view->GetToolSlots().Find(ID_RECT_EDIT);
    ASSERT_NE(palette, nullptr);
    EXPECT_EQ(palette->findChild<QLineEdit*>("startTime")->text(), "1/1/0");
    EXPECT_EQ(palette->findChild<QLineEdit*>("endTime")->text(), "3/1/0");
    // The palette follows a new selection: measure 0 alone ends at the start of measure 1, shown
    // as "1/1/0".
    Select(2, 2, 0, 0);
    EXPECT_EQ(palette->findChild<QLineEdit*>("endTime")->text(), "1/1/0");
    // The palette's rectangle is the edit range while it is open.
    palette->findChild<QLineEdit*>("endTime")->setText("2/1/0");
    CEditRange range = view->GetEditRange();
    EXPECT_EQ(range.firstTrack, 2);
    // "2/1/0" is the start of measure 2, 2 * kBar = 3840 ticks.
    EXPECT_EQ(range.endTick, 2 * kBar);
    // A time that does not parse leaves nothing to act on.
    palette->findChild<QLineEdit*>("endTime")->setText("x");
    EXPECT_FALSE(Enabled(ID_EDIT_COPY));
    // Closing the palette hands the edit range back to the selection (track 2, measure 0, ending
    // at kBar), and copy is enabled again.
    ASSERT_TRUE(Run(ID_RECT_EDIT));
    EXPECT_FALSE(view->GetToolSlots().IsOpen(ID_RECT_EDIT));
    range = view->GetEditRange();
    EXPECT_EQ(range.endTick, kBar);
    EXPECT_TRUE(Enabled(ID_EDIT_COPY));
}

// Track 3 is the sheet song's last; the selection sits on it, past the song's
// last measure, when the song loses tracks.
TEST_F(SheetCommandsTest, TheSelectionStaysInsideTheSongWhenTracksGo) {
    // A two-track file at 480 ticks per quarter whose track 1 ends at kBar, far shorter than the
    // sheet song.
    const auto small = smftest::Smf(1, 480, {smftest::Track().End(), smftest::Track().End(kBar)});
    std::ofstream(TempPath("small.mid"), std::ios::binary)
        .write(reinterpret_cast<const char*>(small.data()), std::streamsize(small.size()));
    // Each case shrinks the song while track 3, measure 9 is selected, and gives the selection
    // that should remain.
    struct Case {
        const char* name;
        std::function<void()> shrink;
        SheetSelection expected;
    } cases[] = {
        {"open a song of one track",
         [this] {
             ASSERT_TRUE(
                 doc->OnOpenDocument(QString::fromStdString(TempPath("small.mid").string())));
         },
         {1, 1, 1, 1}},
        {"delete the last track",
         [this] {
             view->SetCurrentTrack(3);
             ASSERT_TRUE(Run(ID_TRACK_DELETE));
         },
         {2, 2, 9, 9}},
        {"undo adding a track",
         [this] {
             view->SetCurrentTrack(-1);
             ASSERT_TRUE(Run(ID_TRACK_ADD));
             Select(4, 4, 9, 9);
             ASSERT_TRUE(Run(ID_EDIT_UNDO));
         },
         {3, 3, 9, 9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reopen();
        // Copies from the sheet song before it shrinks, so the paste below has song data.
        Select(1, 1, 1, 1);
        ASSERT_TRUE(Run(ID_EDIT_COPY));
        Select(3, 3, 9, 9);
        c.shrink();
        // Track 3 no longer exists in any case, so the selection moves to the last track. Only the
        // one-track song also pulls the measures back, to 1.
        EXPECT_EQ(view->GetSelection(), c.expected);
        // Paste lands on a track of the song.
        const int track = c.expected.lastTrack;
        EXPECT_TRUE(Run(ID_EDIT_PASTE));
        // A non-empty track shows that the paste landed on it.
        EXPECT_FALSE(Times(track).empty());
    }
    EXPECT_TRUE(m_messages.empty());
}

TEST_F(SheetCommandsTest, ACommandThatDoesNothingSaysWhyInTheStatusBar) {
    const auto status = [this] { return m_app->GetMainFrame()->statusBar()->currentMessage(); };
    // Changes the clipboard to plain text, which holds no song data.
    const auto textOnly = [] { QGuiApplication::clipboard()->setText(QStringLiteral("text")); };
    // Track 2 has no events, so its measures 1 and 2 are empty.
    const auto emptyMeasures = [this] { Select(2, 2, 1, 2); };
    // Returns a preparation step that copies one selection and then selects another; the copy's
    // success is asserted inside the step.
    const auto copyThenSelect = [this](SheetSelection from, SheetSelection to) {
        return [this, from, to] {
            view->SetSelection(from);
            ASSERT_TRUE(Run(ID_EDIT_COPY));
            view->SetSelection(to);
        };
    };
    const QString noData =
        QStringLiteral("クリップボードに ZAV のデータがないため、貼り付けられません");
    const QString noEvents = QStringLiteral("選択範囲にイベントがないため、何も変わりません");
    // Each case prepares the clipboard or selection, runs one command that changes nothing, and
    // gives the exact status bar text expected. In the last case three copied tracks are pasted at
    // track 3, the song's last, so two of them have no track to land on.
    struct Case {
        const char* name;
        std::function<void()> prepare;
        int id;
        QString said;
    } cases[] = {
        {"paste with only text on the clipboard", textOnly, ID_EDIT_PASTE, noData},
        {"mix with only text on the clipboard", textOnly, ID_EDIT_MIX, noData},
        {"cut of measures without events", emptyMeasures, ID_EDIT_CUT, noEvents},
        {"delete of measures without events", emptyMeasures, ID_EDIT_DELETE, noEvents},
        {"mix of copied empty measures", copyThenSelect({2, 2, 1, 2}, {1, 1, 0, 0}), ID_EDIT_MIX,
         QStringLiteral("クリップボードのデータにイベントがないため、何も変わりません")},
        {"undo with nothing done", [] {}, ID_EDIT_UNDO, QStringLiteral("元に戻す操作がありません")},
        {"paste of three tracks onto the last one", copyThenSelect({1, 3, 1, 1}, {3, 3, 2, 2}),
         ID_EDIT_PASTE,
         QStringLiteral("クリップボードの 3 トラックのうち、曲にトラックがない 2 "
                        "トラックは貼り付けませんでした")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reopen();
        // Overwrite mode is set for every case. The status bar is cleared after the preparation so
        // that a copy's own message cannot pass for the command's.
        view->SetOverwriteMode(true);
        QGuiApplication::clipboard()->clear();
        c.prepare();
        m_app->GetMainFrame()->statusBar()->clearMessage();
        Run(c.id);
        // Compared as std::string so that a failure prints both texts.
        EXPECT_EQ(status().toStdString(), c.said.toStdString());
    }
    EXPECT_TRUE(m_messages.empty());
}

TEST_F(SheetCommandsTest, MidiResetMovesThePositionMarkerToTheStart) {
    // The reset takes the marker back from measure 5 to measure 0.
    view->SetPositionMarker(5);
    ASSERT_TRUE(Enabled(ID_MIDI_RESET));
    ASSERT_TRUE(Run(ID_MIDI_RESET));
    EXPECT_EQ(view->GetPositionMarker(), 0);
}

} // namespace
