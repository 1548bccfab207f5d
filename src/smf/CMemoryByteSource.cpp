/*
 * Hands out all unread bytes as one block; a skip past the end moves to the end and fails.
 */
#include "smf/CMemoryByteSource.h"

std::span<const uint8_t> CMemoryByteSource::Next() {
    const auto rest = m_bytes.subspan(m_pos);
    m_pos = m_bytes.size();
    return rest;
}

bool CMemoryByteSource::Skip(uint64_t count) {
    if (count > m_bytes.size() - m_pos) {
        m_pos = m_bytes.size();
        return false;
    }
    m_pos += static_cast<std::size_t>(count);
    return true;
}
