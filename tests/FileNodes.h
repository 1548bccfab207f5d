#pragma once

// FIFOs, device nodes and sockets for tests, and guards that keep
// a test that would wait on one from hanging the suite.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testutil {

inline bool MakeFifo(const std::filesystem::path& path) {
    return ::mkfifo(path.c_str(), 0644) == 0;
}

// A character device node of our own (never one under /dev: a fault would
// replace it). False where nodes cannot be made (no privilege, "nodev").
inline bool MakeCharDevice(const std::filesystem::path& path, unsigned major, unsigned minor) {
    if (::mknod(path.c_str(), S_IFCHR | 0666, makedev(major, minor)) != 0)
        return false;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
    if (fd < 0) {
        ::unlink(path.c_str());
        return false;
    }
    ::close(fd);
    return true;
}

// A listening Unix socket at `path`; its descriptor (close it), or -1.
inline int MakeSocket(const std::filesystem::path& path) {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    if (path.native().size() >= sizeof addr.sun_path)
        return -1;
    std::strcpy(addr.sun_path, path.c_str());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// The kind of file at `path` itself (a link is a link), as stat's S_IFMT.
inline mode_t KindOf(const std::filesystem::path& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? (st.st_mode & S_IFMT) : 0;
}

// Runs `body` in a child process that is killed when it takes longer than
// `seconds`: its exit status, or minus the signal that ended it (-SIGALRM: it
// waited). For test programs without threads of their own.
inline int RunInChild(const std::function<int()>& body, unsigned seconds = 20) {
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::alarm(seconds);
        ::_exit(body());
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

// Frees whoever waits to open `fifo` for reading (opening a FIFO waits for a
// writer): after `delay` it opens the FIFO for writing whenever a reader is
// there, and then Fired() says so. A test expects !Fired(): code that waits
// fails the test instead of hanging the suite.
class FifoWatchdog {
public:
    explicit FifoWatchdog(std::filesystem::path fifo,
                          std::chrono::milliseconds delay = std::chrono::seconds(3))
        : m_fifo(std::move(fifo)), m_thread([this, delay] { Watch(delay); }) {}
    ~FifoWatchdog() {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }
    FifoWatchdog(const FifoWatchdog&) = delete;
    FifoWatchdog& operator=(const FifoWatchdog&) = delete;

    bool Fired() const { return m_fired; }

private:
    void Watch(std::chrono::milliseconds delay) {
        std::unique_lock lock(m_mutex);
        if (m_wake.wait_for(lock, delay, [this] { return m_stop; }))
            return;
        while (!m_wake.wait_for(lock, std::chrono::milliseconds(50), [this] { return m_stop; })) {
            const int fd = ::open(m_fifo.c_str(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) {
                m_fired = true;
                ::close(fd);
            }
        }
    }

    std::filesystem::path m_fifo;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false;
    std::atomic<bool> m_fired{false};
    std::thread m_thread;
};

} // namespace testutil
