#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

// What a recovery file is: the small text record written beside the song
// that an autosave wrote. Text, one "key=value" a line after a first line
// "ZAV-Recovery <format>"; values that may hold any bytes (the original
// path, the title) are percent-encoded.
struct RecoveryRecord {
    static constexpr int kFormat = 1;

    int format = kFormat;
    std::filesystem::path original; // the song's own file; empty: never saved
    int64_t time = 0;               // of the autosave, seconds since 1970 (UTC)
    std::string title;              // the song's name as the user knows it (UTF-8)
    long pid = 0;                   // the editor that wrote it
    unsigned uid = 0;
    std::string version; // of that editor

    // The version of this build, as a record names it.
    static const char* CurrentVersion();

    std::string Format() const;
    // False with `why` (Japanese) for a text that is not a record, or one of
    // another format (an older or newer ZAV).
    static bool Parse(std::string_view text, RecoveryRecord& out, std::string& why);
};
