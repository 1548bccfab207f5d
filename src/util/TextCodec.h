#pragma once

#include "util/TextEncoding.h"

#include <optional>
#include <string>
#include <string_view>

// Decoding song texts for display and encoding typed text, in each
// TextEncoding.
namespace TextCodec {

// "cp932", "utf-8" or "latin-1": the names zavtool and the profile use.
const char* GetId(TextEncoding encoding);
// The encoding of a name (GetId's, or the usual aliases, in any case).
std::optional<TextEncoding> FromId(std::string_view id);

// Whether characters of ambiguous width take two cells (see CellWidth).
inline bool IsEastAsian(TextEncoding encoding) {
    return encoding == TextEncoding::kCp932;
}

// The text as UTF-8 for display. A NUL shows as a blank and every byte of a
// sequence the encoding does not define as "?", so that nothing is dropped
// silently and a CP932 text keeps one cell per byte.
std::string Decode(TextEncoding encoding, std::string_view bytes);

// Decode for one line of a fixed-width display: control characters (C0, DEL,
// C1) become blanks as well, one each.
std::string DecodeLine(TextEncoding encoding, std::string_view bytes);

// Typed text (UTF-8) as bytes in the encoding; nothing when a character has
// no form there (the caller tells the user).
std::optional<std::string> Encode(TextEncoding encoding, std::string_view utf8);

// Whether the bytes read back exactly in the encoding: decoding and encoding
// again gives them unchanged. A text that does not (a binary sequence number,
// broken bytes) must be edited as bytes.
bool RoundTrips(TextEncoding encoding, std::string_view bytes);

} // namespace TextCodec
