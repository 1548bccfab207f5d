/*
 * Opens user-named paths only when they are regular files, so that a read never blocks on a FIFO,
 * a device or a socket. OpenForReading checks the path with stat, opens it non-blocking, checks
 * the open descriptor again with fstat, and then turns blocking reads back on. ReadAtMost builds
 * on it to load a whole file up to a byte limit. Both report failure through Failed or Refuse,
 * which fill the error text and the optional errno in the same way.
 */
#include "util/RegularFile.h"
#include "util/Tr.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace RegularFile {

namespace {

// A folder is reported with the system's EISDIR text and code; every other kind of non-regular
// file gets the translated kNotRegular text and errno 0.
int Refuse(const struct stat& st, std::string& error, int* err) {
    if (S_ISDIR(st.st_mode)) {
        error = std::strerror(EISDIR);
        if (err)
            *err = EISDIR;
    } else {
        error = Tr("RegularFile", kNotRegular);
        if (err)
            *err = 0;
    }
    return -1;
}

int Failed(int e, std::string& error, int* err) {
    error = std::strerror(e);
    if (err)
        *err = e;
    return -1;
}

} // namespace

int OpenForReading(const std::filesystem::path& path, std::string& error, int* err) {
    // Look before opening: opening a device can have effects of its own.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return Failed(errno, error, err);
    if (!S_ISREG(st.st_mode))
        return Refuse(st, error, err);
    // The name may have been swapped for a FIFO since: never wait in open.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return Failed(errno, error, err);
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int e = errno;
        ::close(fd);
        // A regular mode here means fstat itself failed, so its errno is reported; otherwise the
        // name now leads to something else and is refused.
        return S_ISREG(st.st_mode) ? Failed(e, error, err) : Refuse(st, error, err);
    }
    // Once the descriptor is known to be a regular file, blocking is switched back on so that
    // reads behave normally; if F_GETFL fails, the non-blocking flag stays set.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

bool ReadAtMost(const std::filesystem::path& path, std::size_t limit, std::string& bytes,
                std::string& error, int* err) {
    bytes.clear();
    const int fd = OpenForReading(path, error, err);
    if (fd < 0)
        return false;
    struct stat st {};
    const std::size_t expected =
        ::fstat(fd, &st) == 0 && st.st_size > 0 ? static_cast<std::size_t>(st.st_size) : 0;
    // One byte of room past the reported size lets a single extra read see the end. A 100-byte
    // file with a limit of 1000 gets 101 bytes: the first read returns 100 and the next returns 0.
    // A size of 0, or a failed fstat, starts with 1 byte and doubles from there.
    bytes.resize(std::min(limit, expected + 1));
    std::size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t r = ::read(fd, bytes.data() + got, bytes.size() - got);
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0) {
            Failed(errno, error, err);
            ::close(fd);
            bytes.clear();
            return false;
        }
        if (r == 0)
            break;
        got += static_cast<std::size_t>(r);
        // A file that grew while read: take more, up to the limit.
        if (got == bytes.size() && got < limit)
            bytes.resize(std::min(limit, got * 2));
    }
    ::close(fd);
    // Drops the room that no read filled.
    bytes.resize(got);
    return true;
}

} // namespace RegularFile
