#pragma once

// A program of ours (zavtool) run as a child process of a test.

#include <chrono>
#include <csignal>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testutil {

using ToolEnv = std::vector<std::pair<std::string, std::string>>;

// Starts `path` with `args`, `env` set on top of the test's environment, its
// standard output and error going to `out` and `err` (-1: nowhere). The
// child dies with the test. The caller still owns (and closes) both.
inline pid_t StartTool(const char* path, std::vector<std::string> args, const ToolEnv& env,
                       int out = -1, int err = -1) {
    const pid_t pid = fork();
    if (pid != 0)
        return pid;
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    const int null = open("/dev/null", O_WRONLY);
    dup2(out >= 0 ? out : null, 1);
    dup2(err >= 0 ? err : null, 2);
    for (const auto& [name, value] : env)
        setenv(name.c_str(), value.c_str(), 1);
    std::vector<char*> argv{const_cast<char*>(path)};
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(path, argv.data());
    _exit(127);
}

// Waits at most `limit` for the child to end, then kills it; with
// `interruptAfter`, Ctrl+C (SIGINT) that long after the call. The exit
// status, -1 when it did not exit by itself (killed, or a signal ended it).
inline int WaitForTool(pid_t pid, std::chrono::milliseconds limit,
                       std::chrono::milliseconds interruptAfter = std::chrono::milliseconds(0)) {
    const auto start = std::chrono::steady_clock::now();
    bool interrupted = false;
    int raw = 0;
    while (waitpid(pid, &raw, WNOHANG) == 0) {
        const auto elapsed = std::chrono::steady_clock::now() - start;
        if (interruptAfter.count() > 0 && !interrupted && elapsed >= interruptAfter) {
            kill(pid, SIGINT);
            interrupted = true;
        }
        if (elapsed > limit) {
            kill(pid, SIGKILL);
            waitpid(pid, &raw, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

} // namespace testutil
