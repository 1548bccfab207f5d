#pragma once

#include <cstddef>
#include <cstdint>

// Reads the bytes as a clipboard payload and checks what an accepted payload
// promises: it writes back to the same bytes, its display text has a line per
// item, and pasting it (replace, insert, mix) keeps every track in time order,
// a copy of what was replaced gives the same bytes back. Aborts on a broken
// promise; returns 0 otherwise. Shared by the libFuzzer target and the test
// that replays the seed corpus.
int FuzzClipPayload(const uint8_t* data, std::size_t size);
