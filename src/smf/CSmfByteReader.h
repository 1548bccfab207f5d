#pragma once

#include "smf/CByteSource.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Bounds-checked big-endian reads over a byte source, counted against the
// current segment (the header, a chunk header, a chunk body). Every read
// either succeeds or returns why not; nothing throws, nothing prints.
class CSmfByteReader {
public:
    enum Status {
        kOk,
        kPastSegment,  // the read would pass the end of the segment
        kPastFile,     // the source ended early or failed
        kVarLenTooLong // a variable-length quantity of more than four bytes
    };

    explicit CSmfByteReader(CByteSource& source) : m_source(source) {}

    uint64_t GetFileSize() const { return m_source.GetSize(); }
    // File position of the next byte.
    uint64_t GetPosition() const { return m_segStart + m_segUsed; }
    CByteSource& GetSource() const { return m_source; }

    // Starts a segment of `length` bytes at the current position. False when
    // it would run past the end of the file (the segment is begun anyway).
    bool BeginSegment(uint64_t length);
    bool SegmentConsumed() const { return m_segUsed == m_segLen; }
    uint64_t SegmentRemaining() const { return m_segLen - m_segUsed; }
    uint64_t GetSegmentStart() const { return m_segStart; }

    Status ReadU8(uint8_t& out) {
        if (m_segUsed >= m_segLen)
            return kPastSegment;
        if (m_cur == m_end && !Refill())
            return kPastFile;
        ++m_segUsed;
        out = *m_cur++;
        return kOk;
    }
    Status ReadU16(uint16_t& out);
    Status ReadU32(uint32_t& out);
    // At most four bytes, so the value is at most 0x0FFFFFFF.
    Status ReadVarLen(uint32_t& out);
    Status ReadBytes(uint8_t* out, std::size_t count);
    // Replaces `out` with `count` bytes; memory grows only with the bytes
    // actually read, so a lying length cannot make a huge allocation.
    Status ReadBytes(std::vector<uint8_t>& out, uint64_t count);
    // Skips bytes of the segment without copying them.
    Status Skip(uint64_t count);

private:
    bool Refill();

    CByteSource& m_source;
    const uint8_t* m_cur = nullptr;
    const uint8_t* m_end = nullptr;
    uint64_t m_segStart = 0;
    uint64_t m_segLen = 0;
    uint64_t m_segUsed = 0;
};
