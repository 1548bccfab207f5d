#pragma once

#include "model/CEventArray.h"
#include "model/CMidiEvent.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>

class CSong;

// A track: its settings and its events, which live in a file of their own in
// the song's temporary directory and are in memory only while the track is
// open. Reach the events through a CTrackGuard unless you hold the track open
// yourself (Open + Load ... Save + Close).
class CTrack {
public:
    enum State { kClosed = 0, kOpen = 1, kChanged = 2 };
    enum PlayMode { kPlay = 0, kSolo = 1, kMute = 2 };
    static constexpr uint8_t kNoPort = 0x80;

    explicit CTrack(CSong& song);
    ~CTrack();
    CTrack(const CTrack&) = delete;
    CTrack& operator=(const CTrack&) = delete;

    CSong& GetSong() const { return m_song; }
    // Empty when no track file could be made (Load and Save then fail).
    const std::filesystem::path& GetFilePath() const { return m_filePath; }

    // --- Paging -----------------------------------------------------------
    void Open(); // a new empty array, state 1
    bool Load(); // reads the file; false (array empty) when it cannot be read
    bool Save(); // writes the whole array; false when the file cannot be written
    int GetLastErrno() const { return m_errno; } // why the last Load or Save failed
    void Close();                                // drops the array without saving
    int GetState() const { return m_state; }
    bool IsOpen() const { return m_state != kClosed; }

    // --- Events (the track must be open) ----------------------------------
    std::size_t GetCount() const { return m_events ? m_events->GetSize() : 0; }
    // Index at or past the count: the End of Track event.
    CMidiEvent& GetEvent(std::size_t index);
    const CMidiEvent& GetEvent(std::size_t index) const;
    CEventArray& GetEvents();
    // Index below 0 appends; at or past the count extends with zero records.
    void InsertEvent(const CMidiEvent& event, std::ptrdiff_t index);
    // Inserts behind the events that have the same time; returns the index.
    std::size_t InsertEventByTime(const CMidiEvent& event);
    // Removes events and frees the pool data they own.
    void DeleteEvents(std::size_t first, std::size_t count);
    // [first, last) are the events with from <= time < to; true if not empty.
    bool FindRangeByTime(uint32_t from, uint32_t to, std::size_t& first, std::size_t& last) const;
    // [first, last) are the events in measures firstMeasure..lastMeasure.
    bool FindRangeByMeasure(int32_t firstMeasure, int32_t lastMeasure, std::size_t& first,
                            std::size_t& last) const;
    // Flag set: the marker list; clear: the measure summary.
    void RebuildCache(bool markers);
    // Rebuilds only the summary records of the measures that hold ticks
    // fromTick..toTick (none when from > to), and of those a moved end adds or
    // drops. For an edit that changed events only within those ticks, moved
    // none behind them, and kept the track in time order; a track found out of
    // order by the last rebuild gets the full one.
    void UpdateSummary(uint32_t fromTick, uint32_t toTick);
    void ClearTrack();
    void SetChanged() {
        if (m_state == kOpen)
            m_state = kChanged;
    }

    // --- Settings ------------------------------------------------------------
    int GetIndex() const;
    uint8_t GetPort() const { return m_port; }
    void SetPort(uint8_t port) { m_port = port; }
    bool HasPort() const { return (m_port & 0x80) == 0; }
    uint8_t GetChannel() const { return m_channel; }
    void SetChannel(uint8_t channel) { m_channel = channel & 0x0F; }
    int GetPlayMode() const { return m_playMode; }
    void SetPlayMode(int mode) { m_playMode = mode; }
    int GetKeyShift() const { return m_keyShift; }
    void SetKeyShift(int shift) { m_keyShift = shift; }

    uint32_t GetNameIndex() const { return m_name; }
    void SetNameIndex(uint32_t index) { m_name = index; }
    std::string GetName() const;
    bool SetName(const std::string& name);

    uint32_t GetSummaryIndex() const { return m_summary; }
    // The measure summary as the sheet reads it: how many measures it covers
    // (up to the measure of the end time; that measure only when it holds an
    // event) and the kind bits of one measure (0 outside or when empty). Read
    // the summary through these, not through its storage.
    int32_t GetSummaryLength() const;
    uint8_t GetSummaryBits(int32_t measure) const;
    // The last measure at or before `measure` whose summary has any of
    // `bits`; -1 when none has (also without a summary). Cost: the measures
    // that hold events between the two, not the events.
    int32_t FindSummaryMeasure(uint8_t bits, int32_t measure) const;
    const CEventArray* GetMarkers() const { return m_markers.get(); }

    const CMidiEvent& GetEnd() const { return m_end; }
    uint32_t GetEndTime() const { return m_end.time; }
    void SetEndTime(uint32_t time) { m_end.time = time; }

    // Set when a guard could not save the track: it stays open so nothing is
    // lost, and the next guard takes over saving it.
    bool HasUnsavedChanges() const { return m_unsaved; }
    void SetUnsaved(bool unsaved) { m_unsaved = unsaved; }

private:
    CSong& m_song;
    std::filesystem::path m_filePath;
    int m_state = kClosed;
    std::unique_ptr<CEventArray> m_events;
    uint8_t m_port = kNoPort;
    uint8_t m_channel = 0;
    int m_playMode = kPlay;
    int m_keyShift = 0;
    uint32_t m_name = 0;
    uint32_t m_summary = 0;
    int32_t m_summaryLength = 0;   // measures covered; may exceed the stored bytes
    int32_t m_summaryEnd = 0;      // measure of the end time when the summary was built
    bool m_summaryInOrder = false; // the events were in time order then
    std::unique_ptr<CEventArray> m_markers;
    CMidiEvent m_end;
    bool m_unsaved = false;
    int m_errno = 0;
};
