#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The hex entry control's text rules, without the control: data bytes shown
// as "F0.41.10", typed or pasted text cleaned up so that only hex digits stay
// (upper case) with a dot after every complete byte.
namespace HexEntry {

// The text and the caret position (in characters) after an edit.
struct State {
    std::string text;
    std::size_t caret = 0;
};

bool IsHexDigit(char c);
// Drops every character that is not a hex digit (typed or pasted), makes
// letters upper case and puts a dot after every second digit. The caret
// stays behind the same digit (and behind the dot that closes its byte).
State Normalize(std::string_view text, std::size_t caret);
// Backspace: the digit before the caret goes (the one before a dot when the
// caret stands behind a dot), then the text is normalised.
State Erase(State state);
// "%02X" bytes joined by ".".
std::string Format(const std::vector<uint8_t>& bytes);
// Hex digits in pairs, anything else ignored; a last single digit is dropped.
std::vector<uint8_t> Parse(std::string_view text);

} // namespace HexEntry
