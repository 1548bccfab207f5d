#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

// Incoming messages on their way from a backend's input thread to the thread
// that records them: one producer, one consumer, a fixed number of bytes. The
// producer neither allocates nor locks (the JACK process thread may be it);
// a message that finds the ring full is counted, never waited for.
class CMidiInputRing {
public:
    explicit CMidiInputRing(std::size_t capacityBytes = std::size_t{1} << 20)
        : m_buffer(capacityBytes) {}

    // Producer thread. A short message packed with the status in the low byte.
    bool PushShort(uint32_t message, int64_t stampMicros) {
        const uint8_t bytes[3] = {static_cast<uint8_t>(message), static_cast<uint8_t>(message >> 8),
                                  static_cast<uint8_t>(message >> 16)};
        return Push(bytes, stampMicros);
    }
    // Producer thread: a whole message (a system exclusive one from F0 to F7).
    bool Push(std::span<const uint8_t> message, int64_t stampMicros) {
        const std::size_t need = kHeader + message.size();
        const uint64_t head = m_head.load(std::memory_order_relaxed);
        const uint64_t tail = m_tail.load(std::memory_order_acquire);
        if (need > m_buffer.size() - (head - tail)) {
            m_dropped.fetch_add(1, std::memory_order_relaxed);
            return false;
        }
        uint8_t header[kHeader];
        const uint32_t length = static_cast<uint32_t>(message.size());
        std::memcpy(header, &length, 4);
        std::memcpy(header + 4, &stampMicros, 8);
        Write(head, header, kHeader);
        Write(head + kHeader, message.data(), message.size());
        m_head.store(head + need, std::memory_order_release);
        return true;
    }

    // Consumer thread: `f(std::span<const uint8_t> message, int64_t stamp)`
    // for every message waiting, in arrival order. Returns how many.
    template <class F> std::size_t Drain(F&& f) {
        const uint64_t head = m_head.load(std::memory_order_acquire);
        uint64_t tail = m_tail.load(std::memory_order_relaxed);
        std::size_t count = 0;
        while (tail < head) {
            uint8_t header[kHeader];
            Read(tail, header, kHeader);
            uint32_t length = 0;
            int64_t stamp = 0;
            std::memcpy(&length, header, 4);
            std::memcpy(&stamp, header + 4, 8);
            m_scratch.resize(length);
            Read(tail + kHeader, m_scratch.data(), length);
            tail += kHeader + length;
            // Free the room before handing the message on.
            m_tail.store(tail, std::memory_order_release);
            f(std::span<const uint8_t>(m_scratch.data(), length), stamp);
            ++count;
        }
        return count;
    }

    // Messages lost because the ring was full (any thread).
    uint64_t GetDropped() const { return m_dropped.load(std::memory_order_relaxed); }

    // A short message's bytes back as CMidiOutDev::ShortMsg packs them.
    static uint32_t Pack(std::span<const uint8_t> message) {
        uint32_t packed = 0;
        for (std::size_t i = 0; i < message.size() && i < 3; ++i)
            packed |= uint32_t{message[i]} << (8 * i);
        return packed;
    }

private:
    static constexpr std::size_t kHeader = 12; // length (4) and stamp (8)

    void Write(uint64_t at, const uint8_t* p, std::size_t n) {
        for (std::size_t done = 0; done < n;) {
            const std::size_t pos = (at + done) % m_buffer.size();
            const std::size_t run = std::min(n - done, m_buffer.size() - pos);
            std::memcpy(m_buffer.data() + pos, p + done, run);
            done += run;
        }
    }
    void Read(uint64_t at, uint8_t* p, std::size_t n) const {
        for (std::size_t done = 0; done < n;) {
            const std::size_t pos = (at + done) % m_buffer.size();
            const std::size_t run = std::min(n - done, m_buffer.size() - pos);
            std::memcpy(p + done, m_buffer.data() + pos, run);
            done += run;
        }
    }

    std::vector<uint8_t> m_buffer;
    std::vector<uint8_t> m_scratch;              // consumer only
    alignas(64) std::atomic<uint64_t> m_head{0}; // written by the producer
    alignas(64) std::atomic<uint64_t> m_tail{0}; // written by the consumer
    std::atomic<uint64_t> m_dropped{0};
};
