#pragma once

#include "util/TextEncoding.h"

#include <cstdint>
#include <vector>

// The system clipboard with the program's own data: the binary payload under
// "application/x-zav-data", the ticks per quarter note of the song it came
// from beside it, and the display text as text/plain (UTF-8), so any
// clipboard viewer shows what was copied. UI thread only.
namespace ZavClipboard {

// `encoding` is the song's, for the texts of the display text.
bool Put(const std::vector<uint8_t>& payload, uint16_t ticksPerQuarter,
         TextEncoding encoding = TextEncoding::kCp932);
// The payload bytes as they are on the clipboard (untrusted: parse them);
// false when the clipboard holds none. `ticksPerQuarter` is 0 when unknown.
bool Get(std::vector<uint8_t>& payload, uint16_t& ticksPerQuarter);
bool HasData();

} // namespace ZavClipboard
