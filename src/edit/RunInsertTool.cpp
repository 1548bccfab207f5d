/*
 * Builds a run of controller or pitch-bend events across a time range of one track. RunInsert
 * checks the dialog values and converts them to stored 7-bit or 14-bit values. MakeRunInsertEdit
 * asks a CValueGenerator for a value every step ticks and rebuilds the range. In doing so it drops
 * the old events of the same sort and merges the kept events with the new ones in time order.
 */
#include "edit/RunInsertTool.h"

#include "model/CTrack.h"
#include "model/CTrackEdit.h"
#include "util/Tr.h"

#include <algorithm>

namespace {

bool InRange(int v, int lo, int hi) {
    return v >= lo && v <= hi;
}

std::string OutOfRange(const char* what, int lo, int hi) {
    return std::string(what) + Tr("RunInsertTool", "は ") + std::to_string(lo) +
           Tr("RunInsertTool", " から ") + std::to_string(hi) +
           Tr("RunInsertTool", " までで指定してください。");
}

} // namespace

std::string RunInsert::Check(uint32_t span) const {
    if (!InRange(step, 1, 999))
        return OutOfRange(Tr("RunInsertTool", "時分割 (Step)"), 1, 999);
    if (bend) {
        const bool direct = bendInput == BendInput::kDirect;
        const int lo = direct ? -8192 : -100, hi = direct ? 8191 : 100;
        if (!InRange(first, lo, hi) || !InRange(second, lo, hi))
            return OutOfRange(direct ? Tr("RunInsertTool", "ベンド値")
                                     : Tr("RunInsertTool", "ベンド値 (%)"),
                              lo, hi);
    } else {
        if (!InRange(controller, 0, 127))
            return OutOfRange(Tr("RunInsertTool", "コントロール番号"), 0, 127);
        if (!InRange(first, 0, 127) || !InRange(second, 0, 127))
            return OutOfRange(Tr("RunInsertTool", "値"), 0, 127);
    }
    // The event count is span / step rounded up: a span of 1000 at a step of 10 gives 100 events.
    // At a step of 1, any span over kMaxEvents ticks is refused.
    if ((uint64_t{span} + static_cast<uint64_t>(step) - 1) / static_cast<uint64_t>(step) >
        kMaxEvents)
        return Tr("RunInsertTool",
                  "範囲が長すぎます。時分割を大きくするか、範囲を短くしてください。");
    return {};
}

// A percent below −100 is raised to −100 before conversion. The result is clamped to the 14-bit
// range in both input modes.
int RunInsert::ToStoredValue(int value) const {
    if (!bend)
        return std::clamp(value, 0, 127);
    const int v = bendInput == BendInput::kDirect ? BendSignedToValue(value)
                                                  : BendPercentToValue(std::max(value, -100));
    return std::clamp(v, 0, 16383);
}

// Going through a temporary RunInsert applies the same clamping as stored values, so an
// out-of-range shown value comes back limited. A direct value is the stored value minus the
// centre, 8192.
int RunInsert::ConvertBendInput(int value, BendInput from, BendInput to) {
    if (from == to)
        return value;
    RunInsert shown;
    shown.bend = true;
    shown.bendInput = from;
    const int stored = shown.ToStoredValue(value);
    return to == BendInput::kDirect ? stored - 8192 : BendValueToPercent(stored);
}

bool MakeRunInsertEdit(const CTrack& track, uint32_t start, uint32_t end, const RunInsert& tool,
                       const ToolRandom& random, CTrackEdit& edit) {
    const uint32_t span = end > start ? end - start : 0;
    // The check is repeated here, so a refused or oversized run never produces an edit.
    if (span == 0 || !tool.Check(span).empty())
        return false;
    std::size_t f = 0, l = 0;
    track.FindRangeByTime(start, end, f, l);
    edit.Reset(track, f, l);

    const CValueGenerator::Mode mode =
        tool.method == RunInsert::Method::kFade     ? CValueGenerator::kFade
        : tool.method == RunInsert::Method::kRandom ? CValueGenerator::kRandom
                                                    : CValueGenerator::kConstant;
    const CValueGenerator gen(mode, tool.ToStoredValue(tool.first), tool.ToStoredValue(tool.second),
                              span, random);
    // Fade and random runs write an event only when the value changes, while a constant run writes
    // one every step.
    const bool skipRepeats = tool.method != RunInsert::Method::kConstant;
    const uint32_t step = static_cast<uint32_t>(tool.step);
    const uint64_t steps = (uint64_t{span} + step - 1) / step;
    edit.events.reserve(l - f + steps);

    // System and meta events (status 0xF0 and above) are always kept. In bend mode the bends of
    // every channel are dropped; in controller mode only the same controller number is dropped.
    auto isOld = [&](const CMidiEvent& e) {
        const int kind = e.status & 0xF0;
        if (e.status >= 0xF0)
            return false;
        return tool.bend ? kind == 0xE0 : kind == 0xB0 && e.data1 == tool.controller;
    };
    std::size_t old = f;
    const auto ev = TrackEvents(track);
    // Copies the kept old events up to `time`, in their original order, and advances `old` past
    // the dropped ones.
    auto keepOldUpTo = [&](uint64_t time) {
        for (; old < l && ev[old].time <= time; ++old)
            if (!isOld(ev[old]))
                edit.events.push_back(ev[old]);
    };

    int last = -1;
    uint32_t lastStep = start;
    // t counts in 64 bits and stays below span, so start + t fits in 32 bits.
    for (uint64_t t = 0; t < span; t += step) {
        const uint32_t time = static_cast<uint32_t>(start + t);
        lastStep = time;
        const int value = gen.GetValue(static_cast<uint32_t>(t));
        if (skipRepeats && value == last)
            continue;
        last = value;
        // The new event goes behind every event at or before its time.
        keepOldUpTo(time);
        CMidiEvent e;
        e.time = time;
        if (tool.bend) {
            e.status = 0xE0;
            e.data1 = static_cast<uint8_t>(value & 0x7F);
            // A 14-bit bend splits into its low seven bits in data1 and its high seven bits in
            // data2: 8192 gives 0 and 64.
            e.data2 = static_cast<uint8_t>(value >> 7);
        } else {
            e.status = 0xB0;
            e.data1 = static_cast<uint8_t>(tool.controller);
            e.data2 = static_cast<uint8_t>(value);
        }
        edit.events.push_back(e);
    }
    // The old events remaining in the found range are appended after the last new event.
    keepOldUpTo(end);
    // The track end reaches at least the last step's time, even when that step was skipped as a
    // repeat.
    edit.endTime = std::max(track.GetEndTime(), lastStep);
    return true;
}
