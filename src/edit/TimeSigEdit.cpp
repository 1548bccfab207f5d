/*
 * Implements the editing of the time signature window. Each edit copies the map and changes the
 * copy. Finish commits the copy only if every entry's tick can again be derived from its measure
 * number within 32 bits. The column functions map text positions to the three fields, and
 * FormatLine draws a line. The cursor functions walk the fields line by line.
 */
#include "edit/TimeSigEdit.h"

#include "text/ListHelpers.h"

#include <cstdio>
#include <limits>

namespace TimeSigEdit {

namespace {

constexpr int kMaxNumerator = 127;
constexpr int kMaxPower = 127;

// Commits `work` into `map` with every tick derived from the measure
// numbers (measures are the master), unless a signature would start past the
// last tick. Done here rather than by CTimeSigMap::Recompute, which leaves a
// lone entry alone even when it no longer starts at measure 0.
bool Finish(CTimeSigMap& map, CTimeSigMap& work) {
    // Ticks are rebuilt forward starting from CTimeSigMap::kDefaultEntry. Each entry starts at the
    // previous entry's tick plus that entry's measure length times the measures between them. If
    // the default were 4/4 at measure 0 and tick 0, with measures of 1920 ticks, an entry at
    // measure 3 would start at 5760. The 128-bit product cannot overflow before the range test,
    // and an out-of-range tick refuses the edit with `map` untouched.
    std::vector<TimeSigEntry> entries = work.GetEntries();
    TimeSigEntry q = CTimeSigMap::kDefaultEntry;
    for (auto& p : entries) {
        const __int128 t =
            static_cast<__int128>(q.tick) + static_cast<__int128>(work.MeasureLength(q)) *
                                                (static_cast<int64_t>(p.measure) - q.measure);
        if (t < 0 || t > static_cast<__int128>(std::numeric_limits<uint32_t>::max()))
            return false;
        p.tick = static_cast<uint32_t>(t);
        q = p;
    }
    if (!work.SetEntries(std::move(entries)))
        return false;
    map = std::move(work);
    return true;
}

// Returns the smallest power whose 2^power is at least value, capped at 31: 8 gives 3, 6 gives 3,
// and 0 or 1 give 0.
int PowerForDenominator(int value) {
    int power = 0;
    while (power < 31 && (int64_t{1} << power) < value)
        ++power;
    return power;
}

} // namespace

int FieldColumn(Field field) {
    static constexpr int kColumn[kFieldCount] = {0, 10, 16};
    return kColumn[field];
}

int FieldWidth(Field field) {
    static constexpr int kWidth[kFieldCount] = {4, 3, 3};
    return kWidth[field];
}

Field FieldAtColumn(int column) {
    if (column >= FieldColumn(kDenominator))
        return kDenominator;
    if (column >= FieldColumn(kNumerator))
        return kNumerator;
    return kMeasure;
}

void FormatLine(const TimeSigEntry& entry, std::string& main, std::string& grey) {
    char buf[64];
    // Powers of 32 or more show a denominator of 0 rather than shifting out of range.
    const unsigned denominator = entry.denominatorPower < 32 ? 1u << entry.denominatorPower : 0u;
    std::snprintf(buf, sizeof buf, "%4d      %3d   %3u", entry.measure, entry.numerator,
                  denominator);
    main = buf;
    std::snprintf(buf, sizeof buf, "     /0/0     /     %3d %3d", entry.clocksPerClick,
                  entry.thirtySecondsPerQuarter);
    grey = buf;
}

int SetField(CTimeSigMap& map, int index, Field field, int value, bool step) {
    if (index < 0 || static_cast<std::size_t>(index) >= map.GetCount())
        return -1;
    CTimeSigMap work = map;
    TimeSigEntry e = work.GetEntry(static_cast<std::size_t>(index));
    switch (field) {
    case kMeasure: {
        // A new measure is removed and set again, so the entry takes its place by measure. The
        // index that SetEntry returns is then the answer.
        const int64_t m = step ? int64_t{e.measure} + value : int64_t{value};
        if (m < 0 || m > std::numeric_limits<int32_t>::max())
            return -1;
        e.measure = static_cast<int32_t>(m);
        work.RemoveEntry(static_cast<std::size_t>(index));
        const int at = work.SetEntry(e, false);
        if (!Finish(map, work))
            return -1;
        // Recomputing may not reorder entries keyed by measure, so the index
        // SetEntry gave is still the entry's.
        return at;
    }
    case kNumerator: {
        const int n = step ? e.numerator + value : value;
        if (n < 1 || n > kMaxNumerator)
            return -1;
        e.numerator = static_cast<uint8_t>(n);
        break;
    }
    case kDenominator: {
        const int p = step ? e.denominatorPower + value : PowerForDenominator(value);
        if (p < 0 || p > kMaxPower)
            return -1;
        e.denominatorPower = static_cast<uint8_t>(p);
        // Clocks per click are 96 halved once per power, so a quarter (power 2) gives 24. Powers
        // of 7 and above give 0.
        e.clocksPerClick = static_cast<uint8_t>(p < 7 ? 96 >> p : 0);
        break;
    }
    default:
        return -1;
    }
    work.SetEntry(e, false);
    return Finish(map, work) ? index : -1;
}

int CommitText(CTimeSigMap& map, int index, Field field, std::string_view text) {
    int value = 0;
    bool any = false;
    // At least one digit is required, so an empty text or a sign on its own is refused before
    // parsing.
    for (char c : text)
        any = any || (c >= '0' && c <= '9');
    if (!any || !ListHelpers::ParseSignedDecimal(text, value))
        return -1;
    if (field == kNumerator && (value < 1 || value > kMaxNumerator))
        return -1;
    return SetField(map, index, field, value, false);
}

bool InsertAfter(CTimeSigMap& map, int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= map.GetCount())
        return false;
    TimeSigEntry e = map.GetEntry(static_cast<std::size_t>(index));
    // The copy is refused when the next entry already starts one measure later, or when the
    // measure number is at its maximum.
    if (static_cast<std::size_t>(index) + 1 < map.GetCount() &&
        map.GetEntry(static_cast<std::size_t>(index) + 1).measure == int64_t{e.measure} + 1)
        return false;
    if (e.measure == std::numeric_limits<int32_t>::max())
        return false;
    CTimeSigMap work = map;
    ++e.measure;
    work.SetEntry(e, false);
    return Finish(map, work);
}

bool Delete(CTimeSigMap& map, int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= map.GetCount())
        return false;
    CTimeSigMap work = map;
    work.RemoveEntry(static_cast<std::size_t>(index));
    return Finish(map, work);
}

Cursor PreviousField(Cursor c) {
    // The first field of the first line stays put. Otherwise a measure field goes back to the
    // previous line's denominator.
    if (c.line <= 0 && c.field == kMeasure)
        return c;
    if (c.field == kMeasure)
        return {c.line - 1, kDenominator};
    return {c.line, static_cast<Field>(c.field - 1)};
}

Cursor NextField(Cursor c, int lineCount) {
    // The last field of the last line stays put. Otherwise a denominator field goes on to the next
    // line's measure.
    if (c.line >= lineCount - 1 && c.field == kDenominator)
        return c;
    if (c.field == kDenominator)
        return {c.line + 1, kMeasure};
    return {c.line, static_cast<Field>(c.field + 1)};
}

} // namespace TimeSigEdit
