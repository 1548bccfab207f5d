/*
 * Checks the settings of the value tools and builds their track edits. A ValueSelector picks the
 * one byte of a channel event that a tool changes and the lowest value that byte may take. Each
 * Make*Edit function wraps its per-event change in a lambda for MakeEventMapEdit, which copies the
 * events of the time range and keeps only the stretch that changed. Every new byte passes through
 * Clamp7, so it stays between the selector's floor and 127. The Check methods return an empty
 * string when the settings are valid, or else a translated message naming the bounds.
 */
#include "edit/ValueTools.h"

#include "edit/ToolWalk.h"
#include "model/CTrack.h"
#include "model/CTrackEdit.h"
#include "model/EventNames.h"
#include "util/Tr.h"

#include <algorithm>
#include <limits>

namespace {

// Built from separately translated pieces around the name and the two numbers, so each piece can
// be translated on its own.
std::string OutOfRange(const char* what, int lo, int hi) {
    return std::string(what) + Tr("ValueTools", "は ") + std::to_string(lo) +
           Tr("ValueTools", " から ") + std::to_string(hi) +
           Tr("ValueTools", " までで指定してください。");
}

bool InRange(int v, int lo, int hi) {
    return v >= lo && v <= hi;
}

// Takes a 64-bit value so that shifted or scaled sums cannot overflow before they are clamped into
// lowest..127.
uint8_t Clamp7(int64_t v, int lowest = 0) {
    return static_cast<uint8_t>(std::clamp<int64_t>(v, lowest, 127));
}

} // namespace

uint8_t* ValueSelector::Select(CMidiEvent& e) const {
    const int kind = e.status & 0xF0;
    // System and meta events (status 0xF0 and above) are never selected. For the rest, kind is the
    // status's upper nibble.
    if (e.status >= 0xF0)
        return nullptr;
    switch (target) {
    case ValueTarget::kVelocity:
        // Note-on and key pressure carry their velocity or pressure in data2. Channel pressure has
        // a single data byte, data1.
        if ((kind == 0x90 && note) || (kind == 0xA0 && keyPressure))
            return &e.data2;
        if (kind == 0xD0 && channelPressure)
            return &e.data1;
        return nullptr;
    case ValueTarget::kPitch:
        if ((kind == 0x90 && note) || (kind == 0xA0 && keyPressure))
            return &e.data1;
        return nullptr;
    case ValueTarget::kControl:
        // Only control changes whose controller number equals `controller` are selected.
        return kind == 0xB0 && e.data1 == controller ? &e.data2 : nullptr;
    }
    return nullptr;
}

int ValueSelector::Lowest(const CMidiEvent& e) const {
    // Only a note-on under the velocity target gets the floor of 1. Key pressure, channel
    // pressure, pitches and controls may reach 0.
    return target == ValueTarget::kVelocity && (e.status & 0xF0) == 0x90 ? 1 : 0;
}

std::string ValueSelector::Check() const {
    if (target == ValueTarget::kControl && !InRange(controller, 0, 127))
        return OutOfRange(Tr("ValueTools", "コントロール番号"), 0, 127);
    return {};
}

std::string ValueModify::Check() const {
    if (auto why = selector.Check(); !why.empty())
        return why;
    // A shift checks only the shift amount. The two values are not checked for it.
    if (operation == ValueOperation::kShift)
        return InRange(shift, -127, 127) ? std::string()
                                         : OutOfRange(Tr("ValueTools", "シフト量"), -127, 127);
    if (!InRange(first, 0, 127) || !InRange(second, 0, 127))
        return OutOfRange(Tr("ValueTools", "値"), 0, 127);
    return {};
}

std::string ValueSymbol(ValueOperation operation, int first, int second) {
    switch (operation) {
    case ValueOperation::kShift:
        return {};
    case ValueOperation::kSet:
        return "→";
    case ValueOperation::kFade:
        // The symbol depends only on how the values compare, so first = 100 and second = 40 gives
        // the falling symbol.
        return second < first   ? Tr("ValueTools", "＞")
               : second > first ? Tr("ValueTools", "＜")
                                : Tr("ValueTools", "－");
    case ValueOperation::kRandom:
        return Tr("ValueTools", "～");
    }
    return {};
}

std::string NotePreview(ValueOperation operation, int first, int second) {
    auto name = [](int v) {
        std::string s = EventNames::NoteName(v);
        // The octave is v / 12 - 1, so note 60 gives octave 4 and note 0 gives -1. Blanks are
        // removed after the octave is appended.
        s += std::to_string(v / 12 - 1);
        std::erase(s, ' ');
        return s;
    };
    return name(first) + ValueSymbol(operation, first, second) + name(second);
}

std::string ValueExpand::Check() const {
    if (auto why = selector.Check(); !why.empty())
        return why;
    if (!InRange(threshold, 0, 127))
        return OutOfRange(Tr("ValueTools", "閾値"), 0, 127);
    if (!InRange(above, 10, 400) || !InRange(below, 10, 400))
        return OutOfRange(Tr("ValueTools", "拡大/縮小率 (%)"), 10, 400);
    return {};
}

int ValueExpand::Apply(int v) const {
    const int64_t h = threshold;
    // The distance from the threshold is scaled and integer division truncates it. For threshold
    // 64: v = 80 at 200% gives 64 + 16 * 200 / 100 = 96, and v = 40 at 50% gives 64 - 24 * 50 /
    // 100 = 52. A value equal to the threshold takes the second branch and stays at the threshold.
    return Clamp7(v > h ? h + (v - h) * above / 100 : h - (h - v) * below / 100);
}

std::string DurationAdjust::Check() const {
    if (scale)
        return InRange(amount, 10, 400) ? std::string()
                                        : OutOfRange(Tr("ValueTools", "拡大/縮小率 (%)"), 10, 400);
    return InRange(amount, -999, 999) ? std::string()
                                      : OutOfRange(Tr("ValueTools", "加算/減算の量"), -999, 999);
}

uint32_t DurationAdjust::Apply(uint32_t duration) const {
    constexpr int64_t kMax = std::numeric_limits<uint32_t>::max();
    // Scaling multiplies in 64 bits and caps the result at the largest uint32, so 480 ticks at
    // 150% gives 720.
    if (scale)
        return static_cast<uint32_t>(std::min<int64_t>(int64_t{duration} * amount / 100, kMax));
    const int64_t d = int64_t{duration} + amount;
    // Adding keeps at least 1 tick: 100 ticks with -150 gives 1, not a wrap-round.
    return static_cast<uint32_t>(d > 0 ? std::min(d, kMax) : 1);
}

bool MakeValueModifyEdit(const CTrack& track, uint32_t start, uint32_t end, uint32_t span,
                         const ValueModify& tool, const ToolRandom& random, CTrackEdit& edit) {
    // The generator's mode and two values follow the operation. A shift runs in difference mode
    // from 0 to the shift amount, and its value is added to the old byte below.
    CValueGenerator::Mode mode = CValueGenerator::kDifference;
    int a = tool.first, b = tool.second;
    switch (tool.operation) {
    case ValueOperation::kShift:
        a = 0;
        b = tool.shift;
        break;
    case ValueOperation::kSet:
        mode = CValueGenerator::kTarget;
        break;
    case ValueOperation::kFade:
        mode = CValueGenerator::kFade;
        break;
    case ValueOperation::kRandom:
        mode = CValueGenerator::kRandom;
        break;
    }
    // The generator is built once per call and read at each event's offset from `start`.
    const CValueGenerator gen(mode, a, b, span, random);
    return MakeEventMapEdit(track, start, end, edit, [&](CMidiEvent& e, uint32_t offset) {
        uint8_t* byte = tool.selector.Select(e);
        if (!byte)
            return false;
        // The old byte is kept so that the event counts as changed only if its clamped result
        // differs.
        const uint8_t old = *byte;
        const int lowest = tool.selector.Lowest(e);
        switch (tool.operation) {
        // For example, a shift of +10 on a byte at 125 gives 127 after clamping, and a shift of
        // -10 on a note velocity of 5 gives 1.
        case ValueOperation::kShift:
            *byte = Clamp7(int64_t{old} + gen.GetValue(offset), lowest);
            break;
        case ValueOperation::kSet:
            // Only bytes equal to the first value are set. Other selected bytes stay as they are
            // and do not count as changed.
            if (old != tool.first)
                return false;
            *byte = Clamp7(gen.GetValue(offset), lowest);
            break;
        case ValueOperation::kFade:
        case ValueOperation::kRandom:
            *byte = Clamp7(gen.GetValue(offset), lowest);
            break;
        }
        // A byte already at its bound stays unchanged, so +10 on 127 makes no change and the event
        // is left out of the edit.
        return *byte != old;
    });
}

bool MakeValueExpandEdit(const CTrack& track, uint32_t start, uint32_t end, const ValueExpand& tool,
                         CTrackEdit& edit) {
    return MakeEventMapEdit(track, start, end, edit, [&](CMidiEvent& e, uint32_t) {
        uint8_t* byte = tool.selector.Select(e);
        if (!byte)
            return false;
        const uint8_t old = *byte;
        *byte = Clamp7(tool.Apply(old), tool.selector.Lowest(e));
        return *byte != old;
    });
}

bool MakeDurationEdit(const CTrack& track, uint32_t start, uint32_t end, const DurationAdjust& tool,
                      CTrackEdit& edit) {
    constexpr uint64_t kMax = std::numeric_limits<uint32_t>::max();
    return MakeEventMapEdit(track, start, end, edit, [&](CMidiEvent& e, uint32_t) {
        // Only note-ons are adjusted, and their `value` holds the duration.
        if ((e.status & 0xF0) != 0x90 || e.status >= 0xF0)
            return false;
        // The new duration is capped at the largest uint32 minus the event's time, so an event 10
        // ticks before that limit keeps a duration of at most 10.
        const uint32_t old = e.value;
        // The note-off is made at time + duration, which must stay a tick.
        e.value = static_cast<uint32_t>(std::min<uint64_t>(tool.Apply(old), kMax - e.time));
        return e.value != old;
    });
}
