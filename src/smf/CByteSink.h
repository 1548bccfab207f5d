#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// Where the SMF writer and the load log put their bytes: a file or a memory
// buffer. Writes are buffered by the sink; Flush pushes them out.
class CByteSink {
public:
    virtual ~CByteSink() = default;

    // False on a failure (GetError then says why); later writes also fail.
    virtual bool Write(std::span<const uint8_t> bytes) = 0;
    virtual bool Flush() = 0;
    // The system's reason for the first failure; empty when there was none.
    virtual const std::string& GetError() const = 0;

    bool Write(const void* data, std::size_t count) {
        return Write(std::span(static_cast<const uint8_t*>(data), count));
    }
    bool Write(std::string_view text) { return Write(text.data(), text.size()); }
};
