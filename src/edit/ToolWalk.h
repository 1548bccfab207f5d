#pragma once

#include "model/CEditRange.h"
#include "model/CTrack.h"
#include "model/CTrackEdit.h"

#include <algorithm>
#include <functional>
#include <vector>

class CSong;

// Computes the edit of one open track; false when the track stays as it is.
using TrackEditMaker = std::function<bool(const CTrack& track, CTrackEdit& edit)>;

struct ToolWalkResult {
    std::vector<int> changedTracks; // song indices, ascending
    std::vector<int> failedTracks;  // could not be read (left alone) or the edit was refused
    std::vector<int> unsavedTracks; // changed, but the file could not be written (kept in memory)
    bool Changed() const { return !changedTracks.empty(); }
};

// The walk of every tool: each track of the range in turn under a guard
// (loaded once, saved once), its edit made and applied, its caches rebuilt.
// Tracks of the range that the song does not have are skipped.
ToolWalkResult WalkEditRange(CSong& song, const CEditRange& range, const TrackEditMaker& make,
                             const TrackEditApplier& apply = {});

// Builds the edit that replaces the events with start <= time < end by
// copies changed by `change(event, offset from start)` (true when it changed
// the copy), trimmed to the changed ones. False when nothing changed.
template <class Change>
bool MakeEventMapEdit(const CTrack& track, uint32_t start, uint32_t end, CTrackEdit& edit,
                      Change&& change) {
    std::size_t f = 0, l = 0;
    track.FindRangeByTime(start, end, f, l);
    edit.Reset(track, f, l);
    edit.events.reserve(l - f);
    const auto ev = TrackEvents(track);
    std::size_t firstChanged = l, lastChanged = f;
    for (std::size_t i = f; i < l; ++i) {
        edit.events.push_back(ev[i]);
        if (change(edit.events.back(), edit.events.back().time - start)) {
            firstChanged = std::min(firstChanged, i);
            lastChanged = i;
        }
    }
    if (firstChanged == l) {
        edit.events.clear();
        edit.removeCount = 0;
        return false;
    }
    // Keep only the changed stretch: less to apply, less for undo to keep.
    edit.events.resize(lastChanged + 1 - f);
    edit.events.erase(edit.events.begin(),
                      edit.events.begin() + static_cast<std::ptrdiff_t>(firstChanged - f));
    edit.first = firstChanged;
    edit.removeCount = edit.events.size();
    return true;
}
