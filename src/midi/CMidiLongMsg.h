#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// One system exclusive message held in memory until it is sent: the status
// byte (F0 or F7) followed by the event's data bytes. Prepared before playback
// so that the timer thread never allocates.
class CMidiLongMsg {
public:
    CMidiLongMsg() = default;
    // Throws std::bad_alloc when memory cannot be had.
    explicit CMidiLongMsg(std::span<const uint8_t> bytes) { SetData(bytes); }

    // Replaces the bytes; an empty span leaves no data.
    void SetData(std::span<const uint8_t> bytes) { m_bytes.assign(bytes.begin(), bytes.end()); }
    std::span<const uint8_t> GetData() const { return m_bytes; }
    std::size_t GetLength() const { return m_bytes.size(); }

private:
    std::vector<uint8_t> m_bytes;
};
