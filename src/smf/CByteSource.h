#pragma once

#include <cstdint>
#include <span>
#include <string>

// Where the SMF reader takes its bytes from: a file or a memory buffer. The
// reader pulls blocks, never single bytes, so a source never makes a system
// call per byte.
class CByteSource {
public:
    virtual ~CByteSource() = default;

    // Size in bytes, known before reading begins.
    virtual uint64_t GetSize() const = 0;
    // The next block of bytes; empty at the end or on a failure (then
    // GetError is not empty). The block stays valid until the next call.
    virtual std::span<const uint8_t> Next() = 0;
    // Skips `count` bytes after the last block; false on a failure or when
    // that passes the end.
    virtual bool Skip(uint64_t count) = 0;
    // The system's reason for the last failure; empty when there was none.
    virtual const std::string& GetError() const = 0;
};
