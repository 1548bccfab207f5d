/*
 * Turns a RecoveryRecord into text and back. Format writes a magic line that carries the format
 * number, then one key=value line per field, percent-encoding the byte-string fields. Parse checks
 * the magic line and requires the exact format number, then reads the key lines in any order,
 * decoding or parsing each known key. A record that lacks time is rejected.
 */
#include "recovery/RecoveryRecord.h"
#include "util/Tr.h"

#include <charconv>
#include <vector>

namespace {

constexpr std::string_view kMagic = "ZAV-Recovery ";

// Escapes every byte from 0x00 to 0x20, '%', '=' and 0x7F and above as %XX in uppercase hex, so a
// value never contains a newline or a space. For example, "a b" becomes "a%20b", and the UTF-8
// bytes C3 A9 become "%C3%A9".
std::string Encode(std::string_view bytes) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size());
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b <= 0x20 || b == '%' || b == '=' || b >= 0x7F) {
            out += '%';
            out += kHex[b >> 4];
            out += kHex[b & 15];
        } else {
            out += c;
        }
    }
    return out;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

bool Decode(std::string_view text, std::string& out) {
    out.clear();
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        // An escape needs two more characters: for "ab%4" (size 4), i = 2 gives 4 >= 4, so it
        // fails; for "%41" (size 3), i = 0 passes and yields 'A'. Lowercase hex digits are
        // accepted as well.
        if (i + 2 >= text.size())
            return false;
        const int hi = HexDigit(text[i + 1]);
        const int lo = HexDigit(text[i + 2]);
        if (hi < 0 || lo < 0)
            return false;
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
    }
    return true;
}

// Accepts only a text that is entirely a number: empty text, trailing characters, a leading '+',
// values that overflow T, and a '-' for an unsigned T all fail.
template <typename T> bool Number(std::string_view text, T& out) {
    const auto [end, err] = std::from_chars(text.data(), text.data() + text.size(), out);
    return err == std::errc() && end == text.data() + text.size() && !text.empty();
}

} // namespace

const char* RecoveryRecord::CurrentVersion() {
    return ZAV_VERSION;
}

std::string RecoveryRecord::Format() const {
    std::string out;
    out += kMagic;
    out += std::to_string(format) + '\n';
    out += "version=" + Encode(version) + '\n';
    out += "pid=" + std::to_string(pid) + '\n';
    out += "uid=" + std::to_string(uid) + '\n';
    out += "time=" + std::to_string(time) + '\n';
    out += "title=" + Encode(title) + '\n';
    out += "original=" + Encode(original.native()) + '\n';
    return out;
}

bool RecoveryRecord::Parse(std::string_view text, RecoveryRecord& out, std::string& why) {
    // Fields that the text does not mention keep their default values, because the output record
    // is reset first.
    out = RecoveryRecord();
    const std::size_t firstEnd = text.find('\n');
    const std::string_view first = text.substr(0, firstEnd);
    // The first line must be exactly the magic text followed by a number; a trailing '\r' or a
    // space makes Number fail.
    if (first.substr(0, kMagic.size()) != kMagic || !Number(first.substr(kMagic.size()), out.format)) {
        why = Tr("RecoveryRecord", "ZAV の復元ファイルの記録ではありません");
        return false;
    }
    if (out.format < kFormat) {
        why = TrArgs(Tr("RecoveryRecord", "古い ZAV の復元ファイルです (形式 %1)"),
                     {std::to_string(out.format)});
        return false;
    }
    if (out.format > kFormat) {
        why = TrArgs(Tr("RecoveryRecord", "新しい ZAV の復元ファイルです (形式 %1)"),
                     {std::to_string(out.format)});
        return false;
    }
    bool hasTime = false;
    std::string_view rest = firstEnd == std::string_view::npos ? std::string_view()
                                                               : text.substr(firstEnd + 1);
    // Lines without '=' and unknown keys are skipped. A key that appears twice keeps its last
    // value. Any value that cannot be decoded or parsed fails the whole parse and names its key.
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        const std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        const std::size_t eq = line.find('=');
        if (line.empty() || eq == std::string_view::npos)
            continue;
        const std::string_view key = line.substr(0, eq);
        const std::string_view value = line.substr(eq + 1);
        bool ok = true;
        std::string bytes;
        if (key == "version") {
            ok = Decode(value, out.version);
        } else if (key == "pid") {
            ok = Number(value, out.pid);
        } else if (key == "uid") {
            ok = Number(value, out.uid);
        } else if (key == "time") {
            // A bad time both fails here and leaves hasTime false; pid, uid and the text fields
            // are optional, but time is not.
            ok = hasTime = Number(value, out.time);
        } else if (key == "title") {
            ok = Decode(value, out.title);
        } else if (key == "original") {
            ok = Decode(value, bytes);
            out.original = bytes;
        }
        if (!ok) {
            why = TrArgs(Tr("RecoveryRecord", "復元ファイルの記録が壊れています (%1)"), {key});
            return false;
        }
    }
    if (!hasTime) {
        why = TrArgs(Tr("RecoveryRecord", "復元ファイルの記録が壊れています (%1)"), {"time"});
        return false;
    }
    return true;
}
