/*
 * Decodes and encodes UTF-8 one code point at a time. Next checks the lead byte, the length, the
 * continuation bytes and the final value. IsValid runs Next over the whole text and stops at the
 * first kInvalid.
 */
#include "util/Utf8.h"

namespace Utf8 {

char32_t Next(std::string_view text, std::size_t& at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x80) {
        ++at;
        return lead;
    }
    std::size_t length = 0;
    char32_t cp = 0;
    char32_t least = 0; // the smallest value of this length: smaller ones are overlong
    // Leads C0 and C1 are left out because they can only start overlong two-byte forms, and F5 and
    // up because they start values past U+10FFFF.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        cp = lead & 0x1F;
        least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        cp = lead & 0x0F;
        least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        cp = lead & 0x07;
        least = 0x10000;
    } else {
        ++at;
        return kInvalid;
    }
    // A sequence cut off by the end of the text is invalid.
    if (at + length > text.size()) {
        ++at;
        return kInvalid;
    }
    for (std::size_t i = 1; i < length; ++i) {
        const auto c = static_cast<unsigned char>(text[at + i]);
        if ((c & 0xC0) != 0x80) {
            ++at;
            return kInvalid;
        }
        cp = (cp << 6) | (c & 0x3F);
    }
    // E0 80 80 decodes to 0, which is below the 800 hex least for three bytes, so it is rejected
    // as overlong.
    if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++at;
        return kInvalid;
    }
    at += length;
    return cp;
}

bool IsValid(std::string_view text) {
    std::size_t at = 0;
    while (at < text.size())
        if (Next(text, at) == kInvalid)
            return false;
    return true;
}

// Picks the shortest form by range: U+00E9 is below 800 hex and takes two bytes, C3 A9.
void Append(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

} // namespace Utf8
