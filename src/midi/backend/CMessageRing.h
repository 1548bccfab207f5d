#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

// Single producer, single consumer, lock-free: how a sending thread hands
// time-stamped messages to a real-time thread (an audio or JACK process
// callback) that must neither wait nor allocate. Records: time stamp
// (8 bytes), length (2 bytes), the message bytes.
class CMessageRing {
public:
    static constexpr std::size_t kHeader = 10;

    // `size`: a power of two. Allocates here, never afterwards.
    explicit CMessageRing(std::size_t size = std::size_t{1} << 16)
        : m_buffer(size), m_mask(size - 1) {}

    // Producer. False when the record does not fit (nothing is written).
    bool Push(int64_t stamp, std::span<const uint8_t> bytes) {
        const std::size_t need = kHeader + bytes.size();
        const std::size_t head = m_head.load(std::memory_order_relaxed);
        const std::size_t tail = m_tail.load(std::memory_order_acquire);
        if (bytes.size() > 0xFFFF || m_buffer.size() - (head - tail) < need)
            return false;
        uint8_t header[kHeader];
        std::memcpy(header, &stamp, 8);
        const auto length = static_cast<uint16_t>(bytes.size());
        std::memcpy(header + 8, &length, 2);
        Copy(head, header, kHeader);
        Copy(head + kHeader, bytes.data(), bytes.size());
        m_head.store(head + need, std::memory_order_release);
        return true;
    }

    // Consumer: the time stamp and length of the next record, false when
    // there is none.
    bool Peek(int64_t& stamp, std::size_t& length) const {
        const std::size_t tail = m_tail.load(std::memory_order_relaxed);
        if (m_head.load(std::memory_order_acquire) == tail)
            return false;
        uint8_t header[kHeader];
        Read(tail, header, kHeader);
        std::memcpy(&stamp, header, 8);
        uint16_t n = 0;
        std::memcpy(&n, header + 8, 2);
        length = n;
        return true;
    }
    bool Peek(int64_t& stamp) const {
        std::size_t length = 0;
        return Peek(stamp, length);
    }

    // Consumer: takes the next record (after a successful Peek), its bytes
    // into `to` (room for the length Peek gave; null drops them).
    void Pop(uint8_t* to) {
        const std::size_t tail = m_tail.load(std::memory_order_relaxed);
        uint8_t header[kHeader];
        Read(tail, header, kHeader);
        uint16_t length = 0;
        std::memcpy(&length, header + 8, 2);
        if (to)
            Read(tail + kHeader, to, length);
        m_tail.store(tail + kHeader + length, std::memory_order_release);
    }
    // The same into `bytes`, whose capacity was reserved beforehand (64 KiB
    // holds any record), so that the consumer does not allocate.
    void Pop(std::vector<uint8_t>& bytes) {
        int64_t stamp = 0;
        std::size_t length = 0;
        Peek(stamp, length);
        bytes.resize(length);
        Pop(bytes.data());
    }

    bool Empty() const {
        return m_head.load(std::memory_order_acquire) == m_tail.load(std::memory_order_acquire);
    }

private:
    void Copy(std::size_t at, const uint8_t* from, std::size_t n) {
        const std::size_t start = at & m_mask;
        const std::size_t first = std::min(n, m_buffer.size() - start);
        std::memcpy(m_buffer.data() + start, from, first);
        std::memcpy(m_buffer.data(), from + first, n - first);
    }
    void Read(std::size_t at, uint8_t* to, std::size_t n) const {
        const std::size_t start = at & m_mask;
        const std::size_t first = std::min(n, m_buffer.size() - start);
        std::memcpy(to, m_buffer.data() + start, first);
        std::memcpy(to + first, m_buffer.data(), n - first);
    }

    std::vector<uint8_t> m_buffer;
    const std::size_t m_mask;
    std::atomic<std::size_t> m_head{0};
    std::atomic<std::size_t> m_tail{0};
};
