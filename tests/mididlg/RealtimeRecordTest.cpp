/*
 * Runs the whole application on the virtual backend to check realtime recording end to end.
 * Commands go through the command router, and MIDI bytes are fed into the virtual input stamped at
 * the clock time of a song tick. Results are read back from the song's tracks. The fixture writes
 * a profile naming the input, thru and output before Start, and some tests overwrite it. A take
 * leaves the track unchanged until it stops and is then merged as one undoable step, into the
 * current track or a new one depending on the recording settings.
 */
#include "app/AppFixture.h"

#include "app/CMainFrame.h"
#include "doc/CChildWindow.h"
#include "doc/CZAVDoc.h"
#include "eventlist/CMTrkWnd.h"
#include "midi/backend/CVirtualBackend.h"
#include "mididlg/CMidiController.h"
#include "mididlg/CRecordSettingsDlg.h"
#include "model/CSong.h"
#include "model/CTrackGuard.h"
#include "model/ModelTestUtil.h"
#include "sheet/CZAVView.h"
#include "ui/CCommandRouter.h"
#include "ui/CommandIds.h"

#include <QApplication>
#include <QComboBox>
#include <QSpinBox>
#include <QStatusBar>
#include <QTest>
#include <QTimer>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

class RealtimeRecord : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        setenv("ZAV_MIDI_BACKEND", "virtual", 1);
        CVirtualBackend::Instance().Reset();
        // Virtual In 1 is where FeedAt delivers and Virtual Out 2 is the thru output the first
        // test reads.
        WriteConfig("zav.ini", "[Midi Device]\nNameIn=Virtual In 1\nNameThru=Virtual Out 2\n"
                               "NameOut=Virtual Out 1\nOutCount=0\n"
                               "[Recording]\nCountIn=0\n");
    }
    void TearDown() override {
        // The application goes down first, while its devices still exist, and only then is the
        // backend cleared.
        AppFixture::TearDown();
        CVirtualBackend::Instance().Reset();
    }
    CCommandRouter& Router() { return m_app->GetRouter(); }
    // Copies (time, status) pairs out under a CTrackGuard, so tests compare plain values instead
    // of holding the track.
    std::vector<std::pair<uint32_t, int>> Events(int track) {
        CTrackGuard g(m_app->GetDocument()->GetSong().GetTrack(static_cast<std::size_t>(track)));
        std::vector<std::pair<uint32_t, int>> out;
        for (std::size_t i = 0; i < g->GetCount(); ++i)
            out.emplace_back(g->GetEvent(i).time, g->GetEvent(i).status);
        return out;
    }
    // Feeds bytes stamped at the clock time of a song tick of the take.
    void FeedAt(uint32_t tick, std::vector<uint8_t> bytes) {
        // DueOfTick turns the tick into the player's clock time, so the recorder is expected to
        // put the bytes back on that same tick.
        const CPlayTimeMap& map = m_app->GetMidi()->GetPlayer()->GetTimeMap();
        CVirtualBackend::Instance().Feed("Virtual In 1", bytes, map.DueOfTick(tick));
    }
};

TEST_F(RealtimeRecord, ATakeLandsOnItsTicksAsOneUndoStepAndChordsWaitMeanwhile) {
    Start();
    CZAVDoc& doc = *m_app->GetDocument();
    m_app->GetView()->SetCurrentTrack(2);
    auto* list = dynamic_cast<CMTrkWnd*>(doc.OpenWindow(CChildWindow::kTrackWindow, 2));
    ASSERT_NE(list, nullptr);

    // The metronome's default output, ZAV Synth, is not there with the
    // virtual system: said so, nothing starts.
    ASSERT_TRUE(Router().Execute(ID_MIDI_REALTIME_RECORD));
    // Exactly one box, and nothing records; toggling the metronome off clears the way for the
    // second attempt.
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_TRUE(m_messages[0].text.startsWith(
        QStringLiteral("メトロノームの出力「ZAV Synth」を開けません")))
        << m_messages[0].text.toStdString();
    EXPECT_FALSE(m_app->GetMidi()->IsRecording());
    ASSERT_TRUE(Router().Execute(ID_MIDI_METRONOME));
    // value_or(true) makes a missing check state fail the test as well.
    EXPECT_FALSE(Router().Query(ID_MIDI_METRONOME).GetCheck().value_or(true));

    ASSERT_TRUE(Router().Execute(ID_MIDI_REALTIME_RECORD));
    ASSERT_TRUE(m_app->GetMidi()->IsRecording());
    EXPECT_TRUE(Router().Query(ID_MIDI_REALTIME_RECORD).GetCheck().value_or(false));
    EXPECT_FALSE(Router().Query(ID_MIDI_PLAY).IsEnabled());
    EXPECT_FALSE(Router().Query(ID_MIDI_RECORD).IsEnabled()); // the take's input stays open
    // Clears the thru log so the first message found there is the fed note.
    CVirtualBackend::Instance().ClearMessages();
    FeedAt(480, {0x90, 60, 100});
    FeedAt(600, {0xB0, 64, 127});
    FeedAt(700, {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7});
    FeedAt(800, {0xFE}); // active sensing
    FeedAt(960, {0x80, 60, 0});
    FeedAt(1000, {0x90, 62, 80}); // held at the stop
    QApplication::processEvents();
    // Thru plays what comes in while it records.
    const auto thru = CVirtualBackend::Instance().GetMessages("Virtual Out 2");
    ASSERT_FALSE(thru.empty());
    EXPECT_EQ(thru.front().bytes, (std::vector<uint8_t>{0x90, 60, 100}));
    EXPECT_TRUE(Events(2).empty());                         // nothing changes before the stop
    ASSERT_TRUE(Router().Execute(ID_MIDI_REALTIME_RECORD)); // stop
    EXPECT_FALSE(m_app->GetMidi()->IsPlaying());

    const auto taken = Events(2);
    // Four events survive: the 0xFE at 800 is not stored and the release at 960 is no separate
    // event. The note begun at 480 carries value 480, the 960 minus 480 span checked below, and
    // the note still held at 1000 is kept.
    ASSERT_EQ(taken.size(), 4u);
    EXPECT_EQ(taken[0], (std::pair<uint32_t, int>{480, 0x90}));
    EXPECT_EQ(taken[1], (std::pair<uint32_t, int>{600, 0xB0}));
    EXPECT_EQ(taken[2], (std::pair<uint32_t, int>{700, 0xF0}));
    EXPECT_EQ(taken[3].first, 1000u);
    {
        CTrackGuard g(doc.GetSong().GetTrack(2));
        EXPECT_EQ(g->GetEvent(0).value, 480u);
    }
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(list->GetList().GetEvent(0).data1, 60); // the event list window shows it

    // One step takes it all back, and brings it again.
    ASSERT_TRUE(Router().Execute(ID_EDIT_UNDO));
    EXPECT_TRUE(Events(2).empty());
    ASSERT_TRUE(Router().Execute(ID_EDIT_REDO));
    EXPECT_EQ(Events(2), taken);

    // A take that captured nothing changes nothing.
    ASSERT_TRUE(Router().Execute(ID_EDIT_UNDO));
    ASSERT_TRUE(Router().Execute(ID_MIDI_REALTIME_RECORD));
    // A lone 0xF8 is not stored, so the stop must push no undo step and keep the redo left by the
    // undo just before.
    FeedAt(10, {0xF8});
    ASSERT_TRUE(Router().Execute(ID_MIDI_STOP));
    EXPECT_TRUE(Events(2).empty());
    EXPECT_TRUE(Router().Query(ID_EDIT_REDO).IsEnabled()); // the history is as it was
}

TEST_F(RealtimeRecord, AnInputThatVanishesEndsTheTakeAndKeepsIt) {
    Start();
    ASSERT_TRUE(Router().Execute(ID_MIDI_METRONOME));
    m_app->GetView()->SetCurrentTrack(1);
    ASSERT_TRUE(Router().Execute(ID_MIDI_REALTIME_RECORD));
    ASSERT_TRUE(m_app->GetMidi()->IsRecording());
    FeedAt(240, {0x91, 50, 90});
    QApplication::processEvents();
    // Dropping every input and rechecking devices ends the take without a stop command; the loop
    // pumps events at most 50 times until playback stops.
    CVirtualBackend::Instance().SetDevices({"Virtual Out 1", "Virtual Out 2"}, {});
    m_app->GetMidi()->CheckDevices();
    for (int i = 0; i < 50 && m_app->GetMidi()->IsPlaying(); ++i)
        QApplication::processEvents();
    EXPECT_FALSE(m_app->GetMidi()->IsPlaying());
    // The note fed before the input vanished is still merged, on tick 240 of track 1.
    const auto taken = Events(1);
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(taken[0], (std::pair<uint32_t, int>{240, 0x91}));
    EXPECT_EQ(
        m_app->GetMainFrame()->statusBar()->currentMessage(),
        QStringLiteral("MIDI 入力デバイス「Virtual In 1」が見つからないため、録音を止めました。"
                       "それまでの演奏は取り込みます"));
}

TEST_F(RealtimeRecord, SettingsReachTheProfileAndATakeIntoANewTrackIsOneStep) {
    Start();
    // Filled in as the user would: a new track, replace, input channel 2.
    QTimer::singleShot(0, [] {
        // The timer fires once the modal dialog's event loop runs; anything other than the
        // settings dialog is left alone.
        auto* dlg = qobject_cast<CRecordSettingsDlg*>(QApplication::activeModalWidget());
        if (!dlg)
            return;
        dlg->findChild<QComboBox*>(QStringLiteral("target"))->setCurrentIndex(1);
        dlg->findChild<QComboBox*>(QStringLiteral("mode"))->setCurrentIndex(1);
        // Channel index 2 is written as Channel=1 below, and later lets status 0x91 through while
        // 0x90 is dropped.
        dlg->findChild<QComboBox*>(QStringLiteral("channel"))->setCurrentIndex(2);
        dlg->findChild<QSpinBox*>(QStringLiteral("accentNote"))->setValue(80);
        dlg->accept();
    });
    ASSERT_TRUE(Router().Execute(ID_MIDI_RECORD_SETTINGS));
    // Toggles the metronome off so Metronome=0 is written as well.
    ASSERT_TRUE(Router().Execute(ID_MIDI_METRONOME));
    // Quitting writes the profile, which is read back whole and searched for each expected
    // key=value line.
    Quit();
    std::stringstream ini;
    ini << std::ifstream(ConfigPath("zav.ini")).rdbuf();
    for (const char* line :
         {"NewTrack=1", "Replace=1", "Channel=1", "AccentNote=80", "Metronome=0", "CountIn=0"})
        EXPECT_NE(ini.str().find(line), std::string::npos) << line << "\n" << ini.str();

    Start();
    CZAVDoc& doc = *m_app->GetDocument();
    const std::size_t tracks = doc.GetSong().GetTrackCount();
    ASSERT_TRUE(Router().Execute(ID_MIDI_REALTIME_RECORD));
    ASSERT_TRUE(m_app->GetMidi()->IsRecording());
    FeedAt(0, {0x90, 60, 100}); // channel 1: filtered out
    FeedAt(120, {0x91, 64, 100});
    FeedAt(240, {0x81, 64, 0});
    ASSERT_TRUE(Router().Execute(ID_MIDI_STOP));
    // The new-track target appends one track at index tracks; only the note from tick 120 lands
    // there, its release at 240 being no separate event.
    ASSERT_EQ(doc.GetSong().GetTrackCount(), tracks + 1);
    EXPECT_EQ(Events(static_cast<int>(tracks)),
              (std::vector<std::pair<uint32_t, int>>{{120, 0x91}}));
    // Undo removes the appended track and leaves nothing more to undo, so the track and its notes
    // were a single step.
    ASSERT_TRUE(Router().Execute(ID_EDIT_UNDO));
    EXPECT_EQ(doc.GetSong().GetTrackCount(), tracks);
    EXPECT_FALSE(Router().Query(ID_EDIT_UNDO).IsEnabled());
    ASSERT_TRUE(Router().Execute(ID_EDIT_REDO));
    ASSERT_EQ(doc.GetSong().GetTrackCount(), tracks + 1);
    EXPECT_EQ(Events(static_cast<int>(tracks)),
              (std::vector<std::pair<uint32_t, int>>{{120, 0x91}}));
}

TEST_F(RealtimeRecord, WithoutAnInputNothingStarts) {
    // No NameIn, so there is no input to record from.
    WriteConfig("zav.ini", "[Midi Device]\nNameOut=Virtual Out 1\nOutCount=0\n"
                           "[Recording]\nCountIn=0\nMetronome=0\n");
    Start();
    // Its key, as the user presses it on the main window.
    m_app->GetMainFrame()->activateWindow();
    QApplication::processEvents();
    // Ctrl+Shift+R on the main window starts realtime recording; here it is refused with one box
    // under its own caption, and playback never begins.
    QTest::keyClick(m_app->GetMainFrame()->windowHandle(), Qt::Key_R,
                    Qt::ControlModifier | Qt::ShiftModifier);
    QApplication::processEvents();
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0].text, QStringLiteral("MIDI 入力デバイスが使用できません"));
    EXPECT_EQ(m_messages[0].caption, QStringLiteral("ZAV:リアルタイム録音"));
    EXPECT_FALSE(m_app->GetMidi()->IsPlaying());
}

TEST_F(RealtimeRecord, PlainPlaybackClicksOnlyWhenAsked) {
    WriteConfig("zav.ini", "[Midi Device]\nNameOut=Virtual Out 1\nOutCount=0\n"
                           "[Recording]\nMetronome=1\nClickOnPlay=1\nClickDevice=Virtual Out 2\n");
    Start();
    testutil::Fill(m_app->GetDocument()->GetSong().GetTrack(1), {testutil::Note(0, 60, 480)});
    // True when any message logged for the output matches the bytes exactly.
    const auto sent = [](const char* output, std::vector<uint8_t> bytes) {
        for (const auto& m : CVirtualBackend::Instance().GetMessages(output))
            if (m.bytes == bytes)
                return true;
        return false;
    };
    const std::vector<uint8_t> accent = {0x99, 76, 120};
    // The first round runs with the metronome on from the profile, the second after the first
    // round's toggle turned it off.
    for (const bool clicks : {true, false}) {
        SCOPED_TRACE(clicks);
        CVirtualBackend::Instance().ClearMessages();
        ASSERT_TRUE(Router().Execute(ID_MIDI_PLAY));
        // Waits up to 100 times 10 ms for the track's note on Virtual Out 1, then 50 ms more so a
        // click sent alongside has time to arrive.
        for (int i = 0; i < 100 && !sent("Virtual Out 1", {0x90, 60, 100}); ++i)
            QTest::qWait(10);
        QTest::qWait(50);
        EXPECT_EQ(sent("Virtual Out 2", accent), clicks);
        ASSERT_TRUE(Router().Execute(ID_MIDI_STOP));
        ASSERT_TRUE(Router().Execute(ID_MIDI_METRONOME)); // off for the second round
    }
}

TEST_F(RealtimeRecord, ASongThatGoesAsksAboutTheTakeFirst) {
    Start();
    ASSERT_TRUE(Router().Execute(ID_MIDI_METRONOME));
    m_app->GetView()->SetCurrentTrack(1);
    // 0 stands for closing the main window instead of running a command.
    for (const int command : {static_cast<int>(ID_FILE_NEW), 0}) {
        SCOPED_TRACE(command);
        m_messages.clear();
        ASSERT_TRUE(Router().Execute(ID_MIDI_REALTIME_RECORD));
        ASSERT_TRUE(m_app->GetMidi()->IsRecording());
        FeedAt(480, {0x90, 60, 100});
        // Cancel answers the save question, so the document and its merged take stay in place for
        // the checks.
        m_answer = QMessageBox::Cancel;
        if (command)
            ASSERT_TRUE(Router().Execute(command));
        else
            m_app->GetMainFrame()->close(); // the main window closed
        // The take is in the song, and whether to save it was asked.
        EXPECT_FALSE(m_app->GetMidi()->IsRecording());
        ASSERT_EQ(m_messages.size(), 1u);
        EXPECT_EQ(m_messages[0].buttons, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        EXPECT_EQ(Events(1).front(), (std::pair<uint32_t, int>{480, 0x90}));
    }
}

TEST_F(RealtimeRecord, TheTakeFollowsItsTrackWhenTracksMoveMeanwhile) {
    Start();
    ASSERT_TRUE(Router().Execute(ID_MIDI_METRONOME));
    m_app->GetView()->SetCurrentTrack(2);
    ASSERT_TRUE(Router().Execute(ID_MIDI_REALTIME_RECORD));
    FeedAt(480, {0x90, 60, 100});
    // Inserting at 1 shifts the track being recorded from 2 to 3 mid-take.
    ASSERT_EQ(m_app->GetDocument()->InsertTrack(1), 1); // the target is track 3 now
    ASSERT_TRUE(Router().Execute(ID_MIDI_STOP));
    // The merge follows the track, not its old index: track 2 stays empty and track 3 holds the
    // note.
    EXPECT_TRUE(Events(2).empty());
    ASSERT_FALSE(Events(3).empty());
    EXPECT_EQ(Events(3).front(), (std::pair<uint32_t, int>{480, 0x90}));
}

} // namespace
