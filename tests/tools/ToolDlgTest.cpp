/*
 * Drives each tool dialog through its named child widgets over a real document with three tracks,
 * then checks the events left behind, the status lines, the asker messages and the undo state. The
 * fixture wires the document, an owner window the dialogs attach to, a window context built from
 * document, router, environment and asker, and a random source fixed at 7. Tests either click a
 * dialog's run button or call Execute, then read the tracks back through CTrackGuard. The value
 * dialog reads the owner's edit range on each run; the glissando dialog copies it into its fields
 * when built or told of a change.
 */
#include "../model/ModelTestUtil.h"
#include "doc/CDocHost.h"
#include "doc/CToolOwner.h"
#include "doc/CWindowContext.h"
#include "doc/CZAVDoc.h"
#include "doc/DocTestHost.h"
#include "model/CSong.h"
#include "tools/CDurationDlg.h"
#include "tools/CExpandDlg.h"
#include "tools/CGlissandoDlg.h"
#include "tools/CQuantizeDlg.h"
#include "tools/CRectPalette.h"
#include "tools/CRunInsertDlg.h"
#include "tools/CValueModifyDlg.h"
#include "ui/CAsker.h"
#include "ui/CCommandRouter.h"
#include "ui/CEnvironment.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include <filesystem>

// The tool dialogs over a document without the application: an owner that
// gives a fixed edit range, and the dialogs' "実行" button.
namespace {

// Stands in for the window that hosts the tools: dialogs attach to window and take their tracks
// and times from range, which a test may reassign between runs.
class Owner : public CToolOwner {
public:
    QWidget* GetToolOwnerWindow() override { return &window; }
    CEditRange GetEditRange() const override { return range; }
    QWidget window;
    CEditRange range;
};

class ToolDlgTest : public ::testing::Test {
protected:
    // Every asker message is recorded and answered with Ok, so no modal box blocks the test and
    // tests can count the messages an error produced.
    ToolDlgTest() {
        m_asker.SetMessageHook([this](const CAsker::MessageRequest& r) {
            m_messages.push_back(r.text);
            return QMessageBox::Ok;
        });
        m_doc.OnNewDocument();
        // The new document is grown to at least three tracks so that indexes 1 and 2 exist; both
        // get the same three notes and a controller 11 with value 50 at 960.
        CSong& song = m_doc.GetSong();
        while (song.GetTrackCount() < 3)
            song.InsertTrack(static_cast<int>(song.GetTrackCount()));
        for (int t : {1, 2})
            testutil::Fill(song.GetTrack(t),
                           {testutil::Note(0, 60, 100, 100), testutil::Note(480, 62, 100, 120),
                            testutil::Control(960, 11, 50), testutil::Note(1920, 64, 100, 100)});
        // Cleared after the setup edits, so IsModified later reports only what a tool did.
        m_doc.SetModifiedFlag(false);
        // Tracks 1 to 2, ticks 0 to 1920; the note at 1920 is never changed by a run, so the end
        // time lies outside the range.
        m_owner.range = {1, 2, 0, 1920};
    }

    std::vector<int> Bytes(int track, bool second) {
        CTrackGuard g(m_doc.GetSong().GetTrack(track));
        std::vector<int> out;
        for (std::size_t i = 0; i < g->GetCount(); ++i)
            out.push_back(second ? g->GetEvent(i).data2 : g->GetEvent(i).data1);
        return out;
    }

    template <class W> W* Find(QWidget& dlg, const char* name) {
        W* w = dlg.findChild<W*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }

    // m_host, m_asker, m_router and m_env are declared ahead of m_doc and m_context, which are
    // built from them; members are constructed in declaration order, so this order must be kept.
    StatusHost m_host;
    CAsker m_asker;
    std::vector<QString> m_messages;
    CZAVDoc m_doc{m_host, m_asker};
    CCommandRouter m_router;
    CEnvironment m_env;
    CWindowContext m_context{m_doc, m_router, m_env, m_asker, nullptr, {}};
    Owner m_owner;
    ToolRandom m_random = [] { return 7; };
};

// Velocity shift of 20: 100 becomes 120, 120 becomes 140 and reads back as 127, the controller
// keeps 50, and the note at 1920 lies outside the range.
TEST_F(ToolDlgTest, ShiftRunsOverEveryTrackOfTheRangeAsOneChange) {
    auto* dlg = new CValueModifyDlg(m_owner, m_context, ValueTarget::kVelocity, m_random);
    Find<QSpinBox>(*dlg, "shift")->setValue(20);
    Find<QPushButton>(*dlg, "run")->click();
    for (int t : {1, 2})
        EXPECT_EQ(Bytes(t, true), (std::vector<int>{120, 127, 50, 100})) << t;
    EXPECT_TRUE(m_doc.IsModified());
    EXPECT_TRUE(m_messages.empty());
    // The dialog stays open for the next action.
    EXPECT_EQ(m_owner.window.findChild<CValueModifyDlg*>(), dlg);
    delete dlg;
}

// The pitch target with the first operation shows only the shift; the fade operation swaps it for
// the first and second values and previews them as note names, 60 as C4 and 64 as E4.
TEST_F(ToolDlgTest, TheDisplayFollowsTargetAndOperation) {
    CValueModifyDlg dlg(m_owner, m_context, ValueTarget::kPitch, m_random);
    auto* target = Find<QComboBox>(dlg, "target");
    auto* operation = Find<QComboBox>(dlg, "operation");
    EXPECT_EQ(target->currentText(), QStringLiteral("音階"));
    EXPECT_TRUE(Find<QSpinBox>(dlg, "controller")->isHidden());
    EXPECT_TRUE(Find<QCheckBox>(dlg, "channelPressure")->isHidden());
    EXPECT_FALSE(Find<QSpinBox>(dlg, "shift")->isHidden());
    EXPECT_TRUE(Find<QSpinBox>(dlg, "first")->isHidden());

    operation->setCurrentIndex(2); // フェード
    Find<QSpinBox>(dlg, "first")->setValue(60);
    Find<QSpinBox>(dlg, "second")->setValue(64);
    EXPECT_TRUE(Find<QSpinBox>(dlg, "shift")->isHidden());
    EXPECT_EQ(Find<QLabel>(dlg, "symbol")->text(), QStringLiteral("＜"));
    EXPECT_EQ(Find<QLabel>(dlg, "preview")->text(), QStringLiteral("C4＜E4"));

    // The controller target shows the controller number and empties the pitch preview; the
    // velocity target shows the channel pressure check box.
    target->setCurrentIndex(2); // CTRL
    EXPECT_FALSE(Find<QSpinBox>(dlg, "controller")->isHidden());
    EXPECT_TRUE(Find<QCheckBox>(dlg, "keyPressure")->isHidden());
    EXPECT_TRUE(Find<QLabel>(dlg, "preview")->text().isEmpty());
    target->setCurrentIndex(0); // 音量
    EXPECT_FALSE(Find<QCheckBox>(dlg, "channelPressure")->isHidden());
}

// Set operation on controllers: only the event equal to first, the controller 50 at 960, becomes
// 70; the notes keep 100 and 120.
TEST_F(ToolDlgTest, SetChangesOnlyEqualValuesAndControllersByNumber) {
    CValueModifyDlg dlg(m_owner, m_context, ValueTarget::kControl, m_random);
    Find<QComboBox>(dlg, "operation")->setCurrentIndex(1); // 特定値修正
    Find<QSpinBox>(dlg, "first")->setValue(50);
    Find<QSpinBox>(dlg, "second")->setValue(70);
    EXPECT_TRUE(dlg.Execute());
    EXPECT_EQ(Bytes(1, true), (std::vector<int>{100, 120, 70, 100}));
}

TEST_F(ToolDlgTest, ExpandScalesAroundTheThreshold) {
    // above acts as a percentage on the distance from the threshold, so 200 doubles it: 64 + 36 ×
    // 2 = 136 for the first note.
    CExpandDlg dlg(m_owner, m_context);
    Find<QSpinBox>(dlg, "threshold")->setValue(64);
    Find<QSpinBox>(dlg, "above")->setValue(200);
    EXPECT_TRUE(dlg.Execute());
    // 100 → 136 → 127, 120 → 176 → 127; the note at 1920 lies outside.
    EXPECT_EQ(Bytes(2, true), (std::vector<int>{127, 127, 50, 100}));
    // The spin limits are the limits.
    Find<QSpinBox>(dlg, "below")->setValue(5);
    // The below spin stops at 10, and GetValues reads the spin rather than the value asked for.
    EXPECT_EQ(dlg.GetValues().below, 10);
}

// Three runs with nothing to do, each returning false with one status line: first track after
// last, tracks past the three that exist, and a time window holding no events.
TEST_F(ToolDlgTest, AnEmptyRangeDoesNothingAndAnUnreadableTrackChangesNothing) {
    CValueModifyDlg dlg(m_owner, m_context, ValueTarget::kVelocity, m_random);
    Find<QSpinBox>(dlg, "shift")->setValue(-10);
    // A run that does nothing says why in the status bar.
    const struct {
        CEditRange range;
        const char* said;
    } nothing[] = {
        {{2, 1, 0, 1920}, "一括設定: 範囲に曲のトラックがないため、実行できません"},
        {{20, 21, 0, 1920}, "一括設定: 範囲に曲のトラックがないため、実行できません"},
        {{1, 2, 10 * 1920, 12 * 1920}, "一括設定: 範囲の中で変わるイベントはありませんでした"},
    };
    for (const auto& c : nothing) {
        m_owner.range = c.range;
        m_host.status.clear();
        EXPECT_FALSE(dlg.Execute());
        EXPECT_EQ(m_host.status, std::vector<QString>{QString::fromUtf8(c.said)});
    }
    EXPECT_FALSE(m_doc.IsModified());
    EXPECT_TRUE(m_messages.empty());

    m_owner.range = {1, 2, 0, 1920};
    // Track 2's backing file is replaced by a folder of the same name so the tool cannot use that
    // track; the folder is removed right after the run.
    const std::filesystem::path file = m_doc.GetSong().GetTrack(2)->GetFilePath();
    std::filesystem::remove(file);
    std::filesystem::create_directory(file);
    EXPECT_FALSE(dlg.Execute());
    std::filesystem::remove(file);
    // The failure reaches the user as one asker message naming Track 2, and track 1, earlier in
    // the range, is not changed either.
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_TRUE(m_messages[0].contains(QStringLiteral("Track 2")));
    EXPECT_EQ(Bytes(1, true), (std::vector<int>{100, 120, 50, 100}));
    EXPECT_FALSE(m_doc.IsModified());
}

// Controller run without bend: the second value is hidden, and 90 is written every 480 ticks on
// track 1 from 0 up to the range end.
TEST_F(ToolDlgTest, ControllerRunReplacesTheOldControllersEveryStep) {
    CRunInsertDlg dlg(m_owner, m_context, false, m_random);
    EXPECT_TRUE(Find<QSpinBox>(dlg, "second")->isHidden());
    Find<QSpinBox>(dlg, "first")->setValue(90);
    Find<QSpinBox>(dlg, "step")->setValue(480);
    m_owner.range = {1, 1, 0, 1920};
    EXPECT_TRUE(dlg.Execute());
    CTrackGuard g(m_doc.GetSong().GetTrack(1));
    std::vector<std::pair<uint32_t, int>> controllers;
    for (std::size_t i = 0; i < g->GetCount(); ++i)
        if ((g->GetEvent(i).status & 0xF0) == 0xB0)
            controllers.push_back({g->GetEvent(i).time, g->GetEvent(i).data2});
    // Only control changes (status high nibble 0xB0) are collected: the old 50 at 960 is gone and
    // a 90 stands at each step.
    EXPECT_EQ(controllers,
              (std::vector<std::pair<uint32_t, int>>{{0, 90}, {480, 90}, {960, 90}, {1440, 90}}));
}

// With bend set the spins start in direct values, -8192 to 8191; the percent input switches both
// the limits label and the spin range to -100 to 100, and a step of 0 reads back as 1.
TEST_F(ToolDlgTest, BendInputSwitchesTheLimitsAndTheStepIsNeverBelowOne) {
    CRunInsertDlg dlg(m_owner, m_context, true, m_random);
    auto* first = Find<QSpinBox>(dlg, "first");
    EXPECT_EQ(Find<QLabel>(dlg, "limits")->text(), QStringLiteral("(-8192～8191)"));
    EXPECT_EQ(first->minimum(), -8192);
    Find<QComboBox>(dlg, "input")->setCurrentIndex(1);
    EXPECT_EQ(Find<QLabel>(dlg, "limits")->text(), QStringLiteral("％(-100～100)"));
    EXPECT_EQ(first->maximum(), 100);
    Find<QSpinBox>(dlg, "step")->setValue(0);
    EXPECT_EQ(dlg.GetValues().step, 1);
}

// Switching input rescales the current values: 4096 is 50 percent, the ends -8192 and 8191 map to
// -100 and 100, and 82 (about 1 percent of 8192) comes back as 82 after the round trip.
TEST_F(ToolDlgTest, BendInputSwitchConvertsBothValuesThroughTheBend) {
    CRunInsertDlg dlg(m_owner, m_context, true, m_random);
    auto* input = Find<QComboBox>(dlg, "input");
    auto* first = Find<QSpinBox>(dlg, "first");
    auto* second = Find<QSpinBox>(dlg, "second");
    // {direct, percent}: the switch goes one way and back without drifting.
    const std::pair<int, int> cases[] = {{4096, 50}, {-8192, -100}, {8191, 100},
                                         {0, 0},     {-4096, -50},  {82, 1}};
    for (const auto& [direct, percent] : cases) {
        input->setCurrentIndex(0);
        first->setValue(direct);
        second->setValue(-direct);
        input->setCurrentIndex(1);
        EXPECT_EQ(first->value(), percent) << direct;
        input->setCurrentIndex(0);
        EXPECT_EQ(first->value(), direct) << percent;
    }
    // A percent typed by the user becomes the direct value of its bend.
    input->setCurrentIndex(1);
    first->setValue(-100);
    second->setValue(100);
    input->setCurrentIndex(0);
    EXPECT_EQ(first->value(), -8192);
    EXPECT_EQ(second->value(), 8191);
}

// Method 0 keeps -30 while method 1 shows its own 100 and 10 to 400 percent limits; each amount
// returns when its method is chosen again, and the run doubles the first note's length from 100 to
// 200.
TEST_F(ToolDlgTest, DurationKeepsOneAmountPerMethod) {
    CDurationDlg dlg(m_owner, m_context);
    auto* method = Find<QComboBox>(dlg, "method");
    auto* amount = Find<QSpinBox>(dlg, "amount");
    amount->setValue(-30);
    method->setCurrentIndex(1);
    EXPECT_EQ(amount->value(), 100);
    EXPECT_EQ(Find<QLabel>(dlg, "limits")->text(), QStringLiteral("％(10～400)"));
    amount->setValue(200);
    method->setCurrentIndex(0);
    EXPECT_EQ(amount->value(), -30);
    method->setCurrentIndex(1);
    EXPECT_EQ(dlg.GetValues().amount, 200);
    EXPECT_TRUE(dlg.Execute());
    CTrackGuard g(m_doc.GetSong().GetTrack(1));
    EXPECT_EQ(g->GetEvent(0).value, 200u);
    EXPECT_EQ(g->GetEvent(3).value, 100u); // at 1920: outside the range
}

// The range is shown as measure/beat/tick text, so 1920 reads 1/1/0 and 3840 reads 2/1/0;
// OnEditRangeChanged reloads the fields, putting the first track of a multi-track range in the
// track field.
TEST_F(ToolDlgTest, GlissandoFollowsTheRangeAndAddsItsRunToOneTrack) {
    m_owner.range = {2, 2, 1920, 3840};
    CGlissandoDlg dlg(m_owner, m_context);
    EXPECT_EQ(Find<QSpinBox>(dlg, "track")->value(), 2);
    EXPECT_EQ(Find<QLineEdit>(dlg, "startTime")->text(), QStringLiteral("1/1/0"));
    EXPECT_EQ(Find<QLineEdit>(dlg, "endTime")->text(), QStringLiteral("2/1/0"));
    EXPECT_TRUE(Find<QCheckBox>(dlg, "startSharp")->isHidden());
    m_owner.range = {1, 2, 0, 1920};
    dlg.OnEditRangeChanged();
    EXPECT_EQ(Find<QSpinBox>(dlg, "track")->value(), 1);
    EXPECT_EQ(Find<QLineEdit>(dlg, "startTime")->text(), QStringLiteral("0/1/0"));

    // G4 down to C4 along the scale with F sharp.
    Find<QComboBox>(dlg, "startLetter")->setCurrentIndex(4);
    // With one sharp in the key the walk down from 67 passes F sharp 66; clearExisting removes the
    // track's events between the start and end times before the run is added.
    Find<QRadioButton>(dlg, "keyF1")->setChecked(true);
    Find<QCheckBox>(dlg, "clearExisting")->setChecked(true);
    Find<QPushButton>(dlg, "run")->click();
    std::vector<int> notes;
    std::vector<uint32_t> times;
    {
        CTrackGuard g(m_doc.GetSong().GetTrack(1));
        for (std::size_t i = 0; i < g->GetCount(); ++i) {
            notes.push_back(g->GetEvent(i).data1);
            times.push_back(g->GetEvent(i).time);
        }
    }
    // The last note goes behind the old note at the end time.
    EXPECT_EQ(notes, (std::vector<int>{67, 66, 64, 62, 64, 60}));
    // Five new notes one per 480 ticks; the old notes and controller before 1920 are cleared, the
    // old 64 at 1920 stays ahead of the new 60, and track 2 is untouched.
    EXPECT_EQ(times, (std::vector<uint32_t>{0, 480, 960, 1440, 1920, 1920}));
    EXPECT_EQ(Bytes(2, false), (std::vector<int>{60, 62, 11, 64}));

    Find<QCheckBox>(dlg, "chromatic")->setChecked(true);
    EXPECT_FALSE(Find<QCheckBox>(dlg, "startSharp")->isHidden());
    EXPECT_FALSE(Find<QRadioButton>(dlg, "keyF1")->isEnabled());
    // Chromatic mode shows the start sharp box and disables the key choice; an end time that does
    // not parse makes Execute fail with one asker message.
    Find<QLineEdit>(dlg, "endTime")->setText(QStringLiteral("x"));
    EXPECT_FALSE(dlg.Execute());
    EXPECT_EQ(m_messages.size(), 1u);
}

// On the 1/8 grid with 480 ticks per beat, triplet gives 160; without it start and length snap to
// 240: 200 to 240 and 230 to 240, 470 to 480 and 150 to 240.
TEST_F(ToolDlgTest, QuantizeMovesTheRangeAsOneUndoStep) {
    m_doc.GetSong().InsertTrack(3);
    testutil::Fill(m_doc.GetSong().GetTrack(3),
                   {testutil::Note(200, 60, 230), testutil::Note(470, 62, 150),
                    testutil::Control(500, 11, 50), testutil::Note(1925, 64, 100)});
    m_owner.range = {3, 3, 0, 1920};
    CQuantizeDlg dlg(m_owner, m_context);
    Find<QComboBox>(dlg, "grid")->setCurrentIndex(1); // 1/8
    Find<QCheckBox>(dlg, "triplet")->setChecked(true);
    EXPECT_EQ(dlg.GetValues().GridTicks(480), 160u);
    Find<QCheckBox>(dlg, "triplet")->setChecked(false);
    Find<QComboBox>(dlg, "what")->setCurrentIndex(1); // start and length
    const auto times = [this] {
        std::vector<std::pair<uint32_t, uint32_t>> out;
        CTrackGuard g(m_doc.GetSong().GetTrack(3));
        for (std::size_t i = 0; i < g->GetCount(); ++i)
            out.emplace_back(g->GetEvent(i).time, g->GetEvent(i).value);
        return out;
    };
    const auto before = times();
    Find<QPushButton>(dlg, "run")->click();
    // 1925 lies outside the range; the controller is not a note.
    EXPECT_EQ(times(), (std::vector<std::pair<uint32_t, uint32_t>>{
                           {240, 240}, {480, 240}, {500, 0}, {1925, 100}}));
    EXPECT_TRUE(m_messages.empty());
    // After the edit group is closed, one Undo restores every time and length and leaves nothing
    // more to undo, so the run was recorded as a single step.
    m_doc.EndEditGroup();
    QString why;
    ASSERT_TRUE(m_doc.Undo(why)) << why.toStdString();
    EXPECT_EQ(times(), before);
    EXPECT_FALSE(m_doc.CanUndo());
}

// A selection given in either order is sorted: tracks 4 and 2 become 2 to 4, measures 5 and 3
// become 3/1/0 to 6/1/0, the end being the start of the measure after the last.
TEST_F(ToolDlgTest, PaletteFollowsTheSelectionAndItsButtonsFollowTheClipboard) {
    CRectPalette palette(m_owner, m_context);
    palette.RefreshFromSelection(4, 2, 5, 3);
    EXPECT_EQ(Find<QSpinBox>(palette, "firstTrack")->value(), 2);
    EXPECT_EQ(Find<QSpinBox>(palette, "lastTrack")->value(), 4);
    EXPECT_EQ(Find<QLineEdit>(palette, "startTime")->text(), QStringLiteral("3/1/0"));
    EXPECT_EQ(Find<QLineEdit>(palette, "endTime")->text(), QStringLiteral("6/1/0"));

    QGuiApplication::clipboard()->setText(QStringLiteral("plain"));
    EXPECT_FALSE(Find<QPushButton>(palette, "paste")->isEnabled());
    // Copy measure 0 of track 1, paste it into track 2 at measure 1.
    palette.RefreshFromSelection(1, 1, 0, 0);
    Find<QPushButton>(palette, "copy")->click();
    EXPECT_TRUE(Find<QPushButton>(palette, "paste")->isEnabled());
    EXPECT_TRUE(Find<QPushButton>(palette, "insert")->isEnabled());
    // Insert at measure 1 of track 2 puts the copied 0, 480 and 960 at 1920, 2400 and 2880 and
    // moves the old note at 1920 one measure on to 3840.
    palette.RefreshFromSelection(2, 2, 1, 1);
    Find<QPushButton>(palette, "insert")->click();
    EXPECT_EQ(testutil::Times(m_doc.GetSong().GetTrack(2)),
              (std::vector<uint32_t>{0, 480, 960, 1920, 2400, 2880, 3840}));

    // A time that does not parse: no range, nothing happens.
    Find<QLineEdit>(palette, "startTime")->setText(QStringLiteral("x"));
    CEditRange range;
    EXPECT_FALSE(palette.GetPaletteRange(range));
    // Paste is refused as well, and neither failure raises an asker message.
    EXPECT_FALSE(palette.Paste(0));
    EXPECT_TRUE(m_messages.empty());
}

} // namespace
