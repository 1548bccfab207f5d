#pragma once

#include "model/CMidiEvent.h"
#include "roll/LaneSubject.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// What the piano roll reads from a track's events (in time order, as a track
// keeps them): the notes that sound in a range of ticks and the lane's
// events. Plain functions over a span, so that they are tested on arrays.
namespace RollNotes {

struct Note {
    std::size_t index = 0; // of the event in the track
    uint32_t start = 0;
    uint32_t length = 0;
    uint8_t key = 0;
    uint8_t velocity = 0;

    uint64_t End() const { return uint64_t{start} + length; }
};

struct LanePoint {
    std::size_t index = 0;
    uint32_t tick = 0;
    int value = 0;
};

inline bool IsNote(const CMidiEvent& e) {
    return (e.status & 0xF0) == 0x90;
}
// The channel a note plays on: its own, or the track's.
inline uint8_t ChannelOf(const CMidiEvent& e, uint8_t trackChannel) {
    return e.HasOwnChannel() ? e.GetChannel() : trackChannel;
}

// The longest note of the events (0 without notes): how far before a range a
// note that still sounds in it can start.
uint32_t MaxLength(std::span<const CMidiEvent> events);

// First index whose time is at or after `tick`.
std::size_t LowerBound(std::span<const CMidiEvent> events, uint32_t tick);

// The notes that sound in [from, to): start before `to` and end after
// `from` (a note of length 0 counts where it starts). `maxLength` bounds the
// search backwards. In event order; `out` is cleared first.
void Collect(std::span<const CMidiEvent> events, uint32_t from, uint32_t to, uint32_t maxLength,
             std::vector<Note>& out);

// The lane's events in [from, to), plus the last one before `from` (the
// value in force at the left edge), in event order.
void CollectLane(std::span<const CMidiEvent> events, const LaneSubject& subject, uint32_t from,
                 uint32_t to, std::vector<LanePoint>& out);

} // namespace RollNotes
