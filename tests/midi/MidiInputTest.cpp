/*
 * Tests CMidiInput and CPlaySession on the virtual backend, and CMidiDeviceWatch on its own
 * thread. The MidiInput fixture reads "Virtual In 1" with thru to "Virtual Out 2". Its receiver
 * only queues each message and stamp under a mutex, and Pump later passes them to OnShortMessage
 * on the test thread, which drives chord collection. PlaySession adds a two-note song and a manual
 * clock, so tests advance time explicitly while checking that playback closes the input, reopens
 * it afterwards and reacts to devices that vanish. The watch test waits on a condition variable,
 * and every wait has a time limit.
 */
#include "MidiTestUtil.h"

#include "model/ModelTestUtil.h"

#include "midi/CMidiDeviceWatch.h"
#include "midi/CMidiInput.h"
#include "midi/CPlaySession.h"
#include "midi/MidiDeviceSettings.h"
#include "model/CTrackGuard.h"

#include <gtest/gtest.h>

#include <thread>

using namespace miditest;
using namespace testutil;

namespace {

// Input on "Virtual In 1" with thru to "Virtual Out 2". The receiver stands
// in for the UI's queued call: it queues, and Pump delivers on the test's
// thread.
class MidiInput : public VirtualMidiTest {
protected:
    void SetUp() override {
        VirtualMidiTest::SetUp();
        settings.nameIn = "Virtual In 1";
        settings.nameThru = "Virtual Out 2";
        settings.nameOut = "Virtual Out 1";
        // The receiver may run on the backend's thread, so it only appends, under the mutex.
        input.SetReceiver([this](uint32_t m, int64_t stamp) {
            std::lock_guard lock(mutex);
            queued.push_back(m);
            stamps.push_back(stamp);
        });
        // The held-notes set is turned into an ascending list of note numbers so it can be
        // compared with the expected chords.
        input.SetChordHandler([this](const CMidiInput::HeldNotes& notes) {
            std::vector<int> chord;
            for (int n = 0; n < 128; ++n)
                if (notes[static_cast<std::size_t>(n)])
                    chord.push_back(n);
            chords.push_back(chord);
        });
    }
    void TearDown() override {
        input.Close();
        VirtualMidiTest::TearDown();
    }
    bool Feed(std::initializer_list<int> bytes) {
        const std::vector<uint8_t> b = Bytes(bytes);
        return Virtual().Feed("Virtual In 1", b);
    }
    // The queue is swapped out under the lock and delivered outside it, recording the delivery
    // order; anything that arrives meanwhile waits for the next Pump.
    void Pump() {
        std::vector<uint32_t> take;
        {
            std::lock_guard lock(mutex);
            take.swap(queued);
        }
        for (uint32_t m : take) {
            delivered.push_back(m);
            input.OnShortMessage(m);
        }
    }

    // settings is declared before input because input is built from it; tests change settings
    // between Open calls and expect the change to apply.
    MidiDeviceSettings settings;
    CMidiInput input{settings};
    std::mutex mutex;
    std::vector<uint32_t> queued;
    std::vector<int64_t> stamps;
    std::vector<uint32_t> delivered;
    std::vector<std::vector<int>> chords;
};

// A chord is reported when the last held note is released. It holds every note pressed since the
// previous chord, whatever the channel. Messages are packed low byte first.
TEST_F(MidiInput, CollectsChordsAsTheLastHeldNoteIsReleased) {
    struct Case {
        const char* name;
        std::vector<std::vector<int>> messages;
        std::vector<std::vector<int>> chords;
    };
    const std::vector<Case> cases = {
        {"two notes pressed, then both released: one chord",
         {{0x90, 60, 100}, {0x90, 64, 90}, {0x80, 60, 0}, {0x80, 64, 0}},
         {{60, 64}}},
        {"the same note twice in turn: two chords",
         {{0x90, 60, 100}, {0x80, 60, 0}, {0x90, 60, 100}, {0x80, 60, 0}},
         {{60}, {60}}},
        {"a release with nothing held changes nothing",
         {{0x80, 62, 0}, {0x90, 60, 100}, {0x80, 60, 0}},
         {{60}}},
        {"velocity 0 releases", {{0x90, 60, 100}, {0x90, 60, 0}}, {{60}}},
        {"channels are ignored; a note pressed twice is entered once",
         {{0x93, 60, 100},
          {0x9F, 60, 100},
          {0x95, 67, 1},
          {0x83, 60, 0},
          {0x8F, 60, 9},
          {0x95, 67, 0}},
         {{60, 67}}},
        {"other messages neither count nor release",
         {{0x90, 48, 100},
          {0xFE},
          {0xB0, 64, 127},
          {0xE0, 0, 64},
          {0xC0, 5},
          {0xF8},
          {0xA0, 48, 20},
          {0x80, 48, 0}},
         {{48}}},
        {"still held: no chord yet", {{0x90, 60, 100}, {0x90, 64, 100}, {0x80, 60, 0}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        chords.clear();
        // Closing and reopening between cases clears the notes left held by the previous case.
        input.Close();
        ASSERT_TRUE(input.Open());
        for (const auto& m : c.messages) {
            uint32_t packed = 0;
            for (std::size_t i = 0; i < m.size(); ++i)
                packed |= static_cast<uint32_t>(m[i]) << (8 * i);
            // OnShortMessage is called directly, bypassing the device, because only the chord
            // logic is under test.
            input.OnShortMessage(packed);
        }
        EXPECT_EQ(chords, c.chords);
    }
}

// Every short message, system common and realtime ones included, is echoed to thru on arrival and
// also queued for delivery with the stamp it was fed with.
TEST_F(MidiInput, EchoesEveryShortMessageToThruAndHandsItOnInOrder) {
    ASSERT_TRUE(input.Open());
    EXPECT_TRUE(input.HasThru());
    const std::vector<std::vector<uint8_t>> messages = {
        Bytes({0x90, 60, 100}), Bytes({0x80, 60, 0}), Bytes({0xA1, 60, 30}), Bytes({0xB2, 7, 90}),
        Bytes({0xC3, 5}),       Bytes({0xD4, 70}),    Bytes({0xE5, 0, 64}),  Bytes({0xF1, 0x12}),
        Bytes({0xF2, 1, 2}),    Bytes({0xF3, 4}),     Bytes({0xF6}),         Bytes({0xF8}),
        Bytes({0xFA}),          Bytes({0xFC}),        Bytes({0xFE}),         Bytes({0xFF}),
        Bytes({0x81, 61, 0}) // a note-off with nothing held
    };
    // Adding 250 before each feed gives message i the stamp 1'000'000 + 250·(i+1), which the loop
    // over stamps checks.
    int64_t stamp = 1'000'000;
    for (const auto& m : messages)
        ASSERT_TRUE(Virtual().Feed("Virtual In 1", m, stamp += 250));
    // System exclusive input is not received at all.
    ASSERT_TRUE(Feed({0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7}));
    const auto thru = Sent("Virtual Out 2");
    ASSERT_EQ(thru.size(), messages.size());
    for (std::size_t i = 0; i < messages.size(); ++i)
        EXPECT_EQ(thru[i].bytes, messages[i]) << i;
    Pump();
    ASSERT_EQ(delivered.size(), messages.size());
    EXPECT_EQ(delivered.front(), 0x00643C90u);
    // Index 7 is {0xF1, 0x12}, and a two-byte message packs into 0x000012F1.
    EXPECT_EQ(delivered[7], 0x000012F1u);
    // Each keeps the time it arrived, for recording against the player's clock.
    ASSERT_EQ(stamps.size(), messages.size());
    for (std::size_t i = 0; i < stamps.size(); ++i)
        EXPECT_EQ(stamps[i], 1'000'000 + 250 * static_cast<int64_t>(i + 1)) << i;
    // Only note 60 was pressed and released; the final note-off with nothing held adds no chord.
    EXPECT_EQ(chords, (std::vector<std::vector<int>>{{60}}));
}

// All five active-sensing bytes are echoed to thru, yet they neither hold nor release a note, so
// the chord stays {60}.
TEST_F(MidiInput, ActiveSensingIsEchoedEveryTimeButNeverCollected) {
    ASSERT_TRUE(input.Open());
    ASSERT_TRUE(Feed({0x90, 60, 100}));
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(Feed({0xFE}));
    ASSERT_TRUE(Feed({0x80, 60, 0}));
    Pump();
    int sensing = 0;
    for (const auto& m : Sent("Virtual Out 2"))
        sensing += m.bytes == Bytes({0xFE});
    EXPECT_EQ(sensing, 5);
    EXPECT_EQ(chords, (std::vector<std::vector<int>>{{60}}));
}

// 1000 controller messages are fed from another thread; after join, Pump must deliver all of them
// in order, which the value byte i % 128 reveals.
TEST_F(MidiInput, MessagesFromAnotherThreadArriveInOrder) {
    ASSERT_TRUE(input.Open());
    std::thread backend([this] {
        for (int i = 0; i < 1000; ++i)
            Feed({0xB0, 1, i % 128});
    });
    backend.join();
    Pump();
    ASSERT_EQ(delivered.size(), 1000u);
    for (std::size_t i = 0; i < delivered.size(); ++i)
        ASSERT_EQ((delivered[i] >> 16) & 0x7F, i % 128) << i;
}

TEST_F(MidiInput, ClosingSilencesThruAndStopsDelivery) {
    ASSERT_TRUE(input.Open());
    ASSERT_TRUE(Feed({0x90, 60, 100}));
    // Delivering directly makes the input count note 60 as held, so Close has to send its note-off
    // to thru.
    input.OnShortMessage(0x00643C90);
    Virtual().ClearMessages();
    input.Close();
    EXPECT_FALSE(input.IsOpen());
    EXPECT_EQ(Virtual().GetOpenCount("Virtual In 1"), 0);
    EXPECT_EQ(Virtual().GetOpenCount("Virtual Out 2"), 0);
    const auto thru = Sent("Virtual Out 2");
    ASSERT_FALSE(thru.empty());
    EXPECT_EQ(thru.front().bytes, Bytes({0x80, 60, 0})); // the echoed note is released
    // Once the input is closed its port is gone and Feed fails.
    EXPECT_FALSE(Feed({0x90, 62, 100}));
    // Opening again starts a fresh chord.
    ASSERT_TRUE(input.Open());
    EXPECT_EQ(input.GetHeldCount(), 0);
    // A note-off for 62 right after reopening finds nothing held, so no chord is reported.
    input.OnShortMessage(0x00003E80);
    EXPECT_TRUE(chords.empty());
}

// Open succeeds only if the input is named, present and opens. A thru that is unnamed, absent or
// refuses is dropped without failing Open, and the open count of Virtual Out 2 confirms no handle
// is left behind.
TEST_F(MidiInput, OpensWithoutThruWhenThruIsMissingOrRefuses) {
    struct Case {
        const char* name;
        std::string in;
        std::string thru;
        bool thruFails;
        bool opens;
        bool hasThru;
    };
    const std::vector<Case> cases = {
        {"no input named", "", "Virtual Out 2", false, false, false},
        {"input not present", "Keyboard", "Virtual Out 2", false, false, false},
        {"no thru named ((なし))", "Virtual In 1", "", false, true, false},
        {"thru not present", "Virtual In 1", "Synth", false, true, false},
        {"thru refuses to open", "Virtual In 1", "Virtual Out 2", true, true, false},
        {"both there", "Virtual In 1", "Virtual Out 2", false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        input.Close();
        settings.nameIn = c.in;
        settings.nameThru = c.thru;
        Virtual().SetOpenFails("Virtual Out 2", c.thruFails);
        EXPECT_EQ(input.Open(), c.opens);
        EXPECT_EQ(input.IsOpen(), c.opens);
        EXPECT_EQ(input.HasThru(), c.hasThru);
        EXPECT_EQ(Virtual().GetOpenCount("Virtual Out 2"), c.hasThru ? 1 : 0);
    }
    // The failure switch is reset so later tests can open the thru again.
    Virtual().SetOpenFails("Virtual Out 2", false);
}

// An input that fails to open must not leave the thru open.
TEST_F(MidiInput, InputThatRefusesToOpenLeavesNothingOpen) {
    Virtual().SetOpenFails("Virtual In 1", true);
    EXPECT_FALSE(input.Open());
    EXPECT_FALSE(input.IsOpen());
    EXPECT_FALSE(input.HasThru());
    EXPECT_EQ(Virtual().GetOpenCount("Virtual Out 2"), 0);
}

// ---------------------------------------------------------------------------

class PlaySession : public MidiInput {
protected:
    void SetUp() override {
        MidiInput::SetUp();
        song.New();
        // Track 1 gets note 60 at tick 0 and note 64 at tick 960, each 480 ticks long.
        Fill(song.GetTrack(1), {Note(0, 60, 480, 100), Note(960, 64, 480, 100)});
    }
    // The session takes ownership of a manual clock starting at now; the raw pointer kept here
    // lets tests advance time.
    CPlaySession::StartError Play(uint32_t startTick = 0) {
        auto c = std::make_unique<CManualPlayClock>(now);
        clock = c.get();
        return session.Play(
            song, startTick,
            [this](uint64_t serial, const PlayNotice& n) {
                notices.push_back({serial, n});
            },
            {}, std::move(c));
    }

    CSong song;
    CPlaySession session{input, settings};
    CManualPlayClock* clock = nullptr;
    std::vector<std::pair<uint64_t, PlayNotice>> notices;
};

// Playing closes the input to free its devices, and Stop reopens it; the in-use list switches from
// the output to the input and thru.
TEST_F(PlaySession, InputIsClosedWhilePlayingAndOpenedAfter) {
    ASSERT_TRUE(input.Open());
    ASSERT_EQ(Play(), CPlaySession::StartError::kNone);
    EXPECT_TRUE(session.IsPlaying());
    EXPECT_FALSE(input.IsOpen());
    EXPECT_EQ(Virtual().GetOpenCount("Virtual In 1"), 0);
    EXPECT_EQ(session.GetDevicesInUse(),
              (std::vector<CMidiDeviceWatch::Device>{{"Virtual Out 1", false}}));
    clock->AdvanceTo(now + 700'000); // inside the first note
    // Stop at this point must send controller 123 on the output, which the search below checks.
    session.Stop();
    EXPECT_FALSE(session.IsPlaying());
    EXPECT_TRUE(input.IsOpen());
    EXPECT_EQ(Virtual().GetOpenCount("Virtual Out 1"), 0);
    const auto out = Sent("Virtual Out 1");
    ASSERT_FALSE(out.empty());
    EXPECT_NE(std::find_if(out.begin(), out.end(),
                           [](const auto& m) {
                               return m.bytes == Bytes({0xB0, 123, 0});
                           }),
              out.end());
    EXPECT_EQ(session.GetDevicesInUse(), (std::vector<CMidiDeviceWatch::Device>{
                                             {"Virtual In 1", true}, {"Virtual Out 2", false}}));
}

// Stop reopens the input only if it was open when playback started.
TEST_F(PlaySession, InputClosedBeforePlayStaysClosed) {
    ASSERT_EQ(Play(), CPlaySession::StartError::kNone);
    session.Stop();
    EXPECT_FALSE(input.IsOpen());
}

// Both kinds of failed start must leave the input open again.
TEST_F(PlaySession, AFailedStartOpensInputAgain) {
    struct Case {
        const char* name;
        std::string nameOut;
        bool emptySong;
        CPlaySession::StartError error;
    };
    const std::vector<Case> cases = {
        {"no output device", "Nowhere", false, CPlaySession::StartError::kNoDevice},
        {"nothing to play", "Virtual Out 1", true, CPlaySession::StartError::kNothingToPlay},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        settings.nameOut = c.nameOut;
        if (c.emptySong)
            song.New();
        ASSERT_TRUE(input.Open());
        EXPECT_EQ(Play(), c.error);
        EXPECT_FALSE(session.IsPlaying());
        EXPECT_TRUE(input.IsOpen());
    }
}

// Track 2 is filled with 20000 controller events so the start has work to cancel. The progress
// callback returns false on its second call, so Play returns kCancelled and nothing is sent.
TEST_F(PlaySession, ACancelledStartPlaysNothing) {
    {
        CTrackGuard g(song.GetTrack(2));
        for (uint32_t t = 0; t < 20'000; ++t)
            g->InsertEvent(Control(t, 7, static_cast<int>(t % 128)), -1);
        g->SetEndTime(20'000);
        g.SetChanged();
    }
    ASSERT_TRUE(input.Open());
    int calls = 0;
    const auto error = session.Play(
        song, 0, nullptr, [&](uint64_t, uint64_t) { return ++calls < 2; },
        std::make_unique<CManualPlayClock>(now));
    EXPECT_EQ(error, CPlaySession::StartError::kCancelled);
    EXPECT_EQ(calls, 2);
    EXPECT_FALSE(session.IsPlaying());
    EXPECT_TRUE(input.IsOpen());
    EXPECT_TRUE(Sent("Virtual Out 1").empty());
}

// Each playback gets its own serial, and notices from a stopped playback stop being current.
TEST_F(PlaySession, NoticesOfAnEarlierPlaybackAreNotCurrent) {
    ASSERT_EQ(Play(), CPlaySession::StartError::kNone);
    clock->AdvanceTo(now + 100'000);
    ASSERT_FALSE(notices.empty());
    const uint64_t first = notices.back().first;
    EXPECT_TRUE(session.IsCurrent(first));
    // After 100 ms, the next event is the note-off of the first note, at tick 480.
    EXPECT_EQ(notices.back().second.position.nextTick, 480u); // the note-off
    session.Stop();
    EXPECT_FALSE(session.IsCurrent(first)); // queued after the player went: ignored
    ASSERT_EQ(Play(), CPlaySession::StartError::kNone);
    EXPECT_FALSE(session.IsCurrent(first));
    clock->AdvanceTo(now + 100'000);
    EXPECT_TRUE(session.IsCurrent(notices.back().first));
}

// Track 2 plays on port 1, which is mapped to Virtual Out 3. Unplugging Out 3 must stop playback
// once and reset the other output, which releases the note still held there.
TEST_F(PlaySession, AnOutputVanishingMidPlayStopsPlaybackOnceAndSilencesTheOthers) {
    settings.ports = {{1, "Virtual Out 3"}};
    Fill(song.GetTrack(2), {Note(0, 72, 1920, 100)});
    song.GetTrack(2)->SetPort(1);
    ASSERT_TRUE(input.Open());
    ASSERT_EQ(Play(), CPlaySession::StartError::kNone);
    clock->AdvanceTo(now + 100'000);
    std::vector<CMidiDeviceWatch::Device> lost;
    CMidiDeviceWatch watch([&](const CMidiDeviceWatch::Device& d) { lost.push_back(d); },
                           std::chrono::milliseconds(0));
    // The watch is given the devices the session is using, and lost collects its reports.
    watch.SetWatched(session.GetDevicesInUse());
    watch.CheckNow();
    EXPECT_TRUE(lost.empty());

    Virtual().SetDevices({"Virtual Out 1", "Virtual Out 2"}, {"Virtual In 1"}); // Out 3 unplugged
    watch.CheckNow();
    // The check runs twice, and the vanished device must be reported only once.
    watch.CheckNow();
    ASSERT_EQ(lost, (std::vector<CMidiDeviceWatch::Device>{{"Virtual Out 3", false}}));
    EXPECT_EQ(session.OnDeviceLost(lost[0]), CPlaySession::LostAction::kStoppedPlayback);
    EXPECT_FALSE(session.IsPlaying());
    EXPECT_TRUE(input.IsOpen());
    const auto out1 = Sent("Virtual Out 1");
    ASSERT_GE(out1.size(), 2u);
    EXPECT_EQ(out1[1].bytes, Bytes({0x80, 60, 0})); // the held note, released by the reset
    // A second report of the same device finds nothing to do.
    EXPECT_EQ(session.OnDeviceLost(lost[0]), CPlaySession::LostAction::kNone);
}

// Losing an output that is not in use does nothing. Losing the thru drops it but keeps the input
// open, and losing the input closes it.
TEST_F(PlaySession, InputOrThruVanishing) {
    ASSERT_TRUE(input.Open());
    EXPECT_EQ(session.OnDeviceLost({"Virtual Out 1", false}), CPlaySession::LostAction::kNone);
    EXPECT_EQ(session.OnDeviceLost({"Virtual Out 2", false}),
              CPlaySession::LostAction::kDroppedThru);
    EXPECT_TRUE(input.IsOpen());
    EXPECT_FALSE(input.HasThru());
    EXPECT_EQ(session.OnDeviceLost({"Virtual In 1", true}), CPlaySession::LostAction::kClosedInput);
    EXPECT_FALSE(input.IsOpen());
}

// The listing callback stands in for the device list, and lists counts its calls so the test can
// wait for rounds. B changing from input to output-only counts as losing input B; it is reported
// once and then removed from the watched set.
TEST(MidiDeviceWatch, ReportsEachVanishedDeviceOnceFromItsThread) {
    std::mutex m;
    std::condition_variable cv;
    std::vector<CMidiDeviceWatch::Device> present = {{"A", false}, {"B", true}};
    std::vector<CMidiDeviceWatch::Device> lost;
    int lists = 0;
    CMidiDeviceWatch watch(
        [&](const CMidiDeviceWatch::Device& d) {
            std::lock_guard lock(m);
            lost.push_back(d);
            cv.notify_all();
        },
        std::chrono::milliseconds(5),
        [&](std::vector<CMidiDeviceWatch::Device>& out) {
            std::lock_guard lock(m);
            ++lists;
            out = present;
            cv.notify_all();
        });
    watch.SetWatched({{"A", false}, {"B", true}});
    std::unique_lock lock(m);
    // Two listings of the original devices are awaited, up to 5 s, before the devices change.
    ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(5), [&] { return lists >= 2; }));
    present = {{"A", false}, {"B", false}}; // B is now only an output
    ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(5), [&] { return !lost.empty(); }));
    const int seen = lists;
    // Three more rounds after the report show that it is not repeated.
    ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(5), [&] { return lists >= seen + 3; }));
    EXPECT_EQ(lost, (std::vector<CMidiDeviceWatch::Device>{{"B", true}}));
    lock.unlock();
    EXPECT_EQ(watch.GetWatched(), (std::vector<CMidiDeviceWatch::Device>{{"A", false}}));
}

} // namespace
