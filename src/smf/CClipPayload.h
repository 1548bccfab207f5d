#pragma once

#include "model/CMidiEvent.h"
#include "util/TextEncoding.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

// The clipboard payload "ZAV Data (Ver 0.00)": a rectangle of tracks x ticks
// as bytes. All integers are unsigned 32-bit little-endian, without padding:
//   length (ticks), T tracks, E events, B data blocks, N data bytes,
//   T event counts, E event records (12-byte images, `time` relative to the
//   rectangle's start; an F0/F7/FF event without inline data has `value` =
//   the number of its block), B block lengths, N block bytes.
//
// Parse treats the bytes as untrusted: it checks every count, length and
// block number against the bytes and refuses the whole payload when anything
// does not fit, so that a paste either takes all of it or changes nothing.
// The object views the caller's bytes; they must outlive it.
class CClipPayload {
public:
    static constexpr std::size_t kHeaderSize = 20;
    static constexpr char kFormatName[] = "ZAV Data (Ver 0.00)";
    static constexpr char kMimeType[] = "application/x-zav-data";
    // The payload has no room for the ticks per quarter note of the song it
    // came from; they travel beside it in this format (decimal text), so that
    // a paste can tell the user when the resolutions differ.
    static constexpr char kTicksMimeType[] = "application/x-zav-ticks-per-quarter";

    // True when the event's data travels in a block (every F0/F7/FF event
    // without inline data has one, possibly empty).
    static bool HasBlock(const CMidiEvent& e) { return e.status >= 0xF0 && !e.HasInlineData(); }

    // False (and the object empty) when the bytes are not a whole, consistent
    // payload; `why` then says what did not fit (Japanese).
    bool Parse(std::span<const uint8_t> bytes, std::string* why = nullptr);
    bool IsValid() const { return m_valid; }

    uint32_t GetLength() const { return m_length; }
    uint32_t GetTrackCount() const { return m_tracks; }
    uint32_t GetEventCount() const { return m_events; }
    uint32_t GetBlockCount() const { return m_blocks; }
    uint32_t GetDataSize() const { return m_dataSize; }

    // Events of payload track k are [GetTrackFirst(k), GetTrackFirst(k + 1)).
    std::size_t GetTrackFirst(uint32_t track) const { return m_trackFirst[track]; }
    uint32_t GetTrackEventCount(uint32_t track) const {
        return static_cast<uint32_t>(m_trackFirst[track + 1] - m_trackFirst[track]);
    }
    // The record as stored: relative time, block number in `value`.
    CMidiEvent GetEvent(std::size_t index) const;
    std::span<const uint8_t> GetBlock(uint32_t block) const;
    std::span<const uint8_t> GetBytes() const { return m_bytes; }

private:
    std::span<const uint8_t> m_bytes;
    bool m_valid = false;
    uint32_t m_length = 0, m_tracks = 0, m_events = 0, m_blocks = 0, m_dataSize = 0;
    std::size_t m_eventsAt = 0;            // byte offset of the first record
    std::size_t m_dataAt = 0;              // byte offset of the first block byte
    std::vector<std::size_t> m_trackFirst; // T + 1 event indices
    std::vector<std::size_t> m_blockAt;    // B + 1 offsets from m_dataAt
};

// Writes a payload whose sizes are known in advance into one buffer of
// exactly its size (nothing grows while it is filled).
class CClipPayloadWriter {
public:
    // Throws std::bad_alloc when the buffer cannot be had; refuses (IsValid
    // false) sizes that do not fit in 32-bit counts.
    CClipPayloadWriter(uint32_t length, std::size_t tracks, std::size_t events, std::size_t blocks,
                       std::size_t dataBytes);
    bool IsValid() const { return m_valid; }
    void SetTrackEventCount(std::size_t track, uint32_t count);
    // Events in payload order; give each event that HasBlock its block right
    // after it (its `value` is set to the block's number here).
    void AddEvent(CMidiEvent event);
    void AddBlock(std::span<const uint8_t> bytes);
    // The bytes; empty unless everything announced was written.
    std::vector<uint8_t> Take();

private:
    void Put32(std::size_t at, uint32_t v);
    bool m_valid = false;
    std::vector<uint8_t> m_out;
    std::size_t m_tracks = 0, m_events = 0, m_blocks = 0;
    std::size_t m_eventCursor = 0, m_blockCursor = 0, m_dataCursor = 0;
    std::size_t m_eventsAt = 0, m_lengthsAt = 0, m_dataAt = 0;
};

// A payload from lists (tests, tools): per track its events (relative
// times), and the blocks in event order.
std::vector<uint8_t> BuildClipPayload(uint32_t length,
                                      const std::vector<std::vector<CMidiEvent>>& tracks,
                                      const std::vector<std::vector<uint8_t>>& blocks);

// The display text beside the payload (UTF-8, CR LF line ends, no
// terminator). The line of a text meta event's record (inline text) or block
// ends with the text decoded in `encoding`, in double quotes.
std::string FormatClipPayloadText(const CClipPayload& payload,
                                  TextEncoding encoding = TextEncoding::kCp932);
