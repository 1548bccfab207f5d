/*
 * Turns SIGTERM, SIGHUP and SIGINT into bytes written to a non-blocking pipe, whose read end is
 * returned by Install and drained one byte at a time by Take. The g_taken flag, shared between
 * handler invocations, separates the first signal from any later one.
 */
#include "recovery/ShutdownSignals.h"

#include "model/TempFiles.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

int g_writeEnd = -1;
volatile sig_atomic_t g_taken = 0;

void OnSignal(int sig) {
    const int savedErrno = errno;
    // The signal is blocked while its handler runs, so the raise stays pending after SIG_DFL is
    // restored and ends the program once the handler returns.
    if (g_taken) {
        TempFiles::RemoveSongDirectoriesFromSignal();
        ::signal(sig, SIG_DFL);
        ::raise(sig);
        errno = savedErrno;
        return;
    }
    g_taken = 1;
    const char byte = static_cast<char>(sig);
    (void)!::write(g_writeEnd, &byte, 1);
    errno = savedErrno;
}

} // namespace

namespace ShutdownSignals {

int Install() {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0)
        return -1;
    g_writeEnd = fds[1];
    struct sigaction action {};
    action.sa_handler = OnSignal;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (const int sig : {SIGTERM, SIGHUP, SIGINT})
        ::sigaction(sig, &action, nullptr);
    return fds[0];
}

int Take(int fd) {
    char byte = 0;
    return ::read(fd, &byte, 1) == 1 ? static_cast<unsigned char>(byte) : 0;
}

} // namespace ShutdownSignals
