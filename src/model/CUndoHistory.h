#pragma once

#include "model/CTimeSigMap.h"
#include "model/CTrackEdit.h"
#include "util/TextEncoding.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CDataPool;
class CSong;
class CTrack;
class CUndoSpill;

// One run of one track's events before and after a change, each kept as an
// edit that brings the track back to that side. Pool data travels as bytes
// (newData), so a side can be applied whatever the pool's indices are by then.
// A big run keeps its arrays in a scratch file (`spill`); Load brings them
// back.
struct UndoTrackChange {
    // Sides larger than this (events, new-data list and bytes) are spilled.
    static constexpr std::size_t kSpillBytes = std::size_t(1) << 20;

    int track = -1;
    CTrackEdit undo; // after -> before
    CTrackEdit redo; // before -> after
    // Set: the sides' events, newData and dataBytes are in this file and
    // empty here. Shared by copies; the file goes with the last.
    std::shared_ptr<const CUndoSpill> spill;

    // What the change keeps, in memory and in its file.
    std::size_t GetBytes() const;
    std::size_t GetMemoryBytes() const;
    std::size_t GetFileBytes() const;
    // Moves the arrays to a new file in `dir` when they hold more than
    // `minBytes`. True when they are in a file now; when the file cannot be
    // written they stay in memory.
    bool Spill(const std::filesystem::path& dir, std::size_t minBytes = kSpillBytes);
    // `loaded` becomes this change with its arrays in memory (read back from
    // the file when spilled). False, with `why` (the file and the reason),
    // when the file cannot be read.
    bool Load(UndoTrackChange& loaded, std::string& why) const;
};

// Bytes of pool entries freed since the last recorded step, by index: a
// window that replaces an event's data frees the old entry before the
// document hears of the change, and the step still needs those bytes.
using FreedPoolData = std::map<uint32_t, std::vector<uint8_t>>;

// Call before the change: events [first, first + count) of the open track.
UndoTrackChange RecordBefore(const CTrack& track, std::size_t first, std::size_t count,
                             const FreedPoolData* freed = nullptr);
// Call after it: the run is now `count` events at the same first, and the
// events behind it moved by `shift` ticks. A change over kSpillBytes is spilled
// to the song's work folder.
void RecordAfter(UndoTrackChange& change, const CTrack& track, std::size_t count,
                 int64_t shift = 0);
// What announcing the recorded change does to the open track it was made on
// (see TrackEdits::Touch), with the measure summary rebuilt only for the
// measures the change lies in when nothing behind it moved.
void TouchAfterChange(CTrack& track, const UndoTrackChange& change);

// What a song holds besides its events: the file fields, the time
// signatures, and each track's settings and name.
struct SongFields {
    struct Track {
        uint8_t port = 0x80;
        uint8_t channel = 0;
        int playMode = 0;
        int keyShift = 0;
        std::string name;
        bool operator==(const Track&) const = default;

        static Track Of(const CTrack& track);
        // False, with the track as it was, when the name cannot be stored.
        bool ApplyTo(CTrack& track) const;
    };
    uint16_t format = 1;
    uint16_t ticksPerQuarter = 480;
    bool parameterFlag = false;
    TextEncoding textEncoding = TextEncoding::kCp932;
    std::string copyright;
    std::vector<TimeSigEntry> timeSigs;
    std::vector<Track> tracks;

    static SongFields Of(const CSong& song);
    // False, with the song as it was, when a text cannot be stored or the
    // track count differs.
    bool ApplyTo(CSong& song) const;
    std::size_t GetBytes() const;
};

// One user action. Event runs are undone last to first and redone first to
// last; the fields (when kept) are set after the events on either side; a
// moved track moves back before the runs are undone. A track that comes
// (back) is there before its run is applied; one that goes goes after.
struct UndoStep {
    std::string name; // UTF-8, shown in the menu
    std::vector<UndoTrackChange> changes;
    std::optional<SongFields> fieldsBefore, fieldsAfter;
    struct Move {
        int from = 0, to = 0, at = 0; // MoveTrack(from, to) returned at
    };
    std::optional<Move> move;
    // A track inserted at `index` (redo inserts it, undo takes it out) or
    // deleted from there (the other way round). Its events are the step's
    // only run and its settings and name are `fields`, so it comes back
    // whole; it goes only when its run has left it empty.
    struct TrackList {
        int index = 0;
        bool insert = true;
        SongFields::Track fields;
    };
    std::optional<TrackList> trackList;

    bool Empty() const { return changes.empty() && !fieldsBefore && !move && !trackList; }
    // In memory and in spill files; the history's budget counts both, so it
    // bounds the disk a huge step takes as well.
    std::size_t GetBytes() const;
    std::size_t GetFileBytes() const;
};

// The undo history: steps in order, the position between done and undone
// steps, and the save point. Bounded by a step count and a byte budget.
class CUndoHistory {
public:
    static constexpr std::size_t kDefaultDepth = 100;
    static constexpr std::size_t kDefaultBudget = std::size_t(256) << 20;

    void SetLimits(std::size_t depth, std::size_t budget);
    // Drops the undone steps and adds the step; drops the oldest steps while
    // past the depth or the budget. Returns how many old steps went for the
    // budget (so the caller can say so); a step over the budget on its own
    // clears the whole history and is not kept.
    std::size_t Push(UndoStep step);
    void Clear();

    bool CanUndo() const { return m_position > 0; }
    bool CanRedo() const { return m_position < m_steps.size(); }
    const std::string& GetUndoName() const;
    // The steps Undo/Redo would apply (only when CanUndo/CanRedo).
    const UndoStep& PeekUndo() const { return m_steps[m_position - 1]; }
    const UndoStep& PeekRedo() const { return m_steps[m_position]; }
    const std::string& GetRedoName() const;
    std::size_t GetCount() const { return m_steps.size(); }
    std::size_t GetPosition() const { return m_position; }
    std::size_t GetBytes() const { return m_bytes; }

    // Applies the step's before (undo) or after (redo) side. False, with the
    // song and the history as they were, when a track or a spill file cannot
    // be read, a track file cannot be written, or the step does not fit the
    // song; `why` says which.
    bool Undo(CSong& song, std::string& why, std::vector<int>* touched = nullptr);
    bool Redo(CSong& song, std::string& why, std::vector<int>* touched = nullptr);

    // The song as saved is the song at the current position.
    void MarkSaved() { m_savePoint = static_cast<std::ptrdiff_t>(m_position); }
    // The song changed in a way no step can take back: no position is saved.
    void MarkUnreachable() { m_savePoint = -1; }
    bool IsAtSavePoint() const { return m_savePoint == static_cast<std::ptrdiff_t>(m_position); }

private:
    std::vector<UndoStep> m_steps;
    std::size_t m_position = 0;
    std::ptrdiff_t m_savePoint = 0; // -1: the saved song is no longer reachable
    std::size_t m_depth = kDefaultDepth;
    std::size_t m_budget = kDefaultBudget;
    std::size_t m_bytes = 0;

    void DropOldest();
};

// Applies one side of a step to the song (core of Undo/Redo, also for tests).
// A track file that cannot be written takes the step back (false). Should
// even that fail, the step stays applied, the tracks stay in memory and the
// result is true with `why` saying so.
bool ApplyUndoStep(CSong& song, const UndoStep& step, bool undo, std::string& why,
                   std::vector<int>* touched);
