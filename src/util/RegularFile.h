#pragma once

#include "util/Tr.h"

#include <cstddef>
#include <filesystem>
#include <string>

// Opening files that the user names (a song, the settings) without ever
// waiting on them: a FIFO, a device or a socket is refused before anything
// blocks, with the same reason wherever it is met.
namespace RegularFile {

// The reason given for a path that names something other than a regular file
// or a folder.
// Shown through Tr("RegularFile", kNotRegular).
inline constexpr const char* kNotRegular = TR_NOOP("RegularFile", "通常のファイルではありません");

// A descriptor of the regular file at `path`, open for reading, or -1 with the
// reason in `error` (the system's text, "Is a directory" for a folder, or
// kNotRegular) and, when asked, errno in `err` (0 for a file of the wrong kind).
int OpenForReading(const std::filesystem::path& path, std::string& error, int* err = nullptr);

// Reads at most `limit` bytes of the regular file at `path` into `bytes`.
// False with the reason as OpenForReading gives it, or a read error.
bool ReadAtMost(const std::filesystem::path& path, std::size_t limit, std::string& bytes,
                std::string& error, int* err = nullptr);

} // namespace RegularFile
