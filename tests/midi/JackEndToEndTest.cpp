// Plays a short song through a real JACK server (the dummy driver, no
// realtime) to a JACK client of the test, which must receive every message in
// order with the right bytes. The fixture starts a server of its own under a
// unique name, so parallel runs do not meet, and never waits without a limit.
#include "MidiTestUtil.h"

#include "model/ModelTestUtil.h"

#include "midi/CMidiDevList.h"
#include "midi/CPlayer.h"
#include "midi/MidiDeviceSettings.h"
#include "smf/SmfFile.h"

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

std::string FindJackd() {
    for (const char* dir : {"/usr/bin", "/usr/local/bin", "/usr/sbin"}) {
        const std::string path = std::string(dir) + "/jackd";
        if (access(path.c_str(), X_OK) == 0)
            return path;
    }
    return "";
}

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
        const std::string jackd = FindJackd();
        if (jackd.empty())
            GTEST_SKIP() << "jackd is not installed (scripts/install-deps.sh installs jackd2)";
        jack_set_error_function(&Quiet);
        jack_set_info_function(&Quiet);
        m_name = "zav-test-" + std::to_string(getpid());
        m_log = std::filesystem::temp_directory_path() / (m_name + ".log");
        m_pid = fork();
        ASSERT_GE(m_pid, 0);
        if (m_pid == 0) {
            // The server must not outlive a test that crashes.
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            const int fd = open(m_log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (fd >= 0) {
                dup2(fd, 1);
                dup2(fd, 2);
            }
            // Synchronous mode: the server waits for every client each cycle.
            // Otherwise a client that a busy machine delays misses its cycle,
            // and the MIDI of that cycle is lost (a property of JACK without
            // realtime scheduling, not of the player).
            execl(jackd.c_str(), "jackd", "--no-realtime", "--sync", "-n", m_name.c_str(), "-d",
                  "dummy", "-r", "48000", "-p", "128", static_cast<char*>(nullptr));
            _exit(127);
        }
        setenv("JACK_DEFAULT_SERVER", m_name.c_str(), 1);
        setenv("ZAV_MIDI_BACKEND", "jack", 1);
        const auto deadline = std::chrono::steady_clock::now() + 15s;
        while (!m_client && std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            ASSERT_EQ(waitpid(m_pid, &status, WNOHANG), 0) << "jackd exited; see " << m_log;
            jack_status_t st{};
            m_client = jack_client_open(kReceiver, JackNoStartServer, &st);
            if (!m_client)
                std::this_thread::sleep_for(50ms);
        }
        ASSERT_NE(m_client, nullptr) << "jackd did not come up; see " << m_log;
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
        if (m_pid > 0 && !m_reaped) {
            kill(m_pid, SIGTERM);
            int status = 0;
            const auto deadline = std::chrono::steady_clock::now() + 5s;
            while (waitpid(m_pid, &status, WNOHANG) == 0) {
                if (std::chrono::steady_clock::now() > deadline) {
                    kill(m_pid, SIGKILL);
                    waitpid(m_pid, &status, 0);
                    break;
                }
                std::this_thread::sleep_for(20ms);
            }
            if (HasFailure()) {
                std::ifstream in(m_log);
                std::cerr << "--- jackd output ---\n" << in.rdbuf() << "\n";
            }
            std::filesystem::remove(m_log);
        }
        unsetenv("JACK_DEFAULT_SERVER");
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

    // Stops the server under the clients. SIGTERM, not SIGKILL: a killed
    // server leaves its entry in JACK's shared registry, and after a few
    // such entries no server on the machine can start.
    void KillServer() {
        kill(m_pid, SIGTERM);
        int status = 0;
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (waitpid(m_pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                kill(m_pid, SIGKILL);
                waitpid(m_pid, &status, 0);
                break;
            }
            std::this_thread::sleep_for(20ms);
        }
        m_reaped = true;
        std::filesystem::remove(m_log);
    }

    std::string m_name;
    std::filesystem::path m_log;
    pid_t m_pid = -1;
    bool m_reaped = false;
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

TEST_F(JackServer, AStoppedServerIsNoticed) {
    CSong song;
    FillLongSong(song);
    MidiDeviceSettings settings;
    settings.nameOut = std::string("JACK: ") + kReceiver + ":in";
    CPlayer::StartError error{};
    auto player = CPlayer::Launch(
        song, 0, settings, [](const PlayNotice&) {}, error);
    ASSERT_NE(player, nullptr) << static_cast<int>(error);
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

TEST_F(JackServer, ZavtoolPlayEndsWhenTheServerStops) {
    CSong song;
    FillLongSong(song);
    const std::filesystem::path dir = song.GetTempDir() / "cli";
    std::filesystem::create_directory(dir);
    ASSERT_TRUE(SmfFile::Save(song, dir / "long.mid").ok);
    const std::filesystem::path err = dir / "stderr";
    const pid_t tool = fork();
    ASSERT_GE(tool, 0);
    if (tool == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        const int fd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(fd, 2);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        setenv("ZAV_CONFIG_DIR", dir.c_str(), 1);
        setenv("LC_ALL", "ja_JP.UTF-8", 1); // the message below is zavtool's Japanese one
        const std::string out = std::string("JACK: ") + kReceiver + ":in";
        execl(ZAV_TOOL_PATH, "zavtool", "play", (dir / "long.mid").c_str(), "--out", out.c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    const bool playing = !Received(1).empty();
    KillServer();
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + 15s;
    pid_t done = 0;
    while ((done = waitpid(tool, &status, WNOHANG)) == 0 &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(20ms);
    if (done == 0) {
        kill(tool, SIGKILL);
        waitpid(tool, &status, 0);
    }
    ASSERT_TRUE(playing);
    ASSERT_NE(done, 0) << "zavtool went on playing to a stopped server";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
    std::ifstream in(err);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    const std::string said = "接続が切れました";
    EXPECT_NE(text.find(said), std::string::npos) << text;
    EXPECT_EQ(text.find(said), text.rfind(said)) << "reported more than once: " << text;
}

} // namespace
