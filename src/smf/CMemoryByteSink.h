/*
 * Appends every write to a vector, so writes and flushes always succeed and the error text stays
 * empty; the bytes are read in place or moved out with TakeBytes.
 */
#pragma once

#include "smf/CByteSink.h"

#include <vector>

// A byte sink that collects everything in memory.
class CMemoryByteSink : public CByteSink {
public:
    using CByteSink::Write;
    bool Write(std::span<const uint8_t> bytes) override {
        m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end());
        return true;
    }
    bool Flush() override { return true; }
    const std::string& GetError() const override { return m_error; }

    const std::vector<uint8_t>& GetBytes() const { return m_bytes; }
    std::vector<uint8_t> TakeBytes() { return std::move(m_bytes); }

private:
    std::vector<uint8_t> m_bytes;
    std::string m_error;
};
