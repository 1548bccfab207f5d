#pragma once

#include "midi/backend/CAlsaQueueClock.h"
#include "midi/backend/CMidiInConnection.h"
#include "midi/backend/CMidiOutConnection.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <thread>
#include <vector>

typedef struct _snd_seq snd_seq_t;
typedef struct snd_midi_event snd_midi_event_t;
typedef struct snd_seq_event snd_seq_event_t;

// A system exclusive message as the sequencer delivers it, in events of a
// few hundred bytes each, put together again. A piece without a start
// before it is dropped, and so is a message longer than any device sends (a
// broken stream).
class CAlsaSysExPieces {
public:
    static constexpr std::size_t kMaxBytes = std::size_t{1} << 20;
    // Adds one event's bytes, stamped when it arrived; true when they end a
    // message, which Whole() and Stamp() (its first piece's) then give.
    bool Add(std::span<const uint8_t> piece, int64_t stamp);
    std::span<const uint8_t> Whole() const { return m_bytes; }
    int64_t Stamp() const { return m_stamp; }

private:
    std::vector<uint8_t> m_bytes;
    int64_t m_stamp = 0;
    bool m_done = false;
};

// Cuts one complete MIDI message into sequencer events (a long system
// exclusive message into several) and hands each to `emit`, which must use
// it before returning. False when the bytes are no message.
bool EncodeAlsaEvents(snd_midi_event_t* encoder, std::span<const uint8_t> bytes,
                      const std::function<void(snd_seq_event_t&)>& emit);
// The bytes of a sequencer event (running status never used); 0 when it
// carries no MIDI message.
long DecodeAlsaEvent(snd_midi_event_t* decoder, const snd_seq_event_t& event, uint8_t* to,
                     long room);

// An output to an ALSA sequencer port through a client of ours ("ZAV", port
// "Out"). Once a player has enabled scheduling, messages are scheduled on a
// queue of the client at their due time (real time), so the kernel delivers
// them then however late the sending thread ran; a message sent "now" goes
// after those sent ahead. Before that (thru, a note played to hear it), and
// where no queue can be had (GetNotice says so), they go out directly, at once.
class CAlsaSeqOutConnection : public CMidiOutConnection {
public:
    // `client`:`port` is the sequencer address of the destination.
    static std::unique_ptr<CAlsaSeqOutConnection> Open(int client, int port, std::string& error);
    ~CAlsaSeqOutConnection() override;

    bool Send(std::span<const uint8_t> bytes) override { return SendAt(bytes, 0); }
    bool SendAt(std::span<const uint8_t> bytes, int64_t dueMicros) override;
    // Makes the queue (until then messages go out directly).
    void EnableScheduling() override;
    bool DeliversAtStamp() const override { return m_queue >= 0; }
    const std::string& GetError() const override { return m_error; }
    std::string GetNotice() const override { return m_notice; }

private:
    CAlsaSeqOutConnection() = default;
    bool StartQueue();
    void SyncClock();

    snd_seq_t* m_seq = nullptr;
    snd_midi_event_t* m_encoder = nullptr;
    int m_port = -1;
    int m_queue = -1;
    CAlsaQueueClock m_clock;
    bool m_sent = false;
    std::string m_error;
    std::string m_notice;
};

// An input from an ALSA sequencer port through a client of ours (port "In").
// The kernel stamps each event with the real time of a queue of ours when it
// arrives; a thread of ours reads the events and hands them to the handler
// with that stamp on the steady clock. System exclusive messages, which come
// in pieces, are handed on whole, stamped with their first piece.
class CAlsaSeqInConnection : public CMidiInConnection {
public:
    static std::unique_ptr<CAlsaSeqInConnection> Open(int client, int port,
                                                      MidiInputHandler handler, std::string& error);
    ~CAlsaSeqInConnection() override;

private:
    CAlsaSeqInConnection() = default;
    void Read();

    snd_seq_t* m_seq = nullptr;
    snd_midi_event_t* m_decoder = nullptr;
    int m_port = -1;
    int m_queue = -1;
    int m_wake = -1; // eventfd that ends the reader
    CAlsaQueueClock m_clock;
    MidiInputHandler m_handler;
    std::thread m_reader;
};
