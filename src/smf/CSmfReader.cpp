/*
 * Reads a Standard MIDI File into the song in one pass: the header first, then each chunk event by
 * event, with every event stored straight into the track it belongs to. Every checked read goes
 * through Fail and Report. Report keeps warnings and lets reading go on, but stops everything at
 * the first fatal problem. Tracks are opened, filled, and then saved and closed one chunk at a
 * time. A time signature found late makes the earlier tracks be loaded again to rebuild their
 * summaries. On failure, whatever tracks are still open are saved as they stand. The text encoding
 * is settled at the end, and the load log is released in it.
 */
#include "smf/CSmfReader.h"

#include "model/CSong.h"
#include "model/CTrack.h"
#include "model/TempFiles.h"
#include "util/Tr.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

namespace {

// The progress callback runs at most once for each 64 KiB the read position moves, so its cost
// does not grow with the number of events.
constexpr uint64_t kProgressStep = 64 * 1024;
// There is one slot for every channel and every value of the note byte: (status & 0x0F) * 256 +
// data1 is at most 15 * 256 + 255 = 4095, so any data1 byte indexes in range.
constexpr std::size_t kNoteSlots = 16 * 256; // channel x note byte
constexpr char kParamTag[] = "%%ZAV-PARAM%%";
// This must equal the number of characters in kParamTag; only that prefix is compared.
constexpr std::size_t kParamTagLength = 13;

// Output longer than 255 bytes is cut off, because snprintf never writes past buf.
std::string Printf(const char* format, auto... args) {
    char buf[256];
    std::snprintf(buf, sizeof buf, format, args...);
    return buf;
}

// A chunk tag shown safely: printable ASCII as is, other bytes in hex.
std::string ShowTag(const uint8_t* tag) {
    // The quote character is written in hex too, so the shown tag cannot end the quotes early.
    std::string s = "\"";
    for (int i = 0; i < 4; ++i) {
        if (tag[i] >= 0x20 && tag[i] < 0x7F && tag[i] != '"')
            s += static_cast<char>(tag[i]);
        else
            s += Printf("\\x%02x", tag[i]);
    }
    return s + "\"";
}

} // namespace

// If the scratch file cannot be made or opened, m_errFile stays null and problem records are
// simply not written; reading works all the same.
CSmfReader::CSmfReader(CByteSource& source, CSong& song) : m_in(source), m_song(song) {
    if (auto p = TempFiles::CreateUniqueFile(song.GetTempDir(), "ERR")) {
        m_errPath = *p;
        m_errFile = std::fopen(m_errPath.c_str(), "wb");
    }
}

// The log is closed first so that anything it still holds is written before the reader goes away.
CSmfReader::~CSmfReader() {
    m_log.Close();
    if (m_errFile)
        std::fclose(m_errFile);
    if (!m_errPath.empty()) {
        std::error_code ec;
        std::filesystem::remove(m_errPath, ec);
    }
}

bool CSmfReader::OpenLog(const std::filesystem::path& path, std::string* error) {
    return m_log.Open(path, error);
}

void CSmfReader::OpenLog(CByteSink& sink) {
    m_log.Open(sink);
}

const SmfProblem* CSmfReader::GetFatalProblem() const {
    // m_fatalIndex stays valid even past kMaxKeptProblems, because Report always appends a fatal
    // problem.
    return m_fatalIndex < 0 ? nullptr : &m_problems[static_cast<std::size_t>(m_fatalIndex)];
}

// ---------------------------------------------------------------------------
// Problems and checked reads

bool CSmfReader::Report(uint16_t code, std::string detail) {
    // Returns true for a warning, so callers carry on. It returns false for a fatal problem, and
    // every caller passes that false straight up to stop the read.
    const bool fatal = SmfProblem::IsFatalCode(code);
    const uint64_t at = m_in.GetPosition();
    ++m_problemCount;
    // The error file gets a position and code line for each of the first kMaxKeptProblems problems
    // met, fatal or not.
    if (m_errFile && m_problemCount <= kMaxKeptProblems)
        std::fprintf(m_errFile, "File:%llu [%04x]\r\n", static_cast<unsigned long long>(at), code);
    if (fatal) {
        // Only the first fatal problem is recorded; a later one just returns false again.
        if (m_fatalIndex >= 0)
            return false;
        // A fatal code replaces an earlier warning as the first code. For example, a warning
        // followed by a truncation leaves the truncation's code.
        m_firstCode = code;
    } else if (m_firstCode == 0) {
        m_firstCode = code;
    }
    // A fatal problem is always kept: it is the one the user must be told.
    if (m_problems.size() < kMaxKeptProblems || fatal) {
        m_problems.push_back({code, at, m_chunk, std::move(detail)});
        if (fatal)
            m_fatalIndex = static_cast<int>(m_problems.size() - 1);
    }
    return !fatal;
}

bool CSmfReader::Fail(CSmfByteReader::Status status, const char* what) {
    // Maps the byte reader's status to a problem. A read past the segment becomes a chunk
    // mismatch, and a read past the file becomes a truncation that carries the source's own error
    // text when it has one.
    switch (status) {
    case CSmfByteReader::kOk:
        return true;
    case CSmfByteReader::kPastSegment:
        return Report(SmfProblem::kChunkMismatch,
                      Printf(Tr("CSmfReader", "%sがチャンクの終わりを越えています。"), what));
    case CSmfByteReader::kVarLenTooLong:
        return Report(SmfProblem::kVarLenTooLong,
                      Printf(Tr("CSmfReader", "%sが読めません。"), what));
    case CSmfByteReader::kPastFile:
        break;
    }
    const std::string& why = m_in.GetSource().GetError();
    if (why.empty())
        return Report(SmfProblem::kTruncated,
                      Printf(Tr("CSmfReader", "%sの途中でファイルが終わっています。"), what));
    return Report(SmfProblem::kTruncated,
                  Printf(Tr("CSmfReader", "%sを読めません: %s"), what, why.c_str()));
}

bool CSmfReader::U8(uint8_t& v, const char* what) {
    const auto s = m_in.ReadU8(v);
    // The call is true when the read succeeded, or when Fail reported only a warning.
    return s == CSmfByteReader::kOk || Fail(s, what);
}

bool CSmfReader::U16(uint16_t& v, const char* what) {
    const auto s = m_in.ReadU16(v);
    return s == CSmfByteReader::kOk || Fail(s, what);
}

bool CSmfReader::U32(uint32_t& v, const char* what) {
    const auto s = m_in.ReadU32(v);
    return s == CSmfByteReader::kOk || Fail(s, what);
}

bool CSmfReader::VarLen(uint32_t& v, const char* what) {
    const auto s = m_in.ReadVarLen(v);
    return s == CSmfByteReader::kOk || Fail(s, what);
}

bool CSmfReader::Begin(uint64_t length, const char* what) {
    // Before a new segment starts, any unread bytes of the previous one are reported.
    if (!m_in.SegmentConsumed()) {
        const uint64_t left = m_in.SegmentRemaining();
        if (!Report(SmfProblem::kChunkMismatch,
                    Printf(Tr("CSmfReader", "チャンクの終わりに %llu バイトが残っています。"),
                           static_cast<unsigned long long>(left))))
            return false;
    }
    if (m_in.BeginSegment(length))
        return true;
    const uint64_t size = m_in.GetFileSize();
    const uint64_t start = m_in.GetSegmentStart();
    // The bytes left are clamped at 0. For example, a file of 100 bytes, a segment starting at 90
    // and a length of 20 report 10 bytes left.
    return Report(
        SmfProblem::kTruncated,
        Printf(Tr("CSmfReader",
                  "%s (%llu バイト) に対してファイルの残りが %llu バイトしかありません。"),
               what, static_cast<unsigned long long>(length),
               static_cast<unsigned long long>(size > start ? size - start : 0)));
}

bool CSmfReader::CheckProgress() {
    const uint64_t at = m_in.GetPosition();
    if (at < m_nextProgress)
        return true;
    // The next check point is set before the callback runs, so a slow callback is still called
    // only once per step.
    m_nextProgress = at + kProgressStep;
    if (!m_progress || m_progress(at, m_in.GetFileSize()))
        return true;
    return Report(SmfProblem::kCancelled);
}

// ---------------------------------------------------------------------------
// Reading

bool CSmfReader::Read() {
    // All per-read state is reset here, so one reader can call Read again on the same source.
    m_song.Clear();
    m_problems.clear();
    m_problemCount = 0;
    m_firstCode = 0;
    m_fatalIndex = -1;
    m_chunk = -1;
    m_mapChangedLate = false;
    m_saveErrno = 0;
    m_detector = {};
    if (m_log.IsOpen()) {
        // With a forced encoding, log texts can be decoded at once. Otherwise the log holds its
        // lines from the first non-ASCII text until the detector has seen every text.
        if (m_forcedEncoding)
            m_log.SetEncoding(*m_forcedEncoding);
        else
            m_log.HoldFrom(m_song.GetTempDir());
    }
    bool ok = false;
    try {
        // Format 0 is split by port and channel, while every other format, including unknown ones,
        // is read one track per chunk.
        ok = ReadHeader() && (m_singleChunk ? ReadSingleChunk() : ReadMultiChunk());
        if (ok && m_mapChangedLate)
            ok = RebuildSummaries();
        if (ok) {
            // The trailing bytes are not attributed to any chunk.
            m_chunk = -1;
            const uint64_t size = m_in.GetFileSize();
            const uint64_t at = m_in.GetPosition();
            if (at < size)
                Report(SmfProblem::kTrailingBytes,
                       Printf(Tr("CSmfReader", "%llu バイト"),
                              static_cast<unsigned long long>(size - at)));
        }
    } catch (const std::bad_alloc&) {
        // Running out of memory anywhere in reading becomes an ordinary fatal problem rather than
        // an exception leaving Read.
        ok = Report(SmfProblem::kOutOfMemory);
    }
    if (!ok)
        CloseOpenTracks();
    // The encoding is set even after a failure, because the partial song and the log both need it.
    const TextEncoding encoding = m_forcedEncoding.value_or(m_detector.GetResult());
    m_song.SetTextEncoding(encoding);
    if (m_log.IsOpen())
        m_log.Release(encoding);
    if (m_errFile)
        std::fflush(m_errFile);
    return ok;
}

bool CSmfReader::ReadHeader() {
    // The 14 bytes are the tag, the length word and the three 16-bit fields.
    if (!Begin(14, Tr("CSmfReader", "ヘッダ")))
        return false;
    uint8_t tag[4];
    if (const auto s = m_in.ReadBytes(tag, 4); s != CSmfByteReader::kOk)
        return Fail(s, Tr("CSmfReader", "ヘッダ"));
    // A wrong tag is only reported; the bytes after it are still read as a header.
    if (std::memcmp(tag, "MThd", 4) != 0)
        Report(SmfProblem::kNoHeaderTag, ShowTag(tag));
    uint32_t length = 0;
    uint16_t format = 0;
    uint16_t division = 0;
    if (!U32(length, Tr("CSmfReader", "ヘッダ")) || !U16(format, Tr("CSmfReader", "ヘッダ")) ||
        !U16(m_trackCount, Tr("CSmfReader", "ヘッダ")) ||
        !U16(division, Tr("CSmfReader", "ヘッダ")))
        return false;
    // Chunks of a format SMF does not define are read like format 1's, and
    // the song becomes format 1 so that saving it makes a file readers take.
    const std::string unknownFormat =
        format > 2 ? Printf(Tr("CSmfReader", "フォーマット %u"), format) : std::string();
    m_song.SetFormat(format > 2 ? 1 : format);
    if (!unknownFormat.empty())
        Report(SmfProblem::kUnknownFormat, unknownFormat);
    if (division == 0)
        return Report(SmfProblem::kZeroDivision);
    m_song.SetTicksPerQuarter(division);
    // Frames per second and ticks per frame are taken as ticks per quarter
    // note like any other division word, but the user is told.
    const std::string smpte =
        division & 0x8000
            ? Printf(Tr("CSmfReader",
                        "%d フレーム/秒, %d ティック/フレーム → 4分音符あたり %u ティック"),
                     -static_cast<int8_t>(division >> 8), division & 0xFF, division)
            : std::string();
    if (!smpte.empty())
        Report(SmfProblem::kSmpteDivision, smpte);
    if (length != 6)
        Report(SmfProblem::kMalformed, Printf(Tr("CSmfReader", "ヘッダの長さが %lu です。"),
                                              static_cast<unsigned long>(length)));
    if (format == 0 && m_trackCount != 1)
        Report(SmfProblem::kMalformed,
               Printf(Tr("CSmfReader", "フォーマット 0 でトラック数が %u です。"), m_trackCount));
    // A longer header may carry fields of a later standard: skip them.
    if (length > 6) {
        // The extra header bytes get their own segment so that skipping them is bounded by the
        // length word.
        if (!Begin(length - 6, Tr("CSmfReader", "ヘッダの残り")))
            return false;
        if (const auto s = m_in.Skip(length - 6); s != CSmfByteReader::kOk)
            return Fail(s, Tr("CSmfReader", "ヘッダの残り"));
    }
    if (m_log.IsOpen()) {
        m_log.Append(Printf("Format:%d, Ntrks:%d, Division:%d", format, m_trackCount, division));
        m_log.EndLine();
        // How the header was understood, where the log reader looks for it.
        for (const auto& [code, detail] : {std::pair{SmfProblem::kUnknownFormat, &unknownFormat},
                                           std::pair{SmfProblem::kSmpteDivision, &smpte}}) {
            if (detail->empty())
                continue;
            m_log.Append(Printf(Tr("CSmfReader", "警告 %04x: "), code) +
                         SmfProblem::GetMeaning(code) + " (" + *detail + ")");
            m_log.EndLine();
        }
    }
    // This is set only after the header has been read whole, and it chooses how chunks are split.
    m_singleChunk = format == 0;
    return true;
}

bool CSmfReader::StartTrackChunk() {
    // The count goes up once per call, before any skipped chunks, so problems in skipped chunks
    // carry the number of the track chunk that follows them.
    ++m_chunk;
    // Chunks of other types (lyrics, karaoke, vendor data) are skipped, as the
    // standard asks; they do not count as track chunks.
    for (;;) {
        if (!Begin(8, Tr("CSmfReader", "チャンクヘッダ")))
            return false;
        uint8_t tag[4];
        uint32_t length = 0;
        if (const auto s = m_in.ReadBytes(tag, 4); s != CSmfByteReader::kOk)
            return Fail(s, Tr("CSmfReader", "チャンクヘッダ"));
        if (!U32(length, Tr("CSmfReader", "チャンクヘッダ")))
            return false;
        const bool track = std::memcmp(tag, "MTrk", 4) == 0;
        // The body becomes a segment of its own, so reads inside it cannot run into the next chunk
        // unnoticed.
        if (!Begin(length,
                   track ? Tr("CSmfReader", "トラックチャンク") : Tr("CSmfReader", "チャンク")))
            return false;
        if (track)
            break;
        Report(SmfProblem::kUnknownChunk,
               Printf(Tr("CSmfReader", "%s (%lu バイト)"), ShowTag(tag).c_str(),
                      static_cast<unsigned long>(length)));
        if (const auto s = m_in.Skip(length); s != CSmfByteReader::kOk)
            return Fail(s, Tr("CSmfReader", "チャンク"));
    }
    m_endOfTrack = false;
    m_channelCount.fill(0);
    // Resetting the event means that neither running time nor running status carries over from the
    // previous chunk.
    m_event = CMidiEvent{};
    return true;
}

bool CSmfReader::EndTrackChunk(bool saveFailed) {
    // The checks run in order: a failed save first, then a missing End of Track, then bytes left
    // after it. Only the first one that applies is reported.
    if (saveFailed)
        return Report(
            SmfProblem::kWorkFileUnwritable,
            Printf(Tr("CSmfReader", "トラックの作業ファイル: %s"), std::strerror(m_saveErrno)));
    if (!m_endOfTrack)
        return Report(SmfProblem::kChunkMismatch, Tr("CSmfReader", "End of Track がありません。"));
    if (!m_in.SegmentConsumed())
        return Report(SmfProblem::kChunkMismatch,
                      Printf(Tr("CSmfReader", "End of Track の後ろに %llu バイトが残っています。"),
                             static_cast<unsigned long long>(m_in.SegmentRemaining())));
    return true;
}

bool CSmfReader::ReadEvent() {
    uint32_t delta = 0;
    if (!VarLen(delta, Tr("CSmfReader", "デルタタイム")))
        return false;
    // The sum is done in 64 bits to catch overflow. For example, time 0xFFFFFFF0 plus delta 0x20
    // exceeds 32 bits and is reported.
    const uint64_t time = static_cast<uint64_t>(m_event.time) + delta;
    if (time > 0xFFFFFFFFu)
        return Report(SmfProblem::kTimeOverflow);
    m_event.time = static_cast<uint32_t>(time);
    uint8_t b = 0;
    if (!U8(b, Tr("CSmfReader", "イベント")))
        return false;
    uint8_t status = m_event.status;
    uint8_t first = 0;
    if (b & 0x80) {
        status = b;
        // Only channel statuses have a first data byte here; statuses from F0 up read their own
        // fields below.
        if (status < 0xF0 && !U8(first, Tr("CSmfReader", "イベント")))
            return false;
    } else {
        // Running status: only after a channel message.
        if (status < 0x80 || status >= 0xF0)
            return Report(SmfProblem::kNoRunningStatus,
                          Printf(Tr("CSmfReader",
                                    "データバイト %02x の前にチャンネルメッセージがありません。"),
                                 b));
        first = b;
    }
    m_event.status = status;
    // These fields are zeroed for every event, because StoreEvent and StoreMeta OR inline data
    // into value and flags.
    m_event.data1 = 0;
    m_event.data2 = 0;
    m_event.flags = 0;
    m_event.value = 0;
    m_data.clear();
    switch (status < 0xF0 ? status & 0xF0 : 0xF0) {
    case 0xC0:
    case 0xD0:
        m_event.data1 = first;
        break;
    case 0xF0: {
        // Every status from F0 up is read as an optional meta type byte followed by a
        // variable-length count and that many data bytes.
        if (status == 0xFF && !U8(m_event.data1, Tr("CSmfReader", "メタイベント")))
            return false;
        uint32_t length = 0;
        if (!VarLen(length, Tr("CSmfReader", "データ長")))
            return false;
        if (length != 0) {
            if (const auto s = m_in.ReadBytes(m_data, length); s != CSmfByteReader::kOk)
                return Fail(s, status == 0xFF ? Tr("CSmfReader", "メタイベントのデータ")
                                              : Tr("CSmfReader", "エクスクルーシブのデータ"));
        }
        break;
    }
    default:
        m_event.data1 = first;
        if (!U8(m_event.data2, Tr("CSmfReader", "イベント")))
            return false;
        break;
    }
    // Meta types 01 to 0F are texts; all of them feed the encoding detector, empty ones included.
    const bool text = status == 0xFF && m_event.data1 >= 0x01 && m_event.data1 <= 0x0F;
    if (text)
        m_detector.Add(
            std::string_view(reinterpret_cast<const char*>(m_data.data()), m_data.size()));
    if (m_log.IsOpen()) {
        m_log.AppendEvent(m_event, m_data, m_song.GetTimeSigMap());
        if (text && !m_data.empty())
            m_log.AppendText(m_data);
    }
    return true;
}

bool CSmfReader::PoolData(uint32_t& index) {
    index = m_song.GetPool().Add(m_data);
    // The pool returns index 0 when it cannot add the data, and that becomes an out-of-memory
    // problem.
    return index != 0 || Report(SmfProblem::kOutOfMemory, Tr("CSmfReader", "データが多すぎます。"));
}

bool CSmfReader::StoreEvent(Target& target) {
    CTrack* track = target.track;
    CEventArray& events = track->GetEvents();
    const uint8_t kind = m_event.status < 0xF0 ? m_event.status & 0xF0 : 0xF0;
    bool store = true;
    if (kind == 0x80 || kind == 0x90) {
        if (target.lastNoteOn.empty())
            target.lastNoteOn.assign(kNoteSlots, {});
        // Slot indexes are event index + 1, so a value of 0 means that no note-on of this key has
        // been stored in this track.
        NoteSlot& slot = target.lastNoteOn[(m_event.status & 0x0F) * 256u + m_event.data1];
        // A note that ended at its own tick keeps length 0: a later note-on
        // of its key must not take it for one still sounding.
        if (slot.open) {
            CMidiEvent& on = events[slot.index - 1];
            on.value = m_event.time - on.time;
            slot.open = false;
            if (m_log.IsOpen()) {
                m_log.Append(" \xE2\x86\x92 ");
                m_log.AppendEvent(on, {}, m_song.GetTimeSigMap());
            }
        }
        // Note-offs and note-ons of velocity 0 are never stored themselves. When no note-on of the
        // key was ever stored, the log marks the off as matching nothing.
        if (kind == 0x80 || m_event.data2 == 0) {
            if (slot.index == 0 && m_log.IsOpen())
                m_log.Append(" \xE2\x86\x92 \xC3\x97");
            store = false;
        } else {
            // The index is taken before the event is added below. For example, with 5 events the
            // slot gets 6, which points at events[5] once the note is added.
            slot = {static_cast<uint32_t>(events.GetSize() + 1), true};
        }
    } else if (m_event.status == 0xFF) {
        if (!StoreMeta(target))
            return false;
        store = false; // StoreMeta stores what it keeps
    } else if (kind == 0xF0 && !m_data.empty()) {
        // Like every event, short data lives inline; longer data in the pool.
        if (m_data.size() <= 4) {
            m_event.data2 = static_cast<uint8_t>(m_data.size());
            m_event.flags |= CMidiEvent::kInlineData;
            for (std::size_t i = 0; i < m_data.size(); ++i)
                m_event.value |= static_cast<uint32_t>(m_data[i]) << (8 * i);
        } else {
            m_event.data2 = CMidiEvent::kPooled;
            if (!PoolData(m_event.value))
                return false;
        }
    }
    if (store) {
        events.Add(m_event);
        track->SetChanged();
        // Stored events are counted by the low nibble of the status, which ChooseChannel uses to
        // pick the track's channel.
        ++m_channelCount[m_event.status & 0x0F];
    }
    // In format 0, End of Track goes to track 0 only, so every split track takes the time of its
    // latest event as its end.
    if (m_singleChunk && track->GetEndTime() < m_event.time)
        track->SetEndTime(m_event.time);
    if (m_log.IsOpen())
        m_log.EndLine();
    return true;
}

bool CSmfReader::StoreMeta(Target& target) {
    CTrack* track = target.track;
    const std::size_t length = m_data.size();
    bool keep = true;
    switch (m_event.data1) {
    case 0x01:
        if (length >= kParamTagLength &&
            std::memcmp(m_data.data(), kParamTag, kParamTagLength) == 0) {
            auto at = [&](std::size_t i) -> uint8_t { return i < length ? m_data[i] : 0; };
            const uint8_t a = at(14), b = at(15), c = at(16);
            // Bytes past the data read as 0, so a short text never matches.
            if (a == 'V' && b == 'E' && c == 'R') {
                m_song.SetParameterFlag(true);
                keep = false;
            } else if (m_song.GetParameterFlag()) {
                keep = false;
                auto digit = [](uint8_t d) { return d >= '0' && d <= '9'; };
                // Only what the writer makes is taken; anything else would put
                // a play mode or key shift out of range.
                if (a >= '0' && a <= '2' && digit(b) && digit(c)) {
                    track->SetPlayMode(a - '0');
                    // Two digits minus 36 put the key shift in -36..63. For example, bytes '1',
                    // '3', '6' give play mode 1 and key shift 0.
                    track->SetKeyShift((b - '0') * 10 + (c - '0') - 36);
                } else {
                    Report(SmfProblem::kMalformed,
                           Tr("CSmfReader", "ZAV のパラメータが正しくありません。"));
                }
            }
        }
        break;
    case 0x02:
        if (length > 0 && target.conductor && m_event.time == 0 &&
            m_song.GetCopyrightIndex() == 0) {
            uint32_t index = 0;
            if (!PoolData(index))
                return false;
            m_song.SetCopyrightIndex(index);
            keep = false;
        }
        break;
    case 0x03:
        // The first non-empty name of each track becomes its name; later names are kept as events.
        if (length > 0 && track->GetNameIndex() == 0) {
            uint32_t index = 0;
            if (!PoolData(index))
                return false;
            track->SetNameIndex(index);
            keep = false;
        }
        break;
    case 0x20:
        if (length != 1)
            Report(SmfProblem::kMalformed,
                   Printf(Tr("CSmfReader", "Channel Prefix のデータが %zu バイトです。"), length));
        // In format 0, prefixes only route events to tracks (ReadSingleChunk), so they are not
        // kept.
        keep = !m_singleChunk;
        break;
    case 0x21:
        if (length != 1)
            Report(SmfProblem::kMalformed,
                   Printf(Tr("CSmfReader", "Port Change のデータが %zu バイトです。"), length));
        if (m_singleChunk) {
            keep = false;
        } else if (length >= 1 && track->GetCount() == 0) {
            track->SetPort(m_data[0]);
            keep = false;
        }
        break;
    case 0x2F:
        if (length != 0)
            Report(
                SmfProblem::kMalformed,
                Printf(Tr("CSmfReader", "End of Track にデータが %zu バイトあります。"), length));
        // The end time comes from End of Track itself, so trailing silence before it is kept.
        track->SetEndTime(m_event.time);
        m_endOfTrack = true;
        keep = false;
        break;
    case 0x58: {
        if (!target.conductor)
            Report(SmfProblem::kMalformed,
                   Tr("CSmfReader", "最初のトラック以外に拍子があります。"));
        if (length != 4)
            Report(SmfProblem::kMalformed,
                   Printf(Tr("CSmfReader", "拍子のデータが %zu バイトです。"), length));
        // Missing bytes read as 0, so a short time signature gets numerator 0 when empty and is
        // rejected.
        auto at = [&](std::size_t i) -> uint8_t { return i < length ? m_data[i] : 0; };
        const TimeSigEntry entry{m_event.time, 0, at(0), at(1), at(2), at(3)};
        if (entry.numerator == 0) {
            Report(SmfProblem::kZeroNumerator);
        } else {
            CTimeSigMap& map = m_song.GetTimeSigMap();
            // SetEntry returns the entry's index, and the map is recomputed from there on.
            const int at = map.SetEntry(entry, true);
            map.Recompute(true, static_cast<std::size_t>(at));
            // The tracks of earlier chunks were summed up with the old map.
            if (!m_singleChunk && m_chunk > 0)
                m_mapChangedLate = true;
        }
        keep = false;
        break;
    }
    default:
        break;
    }
    if (keep) {
        if (length > 0) {
            // Inline data is used only up to 4 bytes. Type 06 (marker) is always pooled whatever
            // its length.
            if (length <= 4 && m_event.data1 != 0x06) {
                m_event.data2 = static_cast<uint8_t>(length);
                m_event.flags |= CMidiEvent::kInlineData;
                for (std::size_t i = 0; i < length; ++i)
                    m_event.value |= static_cast<uint32_t>(m_data[i]) << (8 * i);
            } else {
                m_event.data2 = CMidiEvent::kPooled;
                if (!PoolData(m_event.value))
                    return false;
            }
        }
        track->GetEvents().Add(m_event);
        track->SetChanged();
    }
    return true;
}

void CSmfReader::ChooseChannel(CTrack* track) {
    std::size_t best = 0;
    // Ties go to the lowest channel. For example, counts of 3 on channel 0 and 5 on channel 2
    // choose channel 2, and the track counts as mixed.
    for (std::size_t ch = 1; ch < 16; ++ch)
        if (m_channelCount[ch] > m_channelCount[best])
            best = ch;
    track->SetChannel(static_cast<uint8_t>(best));
    bool mixed = false;
    for (std::size_t ch = 0; ch < 16; ++ch)
        if (ch != best && m_channelCount[ch] > 0)
            mixed = true;
    if (!mixed)
        return;
    for (CMidiEvent& e : track->GetEvents())
        if (e.IsChannelMessage() || (e.status & 0x0F) != best)
            e.flags |= CMidiEvent::kOwnChannel;
}

bool CSmfReader::SaveAndClose(CTrack* track, bool markers) {
    // The cache is rebuilt before saving; track 0 alone passes markers = true.
    track->RebuildCache(markers);
    const bool ok = track->Save();
    if (!ok)
        m_saveErrno = track->GetLastErrno();
    track->Close();
    return ok;
}

bool CSmfReader::RebuildSummaries() {
    // Track 0 is skipped; only the tracks after it are loaded again and summed with the final map.
    for (std::size_t i = 1; i < m_song.GetTrackCount(); ++i) {
        CTrack* t = m_song.GetTrack(i);
        t->Open();
        const bool loaded = t->Load();
        if (loaded)
            t->RebuildCache(false);
        // The errno is read before Close, so closing cannot change it.
        const int err = t->GetLastErrno();
        t->Close();
        if (!loaded)
            return Report(SmfProblem::kWorkFileUnwritable,
                          Printf(Tr("CSmfReader", "トラックの作業ファイルを読めません: %s"),
                                 std::strerror(err)));
    }
    return true;
}

void CSmfReader::CloseOpenTracks() {
    // What was read stays in the song, saved, so that the tracks are whole.
    for (std::size_t i = 0; i < m_song.GetTrackCount(); ++i) {
        CTrack* t = m_song.GetTrack(i);
        if (t->IsOpen())
            SaveAndClose(t, i == 0);
    }
}

bool CSmfReader::ReadMultiChunk() {
    if (m_log.IsOpen()) {
        m_log.Append("== Track:cond ==");
        m_log.EndLine();
    }
    // The first chunk is read whatever Ntrks says. Its non-channel events go to track 0 and its
    // channel messages to track 1.
    Target conductor{m_song.GetTrack(static_cast<std::size_t>(m_song.InsertTrack(-1))), true, {}};
    Target channels{m_song.GetTrack(static_cast<std::size_t>(m_song.InsertTrack(-1))), false, {}};
    conductor.track->Open();
    channels.track->Open();
    if (!StartTrackChunk())
        return false;
    // A failing read returns with tracks still open; Read then saves them through CloseOpenTracks.
    while (!m_endOfTrack && !m_in.SegmentConsumed()) {
        if (!ReadEvent())
            return false;
        if (!StoreEvent(m_event.IsChannelMessage() ? channels : conductor) || !CheckProgress())
            return false;
    }
    bool saveFailed = false;
    if (channels.track->GetCount() > 0) {
        ChooseChannel(channels.track);
        // The notes of the first chunk end where the chunk ends.
        channels.track->SetEndTime(conductor.track->GetEndTime());
        saveFailed |= !SaveAndClose(channels.track, false);
    } else {
        channels.track->Close();
        // When no channel message was stored, track 1 is removed, so the first later chunk takes
        // its place.
        m_song.DeleteTrack(1);
    }
    saveFailed |= !SaveAndClose(conductor.track, true);
    if (!EndTrackChunk(saveFailed))
        return false;

    // Ntrks bounds only the chunks after the first; chunks beyond it become trailing bytes.
    for (int k = 1; k < m_trackCount; ++k) {
        if (m_log.IsOpen()) {
            m_log.Append(Printf("== Track:%d ==", k));
            m_log.EndLine();
        }
        Target target{m_song.GetTrack(static_cast<std::size_t>(m_song.InsertTrack(-1))), false, {}};
        target.track->Open();
        if (!StartTrackChunk())
            return false;
        while (!m_endOfTrack && !m_in.SegmentConsumed()) {
            if (!ReadEvent() || !StoreEvent(target) || !CheckProgress())
                return false;
        }
        ChooseChannel(target.track);
        if (!EndTrackChunk(!SaveAndClose(target.track, false)))
            return false;
    }
    return true;
}

bool CSmfReader::ReadSingleChunk() {
    if (!StartTrackChunk())
        return false;
    // Keys in sorted order, each with its track; the song's tracks are in the
    // same order.
    std::vector<Key> keys{{static_cast<int8_t>(CTrack::kNoPort), 0}};
    std::vector<Target> targets;
    targets.push_back(
        {m_song.GetTrack(static_cast<std::size_t>(m_song.InsertTrack(-1))), true, {}});
    targets[0].track->Open();
    uint8_t port = CTrack::kNoPort;
    uint8_t prefix = 0;
    // keys[last] is compared first, so a run of events for the same track costs no search.
    std::size_t last = 0; // index of the last key used: most events share it
    while (!m_endOfTrack && !m_in.SegmentConsumed()) {
        if (!ReadEvent())
            return false;
        Key key{static_cast<int8_t>(CTrack::kNoPort), 0};
        if (m_event.status == 0xFF) {
            const uint8_t type = m_event.data1;
            if (type == 0x20 && m_data.size() == 1)
                prefix = static_cast<uint8_t>(m_data[0] + 1);
            if (type == 0x21 && m_data.size() == 1)
                port = m_data[0];
            // End of Track closes the whole chunk: it belongs to track 0 (whose
            // end time is the song's length) and must not make a track of its own.
            const bool conductor = type == 0x02 || type == 0x06 || type == 0x20 || type == 0x21 ||
                                   type == 0x2F || type == 0x51 || type == 0x58;
            if (!conductor)
                key = {static_cast<int8_t>(port), prefix};
        } else if (m_event.status >= 0xF0) {
            key = {static_cast<int8_t>(port), prefix};
        } else {
            key = {static_cast<int8_t>(port), static_cast<uint8_t>((m_event.status & 0x0F) + 1)};
            // A channel message ends the prefix, as the standard has it.
            prefix = 0;
        }
        if (keys[last] != key) {
            const auto it = std::lower_bound(keys.begin(), keys.end(), key);
            last = static_cast<std::size_t>(it - keys.begin());
            if (it == keys.end() || *it != key) {
                keys.insert(it, key);
                CTrack* t = m_song.GetTrack(
                    static_cast<std::size_t>(m_song.InsertTrack(static_cast<int>(last))));
                t->Open();
                t->SetPort(static_cast<uint8_t>(key.port));
                t->SetChannel(key.channel == 0 ? 0 : static_cast<uint8_t>(key.channel - 1));
                targets.insert(targets.begin() + static_cast<std::ptrdiff_t>(last),
                               Target{t, false, {}});
            }
        }
        if (!StoreEvent(targets[last]) || !CheckProgress())
            return false;
    }
    bool saveFailed = false;
    for (std::size_t i = 0; i < targets.size(); ++i)
        saveFailed |= !SaveAndClose(targets[i].track, i == 0);
    return EndTrackChunk(saveFailed);
}
