#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// The Shift-JIS (CP932) code page of SMF texts. Text bytes of a file are kept
// as they are; they are decoded only to be shown and encoded only when typed.
// In CP932 a character's byte count is its display width in cells (one byte
// half-width, two bytes full-width), which the fixed-width windows rely on.
namespace Cp932 {

bool IsLeadByte(unsigned char c);

// Decodes for display. A byte sequence that is not valid CP932 shows as "?"
// per byte, so that nothing is dropped silently and the cell count is kept.
std::string ToUtf8(std::string_view cp932);

// Whether every byte sequence of the text is a CP932 character.
bool IsValid(std::string_view cp932);

// Encodes typed text; nothing when a character has no CP932 form (the caller
// tells the user which text was refused).
std::optional<std::string> FromUtf8(std::string_view utf8);

// The longest prefix of `cp932` that fits `cells` cells without splitting a
// two-byte character; its length in bytes.
std::size_t FitCells(std::string_view cp932, std::size_t cells);

} // namespace Cp932
