#pragma once

#include "smf/CByteSink.h"
#include "smf/CFileByteSink.h"
#include "util/TextEncoding.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>

class CTimeSigMap;
struct CMidiEvent;

// The load log: a UTF-8 text file with CR LF line ends that lists the header
// and every event the reader meets, with its time in ticks and as
// measure/beat/tick, and which note-off closed which note; text meta events
// show their text, decoded. The reader owns one; it costs nothing while
// closed (callers test IsOpen first).
//
// A song's encoding is known only once all its texts are read, so from the
// first text that is not ASCII on the log can be held in a scratch file
// (HoldFrom) and written out with its texts decoded when the encoding is
// known (Release). ASCII reads the same in every encoding, so a log of ASCII
// texts only goes out at once.
class CSmfLoadLog {
public:
    CSmfLoadLog() = default;
    ~CSmfLoadLog();
    CSmfLoadLog(const CSmfLoadLog&) = delete;
    CSmfLoadLog& operator=(const CSmfLoadLog&) = delete;

    // Creates or empties the file. False (log stays closed) with the system's
    // reason in `error` when it cannot.
    bool Open(const std::filesystem::path& path, std::string* error = nullptr);
    // Writes into a sink the caller owns and keeps alive (e.g. standard output).
    void Open(CByteSink& sink);
    // Flushes and closes. False when some of the log could not be written.
    bool Close();
    bool IsOpen() const { return m_sink != nullptr; }
    // The system's reason when writing failed; empty otherwise.
    const std::string& GetError() const { return m_error; }

    // Appends text to the current line.
    void Append(std::string_view text) { m_line += text; }
    // Appends an event's text: "%09ld %04d/%02d/%04d ", the channel or "-- ",
    // the kind text and the data bytes as " %02x".
    void AppendEvent(const CMidiEvent& e, std::span<const uint8_t> data, const CTimeSigMap& map);
    // Appends the text of a text meta event: a blank and the text decoded,
    // in double quotes (control characters blanked).
    void AppendText(std::span<const uint8_t> bytes);
    // Ends the current line with CR LF and hands it to the sink.
    void EndLine();

    // Decodes texts in this encoding from now on.
    void SetEncoding(TextEncoding encoding) { m_encoding = encoding; }
    // From the first text that is not ASCII on, holds the lines in a new
    // scratch file in `dir` until Release. When the file cannot be made,
    // lines go out at once, each text decoded in the encoding that it alone
    // would be detected in.
    void HoldFrom(const std::filesystem::path& dir) { m_holdDir = dir; }
    // Ends the current line and writes the held lines with their texts
    // decoded in `encoding`, which is used from now on.
    void Release(TextEncoding encoding);

private:
    void Emit(std::string_view text);
    void Write(std::string_view text);
    bool StartHolding();

    CByteSink* m_sink = nullptr;
    std::unique_ptr<CFileByteSink> m_file;
    std::string m_line;
    std::string m_error;
    std::optional<TextEncoding> m_encoding;
    std::filesystem::path m_holdDir; // where to hold lines (empty: never)
    std::FILE* m_held = nullptr;     // lines held until Release (unlinked scratch file)
};
