#pragma once

#include <cstddef>
#include <cstdint>

// Reads the bytes as a Standard MIDI File (with the load log on), checks what
// a successful read promises, writes the song back (as it is, and as format 0)
// and reads that again: every file the writer makes must read back with the
// same events, only the notes it reports shortened shorter. Aborts on
// a broken promise; returns 0 otherwise. Shared by the libFuzzer target and
// the regression test that replays the seed corpus.
int FuzzSmfReader(const uint8_t* data, std::size_t size);
