/*
 * Converts between CP932 and UTF-8 through iconv, one character at a time, so a bad character
 * spoils only its own bytes. Each direction has one thread-local converter; when iconv cannot open
 * it, every non-ASCII character counts as failing. A lead byte followed by any byte forms a pair,
 * and FitCells counts each byte as one cell.
 */
#include "util/Cp932.h"

#include <cerrno>
#include <iconv.h>
#include <vector>

namespace Cp932 {
namespace {

// One converter per direction and thread; iconv_t is not thread-safe.
class Converter {
public:
    Converter(const char* to, const char* from) : m_cd(iconv_open(to, from)) {}
    ~Converter() {
        if (m_cd != reinterpret_cast<iconv_t>(-1))
            iconv_close(m_cd);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    bool Ok() const { return m_cd != reinterpret_cast<iconv_t>(-1); }

    // Converts one unit; false on an invalid or unconvertible sequence.
    bool Convert(std::string_view in, std::string& out) {
        // Resets the shift state so a failure on an earlier unit does not carry over; the closing
        // call with no input writes out anything still held, and nothing reaches out unless both
        // calls succeed.
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        char* src = const_cast<char*>(in.data());
        std::size_t srcLeft = in.size();
        std::vector<char> buf(in.size() * 4 + 16);
        char* dst = buf.data();
        std::size_t dstLeft = buf.size();
        if (iconv(m_cd, &src, &srcLeft, &dst, &dstLeft) == static_cast<std::size_t>(-1))
            return false;
        if (iconv(m_cd, nullptr, nullptr, &dst, &dstLeft) == static_cast<std::size_t>(-1))
            return false;
        out.append(buf.data(), static_cast<std::size_t>(dst - buf.data()));
        return true;
    }

private:
    iconv_t m_cd;
};

Converter& Decoder() {
    thread_local Converter c("UTF-8", "CP932");
    return c;
}

Converter& Encoder() {
    thread_local Converter c("CP932", "UTF-8");
    return c;
}

std::size_t Utf8Length(unsigned char c) {
    if (c < 0x80)
        return 1;
    if ((c & 0xE0) == 0xC0)
        return 2;
    if ((c & 0xF0) == 0xE0)
        return 3;
    if ((c & 0xF8) == 0xF0)
        return 4;
    return 1;
}

} // namespace

bool IsLeadByte(unsigned char c) {
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

std::string ToUtf8(std::string_view cp932) {
    std::string out;
    out.reserve(cp932.size() * 3 / 2);
    Converter& conv = Decoder();
    std::size_t i = 0;
    while (i < cp932.size()) {
        const auto c = static_cast<unsigned char>(cp932[i]);
        if (c < 0x80) {
            // A NUL byte becomes a space.
            out.push_back(c == 0 ? ' ' : static_cast<char>(c));
            ++i;
            continue;
        }
        // A lead byte that is the last byte is converted alone.
        const std::size_t n = (IsLeadByte(c) && i + 1 < cp932.size()) ? 2 : 1;
        if (conv.Ok() && conv.Convert(cp932.substr(i, n), out)) {
            i += n;
            continue;
        }
        // Keep the width: one "?" per byte.
        out.append(n, '?');
        i += n;
    }
    return out;
}

bool IsValid(std::string_view cp932) {
    Converter& conv = Decoder();
    std::string scratch;
    std::size_t i = 0;
    while (i < cp932.size()) {
        const auto c = static_cast<unsigned char>(cp932[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        const std::size_t n = (IsLeadByte(c) && i + 1 < cp932.size()) ? 2 : 1;
        if (!conv.Ok() || !conv.Convert(cp932.substr(i, n), scratch))
            return false;
        scratch.clear();
        i += n;
    }
    return true;
}

std::optional<std::string> FromUtf8(std::string_view utf8) {
    Converter& conv = Encoder();
    if (!conv.Ok())
        return std::nullopt;
    std::string out;
    std::size_t i = 0;
    while (i < utf8.size()) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
            ++i;
            continue;
        }
        // A stray continuation byte counts as a one-byte unit and goes to the converter alone; a
        // sequence cut off by the end of the text, or any character the converter rejects, makes
        // the whole result nullopt. Unlike ToUtf8, NUL passes through unchanged.
        const std::size_t n = Utf8Length(c);
        if (i + n > utf8.size() || !conv.Convert(utf8.substr(i, n), out))
            return std::nullopt;
        i += n;
    }
    return out;
}

std::size_t FitCells(std::string_view cp932, std::size_t cells) {
    std::size_t i = 0;
    while (i < cp932.size()) {
        const std::size_t n =
            (IsLeadByte(static_cast<unsigned char>(cp932[i])) && i + 1 < cp932.size()) ? 2 : 1;
        // A pair is never split: given lead, trail, lead, trail and three cells, the loop stops at
        // 2.
        if (i + n > cells)
            break;
        i += n;
    }
    return i;
}

} // namespace Cp932
