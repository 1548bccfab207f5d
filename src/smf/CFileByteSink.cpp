/*
 * Buffers writes up to 256 KiB before passing them to a POSIX descriptor that Create opens or
 * Attach takes over. After any failure the first error text is kept, Write and Flush refuse at
 * once, and Close reports false until Create or Attach starts afresh.
 */
#include "smf/CFileByteSink.h"
#include "util/Tr.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Loops because write may accept fewer bytes than asked; an interrupted call is retried, and any
// other error leaves errno in err.
bool WriteAll(int fd, const uint8_t* p, std::size_t n, int& err) {
    while (n > 0) {
        const ssize_t w = ::write(fd, p, n);
        if (w < 0) {
            if (errno == EINTR)
                continue;
            err = errno;
            return false;
        }
        p += w;
        n -= static_cast<std::size_t>(w);
    }
    return true;
}

} // namespace

CFileByteSink::~CFileByteSink() {
    Close();
}

bool CFileByteSink::Create(const std::filesystem::path& path) {
    Close();
    m_failed = false;
    m_error.clear();
    // A FIFO that nobody reads would hold the open forever.
    const int fd = ::open(path.c_str(),
                          O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
    if (fd < 0) {
        const int err = errno;
        struct stat st {};
        // Opened with O_NONBLOCK, a FIFO with no reader fails at once with ENXIO, and that case
        // gets its own message.
        if (err == ENXIO && ::stat(path.c_str(), &st) == 0 && S_ISFIFO(st.st_mode)) {
            m_failed = true;
            m_error = Tr("CFileByteSink", "読み出すプロセスがありません");
            return false;
        }
        return Fail(err);
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    Attach(fd, true);
    return true;
}

void CFileByteSink::Attach(int fd, bool owned) {
    Close();
    m_fd = fd;
    m_owned = owned;
    m_failed = false;
    m_error.clear();
    m_buffer.reserve(kBufferSize);
}

bool CFileByteSink::Close() {
    // When nothing is open, this repeats the outcome of the last descriptor, so a failed Create
    // still reports false.
    if (m_fd < 0)
        return !m_failed;
    Flush();
    if (m_owned && ::close(m_fd) != 0 && !m_failed)
        Fail(errno);
    m_fd = -1;
    m_buffer.clear();
    return !m_failed;
}

bool CFileByteSink::Fail(int err) {
    if (!m_failed)
        m_error = std::strerror(err);
    m_failed = true;
    return false;
}

bool CFileByteSink::Write(std::span<const uint8_t> bytes) {
    if (m_failed || m_fd < 0)
        return false;
    // For example, with 200 KiB buffered, a 100 KiB write flushes the 200 KiB and then buffers the
    // 100 KiB; blocks of 256 KiB or more bypass the buffer.
    if (m_buffer.size() + bytes.size() > kBufferSize) {
        if (!Flush())
            return false;
        if (bytes.size() >= kBufferSize) {
            int err = 0;
            return WriteAll(m_fd, bytes.data(), bytes.size(), err) || Fail(err);
        }
    }
    m_buffer.insert(m_buffer.end(), bytes.begin(), bytes.end());
    return true;
}

bool CFileByteSink::Flush() {
    if (m_failed || m_fd < 0)
        return false;
    int err = 0;
    const bool ok = WriteAll(m_fd, m_buffer.data(), m_buffer.size(), err);
    m_buffer.clear();
    return ok || Fail(err);
}
