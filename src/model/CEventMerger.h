#pragma once

#include "model/CMidiEvent.h"
#include "model/CTrackGuard.h"

#include <cstddef>
#include <cstdint>
#include <queue>
#include <span>
#include <vector>

class CSong;
class CTrack;

// One event of a merged walk: the event and the port byte (80 hex = none) that
// applies to it.
struct MergedRecord {
    CMidiEvent event;
    uint32_t port = 0x80;
};

// Walks all events of several tracks (and optionally the time signatures) in
// time order, making a note-off for every note. Holds a guard on each merged
// track for its whole life; never copies a track. O(log n) per record, with n
// the number of tracks plus pending note-offs.
class CEventMerger {
public:
    // No tracks given: all tracks of the song, in song order.
    CEventMerger(CSong& song, std::span<CTrack* const> tracks, bool withTimeSigs);
    CEventMerger(CSong& song, bool withTimeSigs);

    // Fills the next record and the index (in the merger's list) of the track
    // it came from, -1 for a record not taken from a track. When nothing is
    // left: the final End of Track record and false.
    bool Next(MergedRecord& record, int& trackIndex);

    uint64_t GetTotalEvents() const { return m_total; }
    // False when some track could not be read (its events are missing).
    bool AllLoaded() const { return m_allLoaded; }
    std::size_t GetTrackCount() const { return m_sources.size(); }

private:
    enum Category : uint8_t { kTimeSig = 0, kNoteOff = 1, kTrackEvent = 2 };
    struct Candidate {
        uint32_t time;
        Category category;
        uint64_t order; // note-offs: creation order; track events: list index
        CMidiEvent noteOff;
        uint32_t port;
    };
    struct Later {
        bool operator()(const Candidate& a, const Candidate& b) const {
            if (a.time != b.time)
                return a.time > b.time;
            if (a.category != b.category)
                return a.category > b.category;
            return a.order > b.order;
        }
    };
    struct Source {
        CTrackGuard guard;
        std::size_t cursor = 0;
        uint8_t port = 0x80;
    };

    void Init(std::span<CTrack* const> tracks);
    void PushTrack(std::size_t i);

    CSong& m_song;
    std::vector<Source> m_sources;
    bool m_withTimeSigs;
    std::size_t m_timeSigCursor = 0;
    std::priority_queue<Candidate, std::vector<Candidate>, Later> m_queue;
    uint64_t m_noteOffSeq = 0;
    uint32_t m_lastTime = 0;
    uint32_t m_lastPort = 0x80;
    uint64_t m_total = 0;
    bool m_allLoaded = true;
};
