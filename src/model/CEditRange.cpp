/*
 * Turns two track rows and two measures, each pair in either order, into an edit range through the
 * song's time-signature map.
 */
#include "model/CEditRange.h"

#include "model/CSong.h"

#include <algorithm>

CEditRange CEditRange::FromMeasures(const CSong& song, int track1, int track2, int32_t measure1,
                                    int32_t measure2) {
    const CTimeSigMap& map = song.GetTimeSigMap();
    CEditRange r;
    r.firstTrack = std::min(track1, track2);
    r.lastTrack = std::max(track1, track2);
    r.startTick = map.MeasureToTick(std::min(measure1, measure2));
    // Widened to 64 bits so that the +1 cannot overflow at the largest int32_t measure.
    r.endTick = map.MeasureToTick(static_cast<int64_t>(std::max(measure1, measure2)) + 1);
    return r;
}
