/*
 * Converts song text bytes to UTF-8 for display, and typed UTF-8 back to bytes, for each
 * TextEncoding. Decode and Encode switch on the encoding: CP932 goes to Cp932, while UTF-8 and
 * Latin-1 go to the local helpers, which use Utf8::Next and Utf8::Append. Any value that names no
 * other case is treated as CP932. DecodeLine post-processes Decode's output for a single display
 * line, and RoundTrips chains Decode and Encode to test whether the bytes survive unchanged.
 */
#include "util/TextCodec.h"

#include "util/Cp932.h"
#include "util/Utf8.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace TextCodec {
namespace {

// Windows-1252 at 80-9F hex; 0 where it defines no character.
constexpr std::array<char16_t, 32> kWindows1252 = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// Utf8::Next advances one byte on a bad sequence, so each bad byte becomes its own "?" while good
// sequences are copied byte for byte.
std::string DecodeUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    std::size_t at = 0;
    while (at < bytes.size()) {
        const std::size_t from = at;
        const char32_t cp = Utf8::Next(bytes, at);
        if (cp == Utf8::kInvalid)
            out.push_back('?');
        else if (cp == 0)
            out.push_back(' ');
        else
            out.append(bytes.substr(from, at - from));
    }
    return out;
}

std::string DecodeLatin1(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() * 2);
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        // Code points below 80 hex, and from A0 hex up, equal the byte value; only bytes 80-9F go
        // through the table.
        if (b == 0)
            out.push_back(' ');
        else if (b < 0x80 || b >= 0xA0)
            Utf8::Append(out, b);
        else if (const char16_t cp = kWindows1252[b - 0x80])
            Utf8::Append(out, cp);
        else
            out.push_back('?');
    }
    return out;
}

// Expects valid UTF-8, which Encode checks first. Code points below 80 hex and A0-FF are stored as
// the byte itself. Anything else must appear in kWindows1252, whose index i gives the byte 0x80 +
// i, or the whole text is refused.
std::optional<std::string> EncodeLatin1(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    std::size_t at = 0;
    while (at < utf8.size()) {
        const char32_t cp = Utf8::Next(utf8, at);
        if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
            out.push_back(static_cast<char>(cp));
            continue;
        }
        const auto it = std::find(kWindows1252.begin(), kWindows1252.end(), cp);
        // Table entries are 16-bit, so a code point above FFFF hex never gets a byte here.
        if (cp > 0xFFFF || it == kWindows1252.end())
            return std::nullopt;
        out.push_back(static_cast<char>(0x80 + (it - kWindows1252.begin())));
    }
    return out;
}

} // namespace

const char* GetId(TextEncoding encoding) {
    switch (encoding) {
    case TextEncoding::kUtf8:
        return "utf-8";
    case TextEncoding::kLatin1:
        return "latin-1";
    case TextEncoding::kCp932:
        break;
    }
    // Reached for kCp932 and for any value outside the enumerators.
    return "cp932";
}

std::optional<TextEncoding> FromId(std::string_view id) {
    // Hyphens and underscores are dropped and letters lowered before matching: "UTF-8" and "utf_8"
    // both become "utf8", and "Shift_JIS" becomes "shiftjis".
    std::string name;
    for (const char c : id)
        if (c != '-' && c != '_')
            name.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    if (name == "cp932" || name == "sjis" || name == "shiftjis" || name == "windows31j")
        return TextEncoding::kCp932;
    if (name == "utf8")
        return TextEncoding::kUtf8;
    if (name == "latin1" || name == "iso88591" || name == "cp1252" || name == "windows1252")
        return TextEncoding::kLatin1;
    return std::nullopt;
}

std::string Decode(TextEncoding encoding, std::string_view bytes) {
    switch (encoding) {
    case TextEncoding::kUtf8:
        return DecodeUtf8(bytes);
    case TextEncoding::kLatin1:
        return DecodeLatin1(bytes);
    case TextEncoding::kCp932:
        break;
    }
    return Cp932::ToUtf8(bytes);
}

std::string DecodeLine(TextEncoding encoding, std::string_view bytes) {
    const std::string text = Decode(encoding, bytes);
    std::string out;
    out.reserve(text.size());
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t from = at;
        const char32_t cp = Utf8::Next(text, at);
        // Runs on Decode's UTF-8 output, so each control code point, whether one byte or two,
        // turns into a single blank.
        if (cp < 0x20 || (cp >= 0x7F && cp < 0xA0))
            out.push_back(' ');
        else
            out.append(text, from, at - from);
    }
    return out;
}

std::optional<std::string> Encode(TextEncoding encoding, std::string_view utf8) {
    switch (encoding) {
    case TextEncoding::kUtf8:
        // Text that is not well-formed UTF-8 is refused rather than stored.
        if (!Utf8::IsValid(utf8))
            return std::nullopt;
        return std::string(utf8);
    case TextEncoding::kLatin1:
        if (!Utf8::IsValid(utf8))
            return std::nullopt;
        return EncodeLatin1(utf8);
    case TextEncoding::kCp932:
        break;
    }
    return Cp932::FromUtf8(utf8);
}

bool RoundTrips(TextEncoding encoding, std::string_view bytes) {
    // Decode turns a NUL into a blank and bad bytes into "?", so such bytes come back different.
    // For example, "A" followed by NUL decodes to "A ", encodes to "A ", and fails the comparison.
    const std::optional<std::string> again = Encode(encoding, Decode(encoding, bytes));
    return again && *again == bytes;
}

} // namespace TextCodec
