#pragma once

#include <cstdint>
#include <span>
#include <vector>

class CTimeSigMap;

// The snap grid of the piano roll: whole to 1/64 notes, triplets, dotted
// values, or off. Grid lines start again at every bar line, so a grid that
// does not divide a measure (a dotted quarter in 4/4) never drifts off the
// bars. Ticks are song ticks.
namespace RollSnap {

struct Choice {
    const char* label; // "1/8", "1/8T", "1/8." (ASCII; "off" has none)
    int numerator;     // the length is a whole note * numerator / denominator
    int denominator;   // 0: snap off
};

std::span<const Choice> Choices();
// The index of the default choice (1/16) and of "off".
int DefaultChoice();
int OffChoice();

// Ticks of one grid step of a choice (at least 1); 0 for off or an index
// outside the table.
uint32_t GridTicks(int choice, uint16_t ticksPerQuarter);

// The grid line nearest to `tick` (grid 0: the tick itself), never past the
// next bar line.
uint32_t Nearest(uint32_t tick, uint32_t grid, const CTimeSigMap& map);
// The grid line at or before `tick`.
uint32_t Floor(uint32_t tick, uint32_t grid, const CTimeSigMap& map);
// The grid line after `tick` (the next bar line when that comes first).
uint32_t Next(uint32_t tick, uint32_t grid, const CTimeSigMap& map);
// The grid line before `tick` (0 stays 0).
uint32_t Previous(uint32_t tick, uint32_t grid, const CTimeSigMap& map);

// The vertical lines of the grid and the ruler over [from, to): bar lines
// (with their measure number), beat lines and snap lines, in tick order,
// one per tick (the strongest). A kind whose lines would come closer than
// `minPixels` is left out, and so are bar lines closer than that to the
// last one kept, so a zoomed-out view draws a bounded number of lines.
struct Line {
    enum Kind : uint8_t { kBar, kBeat, kSnap };
    uint32_t tick;
    Kind kind;
    int32_t measure; // kBar: the measure that starts here
};
std::vector<Line> Lines(const CTimeSigMap& map, uint32_t from, uint32_t to, uint32_t grid,
                        double pixelsPerTick, double minPixels);

} // namespace RollSnap
