/*
 * Drives the editor's MIDI commands through the command router against the virtual MIDI backend.
 * It checks the state the router reports for each command, the message boxes, the status bar and
 * the bytes each virtual device received. The fixture selects the virtual backend and resets its
 * process-wide devices and logs around each test. It writes a profile naming one input, a thru
 * output and a play output, which Start then reads. Tests cover the record toggle, play and stop,
 * the start marker, outputs lost mid-play, missing-output messages, chord entry into event list
 * windows and the interface dialog.
 */
#include "app/AppFixture.h"

#include "app/CMainFrame.h"
#include "doc/CChildWindow.h"
#include "doc/CChordEntryTarget.h"
#include "doc/CZAVDoc.h"
#include "eventlist/CMTrkWnd.h"
#include "midi/backend/CVirtualBackend.h"
#include "mididlg/CMidiController.h"
#include "mididlg/CMidiIfDlg.h"
#include "model/CSong.h"
#include "model/ModelTestUtil.h"
#include "sheet/CZAVView.h"
#include "ui/CCommandRouter.h"
#include "ui/CommandIds.h"
#include "util/CIniProfile.h"

#include <QApplication>
#include <QComboBox>
#include <QProgressDialog>
#include <QStatusBar>
#include <QTest>
#include <QWidget>

#include <cstdlib>

using namespace testutil;

namespace {

// The editor with the virtual MIDI system and a profile naming its devices.
class MidiCommands : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        setenv("ZAV_MIDI_BACKEND", "virtual", 1);
        // The virtual backend is one instance for the process, so its devices and logged messages
        // are cleared before the editor starts and again after it is torn down.
        CVirtualBackend::Instance().Reset();
        WriteConfig("zav.ini", "[Midi Device]\nNameIn=Virtual In 1\nNameThru=Virtual Out 2\n"
                               "NameOut=Virtual Out 1\nOutCount=0\n");
    }
    void TearDown() override {
        AppFixture::TearDown();
        CVirtualBackend::Instance().Reset();
    }
    CCommandRouter& Router() { return m_app->GetRouter(); }
    bool Enabled(int id) { return Router().Query(id).IsEnabled(); }
    // A command that reports no check state counts as unchecked.
    bool Checked(int id) { return Router().Query(id).GetCheck().value_or(false); }
    void FillSong() {
        CSong& song = m_app->GetDocument()->GetSong();
        // The second note lasts 480000 ticks, so playback runs until the test stops it: the song
        // ends at tick 480480, about 250 measures at 1920 ticks a measure.
        Fill(song.GetTrack(1), {Note(0, 60, 480, 100), Note(480, 64, 480000, 100)});
    }
};

TEST_F(MidiCommands, InputOpensAtStartAndRecordTogglesIt) {
    Start();
    EXPECT_TRUE(m_app->GetMidi()->IsInputOpen());
    EXPECT_TRUE(Enabled(ID_MIDI_RECORD));
    EXPECT_TRUE(Checked(ID_MIDI_RECORD));
    // Each Execute toggles the input: open at start, then closed, then open again.
    ASSERT_TRUE(Router().Execute(ID_MIDI_RECORD));
    EXPECT_FALSE(m_app->GetMidi()->IsInputOpen());
    EXPECT_FALSE(Checked(ID_MIDI_RECORD));
    ASSERT_TRUE(Router().Execute(ID_MIDI_RECORD));
    EXPECT_TRUE(Checked(ID_MIDI_RECORD));
    EXPECT_TRUE(m_messages.empty());

    // The keyboard unplugged: the command says so.
    ASSERT_TRUE(Router().Execute(ID_MIDI_RECORD));
    CVirtualBackend::Instance().SetDevices({"Virtual Out 1", "Virtual Out 2"}, {});
    // The list now has no input devices, so this attempt to reopen the input fails and reports it
    // in a box with only OK.
    ASSERT_TRUE(Router().Execute(ID_MIDI_RECORD));
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0].text, QStringLiteral("MIDI 入力デバイスが使用できません"));
    EXPECT_EQ(m_messages[0].caption, QStringLiteral("ZAV:MIDI録音"));
    EXPECT_EQ(m_messages[0].buttons, QMessageBox::Ok);
    EXPECT_FALSE(Checked(ID_MIDI_RECORD));
}

TEST_F(MidiCommands, PlayAndStopFollowTheState) {
    Start();
    FillSong();
    EXPECT_TRUE(Enabled(ID_MIDI_PLAY));
    EXPECT_FALSE(Enabled(ID_MIDI_STOP));
    ASSERT_TRUE(Router().Execute(ID_MIDI_PLAY));
    EXPECT_TRUE(m_app->GetMidi()->IsPlaying());
    // The priority the timer thread got, granted or not (whatever this
    // machine allows), is told at the first play.
    const QString status = m_app->GetMainFrame()->statusBar()->currentMessage();
    // For the real-time case only the start of the text is fixed, leaving the rest of that message
    // open.
    EXPECT_TRUE(status.startsWith(QStringLiteral("演奏スレッドはリアルタイム優先度 (SCHED_")) ||
                status == QStringLiteral("演奏スレッドは通常の優先度で動いています "
                                         "(リアルタイム優先度を使えません)"))
        << status.toStdString();
    EXPECT_FALSE(Enabled(ID_MIDI_PLAY));
    EXPECT_TRUE(Enabled(ID_MIDI_STOP));
    EXPECT_FALSE(Enabled(ID_MIDI_RESET));
    EXPECT_FALSE(Checked(ID_MIDI_RECORD)); // input is closed while playing
    // Until the long note sounds (the real clock: half a second in).
    const auto sent = [](std::vector<uint8_t> bytes) {
        for (const auto& m : CVirtualBackend::Instance().GetMessages("Virtual Out 1"))
            if (m.bytes == bytes)
                return true;
        return false;
    };
    // Up to 500 waits of 10 ms, five seconds in all, for the note-on of note 64 at velocity 100
    // (0x90 is note-on on the first channel).
    for (int i = 0; i < 500 && !sent({0x90, 64, 100}); ++i)
        QTest::qWait(10);
    ASSERT_TRUE(sent({0x90, 64, 100}));
    ASSERT_TRUE(Router().Execute(ID_MIDI_STOP));
    EXPECT_FALSE(m_app->GetMidi()->IsPlaying());
    EXPECT_TRUE(Enabled(ID_MIDI_PLAY));
    EXPECT_TRUE(Enabled(ID_MIDI_RESET));
    EXPECT_TRUE(Checked(ID_MIDI_RECORD));
    // The held note was silenced when the devices were reset.
    EXPECT_TRUE(sent({0x80, 64, 0}));
    EXPECT_TRUE(m_messages.empty());
}

TEST_F(MidiCommands, PlayStartsAtTheSheetsMarkerAndTheMarkerFollowsTheMusic) {
    Start();
    CSong& song = m_app->GetDocument()->GetSong();
    // 4/4 at 480 and 120 BPM: a measure is 1920 ticks, two seconds.
    Fill(song.GetTrack(1),
         {Note(0, 60, 480, 100), Note(2 * 1920, 62, 480, 100), Note(3 * 1920 + 10, 64, 480, 100)});
    // Playback starts from the marker, so the note at tick 0 must not be sent, while the one at
    // 2*1920 must.
    m_app->GetView()->SetPositionMarker(2);
    ASSERT_TRUE(Router().Execute(ID_MIDI_PLAY));
    const auto sent = [](std::vector<uint8_t> bytes) {
        for (const auto& m : CVirtualBackend::Instance().GetMessages("Virtual Out 1"))
            if (m.bytes == bytes)
                return true;
        return false;
    };
    // Waits at most 400 times 10 ms, four seconds, which is two measures at two seconds each, for
    // the marker to advance to 3.
    for (int i = 0; i < 400 && m_app->GetView()->GetPositionMarker() != 3; ++i)
        QTest::qWait(10);
    EXPECT_EQ(m_app->GetView()->GetPositionMarker(), 3);
    EXPECT_TRUE(sent({0x90, 62, 100}));
    EXPECT_FALSE(sent({0x90, 60, 100})); // before the marker
    ASSERT_TRUE(Router().Execute(ID_MIDI_STOP));
}

TEST_F(MidiCommands, AnOutputUnpluggedMidPlayIsToldInTheStatusBar) {
    Start();
    FillSong();
    ASSERT_TRUE(Router().Execute(ID_MIDI_PLAY));
    // The play output disappears mid-play. CheckDevices notices, and processEvents delivers the
    // queued loss to the editor, which stops and writes the status bar instead of opening a
    // message box.
    CVirtualBackend::Instance().SetDevices({"Virtual Out 2"}, {"Virtual In 1"});
    m_app->GetMidi()->CheckDevices();
    QApplication::processEvents();
    EXPECT_FALSE(m_app->GetMidi()->IsPlaying());
    EXPECT_TRUE(Enabled(ID_MIDI_PLAY));
    EXPECT_FALSE(Enabled(ID_MIDI_STOP));
    EXPECT_EQ(
        m_app->GetMainFrame()->statusBar()->currentMessage(),
        QStringLiteral("MIDI 出力デバイス「Virtual Out 1」が見つからないため、演奏を中断しました"));
    EXPECT_TRUE(m_messages.empty());
}

TEST_F(MidiCommands, PlayWithoutAnOutputNamesTheMissingDevices) {
    // The virtual system has no ZAV Synth, so nothing else is offered.
    WriteConfig("zav.ini", "[Midi Device]\nNameIn=Virtual In 1\nNameOut=Gone Synth\n"
                           "OutCount=2\nPort0=1\nName0=Gone Too\nPort1=2\nName1=Gone Synth\n");
    Start();
    FillSong();
    ASSERT_TRUE(Router().Execute(ID_MIDI_PLAY));
    ASSERT_EQ(m_messages.size(), 1u);
    // NameOut comes first, and Gone Synth, which is also entry 1, is named only once.
    EXPECT_EQ(m_messages[0].text,
              QStringLiteral("有効な MIDI 出力デバイスが設定されていません\n\n"
                             "MIDI 出力デバイス「Gone Synth」「Gone Too」が見つかりません。"));
    EXPECT_EQ(m_messages[0].caption, QStringLiteral("ZAV:MIDI演奏"));
    EXPECT_EQ(m_messages[0].buttons, QMessageBox::Ok);
    EXPECT_EQ(m_messages[0].icon, QMessageBox::Warning);
    EXPECT_FALSE(m_app->GetMidi()->IsPlaying());
    // A failed play leaves the input as it was, still open.
    EXPECT_TRUE(m_app->GetMidi()->IsInputOpen());
    EXPECT_TRUE(Enabled(ID_MIDI_PLAY));
}

TEST_F(MidiCommands, TheNoDeviceMessageIsNeverUnderThePreparationProgress) {
    // As above, no other output can be offered, so the message box ends the play command.
    WriteConfig("zav.ini", "[Midi Device]\nNameOut=Gone Synth\n");
    Start();
    FillSong();
    // The user reads the message for a while; no progress window may come
    // up over it meanwhile.
    bool progressShown = false;
    // The hook answers in place of the message box. It waits 800 ms inside it, then looks for a
    // visible progress dialog among the top-level widgets.
    m_app->SetMessageHook([&](const CZAVApp::MessageRequest&) {
        QTest::qWait(800);
        for (QWidget* w : QApplication::topLevelWidgets())
            progressShown = progressShown || (qobject_cast<QProgressDialog*>(w) && w->isVisible());
        return QMessageBox::Ok;
    });
    ASSERT_TRUE(Router().Execute(ID_MIDI_PLAY));
    EXPECT_FALSE(progressShown);
    EXPECT_FALSE(m_app->GetMidi()->IsPlaying());
}

TEST_F(MidiCommands, PlayFromPastTheEndSaysThereIsNothingToPlay) {
    Start();
    FillSong();
    // The long note ends at tick 480480, roughly measure 251, so nothing plays from measure 400 on
    // and the status bar says so instead of a message box.
    m_app->GetView()->SetPositionMarker(400);
    ASSERT_TRUE(Router().Execute(ID_MIDI_PLAY));
    EXPECT_FALSE(m_app->GetMidi()->IsPlaying());
    EXPECT_EQ(m_app->GetMainFrame()->statusBar()->currentMessage(),
              QStringLiteral("400 小節目から後に演奏するイベントがありません"));
    EXPECT_TRUE(m_messages.empty());
}

// An event list window as far as chords go.
class FakeListWindow : public QWidget, public CChildWindow, public CChordEntryTarget {
public:
    FakeListWindow(QWidget* parent, CZAVDoc& doc)
        : QWidget(parent, Qt::Window), CChildWindow(this, doc, 1) {}
    // Turns the per-note flags into the ascending list of note numbers that are set and records it
    // as one chord.
    void ChordEntry(std::span<const uint8_t> notes) override {
        std::vector<int> chord;
        for (std::size_t n = 0; n < notes.size(); ++n)
            if (notes[n])
                chord.push_back(static_cast<int>(n));
        chords.push_back(chord);
    }
    std::vector<std::vector<int>> chords;
};

TEST_F(MidiCommands, ChordsGoToTheEventListWindowActivatedLast) {
    Start();
    auto feed = [](std::vector<uint8_t> bytes) {
        CVirtualBackend::Instance().Feed("Virtual In 1", bytes);
    };
    // No window yet: collected and dropped.
    feed({0x90, 60, 100});
    feed({0x80, 60, 0});
    // These two messages are delivered while no target is set, so they must be dropped rather than
    // reach the window created next.
    QApplication::processEvents();
    auto* window = new FakeListWindow(m_app->GetMainFrame(), *m_app->GetDocument());
    m_app->SetStepEntryTarget(window);
    // Two notes held together and then both released make one chord, 48 and 55.
    feed({0x90, 48, 100});
    feed({0x90, 55, 100});
    feed({0x80, 48, 0});
    feed({0x80, 55, 0});
    QApplication::processEvents();
    EXPECT_EQ(window->chords, (std::vector<std::vector<int>>{{48, 55}}));
    // All six fed messages went out on the thru device, including the two fed before the window
    // existed.
    EXPECT_EQ(CVirtualBackend::Instance().GetMessages("Virtual Out 2").size(), 6u);
    delete window;
    // Deleting the window clears the app's step entry target.
    EXPECT_EQ(m_app->GetStepEntryTarget(), nullptr);
}

TEST_F(MidiCommands, AChordLandsInTheRealEventListWindowActivatedLast) {
    Start();
    CZAVDoc& doc = *m_app->GetDocument();
    // Track 1's two notes at the start are what the chord overwrites; track 2's note shows that
    // only one window takes the chord.
    Fill(doc.GetSong().GetTrack(1), {Note(0, 60, 480), Note(0, 64, 480)}, 1920);
    Fill(doc.GetSong().GetTrack(2), {Note(0, 72, 480)}, 1920);
    auto* first = dynamic_cast<CMTrkWnd*>(doc.OpenWindow(CChildWindow::kTrackWindow, 1));
    auto* second = dynamic_cast<CMTrkWnd*>(doc.OpenWindow(CChildWindow::kTrackWindow, 2));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    first->activateWindow();
    QApplication::processEvents();
    // Another window active now: the chord still goes to the list window.
    m_app->GetMainFrame()->activateWindow();
    QApplication::processEvents();
    ASSERT_EQ(m_app->GetStepEntryTarget(), first);

    // Pressed as 53 then 50; the two events at the cursor take them sorted, 50 first.
    for (const std::vector<uint8_t>& bytes :
         {std::vector<uint8_t>{0x90, 53, 90}, {0x90, 50, 90}, {0x80, 53, 0}, {0x80, 50, 0}})
        CVirtualBackend::Instance().Feed("Virtual In 1", bytes);
    QApplication::processEvents();
    // The two notes at the cursor take the pressed notes in ascending order.
    EXPECT_EQ(first->GetList().GetEvent(0).data1, 50);
    EXPECT_EQ(first->GetList().GetEvent(1).data1, 53);
    EXPECT_EQ(second->GetList().GetEvent(0).data1, 72);
    EXPECT_TRUE(doc.IsModified());
}

TEST_F(MidiCommands, InterfaceSettingsAreSavedOnlyOnOk) {
    Start();
    // Returning false stands for Cancel: the thru change made in the combo must reach neither the
    // settings nor the input.
    m_app->SetMidiIfDialogHook([](CMidiIfDlg& dlg) {
        dlg.findChild<QComboBox*>(QStringLiteral("thruCombo"))->setCurrentIndex(0);
        return false;
    });
    ASSERT_TRUE(Router().Execute(ID_SET_MIDI_IF));
    EXPECT_EQ(m_app->GetMidiSettings().nameThru, "Virtual Out 2");
    EXPECT_TRUE(m_app->GetMidi()->GetInput().HasThru());

    m_app->SetMidiIfDialogHook([](CMidiIfDlg& dlg) {
        // Index 0 leaves thru unset, as the empty nameThru checked below shows.
        dlg.findChild<QComboBox*>(QStringLiteral("thruCombo"))->setCurrentIndex(0);
        return true;
    });
    ASSERT_TRUE(Router().Execute(ID_SET_MIDI_IF));
    EXPECT_EQ(m_app->GetMidiSettings().nameThru, "");
    EXPECT_TRUE(m_app->GetMidi()->IsInputOpen()); // closed for the change, opened again
    EXPECT_FALSE(m_app->GetMidi()->GetInput().HasThru());
    const CIniProfile saved(ConfigPath("zav.ini"));
    // The default x proves that the key was written with an empty value rather than left out.
    EXPECT_EQ(saved.GetString("Midi Device", "NameThru", "x"), "");
    EXPECT_EQ(saved.GetString("Midi Device", "NameIn"), "Virtual In 1");
}

} // namespace
