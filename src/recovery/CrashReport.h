#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// A short report of a crash, for the next start to point at. On SIGSEGV,
// SIGABRT, SIGBUS, SIGFPE or SIGILL a handler (on an alternate stack, so a
// stack overflow is reported too) writes "crash-YYYYMMDD-HHMMSS-<pid>.log"
// (UTC) into the folder given to Install — the signal, the faulting address,
// the version, the last status message and a backtrace — with
// async-signal-safe calls only (write(2), backtrace_symbols_fd), says on
// stderr where it is, and then lets the signal take its default action
// (a core dump where the system keeps them).
namespace CrashReport {

// False when the folder cannot be made or its name is too long.
bool Install(const std::filesystem::path& dir, std::string_view version);
// The message the status bar shows now (UTF-8; cut to about 1 KB). UI
// thread; the handler reads it from a fixed buffer.
void SetLastStatus(std::string_view text);
// The report's name for a crash at `time` (seconds since 1970) in process `pid`.
std::string FileName(int64_t time, long pid);
// Reports in `dir` that no start has told of yet, oldest first; from now on
// they count as told.
std::vector<std::filesystem::path> TakeUntold(const std::filesystem::path& dir);

} // namespace CrashReport
