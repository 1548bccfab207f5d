/*
 * Reads a file opened through RegularFile in 256 KiB blocks. The size is taken once from fstat at
 * open time, and the running position lets Skip seek to an absolute offset.
 */
#include "smf/CFileByteSource.h"

#include "util/RegularFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

CFileByteSource::~CFileByteSource() {
    Close();
}

bool CFileByteSource::Open(const std::filesystem::path& path) {
    Close();
    m_error.clear();
    const int fd = RegularFile::OpenForReading(path, m_error);
    if (fd < 0)
        return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        m_error = std::strerror(errno);
        ::close(fd);
        return false;
    }
    m_fd = fd;
    m_size = static_cast<uint64_t>(st.st_size);
    m_pos = 0;
    return true;
}

void CFileByteSource::Close() {
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_size = 0;
    m_pos = 0;
}

// The returned span points into m_buffer and is overwritten by the next call; an empty span comes
// at end of file or on a read error, which sets GetError.
std::span<const uint8_t> CFileByteSource::Next() {
    if (m_fd < 0)
        return {};
    if (m_buffer.empty())
        m_buffer.resize(kBlockSize);
    for (;;) {
        const ssize_t r = ::read(m_fd, m_buffer.data(), m_buffer.size());
        if (r < 0) {
            if (errno == EINTR)
                continue;
            m_error = std::strerror(errno);
            return {};
        }
        m_pos += static_cast<uint64_t>(r);
        return {m_buffer.data(), static_cast<std::size_t>(r)};
    }
}

bool CFileByteSource::Skip(uint64_t count) {
    // min keeps the subtraction from wrapping when reading has passed the size seen at open; a
    // count beyond the rest fails without moving.
    if (m_fd < 0 || count > m_size - std::min(m_pos, m_size))
        return false;
    if (::lseek(m_fd, static_cast<off_t>(m_pos + count), SEEK_SET) < 0) {
        m_error = std::strerror(errno);
        return false;
    }
    m_pos += count;
    return true;
}
