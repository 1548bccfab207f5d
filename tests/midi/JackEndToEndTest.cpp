// Plays a short song through a real JACK server (the dummy driver, no
// realtime) to a JACK client of the test, which must receive every message in
// order with the right bytes. The fixture starts a server of its own under a
// unique name, so parallel runs do not meet, and never waits without a limit.
#include "MidiTestUtil.h"
#include "JackTestServer.h"
#include "ToolProcess.h"

#include "model/ModelTestUtil.h"

#include "midi/CMidiDevList.h"
#include "midi/CMidiInDev.h"
#include "midi/CPlayer.h"
#include "midi/CSteadyPlayClock.h"
#include "midi/MidiDeviceSettings.h"
#include "smf/SmfFile.h"

#include <gtest/gtest.h>
#include <jack/jack.h>
#include <jack/midiport.h>
#include <jack/ringbuffer.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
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
        // Synchronous, and realtime where the system grants it: a starved
        // dummy server falls seconds behind the wall clock, and frame
        // placement can then not be judged.
        ASSERT_TRUE(m_server.Start(jackd, 48000, 128, true, true));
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
        m_out = jack_port_register(m_client, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
        ASSERT_NE(m_out, nullptr);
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

    // JACK's process thread: copy each event into the ring, length first,
    // then the frame it arrived at; and send what SendAtOffsets asked for.
    static int Process(jack_nframes_t frames, void* arg) {
        auto* self = static_cast<JackServer*>(arg);
        const jack_nframes_t cycleStart = jack_last_frame_time(self->m_client);
        void* buffer = jack_port_get_buffer(self->m_port, frames);
        const uint32_t count = jack_midi_get_event_count(buffer);
        for (uint32_t i = 0; i < count; ++i) {
            jack_midi_event_t ev;
            if (jack_midi_event_get(&ev, buffer, i) != 0 || ev.size > 250)
                continue;
            // One write per message, so that the reader never sees half of one.
            char record[256];
            record[0] = static_cast<char>(ev.size);
            const uint32_t frame = cycleStart + ev.time;
            std::memcpy(record + 1, &frame, 4);
            std::memcpy(record + 5, ev.buffer, ev.size);
            if (jack_ringbuffer_write_space(self->m_ring) >= ev.size + 5)
                jack_ringbuffer_write(self->m_ring, record, ev.size + 5);
        }
        void* out = jack_port_get_buffer(self->m_out, frames);
        jack_midi_clear_buffer(out);
        const int next = self->m_nextToSend.load();
        if (next >= 0 && next < static_cast<int>(self->m_sendOffsets.size())) {
            const uint32_t offset = self->m_sendOffsets[static_cast<std::size_t>(next)] % frames;
            const jack_midi_data_t note[3] = {0x90, static_cast<jack_midi_data_t>(60 + next), 100};
            jack_midi_event_write(out, offset, note, 3);
            self->m_sentFrames[static_cast<std::size_t>(next)] = cycleStart + offset;
            self->m_nextToSend.store(next + 1);
        }
        return 0;
    }

    // Messages received so far, waiting until there are at least `count`.
    std::vector<std::vector<uint8_t>> Received(std::size_t count) {
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (true) {
            uint8_t size = 0;
            while (jack_ringbuffer_peek(m_ring, reinterpret_cast<char*>(&size), 1) == 1 &&
                   jack_ringbuffer_read_space(m_ring) >= size + 5u) {
                jack_ringbuffer_read_advance(m_ring, 1);
                uint32_t frame = 0;
                jack_ringbuffer_read(m_ring, reinterpret_cast<char*>(&frame), 4);
                std::vector<uint8_t> bytes(size);
                jack_ringbuffer_read(m_ring, reinterpret_cast<char*>(bytes.data()), size);
                m_received.push_back(std::move(bytes));
                m_frames.push_back(frame);
            }
            if (m_received.size() >= count || std::chrono::steady_clock::now() > deadline)
                return m_received;
            std::this_thread::sleep_for(10ms);
        }
    }

    // Stops the server under the clients. SIGTERM, not SIGKILL: a killed
    // server leaves its entry in JACK's shared registry, and after a few
    // such entries no server on the machine can start.
    void KillServer() { m_server.Stop(false); }

    JackTestServer m_server;
    jack_client_t* m_client = nullptr;
    jack_port_t* m_port = nullptr;
    jack_port_t* m_out = nullptr;
    jack_ringbuffer_t* m_ring = nullptr;
    std::vector<std::vector<uint8_t>> m_received;
    std::vector<uint32_t> m_frames; // the frame each received message arrived at
    // Note-ons of the test's output: one per cycle at these offsets, from
    // the cycle after m_nextToSend is set to 0.
    std::vector<uint32_t> m_sendOffsets;
    std::vector<uint32_t> m_sentFrames;
    std::atomic<int> m_nextToSend{-1};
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

TEST_F(JackServer, EveryOnsetLandsOnItsDueFrame) {
    using namespace testutil;
    constexpr double kRate = 48000;
    CSong song;
    song.New();
    // Irregular times, and a tempo change that falls between two notes.
    const std::vector<uint32_t> ticks = {0,    37,   211,  480,  481,  777,  1001, 1003,
                                         1500, 1999, 2400, 2401, 2718, 3141, 3600};
    Fill(song.GetTrack(0), {Tempo(song, 0, 500'000), Tempo(song, 1000, 437'501)});
    {
        CTrackGuard g(song.GetTrack(1));
        for (std::size_t i = 0; i < ticks.size(); ++i)
            g->InsertEvent(Note(ticks[i], 40 + static_cast<int>(i), 3, 100), -1);
        g->SetEndTime(ticks.back() + 3);
        g.SetChanged();
    }
    // Due times from the tempo map in floating point, apart from the engine.
    const auto dueFrame = [&](uint32_t tick) {
        const double us = tick <= 1000 ? tick * 500'000.0 / 480
                                       : 1000 * 500'000.0 / 480 + (tick - 1000) * 437'501.0 / 480;
        return us * kRate / 1e6;
    };

    MidiDeviceSettings settings;
    settings.nameOut = std::string("JACK: ") + kReceiver + ":in";
    CPlayer player(song, 0);
    player.GetPortMap().Build(settings, CMidiDevList());
    ASSERT_EQ(player.GetPortMap().Open(), 1) << player.GetPortMap().GetFailedReason();
    // Far ahead: a busy machine may wake the player late, and placement is
    // what this test is about.
    player.SetSendAhead(300'000);
    ASSERT_TRUE(player.Start());
    const auto got = Received(2 * ticks.size());
    player.Stop();

    std::vector<uint32_t> onsets;
    for (std::size_t i = 0; i < got.size(); ++i)
        if (got[i].size() == 3 && (got[i][0] & 0xF0) == 0x90 && got[i][2] != 0)
            onsets.push_back(m_frames[i]);
    ASSERT_EQ(onsets.size(), ticks.size());
    for (std::size_t i = 1; i < onsets.size(); ++i) {
        const double expected = dueFrame(ticks[i]) - dueFrame(ticks[0]);
        const auto actual = static_cast<double>(static_cast<uint32_t>(onsets[i] - onsets[0]));
        EXPECT_LE(std::abs(actual - expected), 1.0)
            << "note " << i << " at tick " << ticks[i] << ": frame " << actual << ", due "
            << expected;
    }
}

TEST_F(JackServer, InputIsStampedFromItsFrameOnThePlayersClock) {
    CMidiDevList devices;
    const int index = devices.FindByName(std::string("JACK: ") + kReceiver + ":out", true);
    ASSERT_GE(index, 0) << "the test's output is not listed";
    std::mutex m;
    std::vector<int64_t> stamps;
    CMidiInDev in(devices.GetInput(static_cast<std::size_t>(index)),
                  [&](uint32_t, int64_t stamp) {
                      std::lock_guard lock(m);
                      stamps.push_back(stamp);
                  });
    ASSERT_TRUE(in.IsOpen()) << in.GetLastError();
    ASSERT_TRUE(in.Start());
    m_sendOffsets = {5, 100, 17, 127, 0};
    m_sentFrames.assign(m_sendOffsets.size(), 0);
    std::this_thread::sleep_for(50ms); // connected for a few cycles
    const int64_t before = CSteadyPlayClock::Now();
    m_nextToSend = 0;
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < deadline) {
        std::lock_guard lock(m);
        if (stamps.size() >= m_sendOffsets.size())
            break;
        std::this_thread::sleep_for(5ms);
    }
    const int64_t after = CSteadyPlayClock::Now();
    in.Close();
    ASSERT_EQ(stamps.size(), m_sendOffsets.size());
    // On the steady clock, and as far apart as their frames (±1 frame).
    EXPECT_GE(stamps[0], before - 100'000);
    EXPECT_LE(stamps.back(), after + 100'000);
    for (std::size_t i = 1; i < stamps.size(); ++i) {
        const double frames = static_cast<uint32_t>(m_sentFrames[i] - m_sentFrames[0]);
        EXPECT_NEAR(static_cast<double>(stamps[i] - stamps[0]), frames * 1e6 / 48000, 21.0) << i;
    }
}

// A song of one note per quarter for a minute at 120 beats per minute.
void FillLongSong(CSong& song) {
    using namespace testutil;
    song.New();
    CTrackGuard g(song.GetTrack(1));
    for (uint32_t i = 0; i < 120; ++i)
        g->InsertEvent(Note(i * 480, 60, 240, 100), -1);
    g->SetEndTime(120 * 480);
    g.SetChanged();
}

// zavtool playing the long song to the test's input, its standard error to
// `err` (or nowhere); the child dies with the test.
pid_t StartZavtoolPlay(CSong& song, const std::filesystem::path& err = {}) {
    FillLongSong(song);
    const std::filesystem::path dir = song.GetTempDir() / "cli";
    std::filesystem::create_directory(dir);
    if (!SmfFile::Save(song, dir / "long.mid").ok)
        return -1;
    const int errFd = err.empty() ? -1 : open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // The tests read zavtool's Japanese messages.
    const pid_t tool = testutil::StartTool(
        ZAV_TOOL_PATH,
        {"play", (dir / "long.mid").string(), "--out", std::string("JACK: ") + kReceiver + ":in"},
        {{"ZAV_CONFIG_DIR", dir.string()}, {"LC_ALL", "ja_JP.UTF-8"}}, -1, errFd);
    if (errFd >= 0)
        close(errFd);
    return tool;
}

// The long song playing to the test's input.
std::unique_ptr<CPlayer> PlayLongSong(CSong& song) {
    FillLongSong(song);
    MidiDeviceSettings settings;
    settings.nameOut = std::string("JACK: ") + kReceiver + ":in";
    CPlayer::StartError error{};
    return CPlayer::Launch(
        song, 0, settings, [](const PlayNotice&) {}, error);
}

TEST_F(JackServer, AStoppedServerIsNoticed) {
    CSong song;
    auto player = PlayLongSong(song);
    ASSERT_NE(player, nullptr);
    ASSERT_FALSE(Received(1).empty());
    CMidiOutDev& device = player->GetPortMap().GetDevice(0);
    EXPECT_FALSE(device.IsLost());
    KillServer();
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!device.IsLost() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(20ms);
    EXPECT_TRUE(device.IsLost());
    player.reset(); // stopping towards a dead server must neither hang nor crash
}

// Note-ons (velocity > 0) of the received messages with the frames they
// arrived at.
std::vector<uint32_t> Onsets(const std::vector<std::vector<uint8_t>>& got,
                             const std::vector<uint32_t>& frames) {
    std::vector<uint32_t> onsets;
    for (std::size_t i = 0; i < got.size(); ++i)
        if (got[i].size() == 3 && (got[i][0] & 0xF0) == 0x90 && got[i][2] != 0)
            onsets.push_back(frames[i]);
    return onsets;
}

TEST_F(JackServer, ANewBufferSizeMidPlayKeepsEveryNoteAndItsPlace) {
    CSong song;
    FillLongSong(song); // a note every 24,000 frames
    MidiDeviceSettings settings;
    settings.nameOut = std::string("JACK: ") + kReceiver + ":in";
    CPlayer player(song, 0);
    player.GetPortMap().Build(settings, CMidiDevList());
    ASSERT_EQ(player.GetPortMap().Open(), 1) << player.GetPortMap().GetFailedReason();
    player.SetSendAhead(300'000);
    ASSERT_TRUE(player.Start());
    ASSERT_GE(Received(6).size(), 6u);
    ASSERT_EQ(jack_set_buffer_size(m_client, 256), 0) << "the server keeps its buffer size";
    const uint32_t changed = jack_frame_time(m_client);
    ASSERT_GE(Received(m_received.size() + 12).size(), 18u);
    player.Stop();
    const auto got = Received(0);
    // Every note-on followed by its note-off, nothing lost or doubled.
    for (std::size_t i = 0; i + 1 < got.size() && got[i + 1].size() == 3 && got[i + 1][0] == 0x90;
         i += 2) {
        EXPECT_EQ(got[i], Bytes({0x90, 60, 100})) << i;
        EXPECT_EQ(got[i + 1], Bytes({0x90, 60, 0})) << i;
    }
    // After the change: a quarter apart to the frame.
    std::vector<uint32_t> after;
    for (uint32_t frame : Onsets(got, m_frames))
        if (static_cast<int32_t>(frame - changed) > 512)
            after.push_back(frame);
    ASSERT_GE(after.size(), 4u);
    for (std::size_t i = 1; i < after.size(); ++i)
        EXPECT_NEAR(static_cast<double>(after[i] - after[i - 1]), 24000.0, 1.0) << i;
}

TEST_F(JackServer, APortDisconnectedByAnotherProgramPlaysOnWhenConnectedAgain) {
    CSong song;
    auto player = PlayLongSong(song);
    ASSERT_NE(player, nullptr);
    ASSERT_FALSE(Received(1).empty());
    const char** from = jack_port_get_all_connections(m_client, m_port);
    ASSERT_TRUE(from && from[0]);
    const std::string ours = from[0];
    jack_free(from);
    // A patchbay takes the connection away for a while, then back.
    ASSERT_EQ(jack_disconnect(m_client, ours.c_str(), jack_port_name(m_port)), 0);
    std::this_thread::sleep_for(700ms);
    const std::size_t before = Received(0).size();
    EXPECT_FALSE(player->GetPortMap().GetDevice(0).IsLost());
    ASSERT_EQ(jack_connect(m_client, ours.c_str(), jack_port_name(m_port)), 0);
    EXPECT_GT(Received(before + 2).size(), before) << "nothing after connecting again";
    player.reset(); // the reset still reaches the port
    const auto got = Received(before + 2 + 48);
    ASSERT_GE(got.size(), 48u);
    EXPECT_EQ(got.back(), Bytes({0xBF, 64, 0}));
}

TEST_F(JackServer, CtrlCInZavtoolPlayLeavesNoNoteSounding) {
    CSong song;
    const pid_t tool = StartZavtoolPlay(song);
    ASSERT_GT(tool, 0);
    // Interrupted while a note sounds (a note-on is the last thing heard).
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < deadline) {
        const auto got = Received(m_received.size() + 1);
        if (!got.empty() && got.back() == Bytes({0x90, 60, 100}))
            break;
    }
    kill(tool, SIGINT);
    ASSERT_EQ(testutil::WaitForTool(tool, 10s), 0) << "zavtool did not stop by itself, or failed";
    const auto got = Received(0);
    const auto on = std::find(got.rbegin(), got.rend(), Bytes({0x90, 60, 100}));
    ASSERT_NE(on, got.rend());
    // After the last note-on: its note-off (the song's or the reset's), then
    // the controllers that silence.
    const std::vector<std::vector<uint8_t>> after(on.base(), got.end());
    ASSERT_FALSE(after.empty());
    EXPECT_TRUE(after.front() == Bytes({0x80, 60, 0}) || after.front() == Bytes({0x90, 60, 0}))
        << Hex(after);
    EXPECT_NE(std::find(after.begin(), after.end(), Bytes({0xB0, 123, 0})), after.end());
}

TEST_F(JackServer, ZavtoolPlayEndsWhenTheServerStops) {
    CSong song;
    const std::filesystem::path err = song.GetTempDir() / "stderr";
    const pid_t tool = StartZavtoolPlay(song, err);
    ASSERT_GT(tool, 0);
    const bool playing = !Received(1).empty();
    KillServer();
    const int status = testutil::WaitForTool(tool, 15s);
    ASSERT_TRUE(playing);
    ASSERT_NE(status, -1) << "zavtool went on playing to a stopped server";
    EXPECT_EQ(status, 1);
    std::ifstream in(err);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    const std::string said = "接続が切れました";
    EXPECT_NE(text.find(said), std::string::npos) << text;
    EXPECT_EQ(text.find(said), text.rfind(said)) << "reported more than once: " << text;
}

} // namespace
