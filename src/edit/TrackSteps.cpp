/*
 * Steps the four track settings that the sheet's value cells show, each up or down by one place,
 * and moves a sheet selection's far corner. Step passes the cell kind to the matching per-setting
 * function and returns an updated copy. Of and ApplyTo copy the settings between a track and the
 * struct.
 */
#include "edit/TrackSteps.h"

#include "model/CTrack.h"

#include <algorithm>

TrackSettings TrackSettings::Of(const CTrack& track) {
    return {track.GetPort(), track.GetChannel(), track.GetPlayMode(), track.GetKeyShift()};
}

void TrackSettings::ApplyTo(CTrack& track) const {
    track.SetPort(port);
    track.SetChannel(channel);
    track.SetPlayMode(playMode);
    track.SetKeyShift(keyShift);
}

namespace TrackSteps {

uint8_t Port(uint8_t port, bool up) {
    const bool none = (port & CTrack::kNoPort) != 0;
    // Any port byte with the no-port bit set counts as no port. Up from no port gives 0, and up
    // from 127 stays at 127.
    if (up)
        return none ? 0 : static_cast<uint8_t>(std::min(port + 1, 127));
    if (none)
        return port;
    return port == 0 ? CTrack::kNoPort : static_cast<uint8_t>(port - 1);
}

uint8_t Channel(uint8_t channel, bool up) {
    // Adding 15 and keeping the low four bits steps down by one with wrap-round: 0 goes to 15 and
    // 3 goes to 2. Up from 15 gives 0.
    return static_cast<uint8_t>((channel + (up ? 1 : 15)) & 0x0F);
}

int PlayMode(int mode, bool up) {
    switch (mode) {
    case CTrack::kSolo:
        return up ? CTrack::kMute : CTrack::kPlay;
    case CTrack::kMute:
        return up ? CTrack::kPlay : CTrack::kSolo;
    // Any mode other than solo or mute is stepped as play.
    default:
        return up ? CTrack::kSolo : CTrack::kMute;
    }
}

int KeyShift(int shift, bool up) {
    if (up)
        return shift < kMaxKeyShift ? shift + 1 : shift;
    return shift > -kMaxKeyShift ? shift - 1 : shift;
}

TrackSettings Step(TrackSettings s, int kind, bool up) {
    switch (kind) {
    case kCellPort:
        s.port = Port(s.port, up);
        break;
    case kCellChannel:
        s.channel = Channel(s.channel, up);
        break;
    case kCellPlayMode:
        s.playMode = PlayMode(s.playMode, up);
        break;
    case kCellKeyShift:
        s.keyShift = KeyShift(s.keyShift, up);
        break;
    default:
        break;
    }
    return s;
}

SheetSelection Extend(SheetSelection selection, const SheetHit& hit) {
    selection.lastTrack = std::max(hit.track, 1);
    selection.lastMeasure = std::max(hit.measure, 0);
    return selection;
}

} // namespace TrackSteps
