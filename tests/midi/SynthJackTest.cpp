// ZAV Synth live through a real JACK server: the player sends a song to the
// device "ZAV Synth", whose audio reaches an audio input port of the test;
// it sounds while the song plays, is silent once playback has stopped (also
// when opened again), and its notes start where they are due.
#include "JackAudioProbe.h"
#include "MidiTestUtil.h"

#include "model/ModelTestUtil.h"

#include "midi/CMidiDevList.h"
#include "midi/CMidiOutDev.h"
#include "midi/CPlayer.h"
#include "midi/MidiDeviceSettings.h"
#include "midi/backend/CSynthBackend.h"
#include "model/CTrackGuard.h"

#include <gtest/gtest.h>
#include <jack/jack.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <cmath>
#include <cstring>

using namespace miditest;
using namespace std::chrono_literals;

namespace {

class SynthJack : public ::testing::Test {
protected:
    void SetUp() override {
        if (const std::string missing = miditest::SynthJackRig::Missing(); !missing.empty())
            GTEST_SKIP() << missing;
        const std::string why = m_rig.Start("zav-synth-e2e");
        ASSERT_TRUE(why.empty()) << why;
    }

    void TearDown() override { m_rig.Stop(HasFailure()); }

    miditest::SynthJackRig m_rig;
};

TEST_F(SynthJack, SoundsWhilePlayingAndIsSilentAfterStop) {
    using namespace testutil;
    SynthSettings synth;
    synth.soundFont = miditest::SynthJackRig::kSoundFont;
    synth.audioDriver = "jack";
    synth.reverb = false; // no tail: silence is exact
    synth.chorus = false;
    CSynthBackend::Instance().SetSettings(synth);

    CMidiDevList devices;
    ASSERT_GE(devices.GetOutputCount(), 1u);
    EXPECT_EQ(devices.GetOutput(0).name, "ZAV Synth");

    CSong song;
    song.New();
    // An organ chord held for 20 seconds: only stopping ends it.
    Fill(song.GetTrack(1), {Short(0, 0xC0, 19), Note(0, 60, 9600, 110), Note(0, 64, 9600, 110),
                            Note(0, 67, 9600, 110)});
    MidiDeviceSettings settings;
    settings.nameOut = "ZAV Synth";
    CPlayer::StartError error{};
    std::string failed, why;
    auto player = CPlayer::Launch(song, 0, settings, {}, error, nullptr, {}, &failed, &why);
    ASSERT_NE(player, nullptr) << failed << ": " << why;

    // ZAV Synth renders in ZAV's own client: connect its left output to the test.
    const std::string connect = m_rig.Probe().ConnectFrom("^ZAV:Synth L");
    ASSERT_TRUE(connect.empty()) << connect;

    EXPECT_GT(m_rig.Probe().PeakOver(40), 0.01f) << "no sound while the song plays";
    player.reset(); // "MIDI中断": the device is reset and closed
    // Opened again (the engine is kept for the next play): not a trace of
    // the chord is left.
    CMidiOutDev again;
    ASSERT_TRUE(again.Open(devices.GetOutput(0))) << again.GetLastError();
    ASSERT_TRUE(m_rig.Probe().ConnectFrom("^ZAV:Synth L").empty());
    EXPECT_EQ(m_rig.Probe().PeakOver(20), 0.0f) << "sound after stop";
}

TEST_F(SynthJack, NotesStartAtTheirDueFrames) {
    using namespace testutil;
    constexpr double kRate = 48000;
    SynthSettings synth;
    synth.soundFont = miditest::SynthJackRig::kSoundFont;
    synth.audioDriver = "jack";
    synth.reverb = false;
    synth.chorus = false;
    CSynthBackend::Instance().SetSettings(synth);

    CSong song;
    song.New();
    // Short wood blocks far enough apart for silence between them, at
    // irregular times, with a tempo change between two of them.
    const std::vector<uint32_t> ticks = {0, 500, 1037, 1601, 2211, 2900, 3333};
    Fill(song.GetTrack(0), {Tempo(song, 0, 500'000), Tempo(song, 1300, 437'501)});
    {
        CTrackGuard g(song.GetTrack(1));
        g->InsertEvent(Short(0, 0xC0, 115), -1);
        for (uint32_t t : ticks)
            g->InsertEvent(Note(t, 72, 10, 127), -1);
        g->SetEndTime(ticks.back() + 10);
        g.SetChanged();
    }
    const auto dueFrame = [&](uint32_t tick) {
        const double us = tick <= 1300 ? tick * 500'000.0 / 480
                                       : 1300 * 500'000.0 / 480 + (tick - 1300) * 437'501.0 / 480;
        return us * kRate / 1e6;
    };
    MidiDeviceSettings settings;
    settings.nameOut = "ZAV Synth";
    CPlayer player(song, 0);
    player.GetPortMap().Build(settings, CMidiDevList());
    ASSERT_EQ(player.GetPortMap().Open(), 1) << player.GetPortMap().GetFailedReason();
    const std::string connect = m_rig.Probe().ConnectFrom("^ZAV:Synth L");
    ASSERT_TRUE(connect.empty()) << connect;
    m_rig.Probe().PeakOver(40); // silence long enough before the first note
    // Far ahead: placement is what this test is about, not wake-ups.
    player.SetSendAhead(300'000);
    ASSERT_TRUE(player.Start());
    const auto deadline = std::chrono::steady_clock::now() + 15s;
    while (m_rig.Probe().Onsets().size() < ticks.size() &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(20ms);
    player.Stop();
    const std::vector<uint32_t> onsets = m_rig.Probe().Onsets();
    ASSERT_EQ(onsets.size(), ticks.size()) << ::testing::PrintToString(onsets);
    // libfluidsynth starts a voice at the next boundary of its 64-frame
    // blocks: within one block, never a period or a wake-up late.
    for (std::size_t i = 1; i < onsets.size(); ++i) {
        const double expected = dueFrame(ticks[i]) - dueFrame(ticks[0]);
        const auto actual = static_cast<double>(static_cast<uint32_t>(onsets[i] - onsets[0]));
        EXPECT_LT(std::abs(actual - expected), 64.0 + 1.0)
            << "note " << i << " at tick " << ticks[i] << ": frame " << actual << ", due "
            << expected;
    }
}

} // namespace
