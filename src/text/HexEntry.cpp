/*
 * Normalize rebuilds the text from its hex digits and places the caret by counting digits. Erase
 * removes one digit and normalises again. Format and Parse convert between bytes and the dotted
 * text.
 */
#include "text/HexEntry.h"

#include <algorithm>
#include <cstdio>

namespace HexEntry {

namespace {

int DigitValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

bool IsHexDigit(char c) {
    return DigitValue(c) >= 0;
}

State Normalize(std::string_view text, std::size_t caret) {
    State out;
    std::size_t digitsBeforeCaret = 0;
    std::size_t digits = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (!IsHexDigit(c))
            continue;
        if (i < caret)
            ++digitsBeforeCaret;
        out.text.push_back(c >= 'a' && c <= 'f' ? static_cast<char>(c - 'a' + 'A') : c);
        if (++digits % 2 == 0)
            out.text.push_back('.');
    }
    // Digit k (from 1) ends at k + (k / 2) characters, its byte's dot included.
    out.caret = digitsBeforeCaret + digitsBeforeCaret / 2;
    return out;
}

State Erase(State s) {
    std::size_t at = std::min(s.caret, s.text.size());
    // Steps back over non-digit characters such as dots, so a backspace behind "F0." removes the
    // 0.
    while (at > 0 && !IsHexDigit(s.text[at - 1]))
        --at;
    // When there are only non-digits before the caret, nothing is erased.
    if (at == 0)
        return Normalize(s.text, s.caret);
    s.text.erase(at - 1, 1);
    // Example: "F0.41." with caret 6 loses the 1, giving "F0.4" with caret 4.
    return Normalize(s.text, at - 1);
}

std::string Format(const std::vector<uint8_t>& bytes) {
    std::string out;
    char buf[4];
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i)
            out.push_back('.');
        std::snprintf(buf, sizeof buf, "%02X", bytes[i]);
        out += buf;
    }
    return out;
}

std::vector<uint8_t> Parse(std::string_view text) {
    std::vector<uint8_t> out;
    int high = -1;
    for (const char c : text) {
        const int v = DigitValue(c);
        if (v < 0)
            continue;
        if (high < 0) {
            high = v;
        } else {
            out.push_back(static_cast<uint8_t>(high * 16 + v));
            high = -1;
        }
    }
    return out;
}

} // namespace HexEntry
