#pragma once

#include "smf/CSmfReader.h"
#include "smf/CSmfWriter.h"
#include "smf/SmfProblem.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

class CSong;

// Whole-file reading and safe saving on top of CSmfReader and CSmfWriter, for
// the editor's document and zavtool.
namespace SmfFile {

struct ReadResult {
    bool ok = false;
    // Every problem kept by the reader, in the order met; after a failure the
    // last one is the fatal one. A file that cannot be opened gives problem
    // 100b at position 0 with the system's reason as its detail.
    std::vector<SmfProblem> problems;
    std::size_t problemCount = 0; // all problems met, kept or not
    // Set when a log was asked for and could not be opened or written.
    std::string logError;

    const SmfProblem* GetFatal() const {
        return !ok && !problems.empty() && problems.back().IsFatal() ? &problems.back() : nullptr;
    }
};

struct ReadOptions {
    std::filesystem::path logPath; // write the load log there (empty: none; never the file read)
    CByteSink* logSink = nullptr;  // or into this sink (e.g. standard output)
    CSmfReader::Progress progress; // see CSmfReader::SetProgress
    // The song's text encoding; nothing: found from the texts.
    std::optional<TextEncoding> encoding;
};

// Reads a file into the song (the song is cleared first). On failure the
// song holds what was read so far; callers usually replace it by a new song.
ReadResult Read(const std::filesystem::path& path, CSong& song, const ReadOptions& options = {});
// The same from bytes in memory.
ReadResult Read(std::span<const uint8_t> bytes, CSong& song, const ReadOptions& options = {});

struct SaveResult {
    bool ok = false;
    std::string error; // what failed and the system's reason, in Japanese
    // Notes written shorter than the song has them (see CSmfWriter); the user
    // is to be told (ShortenedNotesText).
    uint64_t shortenedNotes = 0;
    // Notes of velocity 0, which no file can hold: lost on reading back
    // (SilentNotesText).
    uint64_t silentNotes = 0;

    // The texts of the two counts for the user, empty when both are 0.
    std::string Warnings() const;
};

// Saves the song to `path` without ever damaging the file it replaces: the
// file is written beside the target under a temporary name (none at all where
// the file system allows, so a killed save leaves nothing), synced, and
// renamed over the target only when the whole write succeeded. On failure the
// old file is untouched. A symbolic link is followed, so the file it points to
// is replaced. A new file gets the usual permissions (0666 less the umask), a
// replaced one keeps its own. A character device or a FIFO is written
// straight, never replaced; `waitForReader` lets a FIFO wait for its reader
// (see CReplaceFile).
SaveResult Save(CSong& song, const std::filesystem::path& path, CSmfWriter::Progress progress = {},
                bool waitForReader = false);

// What a save that shortened `count` notes tells the user, in Japanese (UTF-8).
std::string ShortenedNotesText(uint64_t count);
// What a save that wrote `count` notes of velocity 0 tells the user.
std::string SilentNotesText(uint64_t count);

} // namespace SmfFile
