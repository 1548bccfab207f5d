#include "util/CReplaceFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

CReplaceFile::~CReplaceFile() {
    Abandon();
}

bool CReplaceFile::Fail(std::string what) {
    Abandon();
    m_error = std::move(what);
    return false;
}

bool CReplaceFile::Open(const fs::path& target) {
    Abandon();
    m_error.clear();
    m_target = target;
    std::error_code ec;
    if (fs::is_symlink(fs::symlink_status(m_target, ec))) {
        const fs::path resolved = fs::weakly_canonical(m_target, ec);
        if (!ec)
            m_target = resolved;
    }
    m_dir = m_target.parent_path();
    if (m_dir.empty())
        m_dir = ".";

    // The new file's permissions: those of the file it replaces, or the usual
    // ones for a new file (mkstemp makes it private).
    struct stat st {};
    if (::stat(m_target.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) {
            m_error = "保存先がフォルダです: " + m_target.string();
            return false;
        }
        m_mode = st.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        m_mode = 0666 & ~mask;
    }

    // A short name of its own: the target's name plus a suffix could pass the
    // file system's limit of 255 bytes for a name.
    const std::string pattern = (m_dir / ".zav-XXXXXX").string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) {
        m_error = "一時ファイルを作れません: " + m_dir.string() + ": " + std::strerror(errno);
        return false;
    }
    m_fd = fd;
    m_temp = name.data();
    return true;
}

bool CReplaceFile::Commit() {
    if (m_fd < 0)
        return Fail("ファイルに書き込めません: " + m_target.string());
    if (::fchmod(m_fd, static_cast<mode_t>(m_mode)) != 0 || ::fsync(m_fd) != 0)
        return Fail("ファイルに書き込めません: " + m_target.string() + ": " + std::strerror(errno));
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0)
        return Fail("ファイルに書き込めません: " + m_target.string() + ": " + std::strerror(errno));
    if (::rename(m_temp.c_str(), m_target.c_str()) != 0)
        return Fail("ファイルを置き換えられません: " + m_target.string() + ": " +
                    std::strerror(errno));
    m_temp.clear();
    // Make the rename itself durable; a failure here loses nothing.
    const int dirFd = ::open(m_dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

void CReplaceFile::Abandon() {
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    if (!m_temp.empty()) {
        std::error_code ec;
        fs::remove(m_temp, ec);
        m_temp.clear();
    }
}
