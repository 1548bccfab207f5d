/*
 * Keeps one process-wide JACK client, shared by every connection and made again once the server is
 * lost. Ports are registered under m_mutex and published in fixed atomic tables that the realtime
 * Process callback scans each cycle. Outgoing messages queue in per-port rings with a due time
 * that m_map turns into a frame offset. Incoming events are stamped and pushed into rings that a
 * reader thread drains into the handlers. Closing removes a port from its table and then waits,
 * using the m_entered/m_left cycle counters, for every cycle that may have seen it before
 * unregistering.
 */
#include "midi/backend/CJackClient.h"

#include "midi/CSteadyPlayClock.h"
#include "midi/backend/CRtMidiBackend.h"
#include "util/Tr.h"

#include <jack/jack.h>
#include <jack/midiport.h>

#include <algorithm>
#include <chrono>

#include <time.h>

namespace {

std::mutex g_mutex;
std::weak_ptr<CJackClient> g_client;

// Takes the first empty slot and returns false when the table is full. The load-then-store is not
// atomic, so callers hold m_mutex.
template <class Port, std::size_t N>
bool Insert(std::array<std::atomic<Port*>, N>& table, Port* port) {
    for (auto& slot : table)
        if (!slot.load()) {
            slot.store(port);
            return true;
        }
    return false;
}

// Clears every slot holding `port`. The realtime side may still be using it until WaitOutOfProcess
// returns.
template <class Port, std::size_t N>
void Remove(std::array<std::atomic<Port*>, N>& table, Port* port) {
    for (auto& slot : table)
        if (slot.load() == port)
            slot.store(nullptr);
}

} // namespace

// Under g_mutex, so concurrent callers share one client. A lost client is replaced. On failure
// g_client is left as it was and null is returned. The weak_ptr means the client dies with its
// last connection.
std::shared_ptr<CJackClient> CJackClient::Get(std::string& error) {
    std::lock_guard lock(g_mutex);
    std::shared_ptr<CJackClient> client = g_client.lock();
    if (client && !client->IsLost())
        return client;
    client.reset(new CJackClient);
    if (!client->Open(error))
        return nullptr;
    g_client = client;
    return client;
}

// The callbacks are set before jack_activate, so the first cycle already finds them. On activation
// failure m_client stays set and the destructor closes it.
bool CJackClient::Open(std::string& error) {
    jack_status_t status{};
    m_client = jack_client_open(CRtMidiBackend::kClientName, JackNoStartServer, &status);
    if (!m_client) {
        error = Tr("CJackClient", "JACK を使えません");
        return false;
    }
    // Used to turn frames into microseconds and to size the idle gap in Process.
    m_rate = jack_get_sample_rate(m_client);
    jack_set_process_callback(m_client, &CJackClient::Process, this);
    jack_set_xrun_callback(m_client, &CJackClient::OnXrun, this);
    jack_on_shutdown(m_client, &CJackClient::OnShutdown, this);
    if (jack_activate(m_client) != 0) {
        error = Tr("CJackClient", "JACK を使えません (クライアントを開始できません)");
        return false;
    }
    return true;
}

// The reader stops before the client closes, and closing the client ends the callbacks.
CJackClient::~CJackClient() {
    m_stopReader = true;
    if (m_reader.joinable())
        m_reader.join();
    if (m_client)
        jack_client_close(m_client);
}

// Picks the lowest free name: with "Out" and "Out 3" taken it gives "Out 2". The name is reserved
// in m_portNames, so callers erase it on failure.
std::string CJackClient::NewPortName(const char* base) {
    std::string name = base;
    for (int n = 2; m_portNames.count(name); ++n)
        name = std::string(base) + " " + std::to_string(n);
    m_portNames.insert(name);
    return name;
}

// EEXIST, an existing connection, counts as success. The port enters m_outs last, so Process only
// ever sees a connected port. A full table undoes the registration.
std::unique_ptr<CJackClient::OutPort> CJackClient::OpenOutput(const std::string& target,
                                                              std::string& error) {
    std::lock_guard lock(m_mutex);
    auto port = std::make_unique<OutPort>();
    const std::string name = NewPortName("Out");
    port->port =
        jack_port_register(m_client, name.c_str(), JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
    if (!port->port) {
        m_portNames.erase(name);
        error = Tr("CJackClient", "ポートを開けません");
        return nullptr;
    }
    const int connected = jack_connect(m_client, jack_port_name(port->port), target.c_str());
    if ((connected != 0 && connected != EEXIST) || !Insert(m_outs, port.get())) {
        jack_port_unregister(m_client, port->port);
        m_portNames.erase(name);
        error = Tr("CJackClient", "ポートを開けません (接続できません)");
        return nullptr;
    }
    return port;
}

std::unique_ptr<CJackClient::InPort>
CJackClient::OpenInput(const std::string& source, MidiInputHandler handler, std::string& error) {
    std::lock_guard lock(m_mutex);
    auto port = std::make_unique<InPort>();
    port->handler = std::move(handler);
    const std::string name = NewPortName("In");
    port->port =
        jack_port_register(m_client, name.c_str(), JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
    if (!port->port) {
        m_portNames.erase(name);
        error = Tr("CJackClient", "ポートを開けません");
        return nullptr;
    }
    const int connected = jack_connect(m_client, source.c_str(), jack_port_name(port->port));
    if (connected != 0 && connected != EEXIST) {
        jack_port_unregister(m_client, port->port);
        m_portNames.erase(name);
        error = Tr("CJackClient", "ポートを開けません (接続できません)");
        return nullptr;
    }
    // Started once, by the first input port that connects, and kept running until the destructor.
    if (!m_reader.joinable())
        m_reader = std::thread([this] { ReadInput(); });
    if (!Insert(m_ins, port.get())) {
        jack_port_unregister(m_client, port->port);
        m_portNames.erase(name);
        error = Tr("CJackClient", "ポートを開けません");
        return nullptr;
    }
    return port;
}

// `source` is stored as a pointer and must outlive the AudioOut. Registering either port or the
// table insert can fail, and any of these undoes both ports and both names.
std::unique_ptr<CJackClient::AudioOut>
CJackClient::OpenAudio(CJackAudioSource& source, const char* base, std::string& error) {
    std::lock_guard lock(m_mutex);
    auto audio = std::make_unique<AudioOut>();
    audio->source = &source;
    const std::string left = NewPortName((std::string(base) + " L").c_str());
    const std::string right = NewPortName((std::string(base) + " R").c_str());
    audio->left =
        jack_port_register(m_client, left.c_str(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
    audio->right =
        jack_port_register(m_client, right.c_str(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
    if (!audio->left || !audio->right || !Insert(m_audio, audio.get())) {
        for (jack_port_t* port : {audio->left, audio->right})
            if (port)
                jack_port_unregister(m_client, port);
        m_portNames.erase(left);
        m_portNames.erase(right);
        error = Tr("CJackClient", "音声を出力できません (JACK のポートを作れません)");
        return nullptr;
    }
    // As a player of its own would: straight to the speakers. Connections
    // refused (none there, a server without playback) leave it unconnected.
    const char** playback = jack_get_ports(m_client, nullptr, JACK_DEFAULT_AUDIO_TYPE,
                                           JackPortIsPhysical | JackPortIsInput);
    if (playback && playback[0]) {
        jack_connect(m_client, jack_port_name(audio->left), playback[0]);
        // With only one physical playback port, both channels go to it.
        jack_connect(m_client, jack_port_name(audio->right),
                     playback[1] ? playback[1] : playback[0]);
    }
    if (playback)
        jack_free(playback);
    return audio;
}

// Takes a snapshot of the cycles begun so far, then waits until the last finished cycle reaches
// it, giving up after 2 s or when the server is lost. Callers must first remove the port from its
// table.
void CJackClient::WaitOutOfProcess() {
    // A callback that began before the port left the table may still use it.
    const uint64_t entered = m_entered.load();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (m_left.load() < entered && !IsLost() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::microseconds(200));
}

// Null is ignored. The order is removal, then waiting, then unregistering, so no cycle touches an
// unregistered port. jack_port_short_name gives the name without the client prefix, as NewPortName
// stored it.
void CJackClient::Close(std::unique_ptr<OutPort> port) {
    if (!port)
        return;
    std::lock_guard lock(m_mutex);
    Remove(m_outs, port.get());
    WaitOutOfProcess();
    m_portNames.erase(jack_port_short_name(port->port));
    jack_port_unregister(m_client, port->port);
}

void CJackClient::Close(std::unique_ptr<AudioOut> audio) {
    if (!audio)
        return;
    std::lock_guard lock(m_mutex);
    Remove(m_audio, audio.get());
    WaitOutOfProcess();
    for (jack_port_t* port : {audio->left, audio->right}) {
        m_portNames.erase(jack_port_short_name(port));
        jack_port_unregister(m_client, port);
    }
}

void CJackClient::Close(std::unique_ptr<InPort> port) {
    if (!port)
        return;
    std::lock_guard lock(m_mutex);
    Remove(m_ins, port.get());
    // Waiting on the cycles first: a port out of the table and out of every cycle gets no further
    // pushes, and after the mutex below it gets no further reads.
    WaitOutOfProcess();
    {
        // The reader has let go of it (and its handler has returned).
        std::lock_guard reading(m_inputMutex);
    }
    m_portNames.erase(jack_port_short_name(port->port));
    jack_port_unregister(m_client, port->port);
}

// Only pushes into the port's ring, and does not call JACK. The realtime Process pops it. It fails
// when the server is lost or the ring is full.
bool CJackClient::Send(OutPort& port, std::span<const uint8_t> bytes, int64_t dueMicros,
                       std::string& error) {
    if (IsLost()) {
        error = Tr("CJackClient", "JACK サーバーが止まりました");
        return false;
    }
    if (!port.ring.Push(dueMicros, bytes)) {
        error = Tr("CJackClient", "JACK: 送信待ちのメッセージが多すぎます");
        return false;
    }
    return true;
}

// Example: with the last message taken in cycle 7, the port is drained once m_left reaches 8.
bool CJackClient::IsDrained(const OutPort& port) const {
    // The cycle after the one that took the last message has finished, so
    // the receiving client has read it too.
    return port.ring.Empty() && m_left.load() > port.lastTaken.load();
}

// Uses the same direction rule as CJackBackend::ListDevices: inputs list JACK output ports.
std::vector<std::string> CJackClient::ListPorts(bool input) {
    std::vector<std::string> names;
    const char** ports = jack_get_ports(m_client, nullptr, JACK_DEFAULT_MIDI_TYPE,
                                        input ? JackPortIsOutput : JackPortIsInput);
    for (const char** p = ports; p && *p; ++p)
        names.emplace_back(*p);
    if (ports)
        jack_free(ports);
    return names;
}

// Each pass holds m_inputMutex while draining every input ring, so handlers run on this thread
// with it held. That lets Close(InPort) wait for them.
void CJackClient::ReadInput() {
    while (!m_stopReader.load()) {
        {
            std::lock_guard lock(m_inputMutex);
            for (auto& slot : m_ins) {
                InPort* port = slot.load();
                if (!port)
                    continue;
                int64_t stamp = 0;
                std::size_t length = 0;
                while (port->ring.Peek(stamp, length)) {
                    // Pop copies the bytes into the port's own message buffer, which the span
                    // passed to the handler points at.
                    port->ring.Pop(port->message.data());
                    if (port->handler)
                        port->handler(std::span<const uint8_t>(port->message.data(), length),
                                      stamp);
                }
            }
        }
        // A millisecond: well under a JACK period, and thru goes out in the
        // next cycle anyway.
        const timespec pause{0, 1'000'000};
        nanosleep(&pause, nullptr);
    }
}

// Runs on JACK's realtime thread. m_entered rises before any table is read and m_left is stored
// after the last, which brackets every use of a port.
int CJackClient::Process(uint32_t frames, void* arg) {
    auto* self = static_cast<CJackClient*>(arg);
    const uint64_t cycle = self->m_entered.fetch_add(1) + 1;
    jack_nframes_t startFrame = 0;
    jack_time_t startMicros = 0, nextMicros = 0;
    float periodMicros = 0;
    if (jack_get_cycle_times(self->m_client, &startFrame, &startMicros, &nextMicros,
                             &periodMicros) == 0) {
        // JACK keeps its own clock (not the steady one, and not at its rate
        // exactly): compare the two now, from readings close together.
        const int64_t before = CSteadyPlayClock::Now();
        const auto jackNow = static_cast<int64_t>(jack_get_time());
        const int64_t after = CSteadyPlayClock::Now();
        // A reading pair less than 20 apart is trusted. The first offset is taken whatever the
        // gap. Example: before 1000, after 1010 and jackNow 500 give an offset of 505.
        if (after - before < 20 || self->m_clockOffset == 0)
            self->m_clockOffset = (before + after) / 2 - jackNow;
        // Quiet for longer than any rest within a phrase.
        const bool idle =
            self->m_map.GetCycleStart() - self->m_lastSent > 2 * static_cast<int64_t>(self->m_rate);
        self->m_map.Cycle(startFrame, static_cast<int64_t>(startMicros) + self->m_clockOffset,
                          frames, self->m_rate, idle);
        // Example: 256 frames at 48000 Hz give 5333 µs, rounded down.
        if (self->m_rate > 0)
            self->m_cycleMicros.store(int64_t{frames} * 1'000'000 / self->m_rate,
                                      std::memory_order_relaxed);
    }
    for (auto& slot : self->m_outs)
        if (OutPort* port = slot.load(std::memory_order_acquire)) {
            self->ProcessOutput(*port, frames);
            // Messages still waiting for a later cycle count as activity, so the client is not
            // reported idle while they wait.
            if (!port->ring.Empty())
                self->m_lastSent = self->m_map.GetCycleStart();
        }
    for (auto& slot : self->m_ins)
        if (InPort* port = slot.load(std::memory_order_acquire))
            self->ProcessInput(*port, frames);
    for (auto& slot : self->m_audio)
        if (AudioOut* audio = slot.load(std::memory_order_acquire)) {
            auto* left = static_cast<float*>(jack_port_get_buffer(audio->left, frames));
            auto* right = static_cast<float*>(jack_port_get_buffer(audio->right, frames));
            if (audio->source->Render(left, right, frames, self->m_map))
                self->m_lastSent = self->m_map.GetCycleStart();
        }
    self->m_left.store(cycle);
    return 0;
}

// JACK needs an output buffer cleared every cycle. Until m_map is ready nothing is written and
// messages stay queued.
void CJackClient::ProcessOutput(OutPort& port, uint32_t frames) {
    void* buffer = jack_port_get_buffer(port.port, frames);
    jack_midi_clear_buffer(buffer);
    if (!m_map.IsReady())
        return;
    int64_t last = 0;
    bool wrote = false;
    int64_t stamp = 0;
    std::size_t length = 0;
    while (port.ring.Peek(stamp, length)) {
        const int64_t due = m_map.OffsetOf(stamp);
        // Stops at the first message due after this cycle, so the ones behind it wait too and the
        // order they were sent in is kept.
        if (due >= frames)
            break;
        // Late ones go first; the order sent is kept.
        const int64_t offset = std::clamp<int64_t>(due, last, frames - 1);
        jack_midi_data_t* data =
            jack_midi_event_reserve(buffer, static_cast<jack_nframes_t>(offset), length);
        if (!data) {
            // Too big for any cycle: dropped rather than holding up the rest.
            if (!wrote && length > jack_midi_max_event_size(buffer)) {
                port.ring.Pop(nullptr);
                continue;
            }
            break; // the cycle is full: the next one
        }
        port.ring.Pop(data);
        last = offset;
        wrote = true;
    }
    if (wrote) {
        // m_entered equals this cycle's number here, which IsDrained compares against m_left.
        port.lastTaken.store(m_entered.load(std::memory_order_relaxed));
        m_lastSent = m_map.GetCycleStart();
    }
}

// event.time is the frame offset within the cycle, so adding the cycle start gives the absolute
// frame that MicrosAt stamps. Events are skipped while the map is not ready.
void CJackClient::ProcessInput(InPort& port, uint32_t frames) {
    void* buffer = jack_port_get_buffer(port.port, frames);
    const uint32_t count = jack_midi_get_event_count(buffer);
    for (uint32_t i = 0; i < count; ++i) {
        jack_midi_event_t event;
        if (jack_midi_event_get(&event, buffer, i) != 0 || event.size == 0 || !m_map.IsReady())
            continue;
        const int64_t stamp = m_map.MicrosAt(m_map.GetCycleStart() + event.time);
        // A full ring (nobody reading for a long while) loses the newest.
        port.ring.Push(stamp, std::span<const uint8_t>(event.buffer, event.size));
    }
}

// After this, Send fails, close-time waits end early and Get makes a new client.
void CJackClient::OnShutdown(void* self) {
    static_cast<CJackClient*>(self)->m_lost.store(true);
}

// Counts xruns for GetXruns. Returning 0 tells JACK the callback succeeded.
int CJackClient::OnXrun(void* self) {
    static_cast<CJackClient*>(self)->m_xruns.fetch_add(1, std::memory_order_relaxed);
    return 0;
}
