#pragma once

#include "model/CTimeSigMap.h"

#include <string>
#include <string_view>

// The editing rules of the time signature window: one line per map entry with
// three fields (measure, numerator, denominator), set by typing or stepped by
// ±1, entries inserted and deleted. Plain functions on a CTimeSigMap (no Qt):
// the window applies them to a copy of the song's map and hands the result to
// the document, so a refused edit leaves the song untouched.
namespace TimeSigEdit {

enum Field { kMeasure = 0, kNumerator = 1, kDenominator = 2, kFieldCount = 3 };

constexpr int kColumns = 27;
constexpr std::string_view kAccepted = "0123456789";
constexpr std::string_view kHeader = "TimeStamp Beat/Base";

// First character column and width (characters) of a field.
int FieldColumn(Field field);
int FieldWidth(Field field);
// The last field whose start column is not after `column`.
Field FieldAtColumn(int column);

// The two text layers of a line (ASCII, the same in every encoding).
void FormatLine(const TimeSigEntry& entry, std::string& main, std::string& grey);

// Sets a field of entry `index` to `value`, or steps it by `value` (±1) with
// `step`; then the measure numbering is recomputed with measures as master.
// Returns the entry's index afterwards (a moved entry changes place), or -1
// when the edit is refused; the map is then unchanged.
int SetField(CTimeSigMap& map, int index, Field field, int value, bool step);
// Applies typed digits to a field: -1 (nothing changes) for an empty or
// unreadable text and for a numerator outside 1..127.
int CommitText(CTimeSigMap& map, int index, Field field, std::string_view text);

// A copy of entry `index` one measure later, unless the next entry already
// starts there. True when the map changed.
bool InsertAfter(CTimeSigMap& map, int index);
// Removes entry `index` (the map falls back to 4/4 when it empties). True
// when the map changed.
bool Delete(CTimeSigMap& map, int index);

struct Cursor {
    int line;
    Field field;
    bool operator==(const Cursor&) const = default;
};
// Previous and next field, wrapping to the line above or below; unchanged at
// either end of the list.
Cursor PreviousField(Cursor cursor);
Cursor NextField(Cursor cursor, int lineCount);

} // namespace TimeSigEdit
