/*
 * Reads, writes and displays the clipboard payload of a rectangle of tracks and ticks.
 * CClipPayload::Parse checks a byte span from the header through the count tables, event records
 * and block lengths, and keeps only offsets and index tables, so GetEvent and GetBlock later read
 * straight out of the caller's bytes. CClipPayloadWriter sizes one buffer from the announced
 * counts up front, then takes track counts, events and blocks in payload order through cursors.
 * Take hands the buffer out only when every cursor has reached its announced count.
 * BuildClipPayload drives the writer from plain lists, and FormatClipPayloadText renders a parsed
 * payload as hex lines.
 */
#include "smf/CClipPayload.h"
#include "util/Tr.h"

#include "util/TextCodec.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

namespace {

// Little-endian: the bytes 01 02 00 00 give 0x201 = 513.
uint32_t Get32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// Returns false so that each check can end with return Fail(...); a null why just drops the text.
bool Fail(std::string* why, const char* text) {
    if (why)
        *why = text;
    return false;
}

// Whether a record could stand in a song: known status, data bytes of
// channel messages and meta types below 80 hex, no unknown flag bits, and a
// data marker that agrees with the inline flag.
bool IsSongEvent(const CMidiEvent& e) {
    if ((e.flags & ~(CMidiEvent::kInlineData | CMidiEvent::kOwnChannel)) != 0)
        return false;
    if (e.IsChannelMessage())
        return e.data1 < 0x80 && e.data2 < 0x80 && !e.HasInlineData();
    if (e.status != 0xF0 && e.status != 0xF7 && e.status != 0xFF)
        return false;
    if (e.status == 0xFF && e.data1 >= 0x80)
        return false;
    // Inline data holds 1 to 4 bytes in value, with their count in data2. A record without inline
    // data marks its block as empty (0) or pooled, the two markers the copy side writes.
    if (e.HasInlineData())
        return e.data2 >= 1 && e.data2 <= 4;
    return e.data2 == 0 || e.data2 == CMidiEvent::kPooled;
}

} // namespace

// The object is reset first, so a refused payload leaves it empty and invalid; the members are
// filled only at the end, after every check has passed.
bool CClipPayload::Parse(std::span<const uint8_t> bytes, std::string* why) {
    *this = CClipPayload{};
    if (bytes.size() < kHeaderSize)
        return Fail(why, Tr("CClipPayload", "クリップボードのデータが短すぎます。"));
    const uint8_t* p = bytes.data();
    const uint32_t length = Get32(p), tracks = Get32(p + 4), events = Get32(p + 8),
                   blocks = Get32(p + 12), dataSize = Get32(p + 16);
    // Sizes in 64 bits: 4 x 2^32 fits with room to spare.
    const uint64_t countsAt = kHeaderSize;
    // With T = 2, E = 3, B = 1 and N = 5, the events start at 20 + 8 = 28, the lengths at 28 + 36
    // = 64 and the data at 68, for a total of 73.
    const uint64_t eventsAt = countsAt + 4ull * tracks;
    const uint64_t lengthsAt = eventsAt + 12ull * events;
    const uint64_t dataAt = lengthsAt + 4ull * blocks;
    const uint64_t total = dataAt + dataSize;
    // Exact equality rejects truncated bytes and trailing bytes alike.
    if (total != bytes.size())
        return Fail(why,
                    Tr("CClipPayload", "クリップボードのデータの大きさが中身の数と合いません。"));

    // From here every table lies inside the bytes, so the vectors below are
    // no larger than the bytes themselves.
    std::vector<std::size_t> trackFirst(static_cast<std::size_t>(tracks) + 1);
    uint64_t sum = 0;
    // trackFirst becomes a prefix sum: counts 2 and 1 give 0, 2, 3. The sum runs in 64 bits, so
    // counts near 2^32 cannot wrap before it is compared with E.
    for (uint32_t k = 0; k < tracks; ++k) {
        trackFirst[k] = static_cast<std::size_t>(sum);
        sum += Get32(p + countsAt + 4ull * k);
    }
    trackFirst[tracks] = static_cast<std::size_t>(sum);
    if (sum != events)
        return Fail(why, Tr("CClipPayload",
                            "クリップボードのトラックごとのイベント数が総数と合いません。"));

    std::vector<std::size_t> blockAt(static_cast<std::size_t>(blocks) + 1);
    sum = 0;
    // blockAt likewise turns the block lengths into offsets from the data start, ending at N when
    // the lengths add up.
    for (uint32_t b = 0; b < blocks; ++b) {
        blockAt[b] = static_cast<std::size_t>(sum);
        sum += Get32(p + lengthsAt + 4ull * b);
    }
    blockAt[blocks] = static_cast<std::size_t>(sum);
    if (sum != dataSize)
        return Fail(why, Tr("CClipPayload", "クリップボードのデータ長の合計が合いません。"));

    // Blocks are used in order: the n-th event that HasBlock must name block n, so each block
    // belongs to exactly one event.
    uint32_t nextBlock = 0;
    for (uint32_t k = 0; k < tracks; ++k) {
        uint32_t last = 0;
        for (std::size_t i = trackFirst[k]; i < trackFirst[k + 1]; ++i) {
            const CMidiEvent e = CMidiEvent::FromBytes(p + eventsAt + 12ull * i);
            // Times are relative to the rectangle and may repeat but not go back; a time equal to
            // length is already outside.
            if (e.time >= length || e.time < last)
                return Fail(why,
                            Tr("CClipPayload",
                               "クリップボードのイベントの時刻が範囲の外か、順に並んでいません。"));
            last = e.time;
            if (!IsSongEvent(e))
                return Fail(why,
                            Tr("CClipPayload", "クリップボードに正しくないイベントがあります。"));
            if (!HasBlock(e))
                continue;
            if (e.value != nextBlock || nextBlock >= blocks)
                return Fail(why,
                            Tr("CClipPayload", "クリップボードのデータ番号が正しくありません。"));
            // A data2 of 0 promises an empty block and kPooled a non-empty one.
            const bool empty = blockAt[nextBlock + 1] == blockAt[nextBlock];
            if (empty != (e.data2 == 0))
                return Fail(why, Tr("CClipPayload",
                                    "クリップボードのイベントとデータの長さが合いません。"));
            ++nextBlock;
        }
    }
    // A block that no event names would be unreachable, so leftover blocks refuse the payload too.
    if (nextBlock != blocks)
        return Fail(why, Tr("CClipPayload", "クリップボードのデータ数がイベントと合いません。"));

    // Only now, after every check, does the object take the bytes; it keeps the span, not a copy.
    m_bytes = bytes;
    m_valid = true;
    m_length = length;
    m_tracks = tracks;
    m_events = events;
    m_blocks = blocks;
    m_dataSize = dataSize;
    m_eventsAt = static_cast<std::size_t>(eventsAt);
    m_dataAt = static_cast<std::size_t>(dataAt);
    m_trackFirst = std::move(trackFirst);
    m_blockAt = std::move(blockAt);
    return true;
}

CMidiEvent CClipPayload::GetEvent(std::size_t index) const {
    // An index out of range, and any index on an invalid object (m_events is then 0), gives a
    // default event.
    if (index >= m_events)
        return {};
    return CMidiEvent::FromBytes(m_bytes.data() + m_eventsAt + 12 * index);
}

std::span<const uint8_t> CClipPayload::GetBlock(uint32_t block) const {
    if (block >= m_blocks)
        return {};
    // A block's bytes run from its offset to the next block's offset: offsets 0, 3, 3 give block 0
    // three bytes and block 1 none.
    return m_bytes.subspan(m_dataAt + m_blockAt[block], m_blockAt[block + 1] - m_blockAt[block]);
}

// --- Writer -----------------------------------------------------------------

CClipPayloadWriter::CClipPayloadWriter(uint32_t length, std::size_t tracks, std::size_t events,
                                       std::size_t blocks, std::size_t dataBytes) {
    // Each count must fit its 32-bit header field. A refused writer has no buffer, and every later
    // call leaves it invalid, so Take returns empty.
    constexpr std::size_t kMax = std::numeric_limits<uint32_t>::max();
    if (tracks > kMax || events > kMax || blocks > kMax || dataBytes > kMax)
        return;
    m_tracks = tracks;
    m_events = events;
    m_blocks = blocks;
    m_eventsAt = CClipPayload::kHeaderSize + 4 * tracks;
    m_lengthsAt = m_eventsAt + 12 * events;
    m_dataAt = m_lengthsAt + 4 * blocks;
    // The whole payload is allocated zero-filled at once. The header is written now; the tables
    // are filled as the events and blocks arrive.
    m_out.assign(m_dataAt + dataBytes, 0);
    Put32(0, length);
    Put32(4, static_cast<uint32_t>(tracks));
    Put32(8, static_cast<uint32_t>(events));
    Put32(12, static_cast<uint32_t>(blocks));
    Put32(16, static_cast<uint32_t>(dataBytes));
    m_valid = true;
}

void CClipPayloadWriter::Put32(std::size_t at, uint32_t v) {
    uint8_t* p = m_out.data() + at;
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}

void CClipPayloadWriter::SetTrackEventCount(std::size_t track, uint32_t count) {
    if (m_valid && track < m_tracks)
        Put32(CClipPayload::kHeaderSize + 4 * track, count);
}

void CClipPayloadWriter::AddEvent(CMidiEvent event) {
    // One event more than announced spoils the writer for good, and Take then gives nothing.
    if (!m_valid || m_eventCursor >= m_events) {
        m_valid = false;
        return;
    }
    // The block number is the count of blocks added so far, which is why each event's block must
    // be added right after it.
    if (CClipPayload::HasBlock(event))
        event.value = static_cast<uint32_t>(m_blockCursor);
    event.ToBytes(m_out.data() + m_eventsAt + 12 * m_eventCursor++);
}

void CClipPayloadWriter::AddBlock(std::span<const uint8_t> bytes) {
    // A block past the announced count, or one that would run beyond the buffer's end, spoils the
    // writer.
    if (!m_valid || m_blockCursor >= m_blocks || bytes.size() > m_out.size() - m_dataCursor) {
        m_valid = false;
        return;
    }
    Put32(m_lengthsAt + 4 * m_blockCursor++, static_cast<uint32_t>(bytes.size()));
    if (!bytes.empty())
        std::memcpy(m_out.data() + m_dataAt + m_dataCursor, bytes.data(), bytes.size());
    m_dataCursor += bytes.size();
}

std::vector<uint8_t> CClipPayloadWriter::Take() {
    // All events and blocks must have arrived and the data must fill the buffer exactly. The
    // writer is then invalidated, because m_out is moved out.
    if (!m_valid || m_eventCursor != m_events || m_blockCursor != m_blocks ||
        m_dataAt + m_dataCursor != m_out.size())
        return {};
    m_valid = false;
    return std::move(m_out);
}

std::vector<uint8_t> BuildClipPayload(uint32_t length,
                                      const std::vector<std::vector<CMidiEvent>>& tracks,
                                      const std::vector<std::vector<uint8_t>>& blocks) {
    // The counts come from the lists themselves, so the sizes announced to the writer match what
    // is added below when each event that HasBlock has its block.
    std::size_t events = 0, data = 0;
    for (const auto& t : tracks)
        events += t.size();
    for (const auto& b : blocks)
        data += b.size();
    CClipPayloadWriter w(length, tracks.size(), events, blocks.size(), data);
    std::size_t block = 0;
    for (std::size_t k = 0; k < tracks.size(); ++k) {
        w.SetTrackEventCount(k, static_cast<uint32_t>(tracks[k].size()));
        for (const CMidiEvent& e : tracks[k]) {
            w.AddEvent(e);
            // Blocks are handed out in event order. If the list holds more blocks than there are
            // events that take one, the extra blocks are never added and Take returns empty.
            if (CClipPayload::HasBlock(e) && block < blocks.size())
                w.AddBlock(blocks[block++]);
        }
    }
    return w.Take();
}

// --- Display text -----------------------------------------------------------

namespace {

constexpr char kHexLower[] = "0123456789abcdef";
constexpr char kHexUpper[] = "0123456789ABCDEF";

// Appends the low `digits` hex digits of v, most significant first: Hex(s, 0x1A, 2) appends 1a.
// digits must not exceed 8, the size of buf.
void Hex(std::string& s, uint32_t v, int digits, const char* table = kHexLower) {
    char buf[8];
    for (int i = digits - 1; i >= 0; --i, v >>= 4)
        buf[i] = table[v & 0xF];
    s.append(buf, static_cast<std::size_t>(digits));
}

// Appends a space and then the bytes, decoded in the chosen encoding, inside double quotes.
void Quote(std::string& s, TextEncoding encoding, std::string_view bytes) {
    s += " \"";
    s += TextCodec::DecodeLine(encoding, bytes);
    s += '"';
}

} // namespace

std::string FormatClipPayloadText(const CClipPayload& payload, TextEncoding encoding) {
    std::string s;
    if (!payload.IsValid())
        return s;
    const uint64_t T = payload.GetTrackCount(), E = payload.GetEventCount(),
                   B = payload.GetBlockCount(), N = payload.GetDataSize();
    // The size is estimated from the counts. An event line takes 31 characters (8 time digits,
    // four 3-character byte fields, a space, 8 value digits and CR LF), and each data byte takes
    // 3.
    s.reserve(static_cast<std::size_t>(200 + 24 * T + 31 * E + 23 * B + 3 * N));
    s += "ZAV Data (Ver 0.00)\r\n";
    // The blocks that hold a text meta event's text show it decoded too.
    std::vector<bool> textBlocks(payload.GetBlockCount(), false);
    const struct {
        const char* label;
        uint32_t value;
    } header[] = {{Tr("CClipPayload", "記録長    = "), payload.GetLength()},
                  {Tr("CClipPayload", "Track数   = "), payload.GetTrackCount()},
                  {Tr("CClipPayload", "総EVENT数 = "), payload.GetEventCount()},
                  {Tr("CClipPayload", "登録MB数  = "), payload.GetBlockCount()},
                  {Tr("CClipPayload", "登録MB量  = "), payload.GetDataSize()}};
    for (const auto& h : header) {
        s += h.label;
        Hex(s, h.value, 8);
        s += "\r\n";
    }
    for (uint32_t k = 0; k < payload.GetTrackCount(); ++k) {
        char line[48];
        std::snprintf(line, sizeof line, "\r\nTrack:%03u [%08x]\r\n", k,
                      payload.GetTrackEventCount(k));
        s += line;
        for (std::size_t i = payload.GetTrackFirst(k); i < payload.GetTrackFirst(k + 1); ++i) {
            const CMidiEvent e = payload.GetEvent(i);
            Hex(s, e.time, 8);
            for (uint8_t b : {e.status, e.data1, e.data2, e.flags}) {
                s += ' ';
                Hex(s, b, 2);
            }
            s += ' ';
            Hex(s, e.value, 8);
            // Meta types 01 to 0F are shown as text. Inline text is decoded right here from the
            // bytes of value, low byte first. Pooled text only marks its block, so that the
            // block's line shows the text.
            if (e.status == 0xFF && e.data1 >= 0x01 && e.data1 <= 0x0F) {
                if (e.flags & CMidiEvent::kInlineData) {
                    char bytes[4];
                    const std::size_t n = std::min<std::size_t>(e.data2, 4);
                    for (std::size_t j = 0; j < n; ++j)
                        bytes[j] = static_cast<char>((e.value >> (8 * j)) & 0xFF);
                    Quote(s, encoding, std::string_view(bytes, n));
                } else if (e.value < textBlocks.size()) {
                    textBlocks[e.value] = true;
                }
            }
            s += "\r\n";
        }
    }
    s += "\r\n";
    for (uint32_t b = 0; b < payload.GetBlockCount(); ++b) {
        const auto block = payload.GetBlock(b);
        s += '[';
        Hex(s, b, 8, kHexUpper);
        s += "](";
        Hex(s, static_cast<uint32_t>(block.size()), 8);
        s += "):";
        for (uint8_t byte : block) {
            s += ' ';
            Hex(s, byte, 2);
        }
        if (textBlocks[b])
            Quote(s, encoding,
                  std::string_view(reinterpret_cast<const char*>(block.data()), block.size()));
        s += "\r\n";
    }
    return s;
}
