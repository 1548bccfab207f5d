#pragma once

#include "model/CMidiEvent.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

class CIniProfile;
class CSong;
class CTrack;
class ITrackEdits;

// Which event kinds the event list shows: a set of kind bits and a
// controller number (the CTRL events with that number have a bit of their own).
struct EventFilter {
    enum Bits : int32_t {
        kNote = 1, // NOTE, and anything not listed below
        kKeyPressure = 2,
        kCtrlNumber = 4, // CTRL with the filter's controller number
        kCtrlOther = 8,
        kProgram = 16,
        kChPressure = 32,
        kBend = 64,
        kSysEx = 128,
        kMeta = 256,
        kAll = 511,
    };
    int32_t mask = -1;
    int controller = 11;

    // The bit that decides whether `event` is shown.
    int32_t BitOf(const CMidiEvent& event) const;
    bool Shows(const CMidiEvent& event) const { return (mask & BitOf(event)) != 0; }
    bool ShowsAllControllers() const {
        return (mask & (kCtrlNumber | kCtrlOther)) == (kCtrlNumber | kCtrlOther);
    }
};

// What all event list windows share; the application owns it.
struct EventListShared {
    // The filter of new windows; OK in a window's filter dialog sets it (for
    // this run).
    EventFilter defaultFilter;
    // Where the SysEx templates live ("SysEx List").
    CIniProfile* profile = nullptr;
};

// The lines of the event list window over one track and every edit the
// window makes, without the window: the line index (which event each line
// shows; the last line is the track's end line), the field table and the
// cursor's field slots, typed values, ±1 steps, time moves that keep the
// track sorted, insert and delete, step entry and chord entry. Edits go
// through an ITrackEdits (the document); the track must be open for the
// object's life. Times are ticks; nothing wraps past 2^32 − 1.
class CMTrkList {
public:
    // The editable fields.
    enum Field : int {
        kTime,
        kChannel,
        kNoteName,
        kNumber,
        kFirstByte,
        kDuration,
        kController,
        kValue,
        kProgram,
        kBendValue,
        kBendPercent,
        kSecondByte,
        kTempo,
        kKeySharps,
        kKeyMode,
        kPort,
        kFieldCount
    };
    struct FieldInfo {
        int column;
        int width; // characters; also the longest input
        const char* accepted;
    };
    static constexpr int kSlots = 6;
    using Slots = std::array<int, kSlots>;

    // What an edit did: whether the track changed, where the cursor goes,
    // and whether more than the cursor line must be repainted.
    struct Outcome {
        bool changed = false;
        int line = 0;
        bool repaintAll = false;
    };

    CMTrkList(CSong& song, CTrack& track, ITrackEdits& edits);

    CSong& GetSong() const { return m_song; }
    CTrack& GetTrack() const { return m_track; }
    const EventFilter& GetFilter() const { return m_filter; }
    // Takes the filter and rebuilds the line index.
    void SetFilter(const EventFilter& filter);

    // --- Lines ---------------------------------------------------------------
    // Walks the track again (after a change from outside). Reuses its storage.
    void RebuildLineIndex();
    int GetLineCount() const { return static_cast<int>(m_lines.size()) + 1; }
    int GetEndLine() const { return static_cast<int>(m_lines.size()); }
    bool IsEndLine(int line) const { return line >= GetEndLine(); }
    // The event index of a line; the track's event count for the end line.
    std::size_t GetEventIndex(int line) const;
    // The event of a line; the end marker for the end line.
    const CMidiEvent& GetEvent(int line) const;
    // The first line whose event index is at least `index` (the end line
    // when there is none).
    int LineOfEvent(std::size_t index) const;
    int32_t GetMeasure(int line) const;
    // The line where `measure` starts (the first line of a later measure, or
    // the end line, when the measure has no events).
    int FindMeasureLine(int32_t measure) const;

    // --- Fields ---------------------------------------------------------------
    static const FieldInfo& GetFieldInfo(int field);
    Slots GetSlots(int line) const;
    int GetField(int line, int slot) const;
    // The highest slot from 5 down to 1 whose field starts at or left of
    // `column`; else 0.
    int SlotForColumn(int line, int column) const;
    // The next slot whose field differs from the current one; kSlots when
    // there is none on this line.
    int NextSlot(int line, int slot) const;
    // The previous such slot; -1 when there is none.
    int PrevSlot(int line, int slot) const;

    // --- Editing ---------------------------------------------------------------
    // Typed text for the field in `slot`; input that does not parse changes
    // nothing (changed false).
    Outcome Commit(int line, int slot, std::string_view text);
    // A step of `delta` (±1) on the field in `slot`.
    Outcome Step(int line, int slot, int delta);
    // Moves the line's event to `time`, keeping the track in time order; on
    // the end line sets the end time (not before the last event).
    Outcome MoveToTime(int line, uint32_t time);
    // Key function "insert": a copy of a channel event in front of it, or a
    // default note at the end (the end moving one quarter note on).
    Outcome Insert(int line);
    Outcome Delete(int line);
    // Menu insertion of a kind (status 80..E0, F0, F7, or a meta type below
    // 80) with optional data bytes, in front of the line's event. False when
    // the data does not fit the kind.
    Outcome InsertKind(int line, int kind, std::span<const uint8_t> data = {},
                       bool withData = false);
    // Replaces the data bytes of a meta or system-exclusive event. False
    // (nothing changed) when the bytes do not fit it.
    bool SetData(int line, std::span<const uint8_t> data);
    // Function key `number` (0-23, + 24 Shift, + 48 Ctrl) whose key has the
    // step time `step` and the duration `duration` (ticks).
    Outcome StepEntry(int line, int number, uint32_t step, uint32_t duration);
    // The notes held together on a MIDI keyboard (0-127, any order).
    Outcome ChordEntry(int line, std::span<const uint8_t> notes);

    // Parsers of typed text (false: rejected). The note name's defaults are
    // the current note seen with the key shift.
    static bool ParseNoteName(std::string_view text, int current, int keyShift, int& note);
    static bool ParseDuration(std::string_view text, uint32_t current, uint16_t ticksPerQuarter,
                              uint32_t& duration);

private:
    Outcome SetValue(int line, int field, int value, bool step);
    Outcome Changed(int line, bool repaintAll = false) const { return {true, line, repaintAll}; }
    Outcome Unchanged(int line) const { return {false, line, false}; }
    void ChangeAt(int line, const CMidiEvent& event);
    // After events [first, last] were reordered without any being added or
    // removed: the lines showing them are assigned again.
    void ReindexRange(std::size_t first, std::size_t last);

    CSong& m_song;
    CTrack& m_track;
    ITrackEdits& m_edits;
    EventFilter m_filter;
    std::vector<uint32_t> m_lines;
};
