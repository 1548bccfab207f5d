/*
 * Tests CMidiController on its own over the virtual MIDI backend, without the editor. Playback
 * runs on a manual clock that each test advances, and QSignalSpy records the controller's signals.
 * Notices from the timer thread arrive as queued signals, so nothing is seen until Pump runs the
 * event loop, and several tests check exactly what one pump delivers. The song has two 480-tick
 * notes on track 1, at ticks 0 and 960. The controller reads the fixture's settings object, so
 * changes made to it after construction take effect.
 */
#include "midi/MidiDeviceSettings.h"
#include "midi/backend/CVirtualBackend.h"
#include "mididlg/CMidiController.h"
#include "model/CSong.h"
#include "model/CTrackGuard.h"
#include "util/CIniProfile.h"

#include "midi/MidiTestUtil.h"
#include "model/ModelTestUtil.h"

#include <QCoreApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <thread>

using namespace miditest;
using namespace testutil;

namespace {

class MidiController : public VirtualMidiTest {
protected:
    void SetUp() override {
        VirtualMidiTest::SetUp();
        settings.nameIn = "Virtual In 1";
        settings.nameThru = "Virtual Out 2";
        settings.nameOut = "Virtual Out 1";
        controller =
            std::make_unique<CMidiController>(settings, nullptr, std::chrono::milliseconds(0));
        song.New();
        Fill(song.GetTrack(1), {Note(0, 60, 480, 100), Note(960, 64, 480, 100)});
    }
    void TearDown() override {
        controller.reset();
        VirtualMidiTest::TearDown();
    }
    // Each play gets a new manual clock starting at now. The controller takes ownership, and clock
    // keeps a raw pointer so the test can advance time.
    CMidiController::StartError Play() {
        auto c = std::make_unique<CManualPlayClock>(now);
        clock = c.get();
        return controller->Play(song, 0, {}, std::move(c));
    }
    // Runs pending events, which delivers the queued signals from the timer thread.
    static void Pump() { QCoreApplication::processEvents(); }

    MidiDeviceSettings settings;
    std::unique_ptr<CMidiController> controller;
    CSong song;
    CManualPlayClock* clock = nullptr;
};

TEST_F(MidiController, PositionsReachTheSheetUntilTheSongEnds) {
    ASSERT_TRUE(controller->OpenInput());
    QSignalSpy positions(controller.get(), &CMidiController::PlayPosition);
    QSignalSpy playing(controller.get(), &CMidiController::PlayingChanged);
    QSignalSpy inputs(controller.get(), &CMidiController::InputChanged);
    ASSERT_EQ(Play(), CMidiController::StartError::kNone);
    EXPECT_TRUE(controller->IsPlaying());
    EXPECT_FALSE(controller->IsInputOpen());
    clock->AdvanceTo(now + 600'000);  // the note-off at 480 went; waiting for 960
    EXPECT_TRUE(positions.isEmpty()); // queued, not yet delivered
    Pump();
    ASSERT_FALSE(positions.isEmpty());
    EXPECT_EQ(positions.last().at(0).toUInt(), 480u);
    clock->AdvanceTo(now + 10'000'000); // to the end notice
    Pump();
    EXPECT_FALSE(controller->IsPlaying());
    EXPECT_TRUE(controller->IsInputOpen());
    // Two PlayingChanged signals: true at the start, false once the end notice is pumped.
    ASSERT_EQ(playing.size(), 2);
    EXPECT_FALSE(playing.last().at(0).toBool());
    EXPECT_EQ(inputs.size(), 2); // closed for playing, opened after
}

TEST_F(MidiController, TheTimerThreadQueuesOnePositionAtATimeAndThePriorityIsToldOnce) {
    // A clock of real time whose thread was refused real-time priority.
    class CNormalPriorityClock : public CManualPlayClock {
    public:
        using CManualPlayClock::CManualPlayClock;
        int GetRealtimePriority() const override { return 0; }
    };
    {
        CTrackGuard g(song.GetTrack(1));
        // Adds eight 240-tick notes from 960 to 4320 and moves the end to 4800, so from tick 960
        // on an event falls every 240 ticks: a note-on at 960, a note-off at 1200, a note-on at
        // 1440, a note-off at 1680.
        for (uint32_t i = 2; i < 10; ++i)
            g->InsertEvent(Note(i * 480, 60, 240, 100), -1);
        g->SetEndTime(10 * 480);
        g.SetChanged();
    }
    QSignalSpy positions(controller.get(), &CMidiController::PlayPosition);
    QSignalSpy status(controller.get(), &CMidiController::StatusText);
    // Two runs on one controller: the positions behave the same each time, while the priority text
    // must come only once.
    for (int run = 0; run < 2; ++run) {
        auto c = std::make_unique<CNormalPriorityClock>(now);
        clock = c.get();
        ASSERT_EQ(controller->Play(song, 0, {}, std::move(c)), CMidiController::StartError::kNone);
        positions.clear();
        clock->AdvanceTo(now + 1'300'000); // several notices, nobody taking them
        Pump();
        // Several events passed before the pump, yet only one position arrives, because newer
        // notices replace older ones instead of piling up.
        ASSERT_EQ(positions.size(), 1);
        EXPECT_EQ(positions.last().at(0).toUInt(), 1200u); // the latest: a note-off at 1200
        // A further advance delivers exactly one more position, the next note-off at 1680.
        clock->AdvanceTo(now + 600'000);
        Pump();
        ASSERT_EQ(positions.size(), 2);
        EXPECT_EQ(positions.last().at(0).toUInt(), 1680u);
        controller->Stop();
    }
    // Both runs used a clock reporting priority 0, yet the text came once for the controller's
    // lifetime.
    ASSERT_EQ(status.size(), 1);
    EXPECT_EQ(status.at(0).at(0).toString(),
              QStringLiteral("演奏スレッドは通常の優先度で動いています (リアルタイム優先度を使えません)"));
}

TEST_F(MidiController, AnOutputThatFellBackSaysSoAtEveryPlay) {
    // The output's notice is sent as status text at every play, prefixed with the device name.
    CVirtualBackend::Instance().SetNotice("Virtual Out 1", "予約せずに直接送ります");
    QSignalSpy status(controller.get(), &CMidiController::StatusText);
    for (int run = 0; run < 2; ++run) {
        ASSERT_EQ(Play(), CMidiController::StartError::kNone);
        controller->Stop();
    }
    // The manual clock tells no priority: the notice alone, each time.
    ASSERT_EQ(status.size(), 2);
    EXPECT_EQ(status.at(1).at(0).toString(),
              QStringLiteral("Virtual Out 1: 予約せずに直接送ります"));
}

TEST_F(MidiController, ANoticeQueuedBeforeStopIsDropped) {
    QSignalSpy positions(controller.get(), &CMidiController::PlayPosition);
    ASSERT_EQ(Play(), CMidiController::StartError::kNone);
    clock->AdvanceTo(now + 600'000);
    controller->Stop(); // the notice is still queued; its player is gone
    Pump();
    EXPECT_TRUE(positions.isEmpty());
    // Nor does it reach a later playback.
    ASSERT_EQ(Play(), CMidiController::StartError::kNone);
    Pump();
    EXPECT_TRUE(positions.isEmpty());
}

TEST_F(MidiController, NoDeviceLeavesNothingPlaying) {
    // Changed after the controller was built, the name still reaches the next Play's device
    // lookup.
    settings.nameOut = "Nowhere";
    ASSERT_TRUE(controller->OpenInput());
    QSignalSpy playing(controller.get(), &CMidiController::PlayingChanged);
    EXPECT_EQ(Play(), CMidiController::StartError::kNoDevice);
    EXPECT_FALSE(controller->IsPlaying());
    EXPECT_TRUE(controller->IsInputOpen());
    // No PlayingChanged at all: playback never started, and the input stays open.
    EXPECT_TRUE(playing.isEmpty());
}

TEST_F(MidiController, AnOutputVanishingMidPlayIsReportedOnceAndStopsPlayback) {
    QSignalSpy lost(controller.get(), &CMidiController::DeviceLost);
    QSignalSpy playing(controller.get(), &CMidiController::PlayingChanged);
    ASSERT_EQ(Play(), CMidiController::StartError::kNone);
    clock->AdvanceTo(now + 100'000); // the first note sounds
    Virtual().SetDevices({"Virtual Out 2"}, {"Virtual In 1"});
    // Two checks in a row after the output vanished still produce a single DeviceLost.
    controller->CheckDevices();
    controller->CheckDevices();
    Pump();
    ASSERT_EQ(lost.size(), 1);
    EXPECT_TRUE(lost.at(0).at(0).toString().contains(QStringLiteral("Virtual Out 1")));
    EXPECT_FALSE(controller->IsPlaying());
    EXPECT_FALSE(playing.last().at(0).toBool());
    // The lost output is closed as well as reported.
    EXPECT_EQ(Virtual().GetOpenCount("Virtual Out 1"), 0);
    // A later check, with the device still missing, reports nothing new.
    controller->CheckDevices();
    Pump();
    EXPECT_EQ(lost.size(), 1);
}

TEST_F(MidiController, IncomingNotesBecomeChordsOnTheUiThread) {
    std::vector<std::vector<int>> chords;
    // Turns the 128 held-note flags into note numbers; it runs only when the test pumps events.
    controller->SetChordHandler([&](const CMidiInput::HeldNotes& notes) {
        std::vector<int> chord;
        for (int n = 0; n < 128; ++n)
            if (notes[static_cast<std::size_t>(n)])
                chord.push_back(n);
        chords.push_back(chord);
    });
    ASSERT_TRUE(controller->OpenInput());
    // Feeds from another thread in the way the backend does; 0xFE (active sensing) sits among the
    // notes and is no part of the chord.
    std::thread backend([] {
        for (auto m : {Bytes({0x90, 60, 90}), Bytes({0x90, 67, 90}), Bytes({0xFE}),
                       Bytes({0x80, 60, 0}), Bytes({0x80, 67, 0})})
            Virtual().Feed("Virtual In 1", m);
    });
    backend.join();
    EXPECT_EQ(Sent("Virtual Out 2").size(), 5u); // thru already went, on the backend thread
    // Chords are handed over to the UI thread, so none exists before Pump.
    EXPECT_TRUE(chords.empty());
    Pump();
    EXPECT_EQ(chords, (std::vector<std::vector<int>>{{60, 67}}));
}

TEST_F(MidiController, SettingsFromTheDialogAreSavedAndInputReopened) {
    // An empty in-memory profile, from which the test reads back what ApplySettings wrote.
    CIniProfile profile;
    ASSERT_TRUE(controller->OpenInput());
    MidiDeviceSettings edited = settings;
    edited.nameThru = "";
    edited.ports = {{2, "Virtual Out 3"}};
    EXPECT_TRUE(controller->ApplySettings(edited, profile));
    // The fixture's own settings object now equals the edited one.
    EXPECT_EQ(settings, edited);
    EXPECT_TRUE(controller->IsInputOpen());
    EXPECT_FALSE(controller->GetInput().HasThru());
    EXPECT_EQ(profile.GetString("Midi Device", "NameThru", "x"), "");
    // The single ports entry is written as Port0 and Name0.
    EXPECT_EQ(profile.GetInt("Midi Device", "Port0", -1), 2);
    EXPECT_EQ(profile.GetString("Midi Device", "Name0"), "Virtual Out 3");
}

} // namespace
