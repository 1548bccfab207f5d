/*
 * Walks the tracks of an edit range and builds changed-stretch edits of event maps. WalkEditRange
 * loads each track through a CTrackGuard, lets the maker fill one shared CTrackEdit, applies it,
 * rebuilds caches and releases the track, sorting track numbers into changed, failed and unsaved.
 * MakeEventMapEdit copies the events found for a time range, lets a callback change each one and
 * cuts the edit down to the first-to-last changed stretch.
 */
#include "tools/ToolWalk.h"

#include "model/CSong.h"
#include "model/CTrackGuard.h"

#include <algorithm>

ToolWalkResult WalkEditRange(CSong& song, const CEditRange& range, const TrackEditMaker& make,
                             const TrackEditApplier& apply) {
    ToolWalkResult result;
    // The range is clamped to the song: tracks -1..9 of a 4-track song walk 0..3; an empty song
    // gives last = -1 and no pass.
    const int first = std::max(range.firstTrack, 0);
    const int last = std::min(range.lastTrack, static_cast<int>(song.GetTrackCount()) - 1);
    CTrackEdit edit;
    for (int t = first; t <= last; ++t) {
        CTrackGuard guard(song.GetTrack(static_cast<std::size_t>(t)));
        // A track that does not load is counted as failed and skipped, with no cache rebuild or
        // release.
        if (!guard.IsLoaded()) {
            result.failedTracks.push_back(t);
            continue;
        }
        if (make(*guard, edit)) {
            if (ApplyTrackEdit(apply, *guard, edit)) {
                guard.SetChanged();
                result.changedTracks.push_back(t);
            } else {
                result.failedTracks.push_back(t);
            }
        }
        // Runs for every loaded track, whether or not an edit was made.
        RebuildCachesAfterEdit(guard);
        if (!guard.Release())
            result.unsavedTracks.push_back(t);
    }
    return result;
}

bool MakeEventMapEdit(const CTrack& track, uint32_t start, uint32_t end, CTrackEdit& edit,
                      const std::function<bool(CMidiEvent&, uint32_t)>& change) {
    std::size_t f = 0, l = 0;
    track.FindRangeByTime(start, end, f, l);
    edit.Reset(track, f, l);
    edit.events.reserve(l - f);
    // firstChanged = l marks that no event changed yet.
    std::size_t firstChanged = l, lastChanged = f;
    for (std::size_t i = f; i < l; ++i) {
        edit.events.push_back(track.GetEvent(i));
        // The callback gets the copied event and its time from the range's start.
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
