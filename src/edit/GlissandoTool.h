#pragma once

#include "edit/ToolWalk.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class CSong;

// Dialog 151 "AutoGlissand": a run of notes from a start note to an end note
// between two times of one track, chromatic or along a scale with a key
// signature.
struct Glissando {
    enum Accidental { kFlat = -1, kNatural = 0, kSharp = 1 };

    int track = 0;      // index in the song
    int velocity = 100; // 0..127; 0 is written as 1 (a note-on of 0 is a note-off)
    uint32_t start = 0; // ticks; the run lies in [start, end]
    uint32_t end = 0;
    int startLetter = 0;     // C D E F G A B = 0..6
    int startOctave = 4;     // -1..9 (C4 is note 60)
    bool startSharp = false; // chromatic only
    int endLetter = 0;
    int endOctave = 4;
    bool endSharp = false;
    // false: the last note starts at the end time; true: it ends there.
    bool releaseAtEnd = false;
    std::array<int, 7> keySignature{}; // per letter C..B: an Accidental (scale only)
    bool chromatic = false;            // "全ての半音を使用"
    bool clearExisting = false; // "既存のNOTEを削除する": every event in [start, end)

    // Empty when the values are within their limits and the run has at least
    // two notes; else why nothing would be added (Japanese).
    std::string Check() const;
    // The run's note numbers from the start note to the end note. Scale
    // notes may lie outside 0..127 (B sharp in octave 9): such notes keep
    // their place in the timing but are not written.
    std::vector<int> GetNotes() const;
};

// The edit of the glissando's track (open). False when nothing is added.
bool MakeGlissandoEdit(const CTrack& track, const Glissando& tool, CTrackEdit& edit);

// Adds the glissando to its track through the walk of the tools. Nothing is
// added when the values are refused or the track is not in the song; `why`
// then says why (Japanese).
ToolWalkResult AddGlissando(CSong& song, const Glissando& tool, std::string* why = nullptr,
                            const TrackEditApplier& apply = {});
