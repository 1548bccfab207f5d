#include "util/CReplaceFile.h"

#include "util/RegularFile.h"
#include "util/Tr.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string WriteError(const fs::path& path, const std::string& why) {
    return Tr("CReplaceFile", "ファイルに書き込めません: ") + path.string() + ": " + why;
}

std::string ProcFdPath(int fd) {
    return "/proc/self/fd/" + std::to_string(fd);
}

// Short, like mkstemp's: the target's own name may be at the length limit.
std::string TempName() {
    static constexpr char kChars[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    thread_local std::mt19937 random{std::random_device{}()};
    std::string name = ".zav-";
    for (int i = 0; i < 6; ++i)
        name += kChars[random() % (sizeof kChars - 1)];
    return name;
}

} // namespace

CReplaceFile::~CReplaceFile() {
    Abandon();
}

bool CReplaceFile::Fail(std::string what) {
    Abandon();
    m_error = std::move(what);
    return false;
}

bool CReplaceFile::Open(const fs::path& target) {
    return Open(target, Options{});
}

bool CReplaceFile::Open(const fs::path& target, const Options& options) {
    Abandon();
    m_error.clear();
    m_direct = false;
    m_target = target;
    struct stat st {};
    struct stat link {};
    const bool isLink = ::lstat(target.c_str(), &link) == 0 && S_ISLNK(link.st_mode);
    if (::stat(target.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) {
            m_error = Tr("CReplaceFile", "保存先がフォルダです: ") + target.string();
            return false;
        }
        if (S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode))
            return OpenDirect(options.waitForReader);
        if (!S_ISREG(st.st_mode)) {
            m_error = WriteError(target, Tr("RegularFile", RegularFile::kNotRegular));
            return false;
        }
        m_mode = st.st_mode & 07777;
        if (isLink) {
            // Replace the file the link leads to, and only that one: a link
            // through /proc may name a file that is no longer there.
            std::error_code ec;
            const fs::path resolved = fs::canonical(target, ec);
            struct stat again {};
            if (ec || ::stat(resolved.c_str(), &again) != 0 || again.st_dev != st.st_dev ||
                again.st_ino != st.st_ino) {
                m_error =
                    WriteError(target, Tr("CReplaceFile", "リンク先のファイルを特定できません"));
                return false;
            }
            m_target = resolved;
        }
    } else if (errno == ENOENT) {
        if (isLink) {
            // A dangling link: the file it names is made.
            std::error_code ec;
            const fs::path resolved = fs::weakly_canonical(target, ec);
            if (!ec)
                m_target = resolved;
        }
        const mode_t mask = ::umask(0);
        ::umask(mask);
        m_mode = 0666 & ~mask;
    } else {
        // A link that loops, a folder that cannot be searched, ...: writing a
        // new file in the link's place would replace the link.
        m_error = WriteError(target, std::strerror(errno));
        return false;
    }
    m_dir = m_target.parent_path();
    if (m_dir.empty())
        m_dir = ".";
    return MakeTemp(options.unnamedTemp);
}

bool CReplaceFile::OpenDirect(bool waitForReader) {
    const int fd = ::open(m_target.c_str(),
                          O_WRONLY | O_CLOEXEC | O_NOCTTY | (waitForReader ? 0 : O_NONBLOCK));
    if (fd < 0) {
        m_error =
            WriteError(m_target, errno == ENXIO ? Tr("CReplaceFile", "読み出すプロセスがありません")
                                                : std::strerror(errno));
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !(S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode))) {
        ::close(fd);
        m_error =
            WriteError(m_target, Tr("CReplaceFile", "書き込む間にファイルが置き換えられました"));
        return false;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    m_fd = fd;
    m_direct = true;
    return true;
}

bool CReplaceFile::MakeTemp(bool unnamed) {
    if (unnamed) {
        const int fd = ::open(m_dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
        // Linking it into place goes through /proc (linking by descriptor
        // alone needs a privilege); without either, a named file it is.
        if (fd >= 0 && ::access(ProcFdPath(fd).c_str(), F_OK) == 0) {
            m_fd = fd;
            return true;
        }
        if (fd >= 0)
            ::close(fd);
    }
    const std::string pattern = (m_dir / ".zav-XXXXXX").string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) {
        // Named by the target: the temporary file is no concern of the user.
        m_error = WriteError(m_target, std::strerror(errno));
        return false;
    }
    m_fd = fd;
    m_temp = name.data();
    return true;
}

// Gives the unnamed file a name of its own beside the target; linkat cannot
// replace a name, so the rename that follows does (the name lives an instant).
bool CReplaceFile::LinkTemp() {
    const std::string from = ProcFdPath(m_fd);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const fs::path name = m_dir / TempName();
        if (::linkat(AT_FDCWD, from.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            m_temp = name;
            return true;
        }
        if (errno != EEXIST)
            break;
    }
    return Fail(Tr("CReplaceFile", "ファイルを置き換えられません: ") + m_target.string() + ": " +
                std::strerror(errno));
}

bool CReplaceFile::Commit() {
    if (m_fd < 0)
        return Fail(Tr("CReplaceFile", "ファイルに書き込めません: ") + m_target.string());
    if (m_direct) {
        const int fd = m_fd;
        m_fd = -1;
        if (::close(fd) != 0)
            return Fail(WriteError(m_target, std::strerror(errno)));
        return true;
    }
    if (::fchmod(m_fd, static_cast<mode_t>(m_mode)) != 0 || ::fsync(m_fd) != 0)
        return Fail(WriteError(m_target, std::strerror(errno)));
    if (m_temp.empty() && !LinkTemp())
        return false;
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0)
        return Fail(WriteError(m_target, std::strerror(errno)));
    if (::rename(m_temp.c_str(), m_target.c_str()) != 0)
        return Fail(Tr("CReplaceFile", "ファイルを置き換えられません: ") + m_target.string() +
                    ": " + std::strerror(errno));
    m_temp.clear();
    // Make the rename itself durable; a failure here loses nothing.
    const int dirFd = ::open(m_dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

bool CReplaceFile::Replace(const fs::path& target, std::string_view bytes, std::string& error) {
    CReplaceFile file;
    if (!file.Open(target)) {
        error = file.GetError();
        return false;
    }
    while (!bytes.empty()) {
        const ssize_t n = ::write(file.GetFd(), bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            error = WriteError(file.GetTarget(), std::strerror(errno));
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    if (!file.Commit()) {
        error = file.GetError();
        return false;
    }
    return true;
}

void CReplaceFile::Abandon() {
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_direct = false;
    if (!m_temp.empty()) {
        std::error_code ec;
        fs::remove(m_temp, ec);
        m_temp.clear();
    }
}
