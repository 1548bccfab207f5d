// ZAV Synth live through a real JACK server: the player sends a song to the
// device "ZAV Synth", whose audio reaches an audio input port of the test;
// it sounds while the song plays and is silent once playback has stopped.
#include "JackAudioProbe.h"
#include "MidiTestUtil.h"

#include "model/ModelTestUtil.h"

#include "midi/CMidiDevList.h"
#include "midi/CPlayer.h"
#include "midi/MidiDeviceSettings.h"
#include "midi/backend/CSynthBackend.h"

#include <gtest/gtest.h>
#include <jack/jack.h>

#include <atomic>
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

    // The synthesizer's JACK client: connect its left output to the test.
    const std::string connect = m_rig.Probe().ConnectFrom("^ZAV Synth:");
    ASSERT_TRUE(connect.empty()) << connect;

    EXPECT_GT(m_rig.Probe().PeakOver(40), 0.01f) << "no sound while the song plays";
    player.reset(); // "MIDI中断": the device is reset and closed
    EXPECT_EQ(m_rig.Probe().PeakOver(20), 0.0f) << "sound after stop";
}

} // namespace
