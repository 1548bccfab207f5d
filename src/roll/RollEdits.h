#pragma once

#include "model/CMidiEvent.h"
#include "roll/LaneSubject.h"
#include "roll/RollNotes.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// Every edit the piano roll makes, computed from a track's events (in time
// order) as one replacement of a run of them, which the window hands to the
// document's ReplaceRange as one undo step. Nothing here changes a track.
//
// The overlap rule: a file can sound one note per key and channel at a
// time, so an edit never leaves a note it writes overlapping another of the
// same key and channel. A written note that would still sound when such a
// note starts is shortened to end there (counted in `shortened`); a written
// note that would start while such a note sounds, or at the same tick, is
// refused (the whole edit is). Overlaps the edit does not touch stay.
namespace RollEdits {

enum class Refusal {
    kNone,
    kNothing,    // no notes or nothing would change
    kOverlap,    // a note would start where a note of its key sounds
    kOutOfRange, // a time or key outside what a song holds
};

struct Result {
    Refusal refusal = Refusal::kNothing;
    // Events [first, first + count) become `events`.
    std::size_t first = 0;
    std::size_t count = 0;
    std::vector<CMidiEvent> events;
    // Track indices, after the edit, of the notes the edit wrote (the new
    // selection), ascending.
    std::vector<std::size_t> written;
    int shortened = 0; // notes cut by the overlap rule
    // Track indices of the events taken out (before the edit) and of those
    // put in (after it; in-place changes are neither), ascending.
    std::vector<std::size_t> removed;
    std::vector<std::size_t> inserted;

    bool Ok() const { return refusal == Refusal::kNone; }
    // Where events that stayed are after the edit; removed ones are dropped.
    std::vector<std::size_t> Remap(std::span<const std::size_t> before) const;
};

// One change to make: the event at `index` becomes `event`; a changed time
// moves it.
struct Change {
    std::size_t index;
    CMidiEvent event;
};

// The common builder: `removed` events go, `changed` ones are replaced (in
// place when their time stays), `added` ones come in behind the events of
// their tick. Notes among `changed` and `added` are checked by the overlap
// rule against the events that stay. Indices may come in any order.
Result Build(std::span<const CMidiEvent> events, uint8_t trackChannel,
             std::vector<std::size_t> removed, std::vector<Change> changed,
             std::vector<CMidiEvent> added);

// A note of `length` ticks on the track's channel.
CMidiEvent MakeNote(uint32_t tick, int key, uint32_t length, int velocity, uint8_t trackChannel);

Result Insert(std::span<const CMidiEvent> events, uint8_t trackChannel, const CMidiEvent& note);
Result Delete(std::span<const CMidiEvent> events, std::span<const std::size_t> notes);

// How far a group can move: the ticks and keys are cut so that every note
// stays within 0 .. 2^32 - 1 (its end included) and keys 0..127.
void ClampMove(std::span<const CMidiEvent> events, std::span<const std::size_t> notes,
               int64_t& ticks, int& keys);
// Moves the notes (or, with `copy`, writes moved copies beside them).
Result Move(std::span<const CMidiEvent> events, uint8_t trackChannel,
            std::span<const std::size_t> notes, int64_t ticks, int keys, bool copy);

// How far the ends can go: every note keeps at least one tick and stays
// within 0 .. 2^32 - 1.
void ClampResize(std::span<const CMidiEvent> events, std::span<const std::size_t> notes,
                 int64_t& startTicks, int64_t& endTicks);
// Moves each note's start by `startTicks` (its end stays) and its end by
// `endTicks`.
Result Resize(std::span<const CMidiEvent> events, uint8_t trackChannel,
              std::span<const std::size_t> notes, int64_t startTicks, int64_t endTicks);

// Sets note velocities (clamped to 1..127: a note-on of velocity 0 is a
// note-off in a file).
struct Velocity {
    std::size_t index;
    int velocity;
};
Result SetVelocities(std::span<const CMidiEvent> events, std::span<const Velocity> values);

// Notes copied for pasting: times from the first note's start.
std::vector<CMidiEvent> CopyNotes(std::span<const CMidiEvent> events,
                                  std::span<const std::size_t> notes);
// Writes copied notes from `tick` on.
Result Paste(std::span<const CMidiEvent> events, uint8_t trackChannel,
             std::span<const CMidiEvent> notes, uint32_t tick);

// The lane's events in [from, to] are replaced by `points` (drawn freehand
// or as a line); with none, erased.
struct Point {
    uint32_t tick;
    int value;
};
Result ReplaceLane(std::span<const CMidiEvent> events, uint8_t trackChannel,
                   const LaneSubject& subject, uint32_t from, uint32_t to,
                   std::span<const Point> points);
// The points of a straight line from (from, a) to (to, b), one per `step`
// ticks (at least one tick apart) and at both ends, without repeats of the
// same value.
std::vector<Point> Line(uint32_t from, int a, uint32_t to, int b, uint32_t step);

} // namespace RollEdits
