#include "model/TempFiles.h"

#include "util/RegularFile.h"
#include "util/Tr.h"

#include <atomic>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <system_error>
#include <climits>
#include <dirent.h>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace TempFiles {

namespace {

// 0 free, 1 being filled, 2 names a live directory.
struct DirSlot {
    std::atomic<int> state{0};
    char path[PATH_MAX]{};
};
DirSlot g_dirs[32];

void RememberSongDirectory(const fs::path& dir) {
    const std::string& text = dir.native();
    if (text.size() >= PATH_MAX)
        return;
    for (DirSlot& slot : g_dirs) {
        int expected = 0;
        if (!slot.state.compare_exchange_strong(expected, 1))
            continue;
        std::memcpy(slot.path, text.c_str(), text.size() + 1);
        slot.state.store(2);
        return;
    }
}

// Removes the files of a folder and the folder, without allocating.
void RemoveFlatDir(const char* path) {
    const int fd = ::open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        alignas(8) char buf[4096];
        // Unlinking while reading may hide entries from this pass: read again
        // until a pass removes nothing.
        for (int pass = 0; pass < 16; ++pass) {
            bool removed = false;
            ::lseek(fd, 0, SEEK_SET);
            for (;;) {
                const long n = ::syscall(SYS_getdents64, fd, buf, sizeof buf);
                if (n <= 0)
                    break;
                for (long at = 0; at < n;) {
                    const auto* d = reinterpret_cast<const struct dirent64*>(buf + at);
                    at += d->d_reclen;
                    const char* name = d->d_name;
                    if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
                        continue;
                    if (::unlinkat(fd, name, 0) == 0)
                        removed = true;
                }
            }
            if (!removed)
                break;
        }
        ::close(fd);
    }
    ::rmdir(path);
}

void CleanupAndDie(int sig) {
    RemoveSongDirectoriesFromSignal();
    // SA_RESETHAND gave the signal its default action back.
    ::raise(sig);
}

} // namespace

void ForgetSongDirectory(const fs::path& dir) {
    for (DirSlot& slot : g_dirs)
        if (slot.state.load() == 2 && dir.native() == slot.path) {
            slot.state.store(0);
            return;
        }
}

void RemoveSongDirectoriesFromSignal() {
    for (DirSlot& slot : g_dirs)
        if (slot.state.load() == 2)
            RemoveFlatDir(slot.path);
}

void InstallSignalCleanup() {
    struct sigaction action {};
    action.sa_handler = CleanupAndDie;
    action.sa_flags = SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for (const int sig : {SIGINT, SIGTERM, SIGHUP})
        ::sigaction(sig, &action, nullptr);
}

fs::path CreateSongDirectory() {
    std::error_code ec;
    const fs::path base = fs::temp_directory_path(ec);
    if (ec) {
        // Name the folder and why it failed ("not a directory" is all the
        // library says when TMPDIR names a folder that does not exist).
        const char* env = std::getenv("TMPDIR");
        const fs::path shown = env && *env ? env : "/tmp";
        std::error_code why;
        (void)fs::status(shown, why);
        throw std::runtime_error(Tr("TempFiles", "一時フォルダ ") + shown.string() +
                                 Tr("TempFiles", " を使えません: ") + (why ? why : ec).message());
    }
    std::string pattern = (base / "ZAVXXXXXX").string();
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data()))
        throw std::runtime_error(Tr("TempFiles", "一時フォルダ ") + base.string() +
                                 Tr("TempFiles", " に作業フォルダを作れません: ") +
                                 std::strerror(errno));
    fs::path dir(buf.data());
    std::ofstream(dir / kOwnerFileName) << getpid() << '\n';
    RememberSongDirectory(dir);
    return dir;
}

std::optional<fs::path> CreateUniqueFile(const fs::path& dir, const std::string& prefix) {
    std::string pattern = (dir / (prefix + "XXXXXX")).string();
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    const int fd = mkstemp(buf.data());
    if (fd < 0)
        return std::nullopt;
    close(fd);
    return fs::path(buf.data());
}

namespace {

// A process killed under a parent that never reaps it (a container's first
// process, a script's "timeout" killed with it) stays a zombie: its folder is
// as dead as it is.
bool IsRunning(pid_t pid) {
    if (kill(pid, 0) != 0 && errno == ESRCH)
        return false;
    std::string stat;
    std::string why;
    if (!RegularFile::ReadAtMost("/proc/" + std::to_string(pid) + "/stat", 512, stat, why))
        return true; // another user's, or no /proc: alive as far as we know
    const std::size_t close = stat.rfind(')');
    const char state = close != std::string::npos && close + 2 < stat.size() ? stat[close + 2] : 0;
    return state != 'Z' && state != 'X';
}

} // namespace

int RemoveStaleSongDirectories() {
    std::error_code ec;
    const fs::path base = fs::temp_directory_path(ec);
    if (ec)
        return 0;
    int removed = 0;
    for (fs::directory_iterator it(base, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path dir = it->path();
        if (dir.filename().string().rfind("ZAV", 0) != 0 || !it->is_directory(ec))
            continue;
        // A directory without a readable owner is left alone: it may be another
        // program's or a song being created right now. Anyone may make a
        // folder here: an "owner" that is a FIFO must not hold the start.
        std::string owner;
        std::string why;
        if (!RegularFile::ReadAtMost(dir / kOwnerFileName, 32, owner, why))
            continue;
        long pid = 0;
        const char* first = owner.data();
        const char* last = first + owner.size();
        const auto [stop, err] = std::from_chars(first, last, pid);
        if (err != std::errc() || stop == first || pid <= 0 || (stop != last && *stop != '\n'))
            continue;
        if (pid == getpid() || IsRunning(static_cast<pid_t>(pid)))
            continue;
        std::error_code rmErr;
        fs::remove_all(dir, rmErr);
        if (!rmErr)
            ++removed;
    }
    return removed;
}

} // namespace TempFiles
