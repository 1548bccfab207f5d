// Plays a short song through a real JACK server (the dummy driver, no
// realtime) to a JACK client of the test, which must receive every message in
// order with the right bytes. The fixture starts a server of its own under a
// unique name, so parallel runs do not meet, and never waits without a limit.
#include "JackTestServer.h"
#include "MidiTestUtil.h"

#include "model/ModelTestUtil.h"

#include "midi/CMidiDevList.h"
#include "midi/CPlayer.h"
#include "midi/MidiDeviceSettings.h"

#include <gtest/gtest.h>
#include <jack/jack.h>
#include <jack/midiport.h>
#include <jack/ringbuffer.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace miditest;
using namespace std::chrono_literals;

namespace {

constexpr const char* kReceiver = "zav-e2e";

void Quiet(const char*) {}

// One line per message, so that a failure shows exactly what went missing.
std::string Hex(const std::vector<std::vector<uint8_t>>& messages) {
    std::string out;
    char buf[4];
    for (const auto& m : messages) {
        for (uint8_t b : m) {
            std::snprintf(buf, sizeof buf, "%02X ", b);
            out += buf;
        }
        out += "\n";
    }
    return out;
}

class JackServer : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string jackd = JackTestServer::FindJackd();
        if (jackd.empty())
            GTEST_SKIP() << "jackd is not installed (scripts/install-deps.sh installs jackd2)";
        jack_set_error_function(&Quiet);
        jack_set_info_function(&Quiet);
        ASSERT_TRUE(m_server.Start(jackd, 48000, 128));
        setenv("ZAV_MIDI_BACKEND", "jack", 1);
        const auto deadline = std::chrono::steady_clock::now() + 15s;
        while (!m_client && std::chrono::steady_clock::now() < deadline) {
            ASSERT_TRUE(m_server.Running()) << "jackd exited; see " << m_server.GetLog();
            jack_status_t st{};
            m_client = jack_client_open(kReceiver, JackNoStartServer, &st);
            if (!m_client)
                std::this_thread::sleep_for(50ms);
        }
        ASSERT_NE(m_client, nullptr) << "jackd did not come up; see " << m_server.GetLog();
        m_ring = jack_ringbuffer_create(1 << 16);
        m_port = jack_port_register(m_client, "in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
        ASSERT_NE(m_port, nullptr);
        jack_set_process_callback(m_client, &JackServer::Process, this);
        ASSERT_EQ(jack_activate(m_client), 0);
    }

    void TearDown() override {
        if (m_client)
            jack_client_close(m_client);
        if (m_ring)
            jack_ringbuffer_free(m_ring);
        m_server.Stop(HasFailure());
        unsetenv("ZAV_MIDI_BACKEND");
    }

    // JACK's process thread: copy each event into the ring, length first.
    static int Process(jack_nframes_t frames, void* arg) {
        auto* self = static_cast<JackServer*>(arg);
        void* buffer = jack_port_get_buffer(self->m_port, frames);
        const uint32_t count = jack_midi_get_event_count(buffer);
        for (uint32_t i = 0; i < count; ++i) {
            jack_midi_event_t ev;
            if (jack_midi_event_get(&ev, buffer, i) != 0 || ev.size > 255)
                continue;
            // One write per message, so that the reader never sees half of one.
            char record[256];
            record[0] = static_cast<char>(ev.size);
            std::memcpy(record + 1, ev.buffer, ev.size);
            if (jack_ringbuffer_write_space(self->m_ring) >= ev.size + 1)
                jack_ringbuffer_write(self->m_ring, record, ev.size + 1);
        }
        return 0;
    }

    // Messages received so far, waiting until there are at least `count`.
    std::vector<std::vector<uint8_t>> Received(std::size_t count) {
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (true) {
            uint8_t size = 0;
            while (jack_ringbuffer_peek(m_ring, reinterpret_cast<char*>(&size), 1) == 1 &&
                   jack_ringbuffer_read_space(m_ring) >= size + 1u) {
                jack_ringbuffer_read_advance(m_ring, 1);
                std::vector<uint8_t> bytes(size);
                jack_ringbuffer_read(m_ring, reinterpret_cast<char*>(bytes.data()), size);
                m_received.push_back(std::move(bytes));
            }
            if (m_received.size() >= count || std::chrono::steady_clock::now() > deadline)
                return m_received;
            std::this_thread::sleep_for(10ms);
        }
    }

    JackTestServer m_server;
    jack_client_t* m_client = nullptr;
    jack_port_t* m_port = nullptr;
    jack_ringbuffer_t* m_ring = nullptr;
    std::vector<std::vector<uint8_t>> m_received;
};

TEST_F(JackServer, ASongArrivesWholeAndInOrder) {
    using namespace testutil;
    CMidiDevList devices;
    const std::string target = std::string("JACK: ") + kReceiver + ":in";
    ASSERT_GE(devices.FindByName(target, false), 0) << "the test's port is not listed";

    CSong song;
    song.New();
    song.GetTrack(2)->SetChannel(9);
    Fill(song.GetTrack(0), {Tempo(song, 0, 96'000)}); // 200 us per tick
    Fill(song.GetTrack(1),
         {Short(0, 0xC0, 19), Control(0, 7, 100), Note(0, 60, 40, 90), Short(20, 0xE0, 0, 72),
          Note(40, 64, 40, 80), Sysex(song, 60, Bytes({0x7E, 0x7F, 0x09, 0x01, 0xF7})),
          Note(80, 67, 40, 70)});
    Fill(song.GetTrack(2), {Note(10, 36, 20, 127), Note(50, 38, 20, 127)});
    const std::vector<std::vector<uint8_t>> expected = {
        Bytes({0xC0, 19}),      Bytes({0xB0, 7, 100}),
        Bytes({0x90, 60, 90}),  Bytes({0x99, 36, 127}),
        Bytes({0xE0, 0, 72}),   Bytes({0x99, 36, 0}),
        Bytes({0x90, 60, 0}),   Bytes({0x90, 64, 80}),
        Bytes({0x99, 38, 127}), Bytes({0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7}),
        Bytes({0x99, 38, 0}),   Bytes({0x90, 64, 0}),
        Bytes({0x90, 67, 70}),  Bytes({0x90, 67, 0})};

    MidiDeviceSettings settings;
    settings.nameOut = target;
    std::mutex m;
    std::condition_variable cv;
    bool ended = false;
    CPlayer::StartError error{};
    auto player = CPlayer::Launch(
        song, 0, settings,
        [&](const PlayNotice& n) {
            std::lock_guard lock(m);
            ended = ended || n.ended;
            cv.notify_all();
        },
        error);
    ASSERT_NE(player, nullptr) << static_cast<int>(error);
    {
        std::unique_lock lock(m);
        ASSERT_TRUE(cv.wait_for(lock, 20s, [&] { return ended; }));
    }
    player.reset(); // stop: the reset follows the song

    auto all = expected;
    for (int c = 0; c < 16; ++c)
        for (int cc : {120, 123, 64})
            all.push_back(Bytes({0xB0 | c, cc, 0}));
    const auto got = Received(all.size());
    EXPECT_EQ(Hex(got), Hex(all));
}

} // namespace
