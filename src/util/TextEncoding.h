#pragma once

#include <cstdint>

// The encoding a song's texts (names, copyright, lyrics, markers, every text
// meta event) are read in. The bytes are always kept as they are; the
// encoding only decides how they are shown and how typed text is stored.
enum class TextEncoding : uint8_t {
    kCp932, // Shift-JIS as Windows has it; the default
    kUtf8,
    kLatin1, // ISO 8859-1 with the Windows-1252 characters at 80-9F hex
};
