/*
 * Turns song data into score-view geometry using plain integer arithmetic: staff heights, note
 * placement through per-key notation tables, ledger lines, key-signature symbols, per-letter
 * accidentals, tick-to-pixel mapping and the beat and bar grid. A caller gets the shown key from
 * ShownKey and picks its table with GetNotationTable. It then places each note with PlaceNote and
 * passes the places, in drawing order, to one CAccidentalState built for the same key, which
 * remembers what each letter carries. FindKeySignature reads the key from a track, and LayOutGrid
 * walks the time-signature map's measures until they pass the client width.
 */
#include "layout/ScoreLayout.h"

#include "model/CSong.h"
#include "model/CTimeSigMap.h"
#include "model/CTrack.h"

#include <algorithm>
#include <limits>

namespace ScoreLayout {

namespace {

// Rounds towards negative infinity, where C++ division truncates towards zero. FloorDiv(-1, 12)
// first computes 0, then subtracts 1 because the remainder -1 is nonzero and the signs differ,
// giving -1.
int FloorDiv(int a, int b) {
    return a / b - (a % b != 0 && (a < 0) != (b < 0) ? 1 : 0);
}

// The result takes the sign of b, so FloorMod(-1, 12) is -1 - (-1 × 12) = 11, a valid index into
// the 12-entry tables.
int FloorMod(int a, int b) {
    return a - FloorDiv(a, b) * b;
}

// Clamps to half the int range rather than the full range, so a later small pixel offset added to
// the result cannot overflow.
int ClampToInt(int64_t v) {
    return static_cast<int>(std::clamp<int64_t>(v, std::numeric_limits<int>::min() / 2,
                                                std::numeric_limits<int>::max() / 2));
}

constexpr NotationTable kSharps{8, 24, 9, 25, 10, 11, 27, 12, 28, 13, 29, 14};
constexpr NotationTable kSixSharps{8, 24, 9, 25, 10, 26, 27, 12, 28, 13, 29, 14};
constexpr NotationTable kSevenSharps{23, 24, 9, 25, 10, 26, 27, 12, 28, 13, 29, 14};
constexpr NotationTable kFlats{8, 57, 9, 58, 10, 11, 60, 12, 61, 13, 62, 14};
constexpr NotationTable kSixFlats{8, 57, 9, 58, 10, 11, 60, 12, 61, 13, 62, 63};
constexpr NotationTable kSevenFlats{8, 57, 9, 58, 59, 11, 60, 12, 61, 13, 62, 63};

constexpr std::array<int, 12> kKeyShiftTable{0, -5, 2, -3, 4, -1, -6, 1, -4, 3, -2, 5};

// Sharps and flats of a key signature, in the order they are added.
constexpr std::array<int, 7> kSharpLetters{3, 0, 4, 1, 5, 2, 6}; // F C G D A E B
constexpr std::array<int, 7> kSharpTreble{10, 7, 11, 8, 5, 9, 6};
constexpr std::array<int, 7> kSharpBass{-4, -7, -3, -6, -9, -5, -8};
constexpr std::array<int, 7> kFlatLetters{6, 2, 5, 1, 4, 0, 3}; // B E A D G C F
constexpr std::array<int, 7> kFlatTreble{6, 9, 5, 8, 4, 7, 3};
constexpr std::array<int, 7> kFlatBass{-8, -5, -9, -6, -10, -7, -11};

} // namespace

// Example: top 0, bottom 304 and scroll position -14 give 152 + 56 - 160 = 48. Each scroll unit
// moves the centre by one step of kStepPixels.
int StaffCentre(int top, int bottom, int scrollPos) {
    return (top + bottom) / 2 - kStepPixels * scrollPos - 160;
}

const std::array<int, 10>& StaffLineOffsets() {
    static constexpr std::array<int, 10> kLines{-40, -32, -24, -16, -8, 8, 16, 24, 32, 40};
    return kLines;
}

int KeyShiftDelta(int keyShift) {
    return kKeyShiftTable[static_cast<std::size_t>(FloorMod(keyShift, 12))];
}

int ShownKey(int sharps, int keyShift) {
    // A signature byte from a file may lie far outside -7..7; wrapping by
    // octaves of the circle of fifths brings every value back into range.
    int key = sharps + KeyShiftDelta(keyShift);
    // Example: a key of 9 leaves the second loop as -3, and -10 leaves the first loop as 2.
    while (key < -7)
        key += 12;
    while (key > 7)
        key -= 12;
    return key;
}

const NotationTable& GetNotationTable(int key) {
    // Any int selects a table, since values beyond ±7 fall into the outermost ones. Keys 0 to 5
    // share kSharps and -1 to -5 share kFlats.
    if (key >= 7)
        return kSevenSharps;
    if (key == 6)
        return kSixSharps;
    if (key >= 0)
        return kSharps;
    if (key <= -7)
        return kSevenFlats;
    if (key == -6)
        return kSixFlats;
    return kFlats;
}

// The shifted note's pitch class selects the entry, whose low nibble gives the position and high
// nibble the accidental. Example: note 60 with no shift is class 0 in octave 5, so step = e + 35 -
// 43 = e - 8. An entry with low nibble 8 therefore lands on step 0 with letter FloorMod(7, 7) = 0.
NotePlace PlaceNote(int note, int keyShift, const NotationTable& table) {
    const int d = note + keyShift;
    const uint8_t m = table[static_cast<std::size_t>(FloorMod(d, 12))];
    const int e = m & 0x0F;
    // Floor division keeps a note shifted below 0 in its own octave.
    return {e + 7 * FloorDiv(d, 12) - 43, FloorMod(e - 1, 7), m >> 4};
}

// Only step 0 and steps beyond ±11 get lines; steps 1 to 11 either way get none. The count is
// (|step| - 10) / 2, spaced 8 pixels apart starting at 48. Step 12 or 13 gives one line, and step
// 14 gives two, at -48 and -56, above the centre for positive steps.
std::vector<int> LedgerOffsets(int step) {
    std::vector<int> out;
    if (step == 0) {
        out.push_back(0);
    } else if (step > 11 || step < -11) {
        const int sign = step > 0 ? -1 : 1;
        const int count = ((step > 0 ? step : -step) - 10) / 2;
        for (int i = 0; i < count; ++i)
            out.push_back(sign * (48 + 8 * i));
    }
    return out;
}

// A positive key yields its sharps and a negative key its flats, at most seven either way; key 0
// returns an empty list. For any key only one of the two loops runs.
std::vector<KeySymbol> KeySignature(int key) {
    std::vector<KeySymbol> out;
    for (int i = 0; i < key && i < 7; ++i)
        out.push_back({kSharpTreble[static_cast<std::size_t>(i)],
                       kSharpBass[static_cast<std::size_t>(i)], kSharp});
    for (int i = 0; i < -key && i < 7; ++i)
        out.push_back({kFlatTreble[static_cast<std::size_t>(i)],
                       kFlatBass[static_cast<std::size_t>(i)], kFlat});
    return out;
}

// Seeds m_current with the signature's accidentals, so a note that agrees with the key needs no
// symbol. Letters outside the signature keep kNoAccidental from the zero-initialised array.
CAccidentalState::CAccidentalState(int key) {
    for (int i = 0; i < key && i < 7; ++i)
        m_current[static_cast<std::size_t>(kSharpLetters[static_cast<std::size_t>(i)])] =
            kSharpSign;
    for (int i = 0; i < -key && i < 7; ++i)
        m_current[static_cast<std::size_t>(kFlatLetters[static_cast<std::size_t>(i)])] = kFlatSign;
}

// A changed accidental is stored before returning, so a later note on the same letter is judged
// against it. Subtracting one maps kSharpSign 1 to kSharp 0 and kFlatSign 3 to kFlat 2; a return
// to no accidental needs kNatural.
int CAccidentalState::Apply(const NotePlace& place) {
    int& current = m_current[static_cast<std::size_t>(place.letter)];
    if (place.accidental == current)
        return -1;
    current = place.accidental;
    return place.accidental == kNoAccidental ? kNatural : place.accidental - 1;
}

// Ticks before firstTick give a negative d, and so an x left of `left`. A ticks-per-quarter of 0
// counts as 1. Example: tick 960, first tick 480 and 480 ticks per quarter give 480 × 48 / 480 =
// 48 pixels right of left.
int TickToX(uint32_t tick, uint32_t firstTick, uint16_t ticksPerQuarter, int left) {
    const int64_t d = static_cast<int64_t>(tick) - static_cast<int64_t>(firstTick);
    const int64_t q = std::max<int64_t>(1, ticksPerQuarter);
    return ClampToInt(d * kPixelsPerQuarter / q + left);
}

// Uses the same scale as TickToX but without an origin. The 64-bit product keeps long durations
// from overflowing before the division.
int DurationPixels(uint32_t duration, uint16_t ticksPerQuarter) {
    const int64_t q = std::max<int64_t>(1, ticksPerQuarter);
    return ClampToInt(static_cast<int64_t>(duration) * kPixelsPerQuarter / q);
}

int32_t LayOutGrid(const CTimeSigMap& map, int32_t firstMeasure, int left, int width,
                   std::vector<GridLine>& out) {
    constexpr uint64_t kLastTick = std::numeric_limits<uint32_t>::max();
    const uint16_t tpq = map.GetTicksPerQuarter();
    const uint32_t firstTick = map.MeasureToTick(firstMeasure);
    int32_t last = firstMeasure;
    // Measures a fraction of a pixel wide (a huge denominator) would repeat
    // the same lines; one pass per pixel column bounds the work.
    const int64_t maxMeasures = std::max(1, width) * 4 + 4;
    int64_t m = firstMeasure;
    // m is 64-bit, so stepping past the last int32 measure ends the loop instead of overflowing.
    for (int64_t n = 0; n < maxMeasures && m <= std::numeric_limits<int32_t>::max(); ++n, ++m) {
        const uint32_t start = map.MeasureToTick(m);
        const int x0 = TickToX(start, firstTick, tpq, left + kGridLeft);
        if (x0 >= width)
            break;
        const TimeSigEntry e = map.GetEntryAtMeasure(static_cast<int32_t>(m));
        const uint64_t beat = map.BeatLength(e);
        // Beat lines go at beats 1 to numerator - 1, and each measure ends with one bar line. A
        // 4/4 measure therefore gives three dashed lines and one bar line; its start has no line
        // of its own.
        for (int b = 1; b < e.numerator; ++b) {
            const uint64_t t = start + beat * static_cast<uint64_t>(b);
            // Beat ticks are summed in 64 bits and checked against the largest uint32 tick before
            // the narrowing cast.
            if (t > kLastTick)
                break;
            out.push_back(
                {TickToX(static_cast<uint32_t>(t), firstTick, tpq, left + kGridLeft), false});
        }
        const uint64_t end = start + beat * e.numerator;
        out.push_back({TickToX(static_cast<uint32_t>(std::min(end, kLastTick)), firstTick, tpq,
                               left + kGridLeft),
                       true});
        last = static_cast<int32_t>(m);
        // A measure whose end reaches the largest representable tick is the last one laid out.
        if (end >= kLastTick)
            break;
    }
    return last;
}

bool FindKeySignature(const CTrack& track, uint32_t tick, int& sharps) {
    const CDataPool& pool = track.GetSong().GetPool();
    // The last key signature in [first, last), searched backwards.
    auto scan = [&](std::size_t first, std::size_t last) {
        for (std::size_t i = last; i-- > first;) {
            const CMidiEvent& e = track.GetEvent(i);
            // 0x59 is the standard MIDI key-signature meta type. Its first data byte, read as
            // signed, is the count of sharps, negative for flats.
            if (e.IsMeta(0x59) && e.GetDataLength(pool) >= 1) {
                sharps = static_cast<int8_t>(e.GetDataByte(0, pool));
                return true;
            }
        }
        return false;
    };
    // end is one past tick, so events at tick itself are included. At the largest tick end cannot
    // be incremented, so last is set to the whole track instead.
    const uint32_t end = tick == std::numeric_limits<uint32_t>::max() ? tick : tick + 1;
    std::size_t first = 0;
    std::size_t last = 0;
    track.FindRangeByTime(0, end, first, last);
    if (tick == std::numeric_limits<uint32_t>::max())
        last = track.GetCount();
    if (track.GetSummaryLength() <= 0) // the conductor track, or no summary built
        return scan(0, last);
    // The summary marks the measures that hold meta events: only those are
    // read, so a long track of notes costs no more than a short one.
    constexpr uint8_t kMetaBits = 0x40;
    const CTimeSigMap& map = track.GetSong().GetTimeSigMap();
    // The search starts from the measure holding tick and steps back through marked measures until
    // a negative measure ends it.
    int32_t measure = track.FindSummaryMeasure(kMetaBits, map.TickToMeasureNumber(tick));
    while (measure >= 0) {
        std::size_t from = 0;
        std::size_t to = 0;
        track.FindRangeByMeasure(measure, measure, from, to);
        // to is capped at last, so events after tick in tick's own measure are not read.
        if (scan(from, std::min(to, last)))
            return true;
        measure = track.FindSummaryMeasure(kMetaBits, measure - 1);
    }
    return false;
}

} // namespace ScoreLayout
