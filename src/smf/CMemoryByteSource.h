#pragma once

#include "smf/CByteSource.h"

// A byte source over a buffer the caller owns and keeps alive while reading.
class CMemoryByteSource : public CByteSource {
public:
    explicit CMemoryByteSource(std::span<const uint8_t> bytes) : m_bytes(bytes) {}

    uint64_t GetSize() const override { return m_bytes.size(); }
    std::span<const uint8_t> Next() override;
    bool Skip(uint64_t count) override;
    const std::string& GetError() const override { return m_error; }

private:
    std::span<const uint8_t> m_bytes;
    std::size_t m_pos = 0;
    std::string m_error;
};
