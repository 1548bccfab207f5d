#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

struct CTrackEdit;
class CTimeSigMap;
class CTrack;

// What a quantize moves.
enum class QuantizeWhat {
    kStart,  // "開始位置": the note moves, its length stays
    kBoth,   // "開始位置と長さ": start and end go to the grid
    kLength, // "長さのみ": the end goes to the grid, the start stays
};

// "クオンタイズ": notes towards the nearest line of a grid. Grid lines are
// counted from the start of each measure, so a measure of odd length (5/16,
// a pickup after a time signature change) restarts the grid; the next
// measure's start is always a line.
struct Quantize {
    int division = 16;    // the grid is a 1/division note: 4, 8, 16, 32 or 64
    bool triplet = false; // three in the time of two
    int strength = 100;   // %: how far towards the line (0..100)
    int swing = 0;        // %: every second line later, by up to a third of the grid
                          // at 100 (the off-beat on the triplet's last third)
    QuantizeWhat what = QuantizeWhat::kStart;
    int window = 100; // %: only times within ±window % of the grid from their
                      // line move (1..100; 50 and above take every note)

    std::string Check() const; // empty when valid, else why (Japanese)
    // Grid ticks at a resolution; at least 1.
    uint32_t GridTicks(uint16_t ticksPerQuarter) const;
    // "1/16", "1/8t" (triplet); false when it is not one of the grids.
    bool ParseGrid(std::string_view text);
};

// The grid line nearest to `tick` (with swing; equally near: the earlier),
// never past 2^32 - 1.
uint32_t NearestGridLine(const CTimeSigMap& map, const Quantize& q, uint32_t tick);

// The edit that quantizes the notes of `track` starting in [start, end).
// False when no note changes.
bool MakeQuantizeEdit(const CTrack& track, const CTimeSigMap& map, uint32_t start, uint32_t end,
                      const Quantize& q, CTrackEdit& edit);
// The same for chosen events (indices into the open track, ascending; events
// that are not notes are left alone): what a selection of notes in a window
// quantizes.
bool MakeQuantizeNotesEdit(const CTrack& track, const CTimeSigMap& map,
                           std::span<const std::size_t> indices, const Quantize& q,
                           CTrackEdit& edit);
