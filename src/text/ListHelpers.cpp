/*
 * Helpers for list views: parsers for hex and decimal fields, a clamp-or-step for 7-bit values,
 * moves between groups of lines whose keys come from a callback, and scroll position arithmetic.
 */
#include "text/ListHelpers.h"

#include <algorithm>
#include <limits>

namespace ListHelpers {

// Stops at the first non-hex character and returns false, with the digits read so far in `value`.
// When the value passes 32 bits, `value` keeps the digits before the last one. Empty text gives 0
// and true.
bool ParseHex(std::string_view text, uint32_t& value) {
    uint64_t v = 0;
    for (char c : text) {
        int d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else {
            value = static_cast<uint32_t>(v);
            return false;
        }
        v = v * 16 + static_cast<uint64_t>(d);
        if (v > std::numeric_limits<uint32_t>::max()) {
            value = static_cast<uint32_t>(v >> 4);
            return false;
        }
    }
    value = static_cast<uint32_t>(v);
    return true;
}

// Blanks are skipped anywhere, and one minus may come before the first digit. The limit INT_MAX +
// 1 lets INT_MIN through. Text with no digits gives 0 and true.
bool ParseSignedDecimal(std::string_view text, int& value) {
    int64_t v = 0;
    bool negative = false;
    bool digits = false;
    for (char c : text) {
        if (c == ' ' || c == '\t')
            continue;
        if (c == '-' && !negative && !digits) {
            negative = true;
            continue;
        }
        if (c < '0' || c > '9')
            return false;
        digits = true;
        v = v * 10 + (c - '0');
        if (v > static_cast<int64_t>(std::numeric_limits<int>::max()) + 1)
            return false;
    }
    if (negative)
        v = -v;
    if (v > std::numeric_limits<int>::max() || v < std::numeric_limits<int>::min())
        return false;
    value = static_cast<int>(v);
    return true;
}

bool ParseDecimalInRange(std::string_view text, int lo, int hi, int& value) {
    int v = 0;
    if (!ParseSignedDecimal(text, v))
        return false;
    value = std::clamp(v, lo, hi);
    return true;
}

// Example: byte 120 stepped by +10 gives r 130, so the byte becomes 127 and false is returned.
bool SetOrStepByte(uint8_t& byte, int value, bool step) {
    const int64_t r = step ? static_cast<int64_t>(byte) + value : value;
    byte = static_cast<uint8_t>(std::clamp<int64_t>(r, 0, 127));
    return r >= 0 && r <= 127;
}

// With keys 1,1,2,2,2, cursor 3 returns 2, the start of its own group; cursor 2 returns 0, the
// start of the group before.
int PreviousGroupLine(int cursor, const GroupOf& group) {
    if (cursor <= 0)
        return cursor;
    const int64_t key = group(cursor - 1);
    int line = cursor - 1;
    while (line > 0 && group(line - 1) == key)
        --line;
    return line;
}

// The last line is never tested; it is the answer when no other key is found. With keys 1,1,2,2,2,
// cursor 0 gives 2 and cursor 2 gives 4.
int NextGroupLine(int cursor, int lineCount, const GroupOf& group) {
    const int last = lineCount - 1;
    if (cursor + 1 >= last)
        return std::max(0, last);
    const int64_t key = group(cursor);
    for (int line = cursor + 1; line < last; ++line)
        if (group(line) != key)
            return line;
    return last;
}

// Returns one past the last line with a smaller key, or 0 if there is none. With keys 1,1,2,2,2,
// key 2 gives 2 and key 3 gives 5.
int FindGroupStart(int64_t key, int lineCount, const GroupOf& group) {
    for (int line = lineCount - 1; line >= 0; --line)
        if (group(line) < key)
            return line + 1;
    return 0;
}

int ScrollStep(ScrollCode code, int first, int page, int lineCount, int thumb) {
    int pos = first;
    switch (code) {
    case ScrollCode::LineUp:
        pos = first - 1;
        break;
    case ScrollCode::LineDown:
        pos = first + 1;
        break;
    case ScrollCode::PageUp:
        pos = first - page;
        break;
    case ScrollCode::PageDown:
        pos = first + page;
        break;
    case ScrollCode::Top:
        pos = 0;
        break;
    case ScrollCode::Bottom:
        pos = lineCount;
        break;
    case ScrollCode::Thumb:
        pos = thumb;
        break;
    }
    // Keeps a full page in view: with 100 lines and page 20, PageDown from 90 gives 80. The 0
    // floor wins when the list is shorter than a page.
    pos = std::min(pos, lineCount - page);
    return std::max(pos, 0);
}

int ScrollIntoView(int pos, int first, int page, int count) {
    page = std::max(1, page);
    pos = std::clamp(pos, 0, std::max(0, count - 1));
    if (pos > first + page - 1)
        return pos - page + 1;
    if (pos < first)
        return pos;
    return first;
}

int ClampIntoPage(int pos, int first, int page, int count) {
    page = std::max(1, page);
    pos = std::clamp(pos, 0, std::max(0, count - 1));
    // When first is at or past count, the upper bound falls back to first, and pos becomes first.
    return std::clamp(pos, first, std::max(first, std::min(first + page, count) - 1));
}

} // namespace ListHelpers
