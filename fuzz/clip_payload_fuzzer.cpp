/*
 * Passes each libFuzzer input to the shared clipboard payload check.
 */
#include "ClipPayloadFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    return FuzzClipPayload(data, size);
}
