#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

struct CTrackEdit;
struct UndoStep;
struct UndoTrackChange;

// The arrays of an undo run's two sides (events, new-data list, data bytes)
// kept in a scratch "UND…" file of the song's work folder, so that a step over
// a huge track costs disk as the track does, not memory. The file goes when
// the last change holding it does.
class CUndoSpill {
public:
    // Writes the arrays to a new file in `dir`. Null, with no file left
    // behind, when it cannot be made or written in full.
    static std::shared_ptr<const CUndoSpill> Write(const std::filesystem::path& dir,
                                                   const CTrackEdit& undo, const CTrackEdit& redo);
    ~CUndoSpill();
    CUndoSpill(const CUndoSpill&) = delete;
    CUndoSpill& operator=(const CUndoSpill&) = delete;

    // Reads the arrays back into the two edits (their other fields stay).
    // False, with `why` naming the file and the reason, when the file is gone,
    // short or not what was written.
    bool Read(CTrackEdit& undo, CTrackEdit& redo, std::string& why) const;

    const std::filesystem::path& GetPath() const { return m_path; }
    std::size_t GetFileBytes() const { return m_fileBytes; }

private:
    struct Layout {
        std::size_t events = 0, newData = 0, dataBytes = 0; // counts of each array
    };

    CUndoSpill() = default;

    std::filesystem::path m_path;
    std::size_t m_fileBytes = 0;
    Layout m_undo, m_redo;
    std::size_t m_redoLiterals = 0; // redo events stored, not taken from the undo side
    bool m_redoDataSame = false;    // redo's new-data list and bytes equal undo's
    uint64_t m_checksum = 0;
};

// A step's runs with their arrays in memory for the time it is applied: the
// spilled ones are read back from their files, the others are used in place.
class CLoadedRuns {
public:
    CLoadedRuns();
    ~CLoadedRuns();
    // False, with `why` (Japanese, for the user), when a file cannot be read.
    bool Load(const UndoStep& step, bool undo, std::string& why);
    const UndoTrackChange& operator[](std::size_t i) const;

private:
    const UndoStep* m_step = nullptr;
    std::vector<std::unique_ptr<UndoTrackChange>> m_loaded; // null: in place
};
