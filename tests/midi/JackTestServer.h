#pragma once

// A JACK server of the test's own (the dummy driver, no realtime, synchronous
// mode) under a unique name, so that parallel runs do not meet. It dies with
// the test process and never makes the test wait without a limit.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace miditest {

class JackTestServer {
public:
    static std::string FindJackd() {
        for (const char* dir : {"/usr/bin", "/usr/local/bin", "/usr/sbin"}) {
            const std::string path = std::string(dir) + "/jackd";
            if (access(path.c_str(), X_OK) == 0)
                return path;
        }
        return "";
    }

    // Starts the server and points JACK_DEFAULT_SERVER at it. False when it
    // could not be started (see the log). Not `synchronous`: as an ordinary
    // server runs, where a client late for its cycle is an xrun. `realtime`:
    // with realtime scheduling (when the system grants it).
    bool Start(const std::string& jackd, int rate, int period, bool synchronous = true,
               bool realtime = false) {
        m_name = "zav-test-" + std::to_string(getpid());
        m_log = std::filesystem::temp_directory_path() / (m_name + ".log");
        m_pid = fork();
        if (m_pid < 0)
            return false;
        if (m_pid == 0) {
            // The server must not outlive a test that crashes.
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            const int fd = open(m_log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (fd >= 0) {
                dup2(fd, 1);
                dup2(fd, 2);
            }
            // Synchronous mode: the server waits for every client each cycle.
            // Otherwise a client that a busy machine delays misses its cycle,
            // and the data of that cycle is lost (a property of JACK without
            // realtime scheduling, not of the code under test).
            const std::string r = std::to_string(rate), p = std::to_string(period);
            std::vector<const char*> args = {"jackd", realtime ? "--realtime" : "--no-realtime"};
            if (synchronous)
                args.push_back("--sync");
            for (const char* a :
                 {"-n", m_name.c_str(), "-d", "dummy", "-r", r.c_str(), "-p", p.c_str()})
                args.push_back(a);
            args.push_back(nullptr);
            execv(jackd.c_str(), const_cast<char* const*>(args.data()));
            _exit(127);
        }
        setenv("JACK_DEFAULT_SERVER", m_name.c_str(), 1);
        return true;
    }

    bool Running() {
        int status = 0;
        return m_pid > 0 && waitpid(m_pid, &status, WNOHANG) == 0;
    }

    void Stop(bool showLog) {
        using namespace std::chrono_literals;
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            int status = 0;
            const auto deadline = std::chrono::steady_clock::now() + 5s;
            while (waitpid(m_pid, &status, WNOHANG) == 0) {
                if (std::chrono::steady_clock::now() > deadline) {
                    kill(m_pid, SIGKILL);
                    waitpid(m_pid, &status, 0);
                    break;
                }
                std::this_thread::sleep_for(20ms);
            }
            m_pid = -1;
            if (showLog) {
                std::ifstream in(m_log);
                std::cerr << "--- jackd output ---\n" << in.rdbuf() << "\n";
            }
            std::filesystem::remove(m_log);
        }
        unsetenv("JACK_DEFAULT_SERVER");
    }

    const std::filesystem::path& GetLog() const { return m_log; }

private:
    std::string m_name;
    std::filesystem::path m_log;
    pid_t m_pid = -1;
};

} // namespace miditest
