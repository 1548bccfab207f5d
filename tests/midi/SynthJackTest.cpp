// ZAV Synth live through a real JACK server: the player sends a song to the
// device "ZAV Synth", whose audio reaches an audio input port of the test;
// it sounds while the song plays and is silent once playback has stopped.
#include "JackTestServer.h"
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

constexpr const char* kSoundFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";

void Quiet(const char*) {}

class SynthJack : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string jackd = JackTestServer::FindJackd();
        if (jackd.empty())
            GTEST_SKIP() << "jackd is not installed (scripts/install-deps.sh installs jackd2)";
        if (access(kSoundFont, R_OK) != 0)
            GTEST_SKIP() << "timgm6mb-soundfont is not installed";
        jack_set_error_function(&Quiet);
        jack_set_info_function(&Quiet);
        ASSERT_TRUE(m_server.Start(jackd, 48000, 256));
        setenv("ZAV_MIDI_BACKEND", "jack", 1);
        const auto deadline = std::chrono::steady_clock::now() + 15s;
        while (!m_client && std::chrono::steady_clock::now() < deadline) {
            ASSERT_TRUE(m_server.Running()) << "jackd exited; see " << m_server.GetLog();
            jack_status_t st{};
            m_client = jack_client_open("zav-synth-e2e", JackNoStartServer, &st);
            if (!m_client)
                std::this_thread::sleep_for(50ms);
        }
        ASSERT_NE(m_client, nullptr) << "jackd did not come up";
        m_port = jack_port_register(m_client, "in", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
        ASSERT_NE(m_port, nullptr);
        jack_set_process_callback(m_client, &SynthJack::Process, this);
        ASSERT_EQ(jack_activate(m_client), 0);
    }

    void TearDown() override {
        if (m_client)
            jack_client_close(m_client);
        m_server.Stop(HasFailure());
        unsetenv("ZAV_MIDI_BACKEND");
    }

    // JACK's process thread: the loudest sample since the last look.
    static int Process(jack_nframes_t frames, void* arg) {
        auto* self = static_cast<SynthJack*>(arg);
        const auto* in = static_cast<const float*>(jack_port_get_buffer(self->m_port, frames));
        float peak = 0;
        for (jack_nframes_t i = 0; i < frames; ++i)
            peak = std::max(peak, std::fabs(in[i]));
        float seen = self->m_peak.load(std::memory_order_relaxed);
        while (peak > seen && !self->m_peak.compare_exchange_weak(seen, peak)) {
        }
        self->m_cycles.fetch_add(1, std::memory_order_relaxed);
        return 0;
    }

    // The loudest sample over the next `cycles` server cycles (bounded wait).
    float PeakOver(uint64_t cycles) {
        m_peak.store(0);
        const uint64_t start = m_cycles.load();
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        while (m_cycles.load() < start + cycles && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(5ms);
        return m_peak.load();
    }

    JackTestServer m_server;
    jack_client_t* m_client = nullptr;
    jack_port_t* m_port = nullptr;
    std::atomic<float> m_peak{0};
    std::atomic<uint64_t> m_cycles{0};
};

TEST_F(SynthJack, SoundsWhilePlayingAndIsSilentAfterStop) {
    using namespace testutil;
    SynthSettings synth;
    synth.soundFont = kSoundFont;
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
    const char** ports =
        jack_get_ports(m_client, "^ZAV Synth:", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput);
    ASSERT_NE(ports, nullptr) << "ZAV Synth has no JACK audio ports";
    ASSERT_NE(ports[0], nullptr);
    const std::string source = ports[0];
    jack_free(ports);
    ASSERT_EQ(jack_connect(m_client, source.c_str(), jack_port_name(m_port)), 0) << source;

    EXPECT_GT(PeakOver(40), 0.01f) << "no sound while the song plays";
    player.reset(); // "MIDI中断": the device is reset and closed
    EXPECT_EQ(PeakOver(20), 0.0f) << "sound after stop";
}

} // namespace
