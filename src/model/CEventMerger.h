#pragma once

#include "model/CMidiEvent.h"
#include "model/CTrackGuard.h"

#include <cstddef>
#include <cstdint>
#include <memory>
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
    // What happens to a note that still sounds when its key is struck again.
    enum class Restrike {
        // Both notes keep their own note-offs (on, on, off, off).
        kOverlap,
        // The held note ends at the re-strike: its note-off comes just before
        // the new note-on, at the same tick, and its later one is dropped.
        // That is how an SMF reader pairs the messages, so a file written so
        // reads back with every later note whole. A key is a channel and a
        // note number, and with kEndHeldNoteByPort also a port (bit 7
        // cleared: no port counts as port 0).
        kEndHeldNote,
        kEndHeldNoteByPort,
    };

    // No tracks given: all tracks of the song, in song order.
    CEventMerger(CSong& song, std::span<CTrack* const> tracks, bool withTimeSigs,
                 Restrike restrike = Restrike::kOverlap);
    CEventMerger(CSong& song, bool withTimeSigs);

    // Fills the next record and the index (in the merger's list) of the track
    // it came from, -1 for a record not taken from a track. When nothing is
    // left: the final End of Track record and false.
    bool Next(MergedRecord& record, int& trackIndex);

    uint64_t GetTotalEvents() const { return m_total; }
    // Notes ended early at a re-strike so far (always 0 with kOverlap).
    uint64_t GetShortenedNotes() const { return m_shortened; }
    // Notes of velocity 0 so far: a file has no such note (its note-on is a
    // note-off), so they do not come back when the file is read.
    uint64_t GetSilentNotes() const { return m_silent; }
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

    // The note sounding on a key: the sequence number of its pending note-off
    // + 1 (0 = none), and what its note-off carries besides the key.
    struct Held {
        uint64_t seq = 0;
        uint32_t port = 0;
        uint8_t flags = 0;
    };

    void Init(std::span<CTrack* const> tracks);
    void PushTrack(std::size_t i);
    Held& HeldFor(const CMidiEvent& note, uint32_t port) {
        const std::size_t block = m_restrike == Restrike::kEndHeldNoteByPort ? port & 0x7F : 0;
        Held* keys = m_held[block].get();
        if (!keys) [[unlikely]]
            keys = AddHeldBlock(block);
        return keys[(note.status & 0x0FU) * 256U + note.data1];
    }
    Held* AddHeldBlock(std::size_t block);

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
    Restrike m_restrike = Restrike::kOverlap;
    // Per port (one block without ports), made when first needed: channel x
    // note byte.
    std::vector<std::unique_ptr<Held[]>> m_held;
    bool m_resume = false; // m_resumed is a note-on held back behind a note-off
    Candidate m_resumed{};
    uint64_t m_shortened = 0;
    uint64_t m_silent = 0;
};
