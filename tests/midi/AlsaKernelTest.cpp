// The ALSA sequencer path against a real kernel sequencer: ZAV's clients
// talk to a client of the test's own, which stamps what arrives with a queue
// of its own and plays into ZAV. Skipped where /dev/snd/seq cannot be opened;
// scripts/alsa-vm.sh runs it in a virtual machine with snd-seq, snd-seq-dummy
// and snd-virmidi loaded. Deviations are printed, not asserted beyond a
// sanity bound (2 ms early, 50 ms late: under software emulation the
// kernel's timers wake late now and then): timing belongs to the figures.
#include "TestFiles.h"
#include "ToolProcess.h"
#include "smf/SmfBuilder.h"

#include "midi/CSteadyPlayClock.h"
#include "midi/backend/CAlsaBackend.h"
#include "midi/backend/CAlsaQueueClock.h"
#include "midi/backend/CAlsaSeqConnection.h"
#include "model/CSong.h"
#include "model/CTrackGuard.h"
#include "smf/SmfFile.h"

#include <alsa/asoundlib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

constexpr const char* kClient = "zav-test";
// The names ZAV shows for the test's ports.
constexpr const char* kToTest = "ALSA: zav-test:in";
constexpr const char* kFromTest = "ALSA: zav-test:out";

int64_t Micros(const snd_seq_real_time_t& t) {
    return int64_t{t.tv_sec} * 1'000'000 + t.tv_nsec / 1000;
}

struct Arrival {
    Bytes bytes;
    int64_t at = 0; // steady µs, from the kernel's stamp
};

// The test's own sequencer client: port "in" receives what ZAV sends, each
// event stamped by the kernel on arrival with the real time of a queue of
// ours; port "out" plays into ZAV, at once or scheduled on that queue.
class TestClient {
public:
    bool Open() {
        if (snd_seq_open(&m_seq, "default", SND_SEQ_OPEN_DUPLEX, SND_SEQ_NONBLOCK) < 0) {
            m_seq = nullptr;
            return false;
        }
        snd_seq_set_client_name(m_seq, kClient);
        snd_seq_set_client_pool_output(m_seq, 1000);
        snd_midi_event_new(256, &m_decoder);
        snd_midi_event_no_status(m_decoder, 1);
        snd_midi_event_new(256, &m_encoder);
        m_queue = snd_seq_alloc_named_queue(m_seq, kClient);
        // Plays on time to 160 µs rather than to the default 1 ms.
        snd_seq_queue_timer_t* timer = nullptr;
        snd_seq_queue_timer_alloca(&timer);
        if (snd_seq_get_queue_timer(m_seq, m_queue, timer) == 0) {
            snd_seq_queue_timer_set_resolution(timer, 6250);
            snd_seq_set_queue_timer(m_seq, m_queue, timer);
        }
        snd_seq_start_queue(m_seq, m_queue, nullptr);
        snd_seq_drain_output(m_seq);
        Sync();

        snd_seq_port_info_t* info = nullptr;
        snd_seq_port_info_alloca(&info);
        snd_seq_port_info_set_name(info, "in");
        snd_seq_port_info_set_capability(info,
                                         SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE);
        snd_seq_port_info_set_type(info,
                                   SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
        snd_seq_port_info_set_timestamping(info, 1);
        snd_seq_port_info_set_timestamp_real(info, 1);
        snd_seq_port_info_set_timestamp_queue(info, m_queue);
        if (snd_seq_create_port(m_seq, info) < 0)
            return false;
        m_in = snd_seq_port_info_get_port(info);
        m_out = snd_seq_create_simple_port(
            m_seq, "out", SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ,
            SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
        m_reader = std::thread([this] { Read(); });
        return m_queue >= 0 && m_in >= 0 && m_out >= 0;
    }

    ~TestClient() {
        m_stop = true;
        if (m_reader.joinable())
            m_reader.join();
        if (m_encoder)
            snd_midi_event_free(m_encoder);
        if (m_decoder)
            snd_midi_event_free(m_decoder);
        if (m_seq)
            snd_seq_close(m_seq);
    }

    // The queue's time against the steady clock: the reading taken in the
    // shortest span between two readings of it.
    void Sync() {
        snd_seq_queue_status_t* status = nullptr;
        snd_seq_queue_status_alloca(&status);
        int64_t span = -1, steady = 0, queue = 0;
        for (int i = 0; i < 20; ++i) {
            const int64_t before = CSteadyPlayClock::Now();
            snd_seq_get_queue_status(m_seq, m_queue, status);
            const int64_t after = CSteadyPlayClock::Now();
            if (span < 0 || after - before < span) {
                span = after - before;
                steady = before + span / 2;
                queue = Micros(*snd_seq_queue_status_get_real_time(status));
            }
        }
        std::lock_guard lock(m_mutex);
        m_clock.Sync(steady, queue);
    }

    // Waits until `count` messages arrived or `limit` passed; all that came.
    std::vector<Arrival> WaitFor(std::size_t count, std::chrono::milliseconds limit) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < deadline) {
            {
                std::lock_guard lock(m_mutex);
                if (m_arrivals.size() >= count)
                    break;
            }
            std::this_thread::sleep_for(5ms);
        }
        return Arrivals();
    }
    std::vector<Arrival> Arrivals() {
        std::lock_guard lock(m_mutex);
        return m_arrivals;
    }
    // Plays `bytes` from port "out": at once (`queueMicros` 0), or at that
    // real time of the test's queue. A long system exclusive message goes
    // in pieces, as the sequencer carries it (the coder AlsaSeqTest covers).
    void Play(const Bytes& bytes, int64_t queueMicros = 0) {
        EncodeAlsaEvents(m_encoder, bytes, [&](snd_seq_event_t& ev) { Output(ev, queueMicros); });
        snd_seq_drain_output(m_seq);
    }
    // One piece of a system exclusive message, as one sequencer event.
    void PlaySysExPiece(const Bytes& piece) {
        snd_seq_event_t ev;
        snd_seq_ev_clear(&ev);
        snd_seq_ev_set_sysex(&ev, static_cast<unsigned>(piece.size()),
                             const_cast<uint8_t*>(piece.data()));
        Output(ev, 0);
        snd_seq_drain_output(m_seq);
    }

    int64_t QueueNow() {
        snd_seq_queue_status_t* status = nullptr;
        snd_seq_queue_status_alloca(&status);
        snd_seq_get_queue_status(m_seq, m_queue, status);
        return Micros(*snd_seq_queue_status_get_real_time(status));
    }
    int64_t ToSteady(int64_t queueMicros) {
        std::lock_guard lock(m_mutex);
        return m_clock.ToSteady(queueMicros);
    }
    snd_seq_t* Seq() const { return m_seq; }

private:
    void Output(snd_seq_event_t& ev, int64_t queueMicros) {
        snd_seq_ev_set_source(&ev, m_out);
        snd_seq_ev_set_subs(&ev);
        if (queueMicros > 0) {
            snd_seq_real_time_t t{static_cast<unsigned>(queueMicros / 1'000'000),
                                  static_cast<unsigned>(queueMicros % 1'000'000 * 1000)};
            snd_seq_ev_schedule_real(&ev, m_queue, 0, &t);
        } else {
            snd_seq_ev_set_direct(&ev);
        }
        snd_seq_event_output(m_seq, &ev);
    }

    void Read() {
        std::vector<pollfd> fds(
            static_cast<std::size_t>(snd_seq_poll_descriptors_count(m_seq, POLLIN)));
        snd_seq_poll_descriptors(m_seq, fds.data(), static_cast<unsigned>(fds.size()), POLLIN);
        Bytes sysex;
        int64_t sysexAt = 0;
        uint8_t buffer[256];
        while (!m_stop) {
            poll(fds.data(), fds.size(), 20);
            snd_seq_event_t* ev = nullptr;
            while (snd_seq_event_input(m_seq, &ev) >= 0 && ev) {
                if (ev->dest.port != m_in)
                    continue;
                int64_t at = 0;
                {
                    std::lock_guard lock(m_mutex);
                    at = m_clock.ToSteady(Micros(ev->time.time));
                }
                if (ev->type == SND_SEQ_EVENT_SYSEX) {
                    const auto* p = static_cast<const uint8_t*>(ev->data.ext.ptr);
                    if (p && ev->data.ext.len > 0 && p[0] == 0xF0) {
                        sysex.clear();
                        sysexAt = at;
                    }
                    sysex.insert(sysex.end(), p, p + ev->data.ext.len);
                    if (!sysex.empty() && sysex.back() == 0xF7) {
                        std::lock_guard lock(m_mutex);
                        m_arrivals.push_back({sysex, sysexAt});
                        sysex.clear();
                    }
                    continue;
                }
                const long n = snd_midi_event_decode(m_decoder, buffer, sizeof buffer, ev);
                if (n > 0) {
                    std::lock_guard lock(m_mutex);
                    m_arrivals.push_back({Bytes(buffer, buffer + n), at});
                }
            }
        }
    }

    snd_seq_t* m_seq = nullptr;
    snd_midi_event_t* m_decoder = nullptr;
    snd_midi_event_t* m_encoder = nullptr;
    int m_queue = -1;
    int m_in = -1;
    int m_out = -1;
    std::thread m_reader;
    std::atomic<bool> m_stop{false};
    std::mutex m_mutex;
    CAlsaQueueClock m_clock;
    std::vector<Arrival> m_arrivals;
};

// A note-on of velocity 0 is the note-off it stands for.
std::string Hex(Bytes b) {
    if (b.size() == 3 && (b[0] & 0xF0) == 0x90 && b[2] == 0)
        b[0] = static_cast<uint8_t>(0x80 | (b[0] & 0x0F));
    std::string out;
    char x[4];
    for (uint8_t v : b) {
        std::snprintf(x, sizeof x, "%02X ", v);
        out += x;
    }
    return out;
}

// A system exclusive message of `size` bytes, its data counting up.
Bytes SysEx(std::size_t size) {
    Bytes b(size);
    b.front() = 0xF0;
    for (std::size_t i = 1; i + 1 < size; ++i)
        b[i] = static_cast<uint8_t>(i % 127);
    b.back() = 0xF7;
    return b;
}

// The timer of the queue a client named `owner` holds, and its period, as
// the kernel tells them ("HR timer", "0.000160000"); empty when it does not.
std::pair<std::string, std::string> QueueTimerOf(const std::string& owner) {
    std::ifstream queues("/proc/asound/seq/queues");
    std::string line, number;
    while (number.empty() && std::getline(queues, line))
        if (line.rfind("queue ", 0) == 0 && line.find(": [" + owner + "]") != std::string::npos)
            number = line.substr(6, line.find(':') - 6);
    std::ifstream timers("/proc/asound/seq/timer");
    const std::string head = "Timer for queue " + number + " : ";
    while (!number.empty() && std::getline(timers, line))
        if (line.rfind(head, 0) == 0) {
            std::string period;
            std::getline(timers, period);
            period = period.substr(period.find(':') + 1);
            period.erase(0, period.find_first_not_of(' '));
            return {line.substr(head.size()), period};
        }
    return {};
}

struct Deviation {
    double worst = 0; // µs, by magnitude, with its sign
    double sum = 0;
    int count = 0;
    void Add(double d) {
        if (std::abs(d) > std::abs(worst))
            worst = d;
        sum += d;
        ++count;
    }
    std::string Say() const {
        char s[96];
        std::snprintf(s, sizeof s, "worst %+.0f µs, mean %+.0f µs over %d", worst,
                      count ? sum / count : 0.0, count);
        return s;
    }
};

class AlsaKernel : public testing::Test {
protected:
    void SetUp() override {
        if (!CAlsaBackend::Instance().IsAvailable())
            GTEST_SKIP() << "no ALSA sequencer here (/dev/snd/seq); scripts/alsa-vm.sh runs "
                            "these tests under a kernel that has one";
        ASSERT_TRUE(m_test.Open()) << "cannot make the test's own sequencer client";
    }

    TestClient m_test;
};

// Sent ahead on ZAV's queue, every message reaches the test's port at its
// due time, in order and whole; one sent late goes at once; one sent "now"
// after others scheduled ahead comes after them.
TEST_F(AlsaKernel, OutputArrivesInOrderAtItsDueTime) {
    std::string error;
    auto out = CAlsaBackend::Instance().OpenOutput(kToTest, error);
    ASSERT_TRUE(out) << error;
    // An output that only sends now (thru) runs no queue timer: thousands of
    // wake-ups a second for as long as the editor is open.
    EXPECT_FALSE(out->DeliversAtStamp());
    EXPECT_EQ(QueueTimerOf("ZAV").first, "") << "a queue before any player asked for one";
    out->EnableScheduling();
    EXPECT_TRUE(out->DeliversAtStamp());
    EXPECT_EQ(out->GetNotice(), "");
    // The high-resolution timer at its finest period: at the default 1 ms
    // every message may come up to a millisecond late.
    const auto [timer, period] = QueueTimerOf("ZAV");
    EXPECT_EQ(timer, "HR timer");
    EXPECT_EQ(period, "0.000160000");

    struct Sent {
        Bytes bytes;
        int64_t due; // when it should arrive
    };
    std::vector<Sent> sent;
    const int64_t start = CSteadyPlayClock::Now();
    // Late by 5 ms: at once.
    sent.push_back({{0x90, 60, 100}, start});
    ASSERT_TRUE(out->SendAt(sent.back().bytes, start - 5000)) << out->GetError();
    const int64_t base = CSteadyPlayClock::Now() + 60'000;
    const struct {
        Bytes bytes;
        int64_t offset;
    } ahead[] = {
        {{0xC0, 19}, 0},         {{0x91, 64, 90}, 3'100},
        {{0xB1, 7, 100}, 3'700}, {SysEx(1000), 7'900}, // four sequencer events
        {{0x81, 64, 0}, 8'300},  {{0xE2, 0x12, 0x40}, 15'700},
        {{0x80, 60, 0}, 16'100}, {{0x92, 67, 80}, 29'900},
    };
    for (const auto& a : ahead) {
        sent.push_back({a.bytes, base + a.offset});
        ASSERT_TRUE(out->SendAt(a.bytes, base + a.offset)) << out->GetError();
    }
    // The reset at stop: now, yet after the last one sent ahead.
    sent.push_back({{0xB2, 123, 0}, sent.back().due});
    ASSERT_TRUE(out->Send(sent.back().bytes)) << out->GetError();

    const std::vector<Arrival> got = m_test.WaitFor(sent.size(), 3s);
    ASSERT_EQ(got.size(), sent.size());
    Deviation deviation;
    for (std::size_t i = 0; i < sent.size(); ++i) {
        EXPECT_EQ(Hex(got[i].bytes), Hex(sent[i].bytes)) << "message " << i;
        const int64_t late = got[i].at - sent[i].due;
        EXPECT_GE(late, -2000) << "message " << i << " came before its time";
        EXPECT_LE(late, 50'000) << "message " << i;
        if (i > 0)
            deviation.Add(static_cast<double>(late));
    }
    std::printf("[ figures  ] output at its due time: %s; the late one %+.0f µs after it was "
                "sent\n",
                deviation.Say().c_str(), static_cast<double>(got[0].at - sent[0].due));
    EXPECT_EQ(out->GetNotice(), "");
    EXPECT_EQ(out->GetError(), "");
}

// What the test plays into ZAV's input arrives whole, stamped on the steady
// clock at the time it was played; system exclusive sent in pieces comes as
// one message.
TEST_F(AlsaKernel, InputArrivesWholeWithItsTimeOnTheSteadyClock) {
    std::mutex mutex;
    std::vector<Arrival> got;
    std::string error;
    auto in = CAlsaBackend::Instance().OpenInput(
        kFromTest,
        [&](std::span<const uint8_t> m, int64_t stamp) {
            std::lock_guard lock(mutex);
            got.push_back({Bytes(m.begin(), m.end()), stamp});
        },
        error);
    ASSERT_TRUE(in) << error;

    const Bytes sysex = SysEx(700);
    const std::vector<Bytes> pieces = {Bytes(sysex.begin(), sysex.begin() + 300),
                                       Bytes(sysex.begin() + 300, sysex.begin() + 301),
                                       Bytes(sysex.begin() + 301, sysex.end())};
    const std::vector<Bytes> shorts = {
        {0x90, 60, 100}, {0xB0, 64, 127}, {0xE0, 0x00, 0x50}, {0xD0, 33}, {0x80, 60, 0}};
    std::vector<Bytes> expected;
    std::vector<int64_t> playedAt;
    for (std::size_t i = 0; i < shorts.size(); ++i) {
        playedAt.push_back(CSteadyPlayClock::Now());
        m_test.Play(shorts[i]);
        expected.push_back(shorts[i]);
        std::this_thread::sleep_for(std::chrono::milliseconds(3 + 4 * i));
        if (i == 2) {
            playedAt.push_back(CSteadyPlayClock::Now());
            for (const Bytes& p : pieces) {
                m_test.PlaySysExPiece(p);
                std::this_thread::sleep_for(2ms);
            }
            expected.push_back(sysex);
        }
    }
    const auto deadline = std::chrono::steady_clock::now() + 3s;
    while (std::chrono::steady_clock::now() < deadline) {
        std::lock_guard lock(mutex);
        if (got.size() >= expected.size())
            break;
    }
    std::this_thread::sleep_for(50ms);
    in.reset(); // the handler runs no more
    ASSERT_EQ(got.size(), expected.size());
    Deviation deviation;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(Hex(got[i].bytes), Hex(expected[i])) << "message " << i;
        const int64_t after = got[i].at - playedAt[i];
        EXPECT_GE(after, -2000) << "message " << i << " stamped before it was played";
        EXPECT_LE(after, 50'000) << "message " << i;
        deviation.Add(static_cast<double>(after));
    }
    std::printf("[ figures  ] input stamp after the moment it was played: %s\n",
                deviation.Say().c_str());
}

// The kernel's ports are listed under the names the device dialog shows,
// ours are not.
TEST_F(AlsaKernel, ListsTheKernelsPortsByTheirNames) {
    std::string error;
    auto held = CAlsaBackend::Instance().OpenOutput(kToTest, error); // a "ZAV" client of ours
    ASSERT_TRUE(held) << error;
    for (const bool input : {false, true}) {
        std::vector<MidiDeviceInfo> devices;
        CAlsaBackend::Instance().ListDevices(input, devices);
        std::set<std::string> names;
        for (const MidiDeviceInfo& d : devices) {
            names.insert(d.name);
            EXPECT_EQ(d.input, input);
            EXPECT_EQ(d.backend, &CAlsaBackend::Instance());
            EXPECT_EQ(d.client.rfind("ZAV", 0), std::string::npos) << d.name;
            if (d.name == "ALSA: Midi Through:Midi Through Port-0") {
                EXPECT_EQ(d.client, "Midi Through");
                EXPECT_EQ(d.port, "Midi Through Port-0");
                EXPECT_EQ(d.address, "14:0");
            }
        }
        std::string all;
        for (const std::string& n : names)
            all += "\n  " + n;
        for (const char* want :
             {"ALSA: Midi Through:Midi Through Port-0", "ALSA: Virtual Raw MIDI 0-0:VirMIDI 0-0",
              input ? kFromTest : kToTest})
            EXPECT_TRUE(names.count(want)) << want << " is not among" << all;
        if (!input)
            std::printf("[ figures  ] outputs listed:%s\n", all.c_str());
    }
    // Opening by name reaches the kernel's own clients too.
    EXPECT_TRUE(
        CAlsaBackend::Instance().OpenOutput("ALSA: Midi Through:Midi Through Port-0", error))
        << error;
    EXPECT_TRUE(CAlsaBackend::Instance().OpenInput(
        "ALSA: Virtual Raw MIDI 0-1:VirMIDI 0-1", [](std::span<const uint8_t>, int64_t) {}, error))
        << error;
    EXPECT_FALSE(CAlsaBackend::Instance().OpenOutput("ALSA: No Such:Port", error));
    EXPECT_NE(error, "");
}

// Without a queue to be had (the kernel has 32 in all) output goes out
// directly, says so, and still arrives.
TEST_F(AlsaKernel, WithoutAQueueOutputGoesDirectlyAndSaysSo) {
    snd_seq_t* hog = nullptr;
    ASSERT_GE(snd_seq_open(&hog, "default", SND_SEQ_OPEN_OUTPUT, 0), 0);
    int taken = 0;
    while (snd_seq_alloc_queue(hog) >= 0 && taken < 1000)
        ++taken;
    std::string error;
    auto out = CAlsaBackend::Instance().OpenOutput(kToTest, error);
    ASSERT_TRUE(out) << error;
    out->EnableScheduling();
    snd_seq_close(hog); // frees the queues; the connection keeps going without
    EXPECT_FALSE(out->DeliversAtStamp()) << taken << " queues taken by the test";
    EXPECT_EQ(out->GetNotice(), "ALSA のキューを作れないため、予約せずに直接送ります");
    const std::vector<Bytes> messages = {{0x90, 62, 70}, SysEx(600), {0x80, 62, 0}};
    std::vector<int64_t> sentAt;
    for (const Bytes& m : messages) {
        sentAt.push_back(CSteadyPlayClock::Now());
        // A due time ahead is not kept: it goes now.
        ASSERT_TRUE(out->SendAt(m, sentAt.back() + 20'000)) << out->GetError();
    }
    const std::vector<Arrival> got = m_test.WaitFor(messages.size(), 3s);
    ASSERT_EQ(got.size(), messages.size());
    for (std::size_t i = 0; i < messages.size(); ++i) {
        EXPECT_EQ(Hex(got[i].bytes), Hex(messages[i])) << i;
        EXPECT_LT(got[i].at - sentAt[i], 15'000) << i << " waited for its due time";
    }
}

// zavtool as a process, with the ALSA backend alone.
class AlsaZavtool : public AlsaKernel {
protected:
    void SetUp() override {
        AlsaKernel::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        m_dir = fs::temp_directory_path() / ("zav-alsa-" + std::to_string(getpid()));
        fs::create_directories(m_dir / "config");
    }
    void TearDown() override {
        if (!m_dir.empty())
            fs::remove_all(m_dir);
    }

    fs::path Write(const std::string& name, const smftest::Bytes& bytes) {
        const fs::path p = m_dir / name;
        std::ofstream(p, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        return p;
    }

    // Starts zavtool with `args`; its standard output comes through `out`.
    pid_t Start(std::vector<std::string> args, int& out) {
        int pipeFds[2];
        if (pipe(pipeFds) != 0)
            return -1;
        const pid_t pid = testutil::StartTool(ZAV_TOOL_PATH, std::move(args),
                                              {{"ZAV_MIDI_BACKEND", "alsa"},
                                               {"ZAV_CONFIG_DIR", (m_dir / "config").string()},
                                               {"LC_ALL", "ja_JP.UTF-8"}},
                                              pipeFds[1], STDERR_FILENO);
        close(pipeFds[1]);
        out = pipeFds[0];
        return pid;
    }

    // Waits for zavtool to end, at most `limit`; its exit status (-1 killed).
    static int Finish(pid_t pid, int out, std::chrono::seconds limit) {
        const int status = testutil::WaitForTool(pid, limit);
        close(out);
        return status;
    }

    // Reads zavtool's output up to the first line holding `word`.
    static std::string ReadUntil(int out, const std::string& word) {
        std::string said;
        char c = 0;
        while (said.find(word) == std::string::npos && read(out, &c, 1) == 1)
            said += c;
        while (c != '\n' && read(out, &c, 1) == 1)
            said += c;
        return said;
    }

    fs::path m_dir;
};

// A note is sounding between its note-on and a note-off, or a control change
// 120/123 on its channel. Returns those left sounding after `arrivals`.
std::set<std::pair<int, int>> Sounding(const std::vector<Arrival>& arrivals) {
    std::set<std::pair<int, int>> on;
    for (const Arrival& a : arrivals) {
        if (a.bytes.size() != 3)
            continue;
        const int kind = a.bytes[0] & 0xF0, channel = a.bytes[0] & 0x0F;
        if (kind == 0x90 && a.bytes[2] > 0)
            on.insert({channel, a.bytes[1]});
        else if (kind == 0x80 || kind == 0x90)
            on.erase({channel, a.bytes[1]});
        else if (kind == 0xB0 && (a.bytes[1] == 120 || a.bytes[1] == 123))
            std::erase_if(on, [&](const auto& n) { return n.first == channel; });
    }
    return on;
}

// 120 bpm at 480 ticks: notes of irregular spacing and lengths over three
// channels, none at the same tick as another.
struct SongNote {
    uint32_t tick;
    Bytes bytes;
};
std::vector<SongNote> SongNotes(int count) {
    std::vector<SongNote> notes;
    for (int k = 0; k < count; ++k) {
        const auto ch = static_cast<uint8_t>(k % 3);
        const uint32_t on = static_cast<uint32_t>(k * 97 + (k * 37 % 29) * 3 + 1);
        const auto note = static_cast<uint8_t>(50 + k % 20);
        notes.push_back(
            {on, {static_cast<uint8_t>(0x90 | ch), note, static_cast<uint8_t>(40 + k)}});
        notes.push_back({on + 61 + static_cast<uint32_t>(k % 5) * 17,
                         {static_cast<uint8_t>(0x80 | ch), note, 0}});
    }
    std::stable_sort(notes.begin(), notes.end(),
                     [](const SongNote& a, const SongNote& b) { return a.tick < b.tick; });
    return notes;
}
smftest::Bytes SongOf(const std::vector<SongNote>& notes) {
    using namespace smftest;
    Track t;
    t.Meta(0, 0x51, Bytes{0x07, 0xA1, 0x20}); // 500,000 µs a quarter
    uint32_t last = 0;
    for (const SongNote& n : notes) {
        t.Ev(n.tick - last, n.bytes);
        last = n.tick;
    }
    return Smf(0, 480, {t.End()});
}
constexpr double kMicrosPerTick = 500'000.0 / 480;

// zavtool play to the test's port: every note at the song's distances from
// the first, and nothing left sounding at the end.
TEST_F(AlsaZavtool, PlayKeepsTheSongsTimingAndEndsSilent) {
    const std::vector<SongNote> notes = SongNotes(24); // about 5 s
    const fs::path song = Write("song.mid", SongOf(notes));
    int out = -1;
    const pid_t pid = Start({"play", song.string(), "--out", kToTest}, out);
    ASSERT_GT(pid, 0);
    EXPECT_EQ(Finish(pid, out, 30s), 0);
    std::this_thread::sleep_for(50ms);
    const std::vector<Arrival> got = m_test.Arrivals();

    std::vector<Arrival> played;
    for (const Arrival& a : got)
        if (a.bytes.size() == 3 && (a.bytes[0] & 0xE0) == 0x80 && played.size() < notes.size())
            played.push_back(a);
    ASSERT_EQ(played.size(), notes.size());
    // Against the song placed where most of it landed: a note that came late
    // stands out by itself. Bounds for sanity only (under emulation the
    // kernel's timers wake a few milliseconds late now and then).
    std::vector<double> offsets;
    for (std::size_t i = 0; i < notes.size(); ++i)
        offsets.push_back(static_cast<double>(played[i].at) - notes[i].tick * kMicrosPerTick);
    std::vector<double> sorted = offsets;
    std::nth_element(sorted.begin(),
                     sorted.begin() + static_cast<std::ptrdiff_t>(sorted.size() / 2), sorted.end());
    const double placed = sorted[sorted.size() / 2];
    Deviation deviation;
    for (std::size_t i = 0; i < notes.size(); ++i) {
        EXPECT_EQ(Hex(played[i].bytes), Hex(notes[i].bytes)) << "note event " << i;
        const double off = offsets[i] - placed;
        EXPECT_GT(off, -5000) << "note event " << i;
        EXPECT_LT(off, 50'000) << "note event " << i;
        deviation.Add(off);
    }
    EXPECT_TRUE(Sounding(got).empty());
    std::printf("[ figures  ] zavtool play, each note against the song's time: %s (the first "
                "note %+.0f µs)\n",
                deviation.Say().c_str(), offsets[0] - placed);
}

// Ctrl+C in the middle of a song: whatever was sent ahead still arrives,
// and after the last note-on every sounding note is switched off.
TEST_F(AlsaZavtool, CtrlCMidSongLeavesNoNoteSounding) {
    const fs::path song = Write("long.mid", SongOf(SongNotes(200))); // about 40 s
    int out = -1;
    const pid_t pid = Start({"play", song.string(), "--out", kToTest}, out);
    ASSERT_GT(pid, 0);
    m_test.WaitFor(12, 10s); // well into the song: notes overlap now
    kill(pid, SIGINT);
    EXPECT_EQ(Finish(pid, out, 30s), 0);
    std::this_thread::sleep_for(50ms);
    const std::vector<Arrival> got = m_test.Arrivals();
    ASSERT_GE(got.size(), 12u);
    const std::set<std::pair<int, int>> left = Sounding(got);
    std::string names;
    for (const auto& [ch, n] : left)
        names += " " + std::to_string(ch) + "/" + std::to_string(n);
    EXPECT_TRUE(left.empty()) << "still sounding (channel/note):" << names;
}

// zavtool record from the test's port, which plays a performance scheduled
// on its queue: the saved song holds each note at the tick of its time.
TEST_F(AlsaZavtool, RecordPutsEachNoteAtTheTickOfItsTime) {
    const fs::path take = m_dir / "take.mid";
    int out = -1;
    // 125 bpm at 960 ticks: a tick is 500 µs.
    const pid_t pid = Start(
        {"record", "-o", take.string(), "--in", kFromTest, "--tempo", "125", "--resolution", "960"},
        out);
    ASSERT_GT(pid, 0);
    const std::string said = ReadUntil(out, "録音");
    ASSERT_NE(said.find("録音"), std::string::npos) << said;
    std::this_thread::sleep_for(200ms);
    struct Played {
        int64_t offset; // µs from the first
        Bytes bytes;
    };
    std::vector<Played> performance;
    for (int k = 0; k < 30; ++k) {
        const int64_t on = k * 61'500 + (k * 53 % 17) * 1'000;
        const auto note = static_cast<uint8_t>(48 + k % 24);
        performance.push_back({on, {0x90, note, static_cast<uint8_t>(30 + k)}});
        performance.push_back({on + 20'000 + k * 500, {0x80, note, 0}});
    }
    std::stable_sort(performance.begin(), performance.end(),
                     [](const Played& a, const Played& b) { return a.offset < b.offset; });
    const int64_t start = m_test.QueueNow() + 100'000;
    for (const Played& p : performance)
        m_test.Play(p.bytes, start + p.offset);
    std::this_thread::sleep_for(std::chrono::microseconds(performance.back().offset + 400'000));
    kill(pid, SIGINT); // Ctrl+C ends the take and saves it
    EXPECT_EQ(Finish(pid, out, 30s), 0);

    CSong song;
    ASSERT_TRUE(SmfFile::Read(take, song).ok);
    std::vector<CMidiEvent> notes;
    for (std::size_t t = 0; t < song.GetTrackCount(); ++t) {
        CTrackGuard g(song.GetTrack(t));
        for (const CMidiEvent& e : g->GetEvents())
            if ((e.status & 0xF0) == 0x90)
                notes.push_back(e);
    }
    std::vector<const Played*> onsets;
    for (const Played& p : performance)
        if (p.bytes[0] == 0x90)
            onsets.push_back(&p);
    ASSERT_EQ(notes.size(), onsets.size());
    constexpr double kTick = 500.0;
    Deviation onset, length;
    for (std::size_t i = 0; i < notes.size(); ++i) {
        const Played& p = *onsets[i];
        EXPECT_EQ(notes[i].data1, p.bytes[1]) << i;
        EXPECT_EQ(notes[i].data2, p.bytes[2]) << i;
        const double at = (notes[i].time - notes[0].time) * kTick;
        const double want = static_cast<double>(p.offset - onsets[0]->offset);
        EXPECT_NEAR(at, want, 10 * kTick) << "onset " << i;
        onset.Add(at - want);
        const auto off = std::find_if(
            &p + 1, std::as_const(performance).data() + performance.size(),
            [&](const Played& o) { return o.bytes[0] == 0x80 && o.bytes[1] == p.bytes[1]; });
        const double len = notes[i].value * kTick;
        EXPECT_NEAR(len, static_cast<double>(off->offset - p.offset), 10 * kTick) << "length " << i;
        length.Add(len - static_cast<double>(off->offset - p.offset));
    }
    std::printf("[ figures  ] zavtool record, onsets from the first: %s; lengths: %s "
                "(a tick is 500 µs)\n",
                onset.Say().c_str(), length.Say().c_str());
}

} // namespace
