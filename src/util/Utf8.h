#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Stepping through UTF-8 text one code point at a time.
namespace Utf8 {

// A code point that decoding yields for a byte that starts no valid sequence.
constexpr char32_t kInvalid = 0xFFFFFFFF;

// The code point at `at`, advancing `at` past it. An invalid sequence (a
// stray continuation byte, a truncated or overlong sequence, a surrogate, a
// value past U+10FFFF) yields kInvalid and advances by one byte only, so
// that the caller can show every bad byte.
char32_t Next(std::string_view text, std::size_t& at);

// Whether the whole text is well-formed UTF-8.
bool IsValid(std::string_view text);

void Append(std::string& out, char32_t cp);

} // namespace Utf8
