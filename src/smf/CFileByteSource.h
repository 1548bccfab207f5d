#pragma once

#include "smf/CByteSource.h"

#include <filesystem>
#include <vector>

// A byte source over a regular file, read in large blocks.
class CFileByteSource : public CByteSource {
public:
    CFileByteSource() = default;
    ~CFileByteSource() override;
    CFileByteSource(const CFileByteSource&) = delete;
    CFileByteSource& operator=(const CFileByteSource&) = delete;

    // False (with GetError) when the file cannot be opened or is not a
    // regular file; never waits on a FIFO or a device.
    bool Open(const std::filesystem::path& path);
    void Close();
    bool IsOpen() const { return m_fd >= 0; }

    uint64_t GetSize() const override { return m_size; }
    std::span<const uint8_t> Next() override;
    bool Skip(uint64_t count) override;
    const std::string& GetError() const override { return m_error; }

private:
    static constexpr std::size_t kBlockSize = 256 * 1024;

    int m_fd = -1;
    uint64_t m_size = 0;
    uint64_t m_pos = 0; // file position after the last block
    std::vector<uint8_t> m_buffer;
    std::string m_error;
};
