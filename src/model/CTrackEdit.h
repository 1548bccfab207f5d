#pragma once

#include "model/CMidiEvent.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

class CTrack;
class CTrackGuard;

// One change of one track's events, computed first and applied after, so that
// a document operation can apply it (and keep what it replaced for undo): the
// events [first, first + removeCount) are replaced by `events`, every event
// behind them moves by `shift` ticks, and the track end becomes `endTime`.
//
// Pool data: an event of `events` that carries a pool index must be one of
// the replaced events kept (the entry stays with it); pool entries of replaced
// events that no event of `events` names any more are freed. Data that is new
// to the song is listed in `newData` and stored in the pool on Apply.
struct CTrackEdit {
    struct NewData {
        std::size_t event = 0;  // index into `events`; its `value` becomes the pool index
        std::size_t offset = 0; // into `dataBytes`
        uint32_t length = 0;    // 0: no entry, `value` 0
    };

    std::size_t first = 0;
    std::size_t removeCount = 0;
    std::vector<CMidiEvent> events;
    int64_t shift = 0; // ticks, for the events behind the replaced ones
    uint32_t endTime = 0;
    std::vector<NewData> newData;
    std::vector<uint8_t> dataBytes;

    // Replaces events [first, last) of `track` by `events`; the end stays.
    void Reset(const CTrack& track, std::size_t firstIndex, std::size_t lastIndex);

    // True when the edit fits the open track: the range lies inside it, the
    // shifted events stay within 0 .. 2^32 - 1 and in time order, and the new
    // data lies inside `dataBytes`.
    bool Fits(const CTrack& track) const;
    // Applies the edit to an open track and marks it changed. False, with the
    // track and the pool unchanged, when the edit does not fit or the pool
    // cannot take the new data.
    bool Apply(CTrack& track) const;
};

// The events of an open track as one array, for loops that read many of
// them (empty when the track is closed or has none).
std::span<const CMidiEvent> TrackEvents(const CTrack& track);

// How a walk applies an edit: the document passes its own operation (which
// applies, records and tells its windows); empty means CTrackEdit::Apply.
using TrackEditApplier = std::function<bool(CTrack& track, const CTrackEdit& edit)>;

inline bool ApplyTrackEdit(const TrackEditApplier& apply, CTrack& track, const CTrackEdit& edit) {
    return apply ? apply(track, edit) : edit.Apply(track);
}

// After edits under a guard: rebuilds what releasing the guard does not (the
// marker list of track 0; the summary of a track somebody else holds open).
void RebuildCachesAfterEdit(CTrackGuard& guard);
