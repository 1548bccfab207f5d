#pragma once

#include "model/CMidiEvent.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

class CTrack;

// The edit operations on a track's events that editors go through. The
// document implements them (applying the change, then marking the song
// modified and telling its views and windows); CDirectTrackEdits applies them
// with no one to tell. Each call is one announced change. The track must be
// open. Pool data belongs to the record that names it: a caller that replaces
// a record's data (CMidiEvent::SetData on a copy) hands the copy back here.
class ITrackEdits {
public:
    virtual ~ITrackEdits() = default;

    // The event at `index` becomes `event`.
    virtual void ChangeEvent(CTrack& track, std::size_t index, const CMidiEvent& event) = 0;
    // `event` goes in front of the event at `index` (at the count: appended).
    virtual void InsertEvent(CTrack& track, std::size_t index, const CMidiEvent& event) = 0;
    // Removes the event and frees the pool data it owns.
    virtual void DeleteEvent(CTrack& track, std::size_t index) = 0;
    // The event at `from` becomes `event` and moves to `to` (its index once it
    // is in place); the events between shift by one.
    virtual void MoveEvent(CTrack& track, std::size_t from, std::size_t to,
                           const CMidiEvent& event) = 0;
    // Events [first, first + count) are replaced by `events`; with `endTime`
    // the track's end time becomes it. The pool data of the replaced records
    // is not freed: hand those records back in `events`, or free it first.
    virtual void ReplaceRange(CTrack& track, std::size_t first, std::size_t count,
                              std::span<const CMidiEvent> events,
                              std::optional<uint32_t> endTime = std::nullopt) = 0;
};

// The operations themselves, without announcing anything. Every one keeps
// the end time at or after the last event's time.
namespace TrackEdits {

void Change(CTrack& track, std::size_t index, const CMidiEvent& event);
void Insert(CTrack& track, std::size_t index, const CMidiEvent& event);
void Delete(CTrack& track, std::size_t index);
void Move(CTrack& track, std::size_t from, std::size_t to, const CMidiEvent& event);
void ReplaceRange(CTrack& track, std::size_t first, std::size_t count,
                  std::span<const CMidiEvent> events, std::optional<uint32_t> endTime);
// What announcing a change does to the track itself: its cache (the marker
// list of the song's first track, the measure summary of any other) is
// rebuilt and it is marked changed.
void Touch(CTrack& track);

} // namespace TrackEdits

// Applies the operations and touches the track; counts the changes.
class CDirectTrackEdits : public ITrackEdits {
public:
    void ChangeEvent(CTrack& track, std::size_t index, const CMidiEvent& event) override;
    void InsertEvent(CTrack& track, std::size_t index, const CMidiEvent& event) override;
    void DeleteEvent(CTrack& track, std::size_t index) override;
    void MoveEvent(CTrack& track, std::size_t from, std::size_t to,
                   const CMidiEvent& event) override;
    void ReplaceRange(CTrack& track, std::size_t first, std::size_t count,
                      std::span<const CMidiEvent> events,
                      std::optional<uint32_t> endTime = std::nullopt) override;

    int GetChangeCount() const { return m_changes; }

private:
    void Done(CTrack& track);
    int m_changes = 0;
};
