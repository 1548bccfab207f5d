/*
 * Walks the tracks of an edit range one at a time, each opened under its own guard, asks `make`
 * for that track's edit and applies it, and sorts the track indices into the changed, failed and
 * unsaved lists of the result.
 */
#include "edit/ToolWalk.h"

#include "model/CSong.h"
#include "model/CTrackGuard.h"

#include <algorithm>

ToolWalkResult WalkEditRange(CSong& song, const CEditRange& range, const TrackEditMaker& make,
                             const TrackEditApplier& apply) {
    ToolWalkResult result;
    // Clamped to the tracks the song has: a range of 2..9 in a song of 5 tracks walks 2..4, and an
    // empty song gives last = -1, so the loop does not run.
    const int first = std::max(range.firstTrack, 0);
    const int last = std::min(range.lastTrack, static_cast<int>(song.GetTrackCount()) - 1);
    // One edit object serves every track of the walk, so `make` must set it up afresh for each
    // track, as MakeEventMapEdit does with Reset.
    CTrackEdit edit;
    for (int t = first; t <= last; ++t) {
        CTrackGuard guard(song.GetTrack(static_cast<std::size_t>(t)));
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
        // Caches are rebuilt for every track that loaded, whether or not its edit was made or
        // applied.
        RebuildCachesAfterEdit(guard);
        // A track that changed but could not be saved is listed both as changed and as unsaved.
        if (!guard.Release())
            result.unsavedTracks.push_back(t);
    }
    return result;
}
