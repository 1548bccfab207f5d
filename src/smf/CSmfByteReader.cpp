/*
 * Pulls blocks from the source on demand and serves reads from the current block. Every byte is
 * counted against a segment length, so a read can never pass a chunk's declared end. Segments
 * follow one another: each begins where the previous one's consumed bytes end.
 */
#include "smf/CSmfByteReader.h"

#include <algorithm>
#include <cstring>

bool CSmfByteReader::BeginSegment(uint64_t length) {
    m_segStart += m_segUsed;
    m_segUsed = 0;
    m_segLen = length;
    const uint64_t size = m_source.GetSize();
    // Written as a subtraction so that a huge length cannot overflow the sum.
    return m_segStart <= size && length <= size - m_segStart;
}

bool CSmfByteReader::Refill() {
    const auto block = m_source.Next();
    m_cur = block.data();
    m_end = block.data() + block.size();
    return !block.empty();
}

CSmfByteReader::Status CSmfByteReader::ReadU16(uint16_t& out) {
    uint8_t b[2];
    const Status s = ReadBytes(b, 2);
    // out is always set; on kPastSegment, ReadBytes has zeroed the bytes, so it is 0.
    out = static_cast<uint16_t>((b[0] << 8) | b[1]);
    return s;
}

CSmfByteReader::Status CSmfByteReader::ReadU32(uint32_t& out) {
    uint8_t b[4];
    const Status s = ReadBytes(b, 4);
    out = (static_cast<uint32_t>(b[0]) << 24) | (b[1] << 16) | (b[2] << 8) | b[3];
    return s;
}

CSmfByteReader::Status CSmfByteReader::ReadVarLen(uint32_t& out) {
    // The standard caps a quantity at four bytes (0x0FFFFFFF); a longer one is
    // a broken file, not a number to wrap.
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) {
        uint8_t b = 0;
        if (const Status s = ReadU8(b); s != kOk)
            return s;
        // Each byte gives seven bits, and a set high bit means more bytes follow; for example,
        // 0x81 0x00 gives 128.
        v = (v << 7) | (b & 0x7F);
        if ((b & 0x80) == 0) {
            out = v;
            return kOk;
        }
    }
    return kVarLenTooLong;
}

CSmfByteReader::Status CSmfByteReader::ReadBytes(uint8_t* out, std::size_t count) {
    std::memset(out, 0, count);
    // The whole count is checked against the segment before anything is consumed.
    if (count > m_segLen - m_segUsed)
        return kPastSegment;
    while (count > 0) {
        if (m_cur == m_end && !Refill())
            return kPastFile;
        const std::size_t n = std::min(count, static_cast<std::size_t>(m_end - m_cur));
        std::memcpy(out, m_cur, n);
        m_cur += n;
        out += n;
        count -= n;
        m_segUsed += n;
    }
    return kOk;
}

CSmfByteReader::Status CSmfByteReader::ReadBytes(std::vector<uint8_t>& out, uint64_t count) {
    out.clear();
    if (count > m_segLen - m_segUsed)
        return kPastSegment;
    while (count > 0) {
        if (m_cur == m_end && !Refill())
            return kPastFile;
        const std::size_t n = static_cast<std::size_t>(
            std::min<uint64_t>(count, static_cast<uint64_t>(m_end - m_cur)));
        out.insert(out.end(), m_cur, m_cur + n);
        m_cur += n;
        count -= n;
        m_segUsed += n;
    }
    return kOk;
}

CSmfByteReader::Status CSmfByteReader::Skip(uint64_t count) {
    if (count > m_segLen - m_segUsed)
        return kPastSegment;
    // Bytes already in the current block are used up first; the rest is skipped in the source,
    // whose position lies after that block.
    const uint64_t buffered = std::min<uint64_t>(count, static_cast<uint64_t>(m_end - m_cur));
    m_cur += buffered;
    m_segUsed += buffered;
    count -= buffered;
    if (count > 0) {
        if (!m_source.Skip(count))
            return kPastFile;
        m_segUsed += count;
    }
    return kOk;
}
