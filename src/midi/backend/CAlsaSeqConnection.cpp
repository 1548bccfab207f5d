/*
 * Sends and receives MIDI through sequencer clients of this program's own. The output client turns
 * raw bytes into sequencer events with EncodeAlsaEvents. When a queue could be made, it schedules
 * each event at the queue time that CAlsaQueueClock derives from the steady play clock; otherwise
 * events go out direct. The input client runs a reader thread that polls the sequencer and an
 * eventfd, decodes events back to bytes, reassembles system exclusive messages with
 * CAlsaSysExPieces, and maps queue timestamps to steady time. Both clients re-read the queue clock
 * through ReadQueue about once a second.
 */
#include "midi/backend/CAlsaSeqConnection.h"

#include "midi/CSteadyPlayClock.h"
#include "midi/backend/CRtMidiBackend.h"
#include "util/Tr.h"

#include <alsa/asoundlib.h>

#include <chrono>
#include <thread>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace {

// Fractions of a microsecond in tv_nsec are dropped.
int64_t Micros(const snd_seq_real_time_t& t) {
    return int64_t{t.tv_sec} * 1'000'000 + t.tv_nsec / 1000;
}

snd_seq_real_time_t RealTime(int64_t micros) {
    // Negative times clamp to 0; 1'500'000 µs gives 1 s and 500'000'000 ns.
    micros = std::max<int64_t>(0, micros);
    snd_seq_real_time_t t{};
    t.tv_sec = static_cast<unsigned>(micros / 1'000'000);
    t.tv_nsec = static_cast<unsigned>(micros % 1'000'000 * 1000);
    return t;
}

// The finest period the sequencer's queue timer takes (160 µs); its default,
// 1 ms, lets every message arrive up to a millisecond after its time.
constexpr unsigned kQueueTimerHz = 6250;

// A queue of ours on the high-resolution timer where the kernel has one (the
// system timer may tick only every few milliseconds). `fine`: also at the
// finest period, for a queue that delivers (stamps read the time between
// periods anyway). -1 when none can be had.
int MakeQueue(snd_seq_t* seq, bool fine) {
    // The queue is freed below if it cannot be started; otherwise it lives as long as the client.
    const int queue = snd_seq_alloc_named_queue(seq, CRtMidiBackend::kClientName);
    if (queue < 0)
        return -1;
    snd_seq_queue_timer_t* timer = nullptr;
    snd_timer_id_t* id = nullptr;
    // If any allocation or query fails, the timer choice is skipped and the queue keeps its
    // default timer.
    if (snd_seq_queue_timer_malloc(&timer) == 0 && snd_timer_id_malloc(&id) == 0 &&
        snd_seq_get_queue_timer(seq, queue, timer) == 0) {
        snd_timer_id_set_class(id, SND_TIMER_CLASS_GLOBAL);
        snd_timer_id_set_sclass(id, SND_TIMER_SCLASS_NONE);
        snd_timer_id_set_card(id, -1);
        snd_timer_id_set_device(id, SND_TIMER_GLOBAL_HRTIMER);
        snd_timer_id_set_subdevice(id, 0);
        snd_seq_queue_timer_set_id(timer, id);
        if (fine)
            snd_seq_queue_timer_set_resolution(timer, kQueueTimerHz);
        // Refused, or no such timer: the kernel keeps (or falls back to) its default.
        snd_seq_set_queue_timer(seq, queue, timer);
    }
    if (id)
        snd_timer_id_free(id);
    if (timer)
        snd_seq_queue_timer_free(timer);
    // The start takes effect only once it has been drained to the sequencer; if either step fails,
    // the queue is freed and -1 returned.
    if (snd_seq_start_queue(seq, queue, nullptr) < 0 || snd_seq_drain_output(seq) < 0) {
        snd_seq_free_queue(seq, queue);
        return -1;
    }
    return queue;
}

// Reads the queue's real time between two readings of the steady clock, a
// few times, and keeps the reading taken in the shortest span: a thread
// preempted inside one (or a first call that faults pages in) would
// otherwise shift every time mapped until the next reading by half its span.
bool ReadQueue(snd_seq_t* seq, int queue, CAlsaQueueClock& clock) {
    // On the stack: the timer thread syncs while playing.
    snd_seq_queue_status_t* status = nullptr;
    // alloca places the status in this stack frame, so it is released on return without a free
    // call.
    snd_seq_queue_status_alloca(&status);
    int64_t bestSpan = -1, bestSteady = 0, bestQueue = 0;
    // Tries at most five times, and stops early at a span of 20 µs or less.
    for (int i = 0; i < 5; ++i) {
        const int64_t before = CSteadyPlayClock::Now();
        if (snd_seq_get_queue_status(seq, queue, status) != 0)
            break;
        const int64_t after = CSteadyPlayClock::Now();
        if (bestSpan < 0 || after - before < bestSpan) {
            bestSpan = after - before;
            // The steady time is the midpoint of the two readings: before 1000 and after 1040 give
            // 1020.
            bestSteady = before + (after - before) / 2;
            bestQueue = Micros(*snd_seq_queue_status_get_real_time(status));
        }
        if (bestSpan <= 20)
            break;
    }
    // Even the first status read failed: the clock is left untouched and false is returned.
    if (bestSpan < 0)
        return false;
    clock.Sync(bestSteady, bestQueue);
    return true;
}

// Counts the events the queue still holds. It also returns 0 when the status cannot be read, which
// ends the destructor's wait.
int PendingEvents(snd_seq_t* seq, int queue) {
    snd_seq_queue_status_t* status = nullptr;
    if (snd_seq_queue_status_malloc(&status) != 0)
        return 0;
    const int events = snd_seq_get_queue_status(seq, queue, status) == 0
                           ? snd_seq_queue_status_get_events(status)
                           : 0;
    snd_seq_queue_status_free(status);
    return events;
}

} // namespace

bool CAlsaSysExPieces::Add(std::span<const uint8_t> piece, int64_t stamp) {
    // A message completed by the previous call is discarded at the start of the next one, so Whole
    // stays readable until then.
    if (m_done) {
        m_bytes.clear();
        m_done = false;
    }
    if (piece.empty())
        return false;
    // A piece that starts with F0 begins a new message and sets its stamp. A piece without F0,
    // with nothing collected before it, is dropped.
    if (piece.front() == 0xF0) {
        m_bytes.clear();
        m_stamp = stamp;
    } else if (m_bytes.empty()) {
        return false;
    }
    // A message over kMaxBytes is discarded, and its later pieces are then dropped because nothing
    // collected comes before them.
    if (m_bytes.size() + piece.size() > kMaxBytes) {
        m_bytes.clear();
        return false;
    }
    m_bytes.insert(m_bytes.end(), piece.begin(), piece.end());
    // The message is complete when the collected bytes end in F7.
    m_done = m_bytes.back() == 0xF7;
    return m_done;
}

bool EncodeAlsaEvents(snd_midi_event_t* encoder, std::span<const uint8_t> bytes,
                      const std::function<void(snd_seq_event_t&)>& emit) {
    // Resets the encoder so that a partial message from the previous call does not carry over.
    snd_midi_event_reset_encode(encoder);
    bool any = false;
    std::size_t done = 0;
    while (done < bytes.size()) {
        snd_seq_event_t ev;
        snd_seq_ev_clear(&ev);
        const long used = snd_midi_event_encode(encoder, bytes.data() + done,
                                                static_cast<long>(bytes.size() - done), &ev);
        // The encoder took nothing or failed, and the rest of the bytes is given up.
        if (used <= 0)
            break;
        done += static_cast<std::size_t>(used);
        // A partial message yields no event yet; only complete events are emitted.
        if (ev.type != SND_SEQ_EVENT_NONE) {
            emit(ev);
            any = true;
        }
    }
    return any;
}

long DecodeAlsaEvent(snd_midi_event_t* decoder, const snd_seq_event_t& event, uint8_t* to,
                     long room) {
    const long n = snd_midi_event_decode(decoder, to, room, &event);
    // An error counts as 0 bytes, which the reader skips.
    return n > 0 ? n : 0;
}

std::unique_ptr<CAlsaSeqOutConnection> CAlsaSeqOutConnection::Open(int client, int port,
                                                                   std::string& error) {
    // Every failure path returns nullptr, and the unique_ptr's destructor then frees what was
    // already opened.
    std::unique_ptr<CAlsaSeqOutConnection> c(new CAlsaSeqOutConnection);
    // Opened in blocking mode (0), unlike the nonblocking input client.
    if (snd_seq_open(&c->m_seq, "default", SND_SEQ_OPEN_OUTPUT, 0) < 0) {
        c->m_seq = nullptr;
        error = Tr("CAlsaSeqConnection", "ALSA を使えません");
        return nullptr;
    }
    snd_seq_set_client_name(c->m_seq, CRtMidiBackend::kClientName);
    // Room for a dense passage sent ahead.
    snd_seq_set_client_pool_output(c->m_seq, 2000);
    // A long system exclusive message goes out in pieces of this size.
    if (snd_midi_event_new(256, &c->m_encoder) < 0) {
        c->m_encoder = nullptr;
        error = Tr("CAlsaSeqConnection", "ALSA を使えません");
        return nullptr;
    }
    // Readable and subscribable, so the subscription below can carry events from this port to the
    // device.
    c->m_port = snd_seq_create_simple_port(
        c->m_seq, "Out", SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ,
        SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
    if (c->m_port < 0) {
        error = Tr("CAlsaSeqConnection", "ポートを開けません");
        return nullptr;
    }
    // Subscribes the device's port to ours, so events sent to subscribers reach it.
    if (snd_seq_connect_to(c->m_seq, c->m_port, client, port) < 0) {
        error = Tr("CAlsaSeqConnection", "ポートを開けません (接続できません)");
        return nullptr;
    }
    return c;
}

void CAlsaSeqOutConnection::EnableScheduling() {
    // Runs at most once: a queue already made, or a failure already noted, ends it.
    if (m_queue >= 0 || !m_notice.empty())
        return;
    m_queue = MakeQueue(m_seq, true);
    // A queue that cannot be read is freed, and sending falls back to direct output, with m_notice
    // saying why.
    if (m_queue < 0 || !ReadQueue(m_seq, m_queue, m_clock)) {
        if (m_queue >= 0)
            snd_seq_free_queue(m_seq, m_queue);
        m_queue = -1;
        m_notice = Tr("CAlsaSeqConnection", "ALSA のキューを作れないため、予約せずに直接送ります");
    }
}

CAlsaSeqOutConnection::~CAlsaSeqOutConnection() {
    // Waits only when a queue exists and something was sent, for up to 300 ms, checking every
    // millisecond.
    if (m_seq && m_queue >= 0 && m_sent) {
        // Closing drops what the queue still holds: let the last messages
        // (the reset at stop) go first, for a bounded time.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
        while (PendingEvents(m_seq, m_queue) > 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (m_encoder)
        snd_midi_event_free(m_encoder);
    if (m_seq)
        snd_seq_close(m_seq);
}

void CAlsaSeqOutConnection::SyncClock() {
    // A failed read keeps the offset from before.
    ReadQueue(m_seq, m_queue, m_clock);
}

bool CAlsaSeqOutConnection::SendAt(std::span<const uint8_t> bytes, int64_t dueMicros) {
    if (bytes.empty())
        return false;
    // Set before any failure, so the destructor waits on the queue even when this send fails.
    m_sent = true;
    snd_seq_real_time_t when{};
    if (m_queue >= 0) {
        const int64_t now = CSteadyPlayClock::Now();
        // Re-reads the queue at most about once a second, on the sending thread.
        if (m_clock.WantsSync(now))
            SyncClock();
        // Without a queue, `when` stays zero and is not used.
        when = RealTime(m_clock.Schedule(dueMicros, now));
    }
    struct Sending {
        CAlsaSeqOutConnection* self;
        snd_seq_real_time_t when;
        int result;
    } sending{this, when, 0};
    // One pointer captured: the function keeps it in place, nothing is
    // allocated on the timer thread.
    const bool encoded = EncodeAlsaEvents(m_encoder, bytes, [s = &sending](snd_seq_event_t& ev) {
        snd_seq_ev_set_source(&ev, s->self->m_port);
        snd_seq_ev_set_subs(&ev);
        // Scheduled at an absolute real time (the 0 means not relative); without a queue the event
        // goes out direct.
        if (s->self->m_queue >= 0)
            snd_seq_ev_schedule_real(&ev, s->self->m_queue, 0, &s->when);
        else
            snd_seq_ev_set_direct(&ev);
        // After the first failed output the remaining events are skipped, and that error is
        // reported.
        if (s->result >= 0)
            s->result = snd_seq_event_output(s->self->m_seq, &ev);
    });
    int result = sending.result;
    // No event could be made from the bytes, such as data with no status byte, so nothing was
    // sent.
    if (!encoded) {
        m_error = Tr("CAlsaSeqConnection", "MIDI メッセージではありません");
        return false;
    }
    // Output only buffers events; draining passes them to the sequencer.
    if (result >= 0)
        result = snd_seq_drain_output(m_seq);
    if (result < 0) {
        m_error = std::string(Tr("CAlsaSeqConnection", "ALSA: 送信できません (")) +
                  snd_strerror(result) + ")";
        return false;
    }
    return true;
}

std::unique_ptr<CAlsaSeqInConnection>
CAlsaSeqInConnection::Open(int client, int port, MidiInputHandler handler, std::string& error) {
    std::unique_ptr<CAlsaSeqInConnection> c(new CAlsaSeqInConnection);
    // The handler is set before the reader thread starts, and it is called on that thread.
    c->m_handler = std::move(handler);
    // Nonblocking, so snd_seq_event_input returns once nothing is left and the reader goes back to
    // poll.
    if (snd_seq_open(&c->m_seq, "default", SND_SEQ_OPEN_DUPLEX, SND_SEQ_NONBLOCK) < 0) {
        c->m_seq = nullptr;
        error = Tr("CAlsaSeqConnection", "ALSA を使えません");
        return nullptr;
    }
    snd_seq_set_client_name(c->m_seq, CRtMidiBackend::kClientName);
    if (snd_midi_event_new(256, &c->m_decoder) < 0) {
        c->m_decoder = nullptr;
        error = Tr("CAlsaSeqConnection", "ALSA を使えません");
        return nullptr;
    }
    // Every decoded message carries its own status byte instead of relying on running status.
    snd_midi_event_no_status(c->m_decoder, 1);
    c->m_queue = MakeQueue(c->m_seq, false);
    // A queue that was made but cannot be read is dropped; with no queue, events are stamped with
    // the steady clock when they are read.
    if (c->m_queue >= 0 && !ReadQueue(c->m_seq, c->m_queue, c->m_clock)) {
        snd_seq_free_queue(c->m_seq, c->m_queue);
        c->m_queue = -1; // stamped on arrival instead
    }
    snd_seq_port_info_t* info = nullptr;
    if (snd_seq_port_info_malloc(&info) != 0) {
        error = Tr("CAlsaSeqConnection", "ALSA を使えません");
        return nullptr;
    }
    snd_seq_port_info_set_name(info, "In");
    snd_seq_port_info_set_capability(info, SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE);
    snd_seq_port_info_set_type(info,
                               SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
    // With a queue, the kernel stamps each incoming event with the queue's real time.
    if (c->m_queue >= 0) {
        snd_seq_port_info_set_timestamping(info, 1);
        snd_seq_port_info_set_timestamp_real(info, 1);
        snd_seq_port_info_set_timestamp_queue(info, c->m_queue);
    }
    const int made = snd_seq_create_port(c->m_seq, info);
    // Reads back the port number the kernel assigned.
    c->m_port = snd_seq_port_info_get_port(info);
    snd_seq_port_info_free(info);
    if (made < 0) {
        error = Tr("CAlsaSeqConnection", "ポートを開けません");
        return nullptr;
    }
    if (snd_seq_connect_from(c->m_seq, c->m_port, client, port) < 0) {
        error = Tr("CAlsaSeqConnection", "ポートを開けません (接続できません)");
        return nullptr;
    }
    c->m_wake = eventfd(0, EFD_CLOEXEC);
    if (c->m_wake < 0) {
        error = Tr("CAlsaSeqConnection", "ポートを開けません");
        return nullptr;
    }
    // The thread gets the raw pointer; the destructor joins it before freeing the members it uses.
    c->m_reader = std::thread([raw = c.get()] { raw->Read(); });
    return c;
}

CAlsaSeqInConnection::~CAlsaSeqInConnection() {
    if (m_reader.joinable()) {
        // Writing to the eventfd wakes the reader's poll, and the reader returns.
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = write(m_wake, &one, sizeof one);
        m_reader.join();
    }
    if (m_wake >= 0)
        close(m_wake);
    if (m_decoder)
        snd_midi_event_free(m_decoder);
    if (m_seq)
        snd_seq_close(m_seq);
}

void CAlsaSeqInConnection::Read() {
    const int count = snd_seq_poll_descriptors_count(m_seq, POLLIN);
    // Slot 0 holds the eventfd; the sequencer's descriptors follow it.
    std::vector<pollfd> fds(static_cast<std::size_t>(std::max(0, count)) + 1);
    fds[0] = {m_wake, POLLIN, 0};
    snd_seq_poll_descriptors(m_seq, fds.data() + 1, static_cast<unsigned>(count), POLLIN);
    uint8_t bytes[256];
    CAlsaSysExPieces sysex;
    // Gives the steady time of reading, or, for an event our queue stamped in real time, its queue
    // time mapped to steady time.
    const auto stampOf = [this](const snd_seq_event_t& ev) {
        int64_t stamp = CSteadyPlayClock::Now();
        if (m_queue >= 0 && ev.queue == m_queue &&
            (ev.flags & SND_SEQ_TIME_STAMP_MASK) == SND_SEQ_TIME_STAMP_REAL) {
            if (m_clock.WantsSync(stamp))
                ReadQueue(m_seq, m_queue, m_clock);
            stamp = m_clock.ToSteady(Micros(ev.time.time));
        }
        return stamp;
    };
    while (true) {
        // A poll error other than an interruption ends the thread.
        if (poll(fds.data(), fds.size(), -1) < 0 && errno != EINTR)
            return;
        // The wake signal is checked before reading, so no more events are delivered once the
        // destructor asks the thread to stop.
        if (fds[0].revents & POLLIN)
            return;
        snd_seq_event_t* ev = nullptr;
        // Drains every event available; nonblocking input returns an error when none is left.
        while (snd_seq_event_input(m_seq, &ev) >= 0 && ev) {
            if (ev->type == SND_SEQ_EVENT_SYSEX) {
                // A null data pointer makes an empty piece, which Add rejects.
                const std::span<const uint8_t> piece(static_cast<const uint8_t*>(ev->data.ext.ptr),
                                                     ev->data.ext.ptr ? ev->data.ext.len : 0);
                // A whole message carries the stamp of its first piece.
                if (sysex.Add(piece, stampOf(*ev)) && m_handler)
                    m_handler(sysex.Whole(), sysex.Stamp());
                continue;
            }
            // An event that does not fit in the 256 bytes, or has no byte form, decodes to 0 and
            // is skipped.
            const long n = DecodeAlsaEvent(m_decoder, *ev, bytes, sizeof bytes);
            if (n <= 0)
                continue;
            const int64_t stamp = stampOf(*ev);
            if (m_handler)
                m_handler(std::span<const uint8_t>(bytes, static_cast<std::size_t>(n)), stamp);
        }
    }
}
