/*
 * Keeps interleaved stereo float frames in a file with no lasting name. Open makes the file, Write
 * appends whole frames and counts them, Rewind seeks back to the start, and Read hands them back
 * in order. Every failure goes through Fail, which leaves the user message for GetError. Only the
 * destructor closes the descriptor.
 */
#include "midi/synth/CSampleScratch.h"
#include "util/Tr.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

CSampleScratch::~CSampleScratch() {
    if (m_fd >= 0)
        ::close(m_fd);
}

// Must run straight after the failing call, while errno still holds its cause; it always gives
// false, so callers can return it directly.
bool CSampleScratch::Fail(const std::string& what) {
    m_error = what + ": " + m_folder.string() + ": " + std::strerror(errno);
    return false;
}

bool CSampleScratch::Open(const std::filesystem::path& folder) {
    // An empty path stands for the working folder.
    m_folder = folder.empty() ? std::filesystem::path(".") : folder;
    m_frames = 0;
    // Without a name even for an instant; a named one where the file system
    // cannot do that.
    m_fd = ::open(m_folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (m_fd >= 0)
        return true;
    std::string pattern = (m_folder / ".zav-scratch.XXXXXX").string();
    // mkostemp rewrites the trailing X's in place, so it needs a writable copy that ends in NUL.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    m_fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (m_fd < 0)
        return Fail(Tr("CSampleScratch", "一時ファイルを作れません"));
    ::unlink(name.data());
    return true;
}

bool CSampleScratch::Write(const float* interleaved, std::size_t frames) {
    const auto* p = reinterpret_cast<const char*>(interleaved);
    std::size_t size = frames * 2 * sizeof(float);
    // write may take fewer bytes than asked; the loop moves past each partial write and retries
    // after EINTR.
    while (size > 0) {
        const ssize_t n = ::write(m_fd, p, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return Fail(Tr("CSampleScratch", "一時ファイルに書き込めません"));
        }
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    m_frames += frames;
    return true;
}

bool CSampleScratch::Rewind() {
    return ::lseek(m_fd, 0, SEEK_SET) == 0 ||
           Fail(Tr("CSampleScratch", "一時ファイルを読めません"));
}

bool CSampleScratch::Read(float* interleaved, std::size_t frames, std::size_t& got) {
    auto* p = reinterpret_cast<char*>(interleaved);
    const std::size_t want = frames * 2 * sizeof(float);
    std::size_t have = 0;
    while (have < want) {
        const ssize_t n = ::read(m_fd, p + have, want - have);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return Fail(Tr("CSampleScratch", "一時ファイルを読めません"));
        }
        // End of file: what was read so far is returned, not an error.
        if (n == 0)
            break;
        have += static_cast<std::size_t>(n);
    }
    // Whole frames only: 20 bytes give 2 frames of 8 bytes, and the 4 bytes left over are not
    // counted.
    got = have / (2 * sizeof(float));
    return true;
}
