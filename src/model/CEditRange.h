#pragma once

#include <cstdint>

class CSong;

// The rectangle that tools and clipboard commands act on: a run of adjacent
// tracks and the half-open interval of ticks [startTick, endTick).
struct CEditRange {
    int firstTrack = 0;
    int lastTrack = -1; // below firstTrack: no tracks
    uint32_t startTick = 0;
    uint32_t endTick = 0; // excluded

    bool HasTracks() const { return firstTrack <= lastTrack; }
    uint32_t GetSpan() const { return endTick > startTick ? endTick - startTick : 0; }

    // The sheet's selection: the tracks between the two track rows and the
    // ticks from the first tick of the lower measure to the first tick of the
    // measure after the higher one (in either order; clamped to the last
    // tick).
    static CEditRange FromMeasures(const CSong& song, int track1, int track2, int32_t measure1,
                                   int32_t measure2);
};
