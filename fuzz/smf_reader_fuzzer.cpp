/*
 * Passes each libFuzzer input to the shared MIDI file reader check.
 */
#include "SmfReaderFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    return FuzzSmfReader(data, size);
}
