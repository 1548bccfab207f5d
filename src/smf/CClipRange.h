#pragma once

#include "model/CEditRange.h"
#include "model/CTrackEdit.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

class CClipPayload;
class CSong;

// The clipboard operations on a rectangle of the song (tracks x ticks): copy,
// cut and delete into a payload (see CClipPayload), and paste, insert or mix
// a payload back. Every track of the rectangle is loaded before anything
// changes, so a track that cannot be read, a payload that does not fit or a
// time that would pass the last tick leaves the song as it was. Changes go
// through the applier (the document's edit operation; by default
// CTrackEdit::Apply). Telling windows, repainting and the modified flag are
// the caller's, from Result::changedTracks.
class CClipRange {
public:
    // CopyCut flags.
    static constexpr int kNoCopy = 1;   // make no payload
    static constexpr int kDelete = 2;   // delete the rectangle's events
    static constexpr int kCloseGap = 4; // with kDelete: later events move up
    // Paste flags; with neither kReplace nor kInsert the events are mixed in.
    static constexpr int kNoPaste = 1;
    static constexpr int kReplace = 2; // delete the target interval first
    static constexpr int kInsert = 4;  // move later events back to make room

    struct Result {
        bool ok = true; // false: the song is unchanged and `error` says why
        // Japanese. With `ok` set: the applier refused a track and the walk
        // stopped there (changedTracks tells what changed before it).
        std::string error;
        std::vector<int> changedTracks; // song track indices, ascending
        // Changed tracks whose file could not be written: they stay in memory
        // with their changes, and the next save of the track retries.
        std::vector<int> unsavedTracks;
        std::vector<uint8_t> payload; // CopyCut without kNoCopy
        // Paste: the payload came from a song with another ticks per quarter
        // note (its ticks are kept as they are).
        bool resolutionDiffers = false;
        bool Changed() const { return !changedTracks.empty(); }
    };

    CClipRange(CSong& song, const CEditRange& range) : m_song(song), m_range(range) {}

    Result CopyCut(int flags, const TrackEditApplier& apply = {});
    // Pastes into the tracks from the rectangle's first track on (a payload
    // wider than the rest of the song is cut off) at its start tick.
    // `sourceTicksPerQuarter` (0: unknown) is that of the song copied from.
    Result Paste(int flags, std::span<const uint8_t> payload, uint16_t sourceTicksPerQuarter = 0,
                 const TrackEditApplier& apply = {});
    Result Paste(int flags, const CClipPayload& payload, uint16_t sourceTicksPerQuarter = 0,
                 const TrackEditApplier& apply = {});

    // The edit that pastes payload track k into an open track at `start`
    // (flags as for Paste). False when it would change nothing.
    static bool MakePasteEdit(const CTrack& track, const CClipPayload& payload, uint32_t k,
                              uint32_t start, int flags, CTrackEdit& edit);

private:
    CSong& m_song;
    CEditRange m_range;
};
