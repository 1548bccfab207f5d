#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

// Parsing and navigation routines shared by the list windows, the track sheet
// and the tool dialogs. No Qt: the windows call them with plain values.
namespace ListHelpers {

// Hex digits 0-9, a-f, A-F. Stops at the first other character and fails with
// the value read so far; an empty text is 0 and success. Values past 32 bits fail.
bool ParseHex(std::string_view text, uint32_t& value);

// Digits form the number; one minus sign is allowed before any digit; blanks
// are ignored anywhere. Anything else, or a value outside int, fails. An
// empty text is 0 and success.
bool ParseSignedDecimal(std::string_view text, int& value);

// ParseSignedDecimal, then clamped to lo..hi.
bool ParseDecimalInRange(std::string_view text, int lo, int hi, int& value);

// Sets a data byte to `value` (or adds it, with `step`), clamped to 0..127.
// True when the unclamped result was in range.
bool SetOrStepByte(uint8_t& byte, int value, bool step);

using GroupOf = std::function<int64_t(int line)>;

// The first line of the run of lines whose group ends just above `cursor`
// (previous measure key). `cursor` itself when it is line 0.
int PreviousGroupLine(int cursor, const GroupOf& group);
// The first line after `cursor` whose group differs from the cursor's; the
// last line when there is none.
int NextGroupLine(int cursor, int lineCount, const GroupOf& group);
// Walking back from the last line, the first line whose group is below `key`
// gives the answer (its index + 1); 0 when there is none.
int FindGroupStart(int64_t key, int lineCount, const GroupOf& group);

// Scroll-bar codes of the list windows and the track sheet.
enum class ScrollCode { LineUp, LineDown, PageUp, PageDown, Top, Bottom, Thumb };

// The new first visible line after a scroll action, clamped so that
// first + page <= lineCount and first >= 0.
int ScrollStep(ScrollCode code, int first, int page, int lineCount, int thumb = 0);

// Keeping a position in view, for a page of `page` lines from `first` in a
// list of `count` lines; `pos` is first clamped to 0..count-1.
// The first visible line that shows `pos`: `first` when it already does,
// else the page moved just far enough (`pos` becomes its first or last line).
int ScrollIntoView(int pos, int first, int page, int count);
// `pos` clamped into the page instead (the page stays).
int ClampIntoPage(int pos, int first, int page, int count);

} // namespace ListHelpers
