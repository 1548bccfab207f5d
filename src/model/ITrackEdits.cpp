/*
 * Carries out the edits declared beside ITrackEdits on a track's event array. The TrackEdits
 * functions work on the array directly and lift the track's end time to cover what they wrote.
 * CDirectTrackEdits runs each of them and then Done, which touches the track and counts the call.
 * Indices out of range are clamped or quietly ignored rather than reported.
 */
#include "model/ITrackEdits.h"

#include "model/CSong.h"
#include "model/CTrack.h"

#include <algorithm>

namespace TrackEdits {

namespace {

// Only ever raises the end time. An edit that moves the last event earlier leaves the end where it
// was.
void RaiseEnd(CTrack& track, uint32_t time) {
    if (track.GetEndTime() < time)
        track.SetEndTime(time);
}

} // namespace

// An index at or past the size returns before anything is marked, so the track is not marked
// changed by this function.
void Change(CTrack& track, std::size_t index, const CMidiEvent& event) {
    CEventArray& events = track.GetEvents();
    if (index >= events.GetSize())
        return;
    events[index] = event;
    RaiseEnd(track, event.time);
    track.SetChanged();
}

// An index beyond the count is clamped to it, so the event is appended. No SetChanged here: the
// direct path gets it from Touch.
void Insert(CTrack& track, std::size_t index, const CMidiEvent& event) {
    const std::size_t count = track.GetCount();
    track.InsertEvent(event, static_cast<std::ptrdiff_t>(std::min(index, count)));
    RaiseEnd(track, event.time);
}

void Delete(CTrack& track, std::size_t index) {
    if (index < track.GetCount())
        track.DeleteEvents(index, 1);
}

// The event is written in place first and then rotated into position. Example with five events,
// from 1 and to 3: rotate over [1, 4) puts it at 3, and the old 2 and 3 drop to 1 and 2. With from
// 3 and to 1, rotate over [1, 4) puts it at 1, and the old 1 and 2 rise to 2 and 3.
void Move(CTrack& track, std::size_t from, std::size_t to, const CMidiEvent& event) {
    CEventArray& events = track.GetEvents();
    const std::size_t count = events.GetSize();
    if (from >= count)
        return;
    // A target past the end becomes the last index.
    to = std::min(to, count - 1);
    CMidiEvent* data = events.Data();
    data[from] = event;
    if (from < to)
        std::rotate(data + from, data + from + 1, data + to + 1);
    else if (to < from)
        std::rotate(data + to, data + from, data + from + 1);
    RaiseEnd(track, event.time);
    track.SetChanged();
}

// The overlapping part is assigned in place. Then either the surplus old records are removed, or
// the array grows once and its tail is shifted. Example: size 10, first 4, count 2, five new
// events: common is 2 and extra is 3; the array grows to 13, [6, 10) moves to [9, 13), and new
// events 2 to 4 fill 6 to 8.
void ReplaceRange(CTrack& track, std::size_t first, std::size_t count,
                  std::span<const CMidiEvent> events, std::optional<uint32_t> endTime) {
    CEventArray& array = track.GetEvents();
    const std::size_t size = array.GetSize();
    // A range that runs past the end only covers what exists, and a first past the end becomes an
    // append.
    first = std::min(first, size);
    count = std::min(count, size - first);
    const std::size_t common = std::min(count, events.size());
    for (std::size_t i = 0; i < common; ++i)
        array[first + i] = events[i];
    if (count > common) {
        array.RemoveAt(first + common, count - common);
    } else if (events.size() > common) {
        // Make room once, so that a long insertion stays linear.
        const std::size_t extra = events.size() - common;
        array.SetSize(size + extra);
        CMidiEvent* data = array.Data();
        std::move_backward(data + first + common, data + size, data + size + extra);
        std::copy(events.begin() + static_cast<std::ptrdiff_t>(common), events.end(),
                  data + first + common);
    }
    // An explicit end time is set even when it is smaller than the old one. The RaiseEnd below
    // then lifts it back to the last event's time if needed.
    if (endTime)
        track.SetEndTime(*endTime);
    if (!array.IsEmpty())
        RaiseEnd(track, array[array.GetSize() - 1].time);
    track.SetChanged();
}

// The cache kind depends only on whether the track is now at index 0.
void Touch(CTrack& track) {
    track.RebuildCache(track.GetIndex() == 0);
    track.SetChanged();
}

} // namespace TrackEdits

// Runs after every operation, including one that changed nothing because its index was out of
// range. The count therefore counts calls, not actual changes.
void CDirectTrackEdits::Done(CTrack& track) {
    TrackEdits::Touch(track);
    ++m_changes;
}

void CDirectTrackEdits::ChangeEvent(CTrack& track, std::size_t index, const CMidiEvent& event) {
    TrackEdits::Change(track, index, event);
    Done(track);
}

void CDirectTrackEdits::InsertEvent(CTrack& track, std::size_t index, const CMidiEvent& event) {
    TrackEdits::Insert(track, index, event);
    Done(track);
}

void CDirectTrackEdits::DeleteEvent(CTrack& track, std::size_t index) {
    TrackEdits::Delete(track, index);
    Done(track);
}

void CDirectTrackEdits::MoveEvent(CTrack& track, std::size_t from, std::size_t to,
                                  const CMidiEvent& event) {
    TrackEdits::Move(track, from, to, event);
    Done(track);
}

void CDirectTrackEdits::ReplaceRange(CTrack& track, std::size_t first, std::size_t count,
                                     std::span<const CMidiEvent> events,
                                     std::optional<uint32_t> endTime) {
    TrackEdits::ReplaceRange(track, first, count, events, endTime);
    Done(track);
}
