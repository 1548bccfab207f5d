#pragma once

#include "edit/CValueGenerator.h"

#include <cstdint>
#include <string>

struct CMidiEvent;
struct CTrackEdit;
class CTrack;

// Which events a value tool changes, and which of their bytes.
enum class ValueTarget {
    kVelocity, // "音量"
    kPitch,    // "音階"
    kControl,  // "CTRL"
};

struct ValueSelector {
    ValueTarget target = ValueTarget::kVelocity;
    int controller = 11; // kControl: the controller number, 0..127
    // The kinds "NOTE", "KyPr", "ChPr" (not used for kControl; ChPr only for
    // kVelocity).
    bool note = true;
    bool keyPressure = false;
    bool channelPressure = false;

    // The byte of `e` the tool changes, or nullptr when it leaves `e` alone.
    uint8_t* Select(CMidiEvent& e) const;
    // The lowest value that byte may take: 1 for a note's velocity (a note-on
    // of velocity 0 is a note-off, so the note would be lost on saving), else 0.
    int Lowest(const CMidiEvent& e) const;
    std::string Check() const; // empty when valid, else why (Japanese)
};

// Dialog 144 "一括設定": shift, set, fade or randomise the selected bytes.
enum class ValueOperation {
    kShift,  // "全体シフト": add the shift
    kSet,    // "特定値修正": bytes equal to the first value become the second
    kFade,   // "フェード": from the first value towards the second over the range
    kRandom, // "ランダム": random in [smaller, larger) (equal values: that value)
};

struct ValueModify {
    ValueSelector selector;
    ValueOperation operation = ValueOperation::kShift;
    int shift = 0;    // -127..127
    int first = 100;  // 0..127
    int second = 100; // 0..127
    std::string Check() const;
};

// The symbol between the two values of a tool dialog: "→" (set), for a fade
// "＞" / "＜" / "－" when the second value is lower / higher / equal, "～"
// (random); empty for a shift.
std::string ValueSymbol(ValueOperation operation, int first, int second);
// The note-name preview of dialog 144 ("C4→E4"): both values as note name and
// octave (no key shift) with the symbol between and no blanks.
std::string NotePreview(ValueOperation operation, int first, int second);

// Dialog 147 "拡大/縮小": distances from the threshold scaled by a percentage
// above and one below it.
struct ValueExpand {
    ValueSelector selector;
    int threshold = 64; // 0..127
    int above = 100;    // percent, 10..400
    int below = 100;    // percent, 10..400
    std::string Check() const;
    int Apply(int value) const; // clamped to 0..127 (see ValueSelector::Lowest)
};

// Dialog 146 "音長調節": durations of the notes (kind 90).
struct DurationAdjust {
    bool scale = false; // false: add `amount` ticks (-999..999); true: `amount` percent (10..400)
    int amount = 0;
    std::string Check() const;
    uint32_t Apply(uint32_t duration) const;
};

// Edits of the events with start <= time < end of one open track; false when
// nothing changes. `span` is the edit range's (the fade runs over it);
// `random` is the program's generator.
bool MakeValueModifyEdit(const CTrack& track, uint32_t start, uint32_t end, uint32_t span,
                         const ValueModify& tool, const ToolRandom& random, CTrackEdit& edit);
bool MakeValueExpandEdit(const CTrack& track, uint32_t start, uint32_t end, const ValueExpand& tool,
                         CTrackEdit& edit);
bool MakeDurationEdit(const CTrack& track, uint32_t start, uint32_t end, const DurationAdjust& tool,
                      CTrackEdit& edit);
