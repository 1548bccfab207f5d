#pragma once

#include "midi/backend/CJackTimeMap.h"
#include "midi/backend/CMessageRing.h"
#include "midi/backend/CMidiInConnection.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

typedef struct _jack_client jack_client_t;
typedef struct _jack_port jack_port_t;

// What renders audio in the process callback (ZAV Synth): it places its
// messages at the frames the client's time map gives, like a MIDI output.
class CJackAudioSource {
public:
    virtual ~CJackAudioSource() = default;
    // Process thread: `frames` frames into the two buffers (overwritten).
    // True when it applied a message in this cycle.
    virtual bool Render(float* left, float* right, uint32_t frames, const CJackTimeMap& map) = 0;
};

// ZAV's one JACK client ("ZAV"): a MIDI port of its own for each output and
// input opened, connected to the chosen port. Messages go to the process
// callback through a lock-free ring per output, stamped with their due time,
// and the callback writes each at the frame the time map gives, within its
// cycle. Input is stamped from its frame and handed to a thread of ours,
// which calls the handlers: the process callback takes no lock, allocates
// nothing and makes no system call.
//
// Shared by the connections open now; the last one to close closes it.
class CJackClient : public std::enable_shared_from_this<CJackClient> {
public:
    struct OutPort {
        jack_port_t* port = nullptr;
        // Room for a couple of seconds of a dense song sent ahead.
        CMessageRing ring{std::size_t{1} << 18};
        std::atomic<uint64_t> lastTaken{0}; // the cycle that took the last record
    };
    struct InPort {
        jack_port_t* port = nullptr;
        CMessageRing ring{std::size_t{1} << 16};
        MidiInputHandler handler;
        std::vector<uint8_t> message = std::vector<uint8_t>(0x10000);
    };

    struct AudioOut {
        jack_port_t* left = nullptr;
        jack_port_t* right = nullptr;
        CJackAudioSource* source = nullptr;
    };

    // The client of the running server (made when none is open). Null and a
    // reason when there is no server.
    static std::shared_ptr<CJackClient> Get(std::string& error);
    ~CJackClient();
    CJackClient(const CJackClient&) = delete;
    CJackClient& operator=(const CJackClient&) = delete;

    // A port of ours connected to `target` (a full JACK port name).
    std::unique_ptr<OutPort> OpenOutput(const std::string& target, std::string& error);
    std::unique_ptr<InPort> OpenInput(const std::string& source, MidiInputHandler handler,
                                      std::string& error);
    // Two audio ports "<base> L" and "<base> R" rendered by `source`,
    // connected to the first two physical playback ports when there are any.
    std::unique_ptr<AudioOut> OpenAudio(CJackAudioSource& source, const char* base,
                                        std::string& error);
    // Removes the port from the process callback, waits until it is no longer
    // used there, and unregisters it.
    void Close(std::unique_ptr<OutPort> port);
    void Close(std::unique_ptr<InPort> port);
    void Close(std::unique_ptr<AudioOut> audio);

    // Producer side of an output (one thread at a time). `dueMicros` 0: now.
    bool Send(OutPort& port, std::span<const uint8_t> bytes, int64_t dueMicros, std::string& error);
    // True when everything sent through the port has been written to a cycle
    // that the server has finished.
    bool IsDrained(const OutPort& port) const;

    // The server went away (it stopped, or threw us out).
    bool IsLost() const { return m_lost.load(std::memory_order_relaxed); }
    // Cycles the server missed (xruns) since the client opened.
    uint64_t GetXruns() const { return m_xruns.load(std::memory_order_relaxed); }
    uint32_t GetRate() const { return m_rate; }
    // The length of a cycle, microseconds (0 before the first cycle).
    int64_t GetCycleMicros() const { return m_cycleMicros.load(std::memory_order_relaxed); }
    // Ports of other clients, of MIDI type, that we can send to (or receive from).
    std::vector<std::string> ListPorts(bool input);

private:
    CJackClient() = default;
    bool Open(std::string& error);
    std::string NewPortName(const char* base);
    void WaitOutOfProcess();
    void ReadInput();

    static int Process(uint32_t frames, void* self);
    void ProcessOutput(OutPort& port, uint32_t frames);
    void ProcessInput(InPort& port, uint32_t frames);
    static void OnShutdown(void* self);
    static int OnXrun(void* self);

    static constexpr std::size_t kMaxPorts = 128;

    jack_client_t* m_client = nullptr;
    uint32_t m_rate = 0;
    std::array<std::atomic<OutPort*>, kMaxPorts> m_outs{};
    std::array<std::atomic<InPort*>, kMaxPorts> m_ins{};
    std::array<std::atomic<AudioOut*>, 4> m_audio{};
    // Process thread only.
    CJackTimeMap m_map;
    int64_t m_clockOffset = 0; // steady clock minus JACK's clock, µs
    int64_t m_lastSent = 0;    // cycle start of the last cycle that wrote something
    // Entered/left counts of the process callback: a port taken out of the
    // tables is free once the callback that might have seen it has returned.
    std::atomic<uint64_t> m_entered{0};
    std::atomic<uint64_t> m_left{0};
    std::atomic<bool> m_lost{false};
    std::atomic<uint64_t> m_xruns{0};
    std::atomic<int64_t> m_cycleMicros{0};

    std::mutex m_mutex; // port names and tables, on the opening threads
    std::set<std::string> m_portNames;
    // Input handlers run on this thread.
    std::mutex m_inputMutex;
    std::thread m_reader;
    std::atomic<bool> m_stopReader{false};
};
