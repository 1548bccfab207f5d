/*
 * Turns a grid choice into a step in ticks and snaps ticks to that grid, restarting it at each bar
 * line found in the time-signature map. BarAt finds the bar around a tick, and Nearest, Floor,
 * Next and Previous count whole steps from that bar's start, with the next bar line as the upper
 * limit. Lines walks the measures from the one holding `from` and emits bar, beat and snap lines,
 * leaving out any kind that would be drawn closer together than minPixels.
 */
#include "roll/RollSnap.h"

#include "model/CTimeSigMap.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace RollSnap {

namespace {

// An index into this table is what callers hold as a choice. The empty last entry means off, so
// OffChoice is size minus one, and index 4 is 1/16. A triplet's denominator is 3/2 of the plain
// value's, and a dotted value is 3 over twice the plain denominator.
constexpr std::array<Choice, 17> kChoices{{
    {"1/1", 1, 1},
    {"1/2", 1, 2},
    {"1/4", 1, 4},
    {"1/8", 1, 8},
    {"1/16", 1, 16},
    {"1/32", 1, 32},
    {"1/64", 1, 64},
    {"1/2T", 1, 3},
    {"1/4T", 1, 6},
    {"1/8T", 1, 12},
    {"1/16T", 1, 24},
    {"1/32T", 1, 48},
    {"1/2.", 3, 4},
    {"1/4.", 3, 8},
    {"1/8.", 3, 16},
    {"1/16.", 3, 32},
    {"", 0, 0},
}};

struct Bar {
    uint32_t start;
    uint64_t next; // start of the next measure (may pass the last tick)
};

Bar BarAt(uint32_t tick, const CTimeSigMap& map) {
    const MeasureTime m = map.TickToMeasure(tick);
    const uint32_t start = map.MeasureToTick(m.measure);
    const TimeSigEntry& e = map.GetEntryAtTick(tick);
    // next is computed in 64 bits, so start plus the measure length cannot wrap near the top of
    // the tick range.
    return {start, uint64_t{start} + map.MeasureLength(e)};
}

uint32_t Clamp(uint64_t tick) {
    // Ticks past the 32-bit range stop at UINT32_MAX instead of wrapping.
    return static_cast<uint32_t>(std::min<uint64_t>(tick, UINT32_MAX));
}

} // namespace

std::span<const Choice> Choices() {
    return kChoices;
}

int DefaultChoice() {
    return 4;
}

int OffChoice() {
    return static_cast<int>(kChoices.size()) - 1;
}

uint32_t GridTicks(int choice, uint16_t ticksPerQuarter) {
    if (choice < 0 || choice >= static_cast<int>(kChoices.size()))
        return 0;
    const Choice& c = kChoices[static_cast<std::size_t>(choice)];
    if (c.denominator == 0)
        return 0;
    // Rounded, so that 1/64 at 120 ticks per quarter is 8 rather than 7.
    const uint64_t whole = 4ull * ticksPerQuarter * static_cast<uint64_t>(c.numerator);
    const uint64_t d = static_cast<uint64_t>(c.denominator);
    // Example: 1/4. at 480 ticks per quarter gives 1920 * 3 = 5760, then (5760 + 4) / 8 = 720. The
    // max keeps a tiny resolution, such as 1 tick per quarter at 1/64, from giving 0, which would
    // read as off.
    return static_cast<uint32_t>(std::max<uint64_t>(1, (whole + d / 2) / d));
}

uint32_t Nearest(uint32_t tick, uint32_t grid, const CTimeSigMap& map) {
    if (grid == 0)
        return tick;
    const Bar bar = BarAt(tick, map);
    const uint64_t offset = tick - bar.start;
    const uint64_t down = offset / grid * grid;
    // The bar line stands in for a grid line that would lie past it.
    const uint64_t up = std::min<uint64_t>(down + grid, bar.next - bar.start);
    // Ties round up: with a grid of 120, tick 60 goes to 120. In 3/4 at 480 ticks per quarter
    // (1440 per bar), a 960 grid at tick 1300 gives down 960 and up 1440, and the bar line at 1440
    // wins.
    return Clamp(bar.start + (offset - down < up - offset ? down : up));
}

uint32_t Floor(uint32_t tick, uint32_t grid, const CTimeSigMap& map) {
    if (grid == 0)
        return tick;
    const Bar bar = BarAt(tick, map);
    // The result never needs a cap, because offset / grid * grid never exceeds the offset.
    return bar.start + (tick - bar.start) / grid * grid;
}

uint32_t Next(uint32_t tick, uint32_t grid, const CTimeSigMap& map) {
    if (grid == 0)
        return tick == UINT32_MAX ? tick : tick + 1;
    const Bar bar = BarAt(tick, map);
    const uint64_t next = uint64_t{bar.start} + ((tick - bar.start) / grid + 1) * grid;
    // The step after the tick is cut back to the next bar line, and then to UINT32_MAX.
    return Clamp(std::min<uint64_t>(next, bar.next));
}

uint32_t Previous(uint32_t tick, uint32_t grid, const CTimeSigMap& map) {
    if (tick == 0)
        return 0;
    if (grid == 0)
        return tick - 1;
    // Floor of tick - 1 is the last grid line strictly before the tick. Tick 0 has none, so it
    // stays 0.
    return Floor(tick - 1, grid, map);
}

std::vector<Line> Lines(const CTimeSigMap& map, uint32_t from, uint32_t to, uint32_t grid,
                        double pixelsPerTick, double minPixels) {
    std::vector<Line> out;
    if (from >= to || pixelsPerTick <= 0)
        return out;
    const auto wide = [&](uint64_t ticks) { return double(ticks) * pixelsPerTick >= minPixels; };
    int32_t measure = map.TickToMeasureNumber(from);
    // The huge negative start lets the first bar pass the spacing test.
    double lastBarX = -1e300;
    // At most one line per pixel column however far out the view is zoomed.
    for (int guard = 0; guard < 1 << 20; ++guard) {
        const uint32_t start = map.MeasureToTick(measure);
        if (start >= to)
            break;
        const TimeSigEntry& e = map.GetEntryAtTick(start);
        const uint64_t length = map.MeasureLength(e);
        const uint64_t end = uint64_t{start} + length;
        // A bar line is kept only if it lies at or after `from` and at least minPixels past the
        // last bar line kept.
        if (start >= from && double(start) * pixelsPerTick - lastBarX >= minPixels) {
            out.push_back({start, Line::kBar, measure});
            lastBarX = double(start) * pixelsPerTick;
        }
        const uint32_t beat = map.BeatLength(e);
        const bool beats = wide(beat);
        const bool snaps = grid != 0 && wide(grid);
        if (beats || snaps) {
            // Snap steps take precedence when they are wide enough. Otherwise the walk steps by
            // beats, and every line it finds is a beat line.
            const uint32_t step = snaps ? grid : beat;
            uint64_t t = uint64_t{start} + step;
            if (t < from)
                t = uint64_t{start} + (uint64_t{from} - start + step - 1) / step * step;
            for (; t < end && t < to; t += step) {
                const bool onBeat = (t - start) % beat == 0;
                if (onBeat && beats)
                    out.push_back({static_cast<uint32_t>(t), Line::kBeat, measure});
                else if (snaps)
                    out.push_back({static_cast<uint32_t>(t), Line::kSnap, measure});
            }
            // A beat that the snap steps skip (a triplet grid) still gets its line.
            if (snaps && beats && grid % beat != 0 && beat % grid != 0) {
                // Example: 480 ticks per quarter in 4/4 with a 1/4T grid of 320. The snap walk
                // already hits 960, which is on a beat, so this pass adds 480 and 1440. The sort
                // is stable in effect because lines from earlier measures all lie before this bar.
                const std::size_t before = out.size();
                for (uint64_t b = uint64_t{start} + beat; b < end && b < to; b += beat)
                    if (b >= from && (b - start) % grid != 0)
                        out.push_back({static_cast<uint32_t>(b), Line::kBeat, measure});
                if (out.size() != before)
                    std::sort(out.begin(), out.end(),
                              [](const Line& a, const Line& b) { return a.tick < b.tick; });
            }
        }
        // A bar start beyond the 32-bit range cannot be represented, so the walk stops here.
        if (end > UINT32_MAX)
            break;
        // Measures narrower than the spacing are stepped over in bulk.
        const int64_t skip =
            wide(length) ? 1
                         : std::max<int64_t>(1, static_cast<int64_t>(
                                                    minPixels / (double(length) * pixelsPerTick)));
        // Example: a 1920-tick bar at 0.001 pixels per tick is 1.92 pixels wide. With minPixels 8,
        // the walk jumps 4 measures, sized by this measure alone.
        measure += static_cast<int32_t>(std::min<int64_t>(skip, 1 << 20));
    }
    return out;
}

} // namespace RollSnap
