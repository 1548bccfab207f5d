/*
 * Records incoming MIDI as a take and turns it into a track edit. AddShort keeps only channel
 * messages, holding each note-on in a 16×128 table until its note-off, when EndNote pushes one
 * note event with a duration. AddLong keeps system exclusive messages. Push fills the current
 * chunk, and Spill writes full chunks to a scratch file created on first use; if a write fails,
 * chunks stay in memory from then on. Collect reads the file back, adds the in-memory chunks and
 * sorts everything by tick and arrival. MakeTakeEdit merges that result into the track.
 */
#include "edit/CTake.h"

#include "model/CTrack.h"
#include "model/TempFiles.h"
#include "util/Tr.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <numeric>

// The chunk size is held at one event or more.
CTake::CTake(std::filesystem::path scratchDir, int channel, std::size_t chunkEvents)
    : m_dir(std::move(scratchDir)), m_channel(channel),
      m_chunkEvents(std::max<std::size_t>(1, chunkEvents)) {}

// The error_code overload of remove lets a file that cannot be deleted pass quietly instead of
// throwing from the destructor.
CTake::~CTake() {
    if (m_spill) {
        std::fclose(m_spill);
        std::error_code ec;
        std::filesystem::remove(m_file, ec);
    }
}

// A long event's data is appended to the chunk's byte buffer, and its `value` is replaced by the
// offset there. The length goes into `lengths`, and the arrival order is kept so Collect can break
// ties at equal ticks.
void CTake::Push(const CMidiEvent& e, uint64_t order, std::span<const uint8_t> data) {
    CMidiEvent copy = e;
    if (!data.empty())
        copy.value = static_cast<uint32_t>(m_chunk.bytes.size());
    m_chunk.events.push_back(copy);
    m_chunk.order.push_back(order);
    m_chunk.lengths.push_back(static_cast<uint32_t>(data.size()));
    m_chunk.bytes.insert(m_chunk.bytes.end(), data.begin(), data.end());
    ++m_count;
    m_firstTick = std::min(m_firstTick, e.time);
    // A note's end is its start plus its duration, capped at the largest tick: a note at
    // 4294967000 lasting 1000 counts as ending at 4294967295.
    const uint64_t end = uint64_t{e.time} + ((e.status & 0xF0) == 0x90 ? e.value : 0);
    m_lastTick =
        std::max<uint32_t>(m_lastTick, static_cast<uint32_t>(std::min<uint64_t>(end, UINT32_MAX)));
    // A chunk is flushed at `m_chunkEvents` events or at 16 bytes per allowed event; with the
    // default of 65536 events, that is 1 MiB of system exclusive data.
    if (m_chunk.events.size() >= m_chunkEvents || m_chunk.bytes.size() >= m_chunkEvents * 16)
        Spill();
}

// Each chunk is written as: the event count n and byte count b (64-bit each), n event images, n
// orders, n lengths, then the b data bytes, all in native layout.
void CTake::Spill() {
    if (m_chunk.events.empty())
        return;
    // After one failure the file is never tried again, so every later chunk goes to `m_unspilled`.
    if (!m_spill && m_spillError.empty()) {
        if (const auto path = TempFiles::CreateUniqueFile(m_dir, "REC")) {
            m_file = *path;
            m_spill = std::fopen(m_file.c_str(), "w+b");
        }
        if (!m_spill)
            m_spillError = std::strerror(errno);
    }
    const uint64_t n = m_chunk.events.size();
    const uint64_t b = m_chunk.bytes.size();
    std::vector<uint8_t> images(n * CMidiEvent::kImageSize);
    for (std::size_t i = 0; i < n; ++i)
        m_chunk.events[i].ToBytes(images.data() + i * CMidiEvent::kImageSize);
    const auto write = [this](const void* p, std::size_t size) {
        // Empty pieces, such as a chunk with no system exclusive bytes (b = 0), count as written
        // without calling fwrite.
        return size == 0 || std::fwrite(p, 1, size, m_spill) == size;
    };
    if (m_spill && write(&n, sizeof n) && write(&b, sizeof b) &&
        write(images.data(), images.size()) && write(m_chunk.order.data(), n * sizeof(uint64_t)) &&
        write(m_chunk.lengths.data(), n * sizeof(uint32_t)) && write(m_chunk.bytes.data(), b)) {
        ++m_spilled;
        m_chunk = Chunk{};
        return;
    }
    // A full disk must not cost the performance: keep it in memory. A file
    // that took part of a chunk is no longer readable, so later chunks stay
    // in memory too.
    if (m_spill) {
        // A short write need not set errno, so EIO is recorded in that case.
        m_spillError = std::strerror(errno ? errno : EIO);
        std::fclose(m_spill);
        m_spill = nullptr;
        std::error_code ec;
        std::filesystem::remove(m_file, ec);
        // What had been written is lost with the file: that is why a write
        // error is checked per chunk and the whole take is never re-read.
    }
    m_unspilled.push_back(std::move(m_chunk));
    m_chunk = Chunk{};
}

// A note-off for a key that is not held, such as a stray one, changes nothing. The note event
// takes the note-on's tick, velocity and order, so it sorts by when the key was struck. An end
// tick before the start gives duration 0.
void CTake::EndNote(uint8_t channel, uint8_t note, uint32_t tick) {
    Held& h = m_held[channel][note];
    if (!h.on)
        return;
    h.on = false;
    --m_heldCount;
    CMidiEvent e;
    e.time = h.tick;
    e.status = static_cast<uint8_t>(0x90 | channel);
    e.data1 = note;
    e.data2 = h.velocity;
    e.value = tick >= h.tick ? tick - h.tick : 0;
    Push(e, h.order);
}

void CTake::AddShort(uint32_t message, uint32_t tick) {
    if (m_finished)
        return;
    const uint8_t status = message & 0xFF;
    // Clock, active sensing and the other system messages are not part of a
    // performance; only channel messages are kept.
    if (status < 0x80 || status >= 0xF0)
        return;
    // A packed message carries the status in bits 0-7, data1 in bits 8-15 and data2 in bits 16-23;
    // each data byte is masked to 7 bits.
    const uint8_t channel = status & 0x0F;
    if (m_channel >= 0 && channel != m_channel)
        return;
    const uint8_t data1 = (message >> 8) & 0x7F;
    const uint8_t data2 = (message >> 16) & 0x7F;
    const uint8_t kind = status & 0xF0;
    const uint64_t order = m_order++;
    // A note-on with velocity 0 is handled as a note-off.
    if (kind == 0x80 || (kind == 0x90 && data2 == 0)) {
        EndNote(channel, data1, tick);
        return;
    }
    if (kind == 0x90) {
        // A key struck again while held: the held note ends here, as a file
        // could not hold both.
        EndNote(channel, data1, tick);
        // The first tick is updated here because the note is not pushed until it ends.
        m_held[channel][data1] = {tick, order, data2, true};
        ++m_heldCount;
        m_firstTick = std::min(m_firstTick, tick);
        return;
    }
    CMidiEvent e;
    e.time = tick;
    e.status = status;
    e.data1 = data1;
    // Program change and channel pressure carry one data byte, so data2 is cleared.
    e.data2 = (kind == 0xC0 || kind == 0xD0) ? 0 : data2;
    Push(e, order);
}

void CTake::AddLong(std::span<const uint8_t> bytes, uint32_t tick) {
    // A message is accepted only from F0 to F7, at least 2 bytes and at most 16 MiB. For F0 7E 7F
    // 09 01 F7, the stored data is the 5 bytes after F0, F7 included.
    if (m_finished || bytes.size() < 2 || bytes.front() != 0xF0 || bytes.back() != 0xF7 ||
        bytes.size() > (1u << 24))
        return;
    // Stored as the song stores it: the status apart, the data with the F7.
    CMidiEvent e;
    e.time = tick;
    e.status = 0xF0;
    Push(e, m_order++, bytes.subspan(1));
}

void CTake::Finish(uint32_t tick) {
    if (m_finished)
        return;
    // Every one of the 16 × 128 keys is ended at `tick`; EndNote skips keys that are not held.
    for (uint8_t c = 0; c < 16; ++c)
        for (uint8_t n = 0; n < 128; ++n)
            EndNote(c, n, tick);
    m_finished = true;
}

bool CTake::Collect(std::vector<CMidiEvent>& events, std::vector<CTrackEdit::NewData>& newData,
                    std::vector<uint8_t>& dataBytes, std::string& error) const {
    events.clear();
    newData.clear();
    dataBytes.clear();
    std::vector<CMidiEvent> all;
    std::vector<uint64_t> order;
    std::vector<uint32_t> lengths;
    std::vector<uint64_t> offsets; // of each event's data in `raw`
    std::vector<uint8_t> raw;
    all.reserve(m_count);
    const auto add = [&](const Chunk& c) {
        for (std::size_t i = 0; i < c.events.size(); ++i) {
            all.push_back(c.events[i]);
            order.push_back(c.order[i]);
            lengths.push_back(c.lengths[i]);
            // An event's data offset in `raw` is the size of `raw` before its chunk is appended
            // plus its offset inside the chunk.
            offsets.push_back(raw.size() + (c.lengths[i] ? c.events[i].value : 0));
        }
        raw.insert(raw.end(), c.bytes.begin(), c.bytes.end());
    };
    if (m_spill) {
        // The write handle's buffer is flushed so the second handle reads every spilled byte.
        std::fflush(m_spill);
        std::FILE* in = std::fopen(m_file.c_str(), "rb");
        if (!in) {
            error = m_file.string() + ": " + std::strerror(errno);
            return false;
        }
        const auto read = [in](void* p, std::size_t size) {
            return size == 0 || std::fread(p, 1, size, in) == size;
        };
        for (std::size_t k = 0; k < m_spilled; ++k) {
            uint64_t n = 0, b = 0;
            Chunk c;
            std::vector<uint8_t> images;
            // The header is bounded (n at most the total count, b at most 2^34) before anything is
            // resized, so a damaged header cannot demand a huge allocation.
            bool ok = read(&n, sizeof n) && read(&b, sizeof b) && n <= m_count &&
                      b <= (uint64_t{1} << 34);
            if (ok) {
                images.resize(n * CMidiEvent::kImageSize);
                c.order.resize(n);
                c.lengths.resize(n);
                c.bytes.resize(b);
                ok = read(images.data(), images.size()) &&
                     read(c.order.data(), n * sizeof(uint64_t)) &&
                     read(c.lengths.data(), n * sizeof(uint32_t)) && read(c.bytes.data(), b);
            }
            if (!ok) {
                std::fclose(in);
                error = m_file.string() + Tr("CTake", ": 録音データを読めません");
                return false;
            }
            c.events.resize(n);
            for (std::size_t i = 0; i < n; ++i)
                c.events[i] = CMidiEvent::FromBytes(images.data() + i * CMidiEvent::kImageSize);
            add(c);
        }
        std::fclose(in);
    }
    for (const Chunk& c : m_unspilled)
        add(c);
    add(m_chunk);

    std::vector<std::size_t> idx(all.size());
    std::iota(idx.begin(), idx.end(), std::size_t{0});
    // Order numbers are unique, so ties at equal ticks resolve by arrival and the result is fully
    // determined.
    std::sort(idx.begin(), idx.end(), [&](std::size_t a, std::size_t b) {
        return all[a].time != all[b].time ? all[a].time < all[b].time : order[a] < order[b];
    });
    events.reserve(all.size());
    for (const std::size_t i : idx) {
        CMidiEvent e = all[i];
        if (e.status == 0xF0) {
            const std::span<const uint8_t> data(raw.data() + offsets[i], lengths[i]);
            e.value = 0;
            e.flags = 0;
            // Data over 4 bytes goes to the pool: NewData records the event's index in `events`,
            // its offset in `dataBytes` and its length. Shorter data is packed low byte first into
            // `value`, so 43 10 F7 gives 0xF71043 with data2 = 3.
            if (data.size() > 4) {
                e.data2 = CMidiEvent::kPooled;
                newData.push_back(
                    {events.size(), dataBytes.size(), static_cast<uint32_t>(data.size())});
                dataBytes.insert(dataBytes.end(), data.begin(), data.end());
            } else {
                e.data2 = static_cast<uint8_t>(data.size());
                e.flags = CMidiEvent::kInlineData;
                for (std::size_t b = 0; b < data.size(); ++b)
                    e.value |= uint32_t{data[b]} << (8 * b);
            }
        }
        events.push_back(e);
    }
    return true;
}

bool MakeTakeEdit(const CTrack& track, const CTake& take, TakeMode mode, uint32_t from, uint32_t to,
                  CTrackEdit& edit, std::string& error) {
    std::vector<CMidiEvent> taken;
    std::vector<CTrackEdit::NewData> newData;
    std::vector<uint8_t> bytes;
    if (!take.Collect(taken, newData, bytes, error) || taken.empty())
        return false;
    // The taken events are sorted, so the front and back give the earliest and latest start. The
    // range covers both those and [from, to).
    const uint32_t lo = std::min(from, taken.front().time);
    const uint32_t hi = std::max(to, taken.back().time);
    std::size_t f = 0, l = 0;
    track.FindRangeByTime(lo, hi, f, l);
    // Events at the last tick too (FindRangeByTime is half-open).
    const auto all = TrackEvents(track);
    while (l < all.size() && all[l].time == hi)
        ++l;
    // The edit rewrites track events [f, l), and the merge below rebuilds that slice.
    edit.Reset(track, f, l);
    const auto removed = [&](const CMidiEvent& e) {
        // Replacing drops every event in [from, to) except meta events (status FF).
        return mode == TakeMode::kReplace && e.time >= from && e.time < to && e.status != 0xFF;
    };
    edit.events.reserve((l - f) + taken.size());
    std::vector<std::size_t> placed(taken.size()); // where each taken event went
    std::size_t k = 0;
    const auto takeOne = [&] {
        placed[k] = edit.events.size();
        edit.events.push_back(taken[k++]);
    };
    for (std::size_t i = f; i < l; ++i) {
        // Only taken events strictly earlier than the track event go first, so at equal ticks the
        // track's events come before the take.
        while (k < taken.size() && taken[k].time < all[i].time)
            takeOne();
        if (!removed(all[i]))
            edit.events.push_back(all[i]);
    }
    while (k < taken.size())
        takeOne();
    // NewData indices refer to positions in `taken`; here they are remapped to positions in the
    // merged `edit.events`.
    for (CTrackEdit::NewData& d : newData)
        d.event = placed[d.event];
    edit.newData = std::move(newData);
    edit.dataBytes = std::move(bytes);
    // GetLastTick includes note ends, so the end can reach past the latest start.
    edit.endTime = std::max(track.GetEndTime(), take.GetLastTick());
    return true;
}
