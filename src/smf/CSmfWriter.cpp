/*
 * Serialises a song into Standard MIDI File bytes. Write emits the 14-byte header, then calls
 * WriteChunk once per track (or once for format 0), then flushes the sink. WriteChunk resets the
 * per-chunk state and writes the leading meta events. It then pulls records from CEventMerger and
 * encodes each through PutEvent, while PortChangeRule and ChannelPrefixRule add Port Change and
 * Channel Prefix metas only when the value in force changes. A body reaching kSpillSize moves to a
 * scratch file, and FinishChunk writes the MTrk head before copying the spilled bytes and the
 * in-memory rest. Every failure goes through Fail.
 */
#include "smf/CSmfWriter.h"

#include "model/CEventMerger.h"
#include "model/CSong.h"
#include "model/CTrack.h"
#include "model/CTrackGuard.h"
#include "model/TempFiles.h"
#include "smf/CByteSink.h"
#include "smf/CFileByteSource.h"
#include "util/Tr.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// Body size at which Spill moves the in-memory chunk body to the scratch file; it is checked after
// each event, so a body can pass it by one event before spilling.
constexpr std::size_t kSpillSize = 1024 * 1024;
constexpr uint32_t kMaxVarLen = 0x0FFFFFFF; // four bytes, as every reader expects
// Within a chunk, the progress callback runs once per this many events.
constexpr uint64_t kProgressEvents = 64 * 1024;
constexpr uint64_t kProgressScale = 1000000; // progress units per chunk

} // namespace

CSmfWriter::CSmfWriter(CByteSink& output, CSong& song) : m_output(output), m_song(song) {}

// The scratch sink is dropped before its file is removed, so the file is closed by then; a failed
// remove is ignored through the error_code.
CSmfWriter::~CSmfWriter() {
    m_scratch.reset();
    if (!m_scratchPath.empty()) {
        std::error_code ec;
        std::filesystem::remove(m_scratchPath, ec);
    }
}

// Only the first error is kept, so a later failure while unwinding cannot hide the cause;
// returning false lets callers write return Fail(...).
bool CSmfWriter::Fail(std::string what) {
    if (m_error.empty())
        m_error = std::move(what);
    return false;
}

bool CSmfWriter::Output(std::span<const uint8_t> bytes) {
    if (m_output.Write(bytes))
        return true;
    return Fail(Tr("CSmfWriter", "ファイルに書き込めません: ") + m_output.GetError());
}

// The error and both counters are cleared first, so GetError, GetShortenedNotes and GetSilentNotes
// describe only this call.
bool CSmfWriter::Write() {
    m_error.clear();
    m_shortened = 0;
    m_silent = 0;
    const std::size_t trackCount = m_song.GetTrackCount();
    // No reader takes a format that SMF does not define.
    m_format = m_song.GetFormat() <= 2 ? m_song.GetFormat() : 1;
    const uint16_t format = m_format;
    // A song without tracks still gets a first chunk for its time signatures.
    const std::size_t chunks = format == 0 ? 1 : std::max<std::size_t>(trackCount, 1);
    // The header stores the chunk count in 16 bits.
    if (chunks > 0xFFFF)
        return Fail(Tr("CSmfWriter", "トラックが多すぎます (最大 65535)。"));
    const uint16_t ppq = m_song.GetTicksPerQuarter();
    const uint8_t header[14] = {'M',
                                'T',
                                'h',
                                'd',
                                0,
                                0,
                                0,
                                6,
                                static_cast<uint8_t>(format >> 8),
                                static_cast<uint8_t>(format),
                                static_cast<uint8_t>(chunks >> 8),
                                static_cast<uint8_t>(chunks),
                                static_cast<uint8_t>(ppq >> 8),
                                static_cast<uint8_t>(ppq)};
    if (!Output(header))
        return false;
    // Each chunk counts as kProgressScale units, so the fraction moves evenly over chunks: 3
    // chunks give a total of 3,000,000, and the second chunk starts at 1,000,000.
    m_total = chunks * kProgressScale;
    m_done = 0;
    bool ok = true;
    if (format == 0) {
        ok = WriteChunk({}, true, m_song.GetTrack(0), true);
    } else {
        for (std::size_t i = 0; ok && i < chunks; ++i) {
            CTrack* t = m_song.GetTrack(i);
            // A null track gives an empty span, but the chunk is still written; for a song with no
            // tracks, this first chunk holds only the time signatures.
            const std::span<CTrack* const> one =
                t ? std::span<CTrack* const>(&t, 1) : std::span<CTrack* const>();
            ok = WriteChunk(one, i == 0, t, i == 0);
            m_done = (i + 1) * kProgressScale;
        }
    }
    // Flush runs only after every chunk succeeded, so a failed chunk keeps its own error.
    if (ok && !m_output.Flush())
        return Fail(Tr("CSmfWriter", "ファイルに書き込めません: ") + m_output.GetError());
    return ok;
}

// Builds the variable-length quantity lowest 7-bit group first, sets bit 7 on every group but the
// lowest, and emits the groups in reverse. Example: 200 (0xC8) fills buf with 0x48 then 0x81, and
// is written as 0x81 0x48. Callers keep v within kMaxVarLen, so at most four bytes are written.
void CSmfWriter::PutVarLen(uint32_t v) {
    uint8_t buf[5];
    int n = 0;
    buf[n++] = v & 0x7F;
    while (v >>= 7)
        buf[n++] = static_cast<uint8_t>(0x80 | (v & 0x7F));
    while (n > 0)
        m_body.push_back(buf[--n]);
}

// The delta is taken from m_lastTime, and the max keeps m_lastTime from moving back. Example: last
// time 480 and time 960 give delta 480 and a new last time of 960.
bool CSmfWriter::PutDelta(uint32_t time) {
    // Merged records never go back in time; a track that did would be broken.
    const uint32_t delta = time >= m_lastTime ? time - m_lastTime : 0;
    if (delta > kMaxVarLen)
        return Fail(Tr("CSmfWriter",
                       "イベントの間隔が SMF で表せる長さ (268435455 ティック) を超えています。"));
    PutVarLen(delta);
    m_lastTime = std::max(time, m_lastTime);
    return true;
}

// Writes delta, 0xFF, type, length and data. Setting m_lastStatus to 0xFF makes the next channel
// message write its status byte again.
bool CSmfWriter::PutMeta(uint32_t time, uint8_t type, std::span<const uint8_t> data) {
    if (data.size() > kMaxVarLen)
        return Fail(Tr("CSmfWriter", "メタイベントのデータが長すぎます。"));
    if (!PutDelta(time))
        return false;
    PutByte(0xFF);
    PutByte(type);
    PutVarLen(static_cast<uint32_t>(data.size()));
    m_body.insert(m_body.end(), data.begin(), data.end());
    m_lastStatus = 0xFF;
    return true;
}

// Sysex (0xF0) and meta (0xFF) events take their payload from the song's pool into m_data, and a
// meta also writes its type from data1. Every other kind uses running status: the status byte is
// left out when it equals m_lastStatus.
bool CSmfWriter::PutEvent(const CMidiEvent& e) {
    if (!PutDelta(e.time))
        return false;
    const int kind = e.GetKind(1);
    switch (kind) {
    case 0xF0:
    case 0xFF: {
        e.GetData(m_data, m_song.GetPool());
        if (m_data.size() > kMaxVarLen)
            return Fail(Tr("CSmfWriter", "エクスクルーシブのデータが長すぎます。"));
        PutByte(e.status);
        if (kind == 0xFF)
            PutByte(e.data1);
        PutVarLen(static_cast<uint32_t>(m_data.size()));
        m_body.insert(m_body.end(), m_data.begin(), m_data.end());
        break;
    }
    default:
        // A first data byte with bit 7 set (kept from a broken file) would
        // read back as a status, so it never goes without its status.
        if (e.status != m_lastStatus || (e.data1 & 0x80))
            PutByte(e.status);
        PutByte(e.data1);
        // Program change (0xC0) and channel pressure (0xD0) carry one data byte; the other channel
        // kinds carry two.
        if (kind != 0xC0 && kind != 0xD0)
            PutByte(e.data2);
        break;
    }
    // After a sysex or meta event this is 0xF0 or 0xFF, so the following channel message always
    // writes its status.
    m_lastStatus = e.status;
    return true;
}

// A Port Change meta (0x21) is written only when the port differs from the last one in this chunk;
// m_lastPort starts each chunk at -1, so the first call always writes one.
bool CSmfWriter::PortChangeRule(uint8_t port, uint32_t time) {
    if (m_lastPort == port)
        return true;
    m_lastPort = port;
    return PutMeta(time, 0x21, std::span(&port, 1));
}

bool CSmfWriter::ChannelPrefixRule(const CMidiEvent& e, CTrack* track) {
    if (e.IsChannelMessage()) {
        m_lastChannel = -1;
        return true;
    }
    if (!track)
        return true;
    if (e.status == 0xFF) {
        switch (e.data1) {
        case 0x02:
        case 0x06:
        case 0x20:
        case 0x51:
        case 0x58:
            return true;
        default:
            break;
        }
    }
    const uint8_t channel = track->GetChannel();
    if (m_lastChannel == channel)
        return true;
    m_lastChannel = channel;
    return PutMeta(e.time, 0x20, std::span(&channel, 1));
}

// The scratch path is made once per writer and reused for every chunk. FinishChunk drops the sink,
// so the next chunk that spills calls Create on the same path again; m_spilled counts this chunk's
// bytes only, since WriteChunk resets it.
bool CSmfWriter::Spill() {
    if (!m_scratch) {
        if (m_scratchPath.empty()) {
            auto p = TempFiles::CreateUniqueFile(m_song.GetTempDir(), "ZAV");
            if (!p)
                return Fail(Tr("CSmfWriter", "作業ファイルを作れません: ") +
                            m_song.GetTempDir().string());
            m_scratchPath = *p;
        }
        m_scratch = std::make_unique<CFileByteSink>();
        if (!m_scratch->Create(m_scratchPath))
            return Fail(Tr("CSmfWriter", "作業ファイルを作れません: ") + m_scratch->GetError());
    }
    if (!m_scratch->Write(m_body))
        return Fail(Tr("CSmfWriter", "作業ファイルに書き込めません: ") + m_scratch->GetError());
    m_spilled += m_body.size();
    m_body.clear();
    return true;
}

// The length is known only now, as the spilled bytes plus those still in memory. So the MTrk head
// is written here, then the scratch file is closed, reopened and copied, and then the in-memory
// rest follows.
bool CSmfWriter::FinishChunk() {
    const uint64_t length = m_spilled + m_body.size();
    if (length > 0xFFFFFFFFu)
        return Fail(Tr("CSmfWriter", "トラックが SMF で表せる大きさ (4 GiB) を超えています。"));
    const uint8_t head[8] = {'M',
                             'T',
                             'r',
                             'k',
                             static_cast<uint8_t>(length >> 24),
                             static_cast<uint8_t>(length >> 16),
                             static_cast<uint8_t>(length >> 8),
                             static_cast<uint8_t>(length)};
    if (!Output(head))
        return false;
    if (m_scratch) {
        const bool closed = m_scratch->Close();
        m_scratch.reset();
        if (!closed)
            return Fail(Tr("CSmfWriter", "作業ファイルに書き込めません: ") +
                        m_song.GetTempDir().string());
        CFileByteSource in;
        if (!in.Open(m_scratchPath))
            return Fail(Tr("CSmfWriter", "作業ファイルを読めません: ") + in.GetError());
        uint64_t copied = 0;
        // Exactly m_spilled bytes are copied, the last block trimmed; an empty block before then
        // means the file holds fewer bytes than were written.
        while (copied < m_spilled) {
            const auto block = in.Next();
            if (block.empty())
                return Fail(Tr("CSmfWriter", "作業ファイルを読めません: ") +
                            (in.GetError().empty() ? std::string(Tr("CSmfWriter", "短すぎます"))
                                                   : in.GetError()));
            const auto part = block.first(
                static_cast<std::size_t>(std::min<uint64_t>(block.size(), m_spilled - copied)));
            if (!Output(part))
                return false;
            copied += part.size();
        }
    }
    return Output(m_body);
}

// Each track's own port is checked first. Only when no track has one are the events scanned for a
// Port Change meta with at least one data byte.
bool CSmfWriter::UsesPorts() {
    for (std::size_t i = 0; i < m_song.GetTrackCount(); ++i)
        if (m_song.GetTrack(i)->HasPort())
            return true;
    const CDataPool& pool = m_song.GetPool();
    for (std::size_t i = 0; i < m_song.GetTrackCount(); ++i) {
        CTrackGuard g(m_song.GetTrack(i));
        if (!g.IsLoaded())
            continue; // the merger says so
        for (const CMidiEvent& e : g->GetEvents())
            if (e.IsMeta(0x21) && e.GetDataLength(pool) >= 1)
                return true;
    }
    return false;
}

// Starts at track 1 because WriteChunk already wrote track 0's name at time 0. Each name follows
// the track's port (0 without one, and only when ports are used) and its Channel Prefix. All go at
// m_lastTime, so each takes a delta of 0.
bool CSmfWriter::WriteTrackNames() {
    const CDataPool& pool = m_song.GetPool();
    for (std::size_t i = 1; i < m_song.GetTrackCount(); ++i) {
        CTrack* t = m_song.GetTrack(i);
        if (t->GetNameIndex() == 0)
            continue;
        // A track without a port plays as port 0 in this chunk: its name
        // must go where its events will go.
        CMidiEvent name;
        name.status = 0xFF;
        name.data1 = 0x03;
        if ((m_usesPorts && !PortChangeRule(t->HasPort() ? t->GetPort() : 0, m_lastTime)) ||
            !ChannelPrefixRule(name, t) || !PutMeta(m_lastTime, 0x03, pool.View(t->GetNameIndex())))
            return false;
    }
    return true;
}

// The per-chunk state is reset so that running status, port and channel never carry from one chunk
// to the next, and deltas start again from time 0.
bool CSmfWriter::WriteChunk(std::span<CTrack* const> tracks, bool timeSigs, CTrack* chunkTrack,
                            bool firstChunk) {
    m_body.clear();
    m_spilled = 0;
    m_lastTime = 0;
    m_lastStatus = 0;
    m_lastPort = -1;
    m_lastChannel = -1;
    const uint16_t format = m_format;
    const CDataPool& pool = m_song.GetPool();

    if (firstChunk && m_song.GetCopyrightIndex() != 0 &&
        !PutMeta(0, 0x02, pool.View(m_song.GetCopyrightIndex())))
        return false;
    // The chunk's own port precedes its name; format 0 handles ports per record in the loop below.
    if (format != 0 && chunkTrack && chunkTrack->HasPort() &&
        !PortChangeRule(chunkTrack->GetPort(), 0))
        return false;
    if (chunkTrack && chunkTrack->GetNameIndex() != 0 &&
        !PutMeta(0, 0x03, pool.View(chunkTrack->GetNameIndex())))
        return false;
    // With the song's parameter flag, format 1 writes a text meta (0x01). The first chunk holds a
    // version string. Every other chunk holds the play mode clamped to one digit and the key shift
    // plus 36 clamped to two digits. Example: mode 2 and key shift -5 give the digits 2 and 31, so
    // the text ends in =231.
    if (format == 1 && m_song.GetParameterFlag()) {
        char text[48];
        if (firstChunk) {
            std::snprintf(text, sizeof text, "%s=VER(0.00)", "%%ZAV-PARAM%%");
        } else {
            const int mode = chunkTrack ? std::clamp(chunkTrack->GetPlayMode(), 0, 9) : 0;
            const int shift = chunkTrack ? std::clamp(chunkTrack->GetKeyShift() + 36, 0, 99) : 36;
            std::snprintf(text, sizeof text, "%s=%01d%02d", "%%ZAV-PARAM%%", mode, shift);
        }
        if (!PutMeta(0, 0x01, std::span(reinterpret_cast<const uint8_t*>(text), std::strlen(text))))
            return false;
    }

    // Format 0: each track is loaded once, for the port scan and the merge.
    std::vector<CTrackGuard> held;
    // The guards live until the function returns, so the tracks stay loaded while UsesPorts and
    // the merger use them.
    if (format == 0) {
        for (std::size_t i = 0; i < m_song.GetTrackCount(); ++i)
            held.emplace_back(m_song.GetTrack(i));
        m_usesPorts = UsesPorts();
    }
    CEventMerger merger(m_song, tracks, timeSigs,
                        format == 0 ? CEventMerger::Restrike::kEndHeldNoteByPort
                                    : CEventMerger::Restrike::kEndHeldNote);
    if (!merger.AllLoaded())
        return Fail(Tr("CSmfWriter", "トラックの作業ファイルを読めません。"));
    // Kept at least 1, so the progress division below never divides by zero.
    const uint64_t total = std::max<uint64_t>(merger.GetTotalEvents(), 1);
    uint64_t count = 0;
    MergedRecord rec;
    int from = -1;
    // In format 0, the names of tracks 1 and on are still to be written after track 0's leading
    // non-channel events.
    bool namesPending = format == 0;
    for (;;) {
        const bool more = merger.Next(rec, from);
        if (format == 0) {
            // A reader puts a system-exclusive or meta event into the track of
            // the port and channel in force, track 0 while there is none, and
            // only a channel message ends a Channel Prefix. So track 0's
            // events go before the other tracks' names, and take no port or
            // channel of their own until some Port Change was needed: then,
            // as SMF cannot go back to no port, they are written as port 0
            // like every track without a port.
            const bool conductor = from <= 0 && !rec.event.IsChannelMessage();
            // Names go in before the first record that is a channel message or comes from another
            // track, or before the last record.
            if (namesPending && !(more && conductor)) {
                if (!WriteTrackNames())
                    return false;
                namesPending = false;
            }
            // An event is bare when it is track 0's non-channel event and no Port Change has been
            // written yet; it is written with neither port nor channel.
            const bool bare = conductor && m_lastPort < 0;
            if (m_usesPorts && !bare &&
                !PortChangeRule(static_cast<uint8_t>(rec.port & 0x7F), rec.event.time))
                return false;
            // Port Change metas from the tracks are dropped, since PortChangeRule above writes the
            // ones needed.
            if (more && rec.event.IsMeta(0x21))
                continue;
            CTrack* t = from >= 0 ? m_song.GetTrack(static_cast<std::size_t>(from)) : nullptr;
            if (!bare && !ChannelPrefixRule(rec.event, t))
                return false;
        }
        // The record returned with more false is written too, and the loop then ends.
        if (!PutEvent(rec.event))
            return false;
        if (m_body.size() >= kSpillSize && !Spill())
            return false;
        if (!more)
            break;
        // Example: with 200,000 events, in the second of 3 chunks at count 65,536, the value is
        // 1,000,000 + 65,536 × 1,000,000 / 200,000 = 1,327,680 of 3,000,000. The count is clamped
        // to total.
        if (m_progress && ++count % kProgressEvents == 0 &&
            !m_progress(m_done + std::min(count, total) * kProgressScale / total, m_total))
            return Fail(Tr("CSmfWriter", "書き込みを中断しました。"));
    }
    // Each chunk's merger counts add up over the whole Write.
    m_shortened += merger.GetShortenedNotes();
    m_silent += merger.GetSilentNotes();
    return FinishChunk();
}
