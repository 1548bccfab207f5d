// A known performance played from a JACK client of the test's own, each
// message at a frame of its own inside the cycles, into `zavtool record` on
// a dummy JACK server: every onset and every note's length in the saved file
// must be where the frames put them, within 0.1 ms.
#include "JackTestServer.h"
#include "ToolProcess.h"

#include "model/CSong.h"
#include "model/CTrackGuard.h"
#include "smf/SmfFile.h"

#include <gtest/gtest.h>
#include <jack/jack.h>
#include <jack/midiport.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

// ZAV_JACK_FRAME_STAMPS (from the build): the JACK backend stamps input
// from its frame. Through RtMidi every message of a cycle arrives with the
// cycle's time.
#ifndef ZAV_JACK_FRAME_STAMPS
#define ZAV_JACK_FRAME_STAMPS 0
#endif

using namespace std::chrono_literals;

namespace {

constexpr int kRate = 48000;
constexpr int kPeriod = 256;
constexpr const char* kPlayer = "zav-performer";
// 250 beats per minute at 30,000 ticks per quarter: a tick is 8 µs.
constexpr int kBpm = 250;
constexpr int kResolution = 30000;
constexpr double kMicrosPerTick = 60e6 / (kBpm * kResolution);

struct Message {
    uint32_t frame; // from the performance's first frame
    uint8_t bytes[3];
};

// Notes of irregular spacing and lengths, none on a cycle boundary, with a
// sustain pedal down and up among them.
std::vector<Message> Performance() {
    std::vector<Message> out;
    for (uint32_t k = 0; k < 40; ++k) {
        const uint32_t on = k * 4801 + (k * 37 % 97) * 13;
        const uint8_t note = static_cast<uint8_t>(48 + k % 24);
        out.push_back({on, {0x90, note, static_cast<uint8_t>(30 + k)}});
        out.push_back({on + 1200 + k * 7, {0x80, note, 0}});
        if (k == 10)
            out.push_back({on + 333, {0xB0, 64, 127}});
        if (k == 30)
            out.push_back({on + 777, {0xB0, 64, 0}});
    }
    std::sort(out.begin(), out.end(),
              [](const Message& a, const Message& b) { return a.frame < b.frame; });
    return out;
}

class JackRecord : public ::testing::Test {
protected:
    void SetUp() override {
#if !ZAV_JACK_FRAME_STAMPS
        GTEST_SKIP() << "needs the JACK backend with frame-stamped input";
#endif
        const std::string jackd = miditest::JackTestServer::FindJackd();
        if (jackd.empty())
            GTEST_SKIP() << "jackd is not installed";
        ASSERT_TRUE(m_server.Start(jackd, kRate, kPeriod));
        setenv("ZAV_MIDI_BACKEND", "jack", 1);
        const auto deadline = std::chrono::steady_clock::now() + 15s;
        while (!m_client && std::chrono::steady_clock::now() < deadline) {
            ASSERT_TRUE(m_server.Running()) << "jackd exited; see " << m_server.GetLog();
            jack_status_t status{};
            m_client = jack_client_open(kPlayer, JackNoStartServer, &status);
            if (!m_client)
                std::this_thread::sleep_for(50ms);
        }
        ASSERT_NE(m_client, nullptr) << "jackd did not come up; see " << m_server.GetLog();
        m_port = jack_port_register(m_client, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
        ASSERT_NE(m_port, nullptr);
        jack_set_process_callback(m_client, &JackRecord::Process, this);
        ASSERT_EQ(jack_activate(m_client), 0);
    }

    void TearDown() override {
        if (m_client)
            jack_client_close(m_client);
        m_server.Stop(HasFailure());
        unsetenv("ZAV_MIDI_BACKEND");
    }

    // JACK's process thread: once armed, the performance from the next cycle
    // on, and how far the server's cycle times strayed from its frames.
    static int Process(jack_nframes_t frames, void* arg) {
        auto* self = static_cast<JackRecord*>(arg);
        void* buffer = jack_port_get_buffer(self->m_port, frames);
        jack_midi_clear_buffer(buffer);
        if (!self->m_armed.load(std::memory_order_acquire))
            return 0;
        jack_nframes_t cycle = 0;
        jack_time_t cycleMicros = 0, nextMicros = 0;
        float periodMicros = 0;
        jack_get_cycle_times(self->m_client, &cycle, &cycleMicros, &nextMicros, &periodMicros);
        if (!self->m_started) {
            self->m_started = true;
            self->m_first = cycle + frames;
            self->m_anchorFrame = cycle;
            self->m_anchorMicros = cycleMicros;
        }
        const double stray = static_cast<double>(cycleMicros - self->m_anchorMicros) -
                             static_cast<uint32_t>(cycle - self->m_anchorFrame) * 1e6 / kRate;
        self->m_stray.store(
            std::max(self->m_stray.load(std::memory_order_relaxed), std::abs(stray)),
            std::memory_order_relaxed);
        while (self->m_next < self->m_performance.size()) {
            const Message& m = self->m_performance[self->m_next];
            // Signed: a message whose frame has passed goes out at once.
            const auto offset = static_cast<int32_t>(self->m_first + m.frame - cycle);
            if (offset >= static_cast<int32_t>(frames))
                break;
            jack_midi_event_write(buffer, static_cast<jack_nframes_t>(std::max(offset, 0)), m.bytes,
                                  3);
            ++self->m_next;
        }
        if (self->m_next == self->m_performance.size()) {
            self->m_armed.store(false, std::memory_order_relaxed);
            self->m_done.store(true, std::memory_order_release);
        }
        return 0;
    }

    // Records the performance once with zavtool into `file`; returns how far
    // (µs) the server's time strayed from its frames meanwhile.
    double Take(const std::filesystem::path& file) {
        m_started = false;
        m_next = 0;
        m_stray.store(0);
        m_done.store(false);
        int out[2];
        if (pipe(out) != 0) {
            ADD_FAILURE() << "no pipe";
            return 0;
        }
        const std::string bpm = std::to_string(kBpm), resolution = std::to_string(kResolution);
        // "録音" below is zavtool's Japanese line.
        const pid_t tool = testutil::StartTool(
            ZAV_TOOL_PATH,
            {"record", "-o", file.string(), "--in", std::string("JACK: ") + kPlayer + ":out",
             "--tempo", bpm, "--resolution", resolution},
            {{"ZAV_CONFIG_DIR", file.parent_path().string()}, {"LC_ALL", "ja_JP.UTF-8"}}, out[1], STDERR_FILENO);
        close(out[1]);
        // It says so once it records.
        std::string said;
        char c = 0;
        while (said.find('\n') == std::string::npos && read(out[0], &c, 1) == 1)
            said += c;
        EXPECT_NE(said.find("録音"), std::string::npos) << said;
        std::this_thread::sleep_for(200ms);
        m_armed.store(true, std::memory_order_release);
        const auto deadline = std::chrono::steady_clock::now() + 30s;
        while (!m_done.load(std::memory_order_acquire) &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(20ms);
        std::this_thread::sleep_for(200ms);
        kill(tool, SIGINT); // Ctrl+C ends the take and saves it
        const int status = testutil::WaitForTool(tool, 30s);
        close(out[0]); // open till now: its last words would meet a closed pipe
        EXPECT_TRUE(m_done.load()) << "the performance did not end";
        EXPECT_EQ(status, 0) << "zavtool record did not end by itself, or failed";
        return m_stray.load();
    }

    miditest::JackTestServer m_server;
    jack_client_t* m_client = nullptr;
    jack_port_t* m_port = nullptr;
    const std::vector<Message> m_performance = Performance();
    std::atomic<bool> m_armed{false};
    std::atomic<bool> m_done{false};
    std::atomic<double> m_stray{0};
    // Process thread only while armed.
    bool m_started = false;
    jack_nframes_t m_first = 0;
    std::size_t m_next = 0;
    jack_nframes_t m_anchorFrame = 0;
    jack_time_t m_anchorMicros = 0;
};

TEST_F(JackRecord, EveryOnsetOfAPerformanceLandsWithinATenthOfAMillisecond) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("zav-jack-record-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::filesystem::path file = dir / "take.mid";
    // The dummy driver keeps time by sleeping; on a busy machine its frames
    // fall behind the clock, and a frame then is no longer the time it was
    // heard at. Such a take proves nothing either way and is played again.
    constexpr double kStrayLimit = 1000;
    double stray = 0;
    int takes = 0;
    do {
        stray = Take(file);
        ++takes;
    } while (!HasFailure() && stray > kStrayLimit && takes < 5);
    ASSERT_FALSE(HasFailure());
    // A machine too busy for the dummy server measures nothing: said, not failed.
    if (stray > kStrayLimit)
        GTEST_SKIP() << "the JACK server never kept time for a whole take (" << stray
                     << " µs off after " << takes << " takes)";

    CSong song;
    ASSERT_TRUE(SmfFile::Read(file, song).ok);
    std::vector<CMidiEvent> taken;
    {
        CTrackGuard g(song.GetTrack(1));
        for (const CMidiEvent& e : g->GetEvents())
            if (e.status < 0xF0)
                taken.push_back(e);
    }
    std::vector<const Message*> expected;
    for (const Message& m : m_performance)
        if ((m.bytes[0] & 0xF0) != 0x80)
            expected.push_back(&m);
    ASSERT_EQ(taken.size(), expected.size());
    // Times from the first onset: the take starts at a moment of its own.
    const auto micros = [](uint32_t frames) { return frames * 1e6 / kRate; };
    double worst = 0;
    for (std::size_t i = 0; i < taken.size(); ++i) {
        const Message& m = *expected[i];
        EXPECT_EQ(taken[i].status, m.bytes[0]) << i;
        EXPECT_EQ(taken[i].data1, m.bytes[1]) << i;
        const double at = (taken[i].time - taken[0].time) * kMicrosPerTick;
        const double want = micros(m.frame - expected[0]->frame);
        worst = std::max(worst, std::abs(at - want));
        EXPECT_NEAR(at, want, 100.0) << "onset " << i;
        if (m.bytes[0] == 0x90) {
            const auto off = std::find_if(
                &m + 1, m_performance.data() + m_performance.size(),
                [&](const Message& o) { return o.bytes[0] == 0x80 && o.bytes[1] == m.bytes[1]; });
            EXPECT_NEAR(taken[i].value * kMicrosPerTick, micros(off->frame - m.frame), 100.0)
                << "length " << i;
        }
    }
    std::printf("worst onset error %.1f µs over %zu events (take %d, server strayed %.0f µs)\n",
                worst, taken.size(), takes, stray);
    std::filesystem::remove_all(dir);
}

} // namespace
