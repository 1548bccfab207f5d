/*
 * Moves note starts and ends towards a grid counted from each measure's start. Quantize holds and
 * checks the settings. Grid finds the nearest line, with swing, and caches the signature and
 * measure of its last call. Towards applies the strength. MakeQuantizeNotesEdit works out each
 * note's new start and length, then rewrites the stretch of the track it touched as one
 * CTrackEdit, merged in time order. MakeQuantizeEdit only gathers the note-ons of a time range and
 * hands them on.
 */
#include "edit/QuantizeTool.h"

#include "model/CTimeSigMap.h"
#include "model/CTrack.h"
#include "model/CTrackEdit.h"
#include "util/Tr.h"

#include <algorithm>
#include <charconv>
#include <vector>

std::string Quantize::Check() const {
    if (division != 4 && division != 8 && division != 16 && division != 32 && division != 64)
        return Tr("Quantize", "グリッドは 1/4, 1/8, 1/16, 1/32, 1/64 のどれかです。");
    if (strength < 0 || strength > 100)
        return Tr("Quantize", "強さは 0 から 100 % です。");
    if (swing < 0 || swing > 100)
        return Tr("Quantize", "スウィングは 0 から 100 % です。");
    if (window < 1 || window > 100)
        return Tr("Quantize", "範囲は 1 から 100 % です。");
    return {};
}

// At 480 ticks per quarter a whole note is 1920 ticks, so 1/16 gives 120 and a 1/16 triplet gives
// 1920 × 2 / 48 = 80. The result is at least 1 even when a low resolution rounds to 0, which keeps
// the division by step in Nearest defined.
uint32_t Quantize::GridTicks(uint16_t ticksPerQuarter) const {
    const uint64_t whole = uint64_t{ticksPerQuarter} * 4;
    const uint64_t g = triplet ? whole * 2 / (uint64_t{3} * static_cast<uint64_t>(division))
                               : whole / static_cast<uint64_t>(division);
    return static_cast<uint32_t>(std::max<uint64_t>(1, g));
}

// The fields change only on success, so a failed parse keeps the previous grid. The text must be
// "1/", then digits, then an optional t or T. "1/", "1/t", "1/16x" and "1/12" are refused.
bool Quantize::ParseGrid(std::string_view text) {
    if (!text.starts_with("1/"))
        return false;
    text.remove_prefix(2);
    bool t = false;
    if (!text.empty() && (text.back() == 't' || text.back() == 'T')) {
        t = true;
        text.remove_suffix(1);
    }
    int d = 0;
    const auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), d);
    if (text.empty() || ec != std::errc() || p != text.data() + text.size())
        return false;
    if (d != 4 && d != 8 && d != 16 && d != 32 && d != 64)
        return false;
    division = d;
    triplet = t;
    return true;
}

namespace {

// Finds nearest lines over a time signature map. The step and the swing are in ticks. The mutable
// fields make calls in ascending tick order the cheapest.
struct Grid {
    const CTimeSigMap& map;
    uint64_t step;
    uint64_t swing; // delay of the odd lines
    // Notes come in time order: the signature of the last call is tried
    // first, so a whole track costs no search per note.
    mutable std::size_t entry = 0;
    mutable uint64_t measureLength = 0;
    mutable uint64_t measureStart = 0, measureEnd = 0; // of the last call

    uint64_t Nearest(uint32_t tick) const {
        const std::vector<TimeSigEntry>& entries = map.GetEntries();
        // The entry is searched again when nothing is cached yet or when the tick lies outside the
        // cached entry's span. upper_bound finds the first entry after the tick, and the entry
        // before that one governs. A tick before the first entry uses entry 0. Setting measureEnd
        // to 0 forces the measure to be recomputed.
        if (measureLength == 0 || tick < entries[entry].tick ||
            (entry + 1 < entries.size() && tick >= entries[entry + 1].tick)) {
            const auto after =
                std::upper_bound(entries.begin(), entries.end(), tick,
                                 [](uint32_t t, const TimeSigEntry& e) { return t < e.tick; });
            entry = after == entries.begin()
                        ? 0
                        : static_cast<std::size_t>(after - entries.begin()) - 1;
            // The length is at least 1, so the modulo below never divides by zero.
            measureLength = std::max<uint64_t>(1, map.MeasureLength(entries[entry]));
            measureEnd = 0;
        }
        // A signature starts on a measure boundary, so measures of one
        // signature are whole lengths from its start.
        if (tick < measureStart || tick >= measureEnd) {
            // from is the entry's start, or the tick itself when the tick lies before the entry.
            // The measure start is the tick minus its offset within whole measures. Example: an
            // entry at 1920, measures of 1920 ticks and tick 5000 give 5000 − (3080 % 1920) =
            // 3840.
            const uint64_t from = std::min(tick, entries[entry].tick);
            measureStart = tick - (tick - from) % measureLength;
            measureEnd = measureStart + measureLength;
        }
        const uint64_t rel = tick - measureStart;
        // Line k lies k steps into the measure, and odd lines are delayed by the swing. No line
        // goes past the measure's end.
        const auto line = [&](uint64_t k) {
            return std::min(measureEnd, measureStart + k * step + (k % 2 ? swing : 0));
        };
        // Only the line at or before the tick (k0) and its two neighbours are compared, because
        // with swing a neighbour can be nearer. On a tie the earlier line wins.
        const uint64_t k0 = rel / step;
        uint64_t best = line(k0);
        const auto consider = [&](uint64_t c) {
            const uint64_t dc = c > tick ? c - tick : tick - c;
            const uint64_t db = best > tick ? best - tick : tick - best;
            if (dc < db || (dc == db && c < best))
                best = c;
        };
        if (k0 > 0)
            consider(line(k0 - 1));
        consider(line(k0 + 1));
        return best;
    }
};

// At 50 %, d = 5 gives (250 + 50) / 100 = 3 and d = −5 gives (−250 − 50) / 100 = −3, since integer
// division truncates towards zero.
int64_t Towards(int64_t from, int64_t to, int strength) {
    const int64_t d = to - from;
    // Rounded half away from zero, so that 50 % of an odd distance moves.
    const int64_t moved = (d * strength + (d >= 0 ? 50 : -50)) / 100;
    return from + moved;
}

Grid MakeGrid(const CTimeSigMap& map, const Quantize& q) {
    const uint64_t step = q.GridTicks(map.GetTicksPerQuarter());
    // At 100 % the swing is a third of the step: with a step of 120, odd lines come 40 ticks
    // later.
    return {map, step, step * static_cast<uint64_t>(q.swing) / 300};
}

// The test is done in integers as d × 100 ≤ step × window. With a step of 120 and a window of 25,
// a tick moves only if it lies within 30 ticks of its line.
bool InWindow(uint64_t tick, uint64_t line, uint64_t step, int window) {
    const uint64_t d = line > tick ? line - tick : tick - line;
    return d * 100 <= step * static_cast<uint64_t>(window);
}

// Negative times become 0, and times past 2^32 − 1 become that maximum.
uint32_t Clamp(int64_t t) {
    return static_cast<uint32_t>(std::clamp<int64_t>(t, 0, UINT32_MAX));
}

} // namespace

uint32_t NearestGridLine(const CTimeSigMap& map, const Quantize& q, uint32_t tick) {
    return Clamp(static_cast<int64_t>(MakeGrid(map, q).Nearest(tick)));
}

bool MakeQuantizeNotesEdit(const CTrack& track, const CTimeSigMap& map,
                           std::span<const std::size_t> indices, const Quantize& q,
                           CTrackEdit& edit) {
    const auto all = TrackEvents(track);
    const Grid grid = MakeGrid(map, q);
    struct Moved {
        std::size_t index;
        CMidiEvent event;
    };
    std::vector<Moved> moved;
    uint32_t lo = UINT32_MAX, hi = 0;
    uint64_t lastEnd = 0;
    // Indices out of range and events that are not note-ons are skipped. A note's length is held
    // in value, so its end is time + value.
    for (const std::size_t i : indices) {
        if (i >= all.size() || (all[i].status & 0xF0) != 0x90)
            continue;
        const CMidiEvent& e = all[i];
        const int64_t start = e.time;
        const int64_t end = start + e.value;
        int64_t newStart = start, newEnd = end;
        // The start's line is found once. kBoth reuses it as the point the end must pass, instead
        // of the old start.
        const uint64_t startLine = q.what == QuantizeWhat::kLength ? 0 : grid.Nearest(e.time);
        if (q.what != QuantizeWhat::kLength) {
            const uint64_t line = startLine;
            if (InWindow(e.time, line, grid.step, q.window))
                newStart = Towards(start, static_cast<int64_t>(line), q.strength);
            // Moving the start carries the end with it, so kStart keeps the length.
            newEnd = newStart + (end - start);
        }
        if (q.what != QuantizeWhat::kStart) {
            const uint32_t endTick = Clamp(end);
            uint64_t line = grid.Nearest(endTick);
            const int64_t startAt =
                q.what == QuantizeWhat::kBoth ? static_cast<int64_t>(startLine) : start;
            // A note never shrinks to nothing: an end drawn onto (or before)
            // its start's line goes to the next line instead.
            const bool forced = static_cast<int64_t>(line) <= startAt;
            // When even the line near startAt + step is not past startAt, the end goes exactly one
            // step past startAt. A forced end moves whatever the window.
            if (forced) {
                line = grid.Nearest(Clamp(startAt + static_cast<int64_t>(grid.step)));
                if (static_cast<int64_t>(line) <= startAt)
                    line = static_cast<uint64_t>(startAt) + grid.step;
            }
            if (forced || InWindow(endTick, line, grid.step, q.window))
                newEnd = Towards(end, static_cast<int64_t>(line), q.strength);
            else
                newEnd = end;
            // The end is kept at or after the start: kBoth compares it with the new start, and
            // kLength with the start that did not move.
            if (q.what == QuantizeWhat::kBoth)
                newEnd = std::max(newEnd, newStart);
            else
                newEnd = std::max(newEnd, start);
        }
        CMidiEvent n = e;
        n.time = Clamp(newStart);
        // The length is limited so that time + length stays within 32 bits.
        n.value =
            static_cast<uint32_t>(std::clamp<int64_t>(newEnd - newStart, 0, UINT32_MAX - n.time));
        // Unchanged notes are left out, so a call with no moves returns false.
        if (n.time == e.time && n.value == e.value)
            continue;
        // lo and hi cover the old and new times of every moved note. They bound the stretch to
        // rewrite.
        lo = std::min({lo, e.time, n.time});
        hi = std::max({hi, e.time, n.time});
        lastEnd = std::max<uint64_t>(lastEnd, uint64_t{n.time} + n.value);
        moved.push_back({i, n});
    }
    if (moved.empty())
        return false;
    // Replace the stretch the moves touch: the events between the earliest and
    // the latest time involved, merged back in time order (equal times keep
    // the track's order).
    std::size_t f = 0, l = 0;
    // The range found for [lo, hi] is extended past every event at exactly hi. Then it is widened
    // to hold the first and last moved index (the indices come ascending), so every moved note's
    // old slot is inside it.
    track.FindRangeByTime(lo, hi, f, l);
    while (l < all.size() && all[l].time == hi)
        ++l;
    f = std::min(f, moved.front().index);
    l = std::max(l, moved.back().index + 1);
    // (time, index) orders every pair: no stable sort needed. Notes drawn
    // fully onto their lines keep their order, so usually there is none to do.
    const auto before = [](const Moved& a, const Moved& b) {
        return a.event.time != b.event.time ? a.event.time < b.event.time : a.index < b.index;
    };
    if (!std::is_sorted(moved.begin(), moved.end(), before))
        std::sort(moved.begin(), moved.end(), before);
    // Unmoved events keep their order. Each moved note is placed before the first unmoved event
    // that is later than it, or at the same time with a higher index.
    std::vector<bool> isMoved(l - f, false);
    for (const Moved& m : moved)
        isMoved[m.index - f] = true;
    edit.Reset(track, f, l);
    edit.events.reserve(l - f);
    std::size_t k = 0;
    for (std::size_t i = f; i < l; ++i) {
        if (isMoved[i - f])
            continue;
        while (k < moved.size() && (moved[k].event.time < all[i].time ||
                                    (moved[k].event.time == all[i].time && moved[k].index < i)))
            edit.events.push_back(moved[k++].event);
        edit.events.push_back(all[i]);
    }
    while (k < moved.size())
        edit.events.push_back(moved[k++].event);
    // The track end grows when a note now ends later, and is capped at 2^32 − 1.
    edit.endTime = static_cast<uint32_t>(
        std::min<uint64_t>(std::max<uint64_t>(track.GetEndTime(), lastEnd), UINT32_MAX));
    return true;
}

// Takes every note-on of the time range, in ascending index order as MakeQuantizeNotesEdit
// requires.
bool MakeQuantizeEdit(const CTrack& track, const CTimeSigMap& map, uint32_t start, uint32_t end,
                      const Quantize& q, CTrackEdit& edit) {
    std::size_t f = 0, l = 0;
    track.FindRangeByTime(start, end, f, l);
    const auto all = TrackEvents(track);
    std::vector<std::size_t> notes;
    for (std::size_t i = f; i < l; ++i)
        if ((all[i].status & 0xF0) == 0x90)
            notes.push_back(i);
    return MakeQuantizeNotesEdit(track, map, notes, q, edit);
}
