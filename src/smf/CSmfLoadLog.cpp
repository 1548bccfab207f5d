/*
 * Builds a CRLF-ended text log of a MIDI file as it loads, written to a sink it opens on a file or
 * to one the caller supplies. Event lines are formatted against the time signature map. Texts are
 * decoded with the file's encoding once it is known. Until then, when a hold directory is set and
 * a non-ASCII text appears, output goes to an unlinked temporary file with texts stored raw, and
 * Release replays it through the sink, decoding them. Close releases anything still held as CP932.
 */
#include "smf/CSmfLoadLog.h"

#include "model/CMidiEvent.h"
#include "model/CTimeSigMap.h"
#include "model/TempFiles.h"
#include "util/CTextEncodingDetector.h"
#include "util/TextCodec.h"
#include "util/Tr.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

namespace {

// A held text: this byte (never in a log line), its length as four bytes,
// then the text's bytes.
constexpr char kTextMark = '\0';

std::string Quoted(TextEncoding encoding, std::string_view bytes) {
    return " \"" + TextCodec::DecodeLine(encoding, bytes) + "\"";
}

} // namespace

CSmfLoadLog::~CSmfLoadLog() {
    Close();
}

// The previous log is closed first, so a failed open leaves no log; error may be null.
bool CSmfLoadLog::Open(const std::filesystem::path& path, std::string* error) {
    Close();
    auto file = std::make_unique<CFileByteSink>();
    if (!file->Create(path)) {
        if (error)
            *error = file->GetError();
        return false;
    }
    m_file = std::move(file);
    m_sink = m_file.get();
    m_error.clear();
    return true;
}

void CSmfLoadLog::Open(CByteSink& sink) {
    Close();
    m_sink = &sink;
    m_error.clear();
}

bool CSmfLoadLog::Close() {
    if (m_held)
        Release(m_encoding.value_or(TextEncoding::kCp932));
    // The next file read into this log has its own encoding.
    m_encoding.reset();
    m_holdDir.clear();
    // Without a sink nothing was written, so only an earlier error counts.
    if (!m_sink)
        return m_error.empty();
    if (!m_line.empty())
        EndLine();
    // Both the flush and the owned file's close run; if either fails and no error was recorded
    // earlier, the sink's error text is taken. m_error stays set until the next Open.
    bool ok = m_sink->Flush();
    if (m_file)
        ok = m_file->Close() && ok;
    if (!ok && m_error.empty())
        m_error = m_sink->GetError();
    m_file.reset();
    m_sink = nullptr;
    return m_error.empty();
}

void CSmfLoadLog::Write(std::string_view text) {
    if (m_sink && !m_sink->Write(text) && m_error.empty())
        m_error = m_sink->GetError();
}

void CSmfLoadLog::Emit(std::string_view text) {
    if (!m_held) {
        Write(text);
    } else if (std::fwrite(text.data(), 1, text.size(), m_held) != text.size() && m_error.empty()) {
        m_error =
            std::string(Tr("CSmfLoadLog", "作業ファイルに書けません: ")) + std::strerror(errno);
    }
}

void CSmfLoadLog::EndLine() {
    m_line += "\r\n";
    Emit(m_line);
    m_line.clear();
}

void CSmfLoadLog::AppendText(std::span<const uint8_t> bytes) {
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    const bool ascii =
        std::all_of(text.begin(), text.end(), [](char c) { return (c & 0x80) == 0; });
    // There are three paths. A known encoding decodes at once. While holding, or for a non-ASCII
    // text when holding can start, the raw bytes are stored as a marked record. Otherwise the
    // encoding is guessed from this text alone.
    if (m_encoding) {
        m_line += Quoted(*m_encoding, text);
    } else if (m_held || (!ascii && StartHolding())) {
        // The length is stored low byte first: a 3-byte text becomes the mark, 03 00 00 00, then
        // its bytes.
        const auto n = static_cast<uint32_t>(text.size());
        m_line += kTextMark;
        for (int i = 0; i < 4; ++i)
            m_line += static_cast<char>((n >> (8 * i)) & 0xFF);
        m_line += text;
    } else {
        CTextEncodingDetector alone;
        alone.Add(text);
        m_line += Quoted(alone.GetResult(), text);
    }
}

bool CSmfLoadLog::StartHolding() {
    if (m_holdDir.empty())
        return false;
    const std::filesystem::path dir = std::exchange(m_holdDir, {}); // one try only
    const auto path = TempFiles::CreateUniqueFile(dir, "LOG");
    if (!path)
        return false;
    m_held = std::fopen(path->c_str(), "w+b");
    std::error_code ec;
    std::filesystem::remove(*path, ec); // the open file lives on until closed
    return m_held != nullptr;
}

void CSmfLoadLog::Release(TextEncoding encoding) {
    // Setting the encoding and clearing the directory make every later text decode directly and
    // never be held.
    m_encoding = encoding;
    m_holdDir.clear();
    if (!m_held)
        return;
    if (!m_line.empty())
        EndLine();
    std::FILE* held = m_held;
    m_held = nullptr;
    // Pending writes must reach the file, and the position must go back to its start, before the
    // file is read back.
    if (std::fflush(held) != 0 || std::fseek(held, 0, SEEK_SET) != 0) {
        if (m_error.empty())
            m_error =
                std::string(Tr("CSmfLoadLog", "作業ファイルを読めません: ")) + std::strerror(errno);
        std::fclose(held);
        return;
    }
    // Plain runs go out as they are; a held text is decoded once it is whole.
    std::string buffer;
    std::size_t at = 0;
    char block[64 * 1024];
    for (;;) {
        const std::size_t got = std::fread(block, 1, sizeof block, held);
        buffer.append(block, got);
        while (at < buffer.size()) {
            const std::size_t mark = buffer.find(kTextMark, at);
            if (mark == std::string::npos) {
                Write(std::string_view(buffer).substr(at));
                at = buffer.size();
                break;
            }
            Write(std::string_view(buffer).substr(at, mark - at));
            at = mark;
            // A record cut off at the block end waits: at stays on its mark, the consumed part is
            // erased, and the next block is appended. For example, a mark two bytes before the end
            // still needs three more header bytes.
            if (buffer.size() - mark < 5)
                break;
            uint32_t n = 0;
            for (int i = 0; i < 4; ++i)
                n |= static_cast<uint32_t>(static_cast<uint8_t>(buffer[mark + 1 + i])) << (8 * i);
            if (buffer.size() - mark - 5 < n)
                break;
            Write(Quoted(encoding, std::string_view(buffer).substr(mark + 5, n)));
            at = mark + 5 + n;
        }
        buffer.erase(0, at);
        at = 0;
        // A short read means end of file or an error, told apart by ferror below.
        if (got < sizeof block)
            break;
    }
    if (std::ferror(held) && m_error.empty())
        m_error =
            std::string(Tr("CSmfLoadLog", "作業ファイルを読めません: ")) + std::strerror(errno);
    std::fclose(held);
}

void CSmfLoadLog::AppendEvent(const CMidiEvent& e, std::span<const uint8_t> data,
                              const CTimeSigMap& map) {
    // The line starts with the tick in nine digits, then measure/beat/tick, with the beat counted
    // from 1.
    const MeasureTime mt = map.TickToMeasure(e.time);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%09lu %04d/%02d/%04u ", static_cast<unsigned long>(e.time),
                  mt.measure, mt.beat + 1, mt.tick);
    m_line += buf;
    if (e.status >= 0xF0) {
        m_line += "-- ";
    } else {
        std::snprintf(buf, sizeof buf, "%02d ", (e.status & 0x0F) + 1);
        m_line += buf;
    }
    // Channel statuses switch on their upper nibble; every status from 0xF0 up falls to the
    // default case.
    switch (e.status < 0xF0 ? e.status & 0xF0 : 0xF0) {
    case 0x80:
        m_line += "Noff ";
        m_line += e.FormatNote();
        break;
    case 0x90: {
        m_line += "NOTE ";
        m_line += e.FormatNote();
        const uint32_t ppq = map.GetTicksPerQuarter();
        // A nonzero value of at least one quarter note is shown as quarters/ticks; for example,
        // 1000 with 480 per quarter gives 2/40. A smaller value is shown as ticks alone, and zero
        // adds nothing.
        if (e.value != 0 && ppq != 0 && e.value >= ppq)
            std::snprintf(buf, sizeof buf, " %2lu/%4lu", static_cast<unsigned long>(e.value / ppq),
                          static_cast<unsigned long>(e.value % ppq));
        else if (e.value != 0)
            std::snprintf(buf, sizeof buf, "    %4lu", static_cast<unsigned long>(e.value));
        else
            buf[0] = '\0';
        m_line += buf;
        break;
    }
    case 0xA0:
        m_line += "KyPr ";
        m_line += e.FormatNote();
        break;
    case 0xB0:
        std::snprintf(buf, sizeof buf, "CNTL     %3d %3d", e.data1, e.data2);
        m_line += buf;
        break;
    case 0xC0:
        std::snprintf(buf, sizeof buf, "PROG     %3d", e.data1);
        m_line += buf;
        break;
    case 0xD0:
        std::snprintf(buf, sizeof buf, "ChPr         %3d", e.data1);
        m_line += buf;
        break;
    case 0xE0:
        std::snprintf(buf, sizeof buf, "BEND %5d <%4d>", e.GetBend() - 8192, e.GetBendPercent());
        m_line += buf;
        break;
    default:
        // Meta events show their type from data1 and other events their status, followed by the
        // data bytes in hex.
        if (e.status == 0xFF)
            std::snprintf(buf, sizeof buf, "META %02x :", e.data1);
        else
            std::snprintf(buf, sizeof buf, "SYS. %02x :", e.status);
        m_line += buf;
        static constexpr char kHex[] = "0123456789abcdef";
        for (uint8_t b : data) {
            m_line += ' ';
            m_line += kHex[b >> 4];
            m_line += kHex[b & 0x0F];
        }
        break;
    }
}
