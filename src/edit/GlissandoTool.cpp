/*
 * Checks a glissando's settings, lists its pitches and builds the track edit that writes them. The
 * pitches run chromatically or letter by letter under a key signature. MakeGlissandoEdit spreads
 * the onsets evenly from start to end, lets each note last until the next onset and merges the
 * notes with the existing events or clears them. AddGlissando checks the track number and applies
 * the edit through WalkEditRange.
 */
#include "edit/GlissandoTool.h"

#include "model/CSong.h"
#include "model/CTrack.h"
#include "model/CTrackEdit.h"
#include "util/Tr.h"

#include <algorithm>

namespace {

constexpr int kPitchClass[7] = {0, 2, 4, 5, 7, 9, 11};

bool InRange(int v, int lo, int hi) {
    return v >= lo && v <= hi;
}

// Octave -1 maps to 0: C4 gives 0 + 48 + 12 = 60, and G#9 (128) is capped at 127.
int ChromaticNote(int letter, int octave, bool sharp) {
    return std::min(127, kPitchClass[letter] + (sharp ? 1 : 0) + 12 * octave + 12);
}

// Counts letter steps from C of octave -1: C4 is step 35.
int ScaleStep(int letter, int octave) {
    return 7 * octave + letter + 7;
}

} // namespace

// Returns the first failed check's message, or an empty string when every check passes. The
// letters are checked first because GetNotes indexes by them.
std::string Glissando::Check() const {
    if (!InRange(startLetter, 0, 6) || !InRange(endLetter, 0, 6))
        return Tr("GlissandoTool", "音名は C から B で指定してください。");
    if (!InRange(startOctave, -1, 9) || !InRange(endOctave, -1, 9))
        return Tr("GlissandoTool", "オクターブは -1 から 9 までで指定してください。");
    if (!InRange(velocity, 0, 127))
        return Tr("GlissandoTool", "ベロシティは 0 から 127 までで指定してください。");
    for (int k : keySignature)
        if (!InRange(k, -1, 1))
            return Tr("GlissandoTool", "調号が正しくありません。");
    if (start >= end)
        return Tr("GlissandoTool", "開始時刻が終了時刻より前になっていません。");
    if (GetNotes().size() < 2)
        return Tr("GlissandoTool", "開始と終了が同じ音です。");
    return {};
}

std::vector<int> Glissando::GetNotes() const {
    std::vector<int> notes;
    if (!InRange(startLetter, 0, 6) || !InRange(endLetter, 0, 6))
        return notes;
    int from, to;
    if (chromatic) {
        from = ChromaticNote(startLetter, startOctave, startSharp);
        to = ChromaticNote(endLetter, endOctave, endSharp);
    } else {
        from = ScaleStep(startLetter, startOctave);
        to = ScaleStep(endLetter, endOctave);
    }
    if (from == to)
        return notes;
    const int dir = to > from ? 1 : -1;
    for (int v = from;; v += dir) {
        if (chromatic) {
            notes.push_back(v);
        } else {
            // Steps are never negative (octave >= -1), so / and % are exact.
            const int letter = v % 7;
            notes.push_back(kPitchClass[letter] + 12 * (v / 7) +
                            std::clamp(keySignature[letter], -1, 1));
        }
        if (v == to)
            break;
    }
    return notes;
}

bool MakeGlissandoEdit(const CTrack& track, const Glissando& tool, CTrackEdit& edit) {
    if (!tool.Check().empty())
        return false;
    const std::vector<int> notes = tool.GetNotes();
    const uint64_t n = notes.size();
    // With releaseAtEnd, n intervals make the last note end at `end`. Otherwise the last onset
    // falls on `end`. For 0..480 with 5 notes: onsets 0, 96, 192, 288, 384, or 0, 120, 240, 360,
    // 480, where the last note lasts to 600.
    const uint64_t divisor = tool.releaseAtEnd ? n : n - 1;
    const uint64_t span = tool.end - tool.start;
    auto onset = [&](uint64_t k) { return tool.start + span * k / divisor; };

    // Left-out notes keep their place in the timing; the last note written
    // decides how far the edit reaches.
    uint64_t lastOnset = 0;
    bool any = false;
    for (uint64_t k = 0; k < n; ++k)
        if (InRange(notes[k], 0, 127)) {
            any = true;
            lastOnset = onset(k);
        }
    if (!any)
        return false;

    // The notes fall in [start, lastOnset]; clearing empties [start, end).
    std::size_t f = 0, clearEnd = 0, unused = 0, l = 0;
    track.FindRangeByTime(tool.start, tool.end, f, clearEnd);
    // FindRangeByTime is half-open, so lastOnset + 1 takes in events at the last onset. Since that
    // sum cannot be a tick at the top value, the range then runs to the track's end.
    if (lastOnset >= UINT32_MAX)
        l = track.GetCount();
    else
        track.FindRangeByTime(tool.start, static_cast<uint32_t>(lastOnset + 1), unused, l);
    // The edit reaches the last note and, when clearing, the whole [start, end).
    const std::size_t last = std::max(l, tool.clearExisting ? clearEnd : f);
    edit.Reset(track, f, last);
    edit.events.reserve(last - f + n);

    std::size_t old = f;
    const auto ev = TrackEvents(track);
    // Old events at or before a note's tick are copied first, so at equal ticks they come before
    // the new note. When clearing, those before `end` are dropped.
    auto keepOldUpTo = [&](uint64_t time) {
        for (; old < last && ev[old].time <= time; ++old) {
            const CMidiEvent& e = ev[old];
            if (!(tool.clearExisting && e.time < tool.end))
                edit.events.push_back(e);
        }
    };
    for (uint64_t k = 0; k < n; ++k) {
        if (!InRange(notes[k], 0, 127))
            continue;
        const uint64_t at = onset(k);
        keepOldUpTo(at);
        CMidiEvent e;
        e.time = static_cast<uint32_t>(at);
        e.status = 0x90;
        e.data1 = static_cast<uint8_t>(notes[k]);
        // Velocity 0 would make the note a note-off.
        e.data2 = static_cast<uint8_t>(std::max(tool.velocity, 1));
        // The note-off is made at time + duration, which must stay a tick.
        e.value = static_cast<uint32_t>(std::min<uint64_t>(onset(k + 1) - at, UINT32_MAX - at));
        edit.events.push_back(e);
    }
    keepOldUpTo(UINT32_MAX);
    edit.endTime = std::max<uint32_t>(track.GetEndTime(), static_cast<uint32_t>(lastOnset));
    return true;
}

// On a failed check, the reason goes to `why` when given, and an empty result is returned.
ToolWalkResult AddGlissando(CSong& song, const Glissando& tool, std::string* why,
                            const TrackEditApplier& apply) {
    std::string reason = tool.Check();
    if (reason.empty() &&
        (tool.track < 0 || static_cast<std::size_t>(tool.track) >= song.GetTrackCount()))
        reason = "Track " + std::to_string(tool.track) + Tr("GlissandoTool", " は曲にありません。");
    if (!reason.empty()) {
        if (why)
            *why = reason;
        return {};
    }
    CEditRange range{tool.track, tool.track, tool.start, tool.end};
    return WalkEditRange(
        song, range,
        [&](const CTrack& t, CTrackEdit& edit) { return MakeGlissandoEdit(t, tool, edit); }, apply);
}
