// A first "MIDI演奏" of the editor plays through ZAV Synth with the profile's
// settings: its audio reaches a JACK port of the test (a server of its own).
#include "app/AppFixture.h"
#include "midi/JackTestServer.h"

#include "doc/CZAVDoc.h"
#include "mididlg/CMidiController.h"
#include "model/CSong.h"
#include "model/ModelTestUtil.h"
#include "ui/CCommandRouter.h"
#include "ui/CommandIds.h"

#include <jack/jack.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>

using namespace std::chrono_literals;

namespace {

constexpr const char* kSoundFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";

void Quiet(const char*) {}

class EditorSynthJack : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        const std::string jackd = miditest::JackTestServer::FindJackd();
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
            m_client = jack_client_open("zav-editor-synth", JackNoStartServer, &st);
            if (!m_client)
                std::this_thread::sleep_for(50ms);
        }
        ASSERT_NE(m_client, nullptr) << "jackd did not come up";
        m_port = jack_port_register(m_client, "in", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
        ASSERT_NE(m_port, nullptr);
        jack_set_process_callback(m_client, &EditorSynthJack::Process, this);
        ASSERT_EQ(jack_activate(m_client), 0);
    }
    void TearDown() override {
        AppFixture::TearDown(); // the editor (and its synth client) first
        if (m_client)
            jack_client_close(m_client);
        m_server.Stop(HasFailure());
        unsetenv("ZAV_MIDI_BACKEND");
    }

    // JACK's process thread: the loudest sample since the last look.
    static int Process(jack_nframes_t frames, void* arg) {
        auto* self = static_cast<EditorSynthJack*>(arg);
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
    float PeakOver(uint64_t cycles) {
        m_peak.store(0);
        const uint64_t start = m_cycles.load();
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        while (m_cycles.load() < start + cycles && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(5ms);
        return m_peak.load();
    }

    miditest::JackTestServer m_server;
    jack_client_t* m_client = nullptr;
    jack_port_t* m_port = nullptr;
    std::atomic<float> m_peak{0};
    std::atomic<uint64_t> m_cycles{0};
};

TEST_F(EditorSynthJack, AFirstPlayWithNoDevicesChosenSoundsThroughZavSynth) {
    // No "Midi Device" section: nothing chosen yet. The synth's section
    // sends its audio to JACK (the test's server) without reverb tails.
    WriteConfig("zav.ini", std::string("[ZAV Synth]\nSoundFont=") + kSoundFont +
                               "\nAudioDriver=jack\nReverb=0\nChorus=0\n");
    Start();
    ASSERT_EQ(m_app->GetMidiSettings().nameOut, "ZAV Synth");
    testutil::Fill(m_app->GetDocument()->GetSong().GetTrack(1),
                   {testutil::Note(0, 60, 9600, 110), testutil::Note(0, 67, 9600, 110)});
    ASSERT_TRUE(m_app->GetRouter().Execute(ID_MIDI_PLAY));
    ASSERT_TRUE(m_app->GetMidi()->IsPlaying())
        << (m_messages.empty() ? std::string() : m_messages[0].text.toStdString());

    const char** ports =
        jack_get_ports(m_client, "^ZAV Synth:", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput);
    ASSERT_NE(ports, nullptr) << "ZAV Synth has no JACK audio ports";
    ASSERT_NE(ports[0], nullptr);
    const std::string source = ports[0];
    jack_free(ports);
    ASSERT_EQ(jack_connect(m_client, source.c_str(), jack_port_name(m_port)), 0) << source;
    EXPECT_GT(PeakOver(40), 0.01f) << "no sound while the song plays";

    ASSERT_TRUE(m_app->GetRouter().Execute(ID_MIDI_STOP));
    EXPECT_FALSE(m_app->GetMidi()->IsPlaying());
}

} // namespace
