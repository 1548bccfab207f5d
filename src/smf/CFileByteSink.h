#pragma once

#include "smf/CByteSink.h"

#include <filesystem>
#include <vector>

// A buffered byte sink over a file descriptor: a file it creates, or a
// descriptor the caller hands over (such as standard output).
class CFileByteSink : public CByteSink {
public:
    CFileByteSink() = default;
    ~CFileByteSink() override; // flushes and closes; errors are then lost, so Close first
    CFileByteSink(const CFileByteSink&) = delete;
    CFileByteSink& operator=(const CFileByteSink&) = delete;

    // Creates or empties the file (mode 0666 less the umask). False with
    // GetError when it cannot; a FIFO that nobody reads fails at once.
    bool Create(const std::filesystem::path& path);
    // Writes to `fd`; the sink closes it only when `owned`.
    void Attach(int fd, bool owned);
    // Flushes and, when owned, closes the descriptor. False when anything
    // written since opening failed.
    bool Close();
    bool IsOpen() const { return m_fd >= 0; }
    int GetFd() const { return m_fd; }

    using CByteSink::Write;
    bool Write(std::span<const uint8_t> bytes) override;
    bool Flush() override;
    const std::string& GetError() const override { return m_error; }

private:
    static constexpr std::size_t kBufferSize = 256 * 1024;
    bool Fail(int err);

    int m_fd = -1;
    bool m_owned = false;
    bool m_failed = false;
    std::vector<uint8_t> m_buffer;
    std::string m_error;
};
