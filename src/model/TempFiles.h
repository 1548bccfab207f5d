#pragma once

#include <filesystem>
#include <optional>
#include <string>

// Private scratch files of a song: one "ZAV…" directory per song under the
// system temporary directory, holding "TRK…" track files and scratch files.
namespace TempFiles {

// Makes a new song directory and records the owning process id in it (file
// "owner"), so that a later run can remove directories of dead processes.
// Throws std::runtime_error when no directory can be made; its text (UTF-8)
// names the folder and the system's reason.
std::filesystem::path CreateSongDirectory();

// Creates a new empty file "<prefix>XXXXXX" inside `dir`; its name, or nothing.
std::optional<std::filesystem::path> CreateUniqueFile(const std::filesystem::path& dir,
                                                      const std::string& prefix);

// Removes "ZAV…" directories under the temporary directory whose owner process
// no longer exists. Returns how many were removed.
int RemoveStaleSongDirectories();

// Song directories of this process are kept in a fixed table, so that a
// signal handler can remove them without allocating. CreateSongDirectory
// enters a directory; ForgetSongDirectory takes it out (before removing it).
void ForgetSongDirectory(const std::filesystem::path& dir);
// Removes every song directory of this process now, with async-signal-safe
// calls only (the directories hold files, no folders).
void RemoveSongDirectoriesFromSignal();
// SIGINT, SIGTERM and SIGHUP remove this process's song directories and then
// end it as the signal would (for programs that have no event loop to end
// cleanly in, as zavtool). A signal that the program blocks and takes itself
// (sigtimedwait) never reaches the handler.
void InstallSignalCleanup();

// The file that records the owner process id inside a song directory.
inline constexpr const char* kOwnerFileName = "owner";

} // namespace TempFiles
