#pragma once

#include "edit/CValueGenerator.h"

#include <cstdint>
#include <string>

struct CTrackEdit;
class CTrack;

// Dialogs 145 "CTRL一括挿入" and 148 "PITCH BEND 一括挿入": a run of controller
// or pitch-bend events across the range, every `step` ticks, replacing the
// old events of the same sort there.
struct RunInsert {
    enum class Method { kConstant, kFade, kRandom }; // "全て同値", "フェード", "ランダム"
    enum class BendInput { kDirect, kPercent }; // "直値指定" -8192..8191, "％指定" -100..100

    // The most events one track gets from one run; a longer run is refused
    // rather than filling memory.
    static constexpr uint64_t kMaxEvents = 10'000'000;

    bool bend = false;   // false: controller events; true: pitch bend
    int controller = 11; // 0..127
    BendInput bendInput = BendInput::kDirect;
    Method method = Method::kConstant;
    int first = 0; // controller value 0..127, or the bend in the input's unit
    int second = 0;
    int step = 10; // ticks, 1..999

    // Empty when the values are within their limits and the run over `span`
    // ticks is not too long; else why (Japanese).
    std::string Check(uint32_t span = 0) const;
    // The stored value of a dialog value: the controller value, or the 14-bit
    // bend value (0..16383, 8192 the centre).
    int ToStoredValue(int value) const;
    // A bend value shown under `from`, shown under `to` instead: through the
    // 14-bit value, so 4096 direct is 50 %.
    static int ConvertBendInput(int value, BendInput from, BendInput to);
};

// The edit of one open track for the range [start, end). False when nothing
// changes (an empty range, or a refused tool).
bool MakeRunInsertEdit(const CTrack& track, uint32_t start, uint32_t end, const RunInsert& tool,
                       const ToolRandom& random, CTrackEdit& edit);
