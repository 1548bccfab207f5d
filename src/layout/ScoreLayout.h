#pragma once

#include <array>
#include <cstdint>
#include <vector>

class CTimeSigMap;
class CTrack;

// The geometry of the score view: a grand staff around middle C, notes placed
// by the key's notation table, accidentals that carry on through the painted
// range, and beat and bar lines per time signature. Plain numbers only (no
// Qt), so the view's painting and the colour dialog's preview share it and it
// is tested without a display. All x and y are pixels of the view's client
// area; ticks are song ticks.
namespace ScoreLayout {

constexpr int kPixelsPerQuarter = 48;
constexpr int kStepPixels = 4; // one diatonic step, also one scroll unit
constexpr int kClientHeight = 304;
constexpr int kScrollMin = -40;
constexpr int kScrollMax = 35;
constexpr int kScrollStart = -14;
constexpr int kCellWidth = 10; // a symbol cell, 10 x 20
constexpr int kCellHeight = 20;
// The left margin, from the client's left: the clefs, the key signature (at
// most seven symbols), then room for a note's accidental before the first beat,
// so that nothing a note draws reaches the key signature.
constexpr int kClefLeft = 2;                         // x of both clefs
constexpr int kClefWidth = 22;                       // the wider clef, the bass clef with its dots
constexpr int kKeyLeft = kClefLeft + kClefWidth + 2; // x of the first key-signature symbol
constexpr int kKeySpacing = 5;                       // between key-signature symbols
constexpr int kKeyRight = kKeyLeft + 6 * kKeySpacing + kCellWidth; // right of the 7th symbol
constexpr int kGridLeft = kKeyRight + kCellWidth + 2;              // x of the first beat
constexpr int kPositionLeft = kGridLeft + 5; // x of the play position at the first tick
// The steps of the clefs' lines: G4 for the treble clef, F3 for the bass clef.
constexpr int kTrebleClefStep = 4;
constexpr int kBassClefStep = -4;
constexpr int kLedgerWidth = 14;    // from x - 2
constexpr int kBeatLineHeight = 32; // dashed, over each staff
constexpr int kBarLineHeight = 80;  // solid, over both staves
constexpr int kMinDurationBar = 10; // a shorter note has no duration bar
// The client width that shows eight quarters after the left margin.
constexpr int kClientWidth = kGridLeft + 8 * kPixelsPerQuarter + 40;

// Cells of the symbol strip.
enum Symbol { kSharp = 0, kNatural = 1, kFlat = 2, kNoteHead = 3 };
enum Clef { kTrebleClef, kBassClef };
// Accidental nibbles of the notation tables.
enum Accidental { kNoAccidental = 0, kSharpSign = 1, kFlatSign = 3 };

using NotationTable = std::array<uint8_t, 12>;

// y of the middle-C line for a client area from `top` to `bottom` (exclusive)
// and the vertical scroll position.
int StaffCentre(int top, int bottom, int scrollPos);
inline int StepY(int centre, int step) {
    return centre - kStepPixels * step;
}
// The ten staff lines, as offsets from the centre (treble negative).
const std::array<int, 10>& StaffLineOffsets();

// The change of the key signature, in sharps, for a track shifted by
// `keyShift` semitones.
int KeyShiftDelta(int keyShift);
// The key shown (-7 .. 7) for a signature of `sharps` (negative: flats) in a
// track shifted by `keyShift`.
int ShownKey(int sharps, int keyShift);
// Per pitch class: low nibble the staff letter position (8 = C .. 14 = B, 7 = B
// below, 15 = C above), high nibble the accidental. `key` is -7 .. 7.
const NotationTable& GetNotationTable(int key);

struct NotePlace {
    int step;       // diatonic steps from middle C
    int letter;     // 0 = C .. 6 = B
    int accidental; // Accidental
};
// Where a note number of a track with `keyShift` sits.
NotePlace PlaceNote(int note, int keyShift, const NotationTable& table);

// Ledger lines of a note at `step`, as offsets from the centre.
std::vector<int> LedgerOffsets(int step);

struct KeySymbol {
    int trebleStep;
    int bassStep;
    Symbol cell;
};
// The symbols of a key signature in drawing order; the i-th goes to
// x = kKeyLeft + kKeySpacing × i.
std::vector<KeySymbol> KeySignature(int key);

// The accidental each letter carries, starting from the key's, and the symbol
// a note needs against it.
class CAccidentalState {
public:
    explicit CAccidentalState(int key);
    // The symbol to draw before the note, or -1 for none; the letter then
    // carries the note's accidental.
    int Apply(const NotePlace& place);
    int GetCurrent(int letter) const { return m_current[static_cast<std::size_t>(letter)]; }

private:
    std::array<int, 7> m_current{};
};

// x of a tick, for the first shown tick at x = `left` (kGridLeft for notes
// and lines, kPositionLeft for the play position). Clamped to int.
int TickToX(uint32_t tick, uint32_t firstTick, uint16_t ticksPerQuarter, int left);
// A duration in pixels (clamped to int).
int DurationPixels(uint32_t duration, uint16_t ticksPerQuarter);

struct GridLine {
    int x;
    bool bar; // false: a dashed beat line
};
// Beat and bar lines of the measures from `firstMeasure` whose start lies
// left of `width`. Lines sit at the ticks of their beats, so they meet the
// notes they bound. Returns the last measure laid out (`firstMeasure` when
// none fits).
int32_t LayOutGrid(const CTimeSigMap& map, int32_t firstMeasure, int left, int width,
                   std::vector<GridLine>& out);

// The key signature (sharps; negative for flats) of the last Key Signature
// meta event at or before `tick` in an open track; false when it has none.
bool FindKeySignature(const CTrack& track, uint32_t tick, int& sharps);

} // namespace ScoreLayout
