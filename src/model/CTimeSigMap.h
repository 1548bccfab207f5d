#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// One time signature: where it starts and the four data bytes of an SMF Time
// Signature meta event.
struct TimeSigEntry {
    uint32_t tick = 0;   // always on a measure boundary of the entry before it
    int32_t measure = 0; // number of the measure starting at `tick`, from 0
    uint8_t numerator = 4;
    uint8_t denominatorPower = 2; // the beat is a whole note / 2^power
    uint8_t clocksPerClick = 24;
    uint8_t thirtySecondsPerQuarter = 8;

    bool operator==(const TimeSigEntry&) const = default;
};

// A time as measure (from 0), beat (from 0) and tick within the beat.
struct MeasureTime {
    int32_t measure = 0;
    int32_t beat = 0;
    uint32_t tick = 0;
    uint32_t beatLength = 0; // ticks per beat of the signature that applied
};

// The song's time signatures in ascending order of tick and measure, and the
// conversions between ticks and measure/beat/tick. Never empty.
class CTimeSigMap {
public:
    static constexpr TimeSigEntry kDefaultEntry{0, 0, 4, 2, 24, 8};

    CTimeSigMap();

    uint16_t GetTicksPerQuarter() const { return m_ticksPerQuarter; }
    void SetTicksPerQuarter(uint16_t ticks) { m_ticksPerQuarter = ticks; }

    // Ticks per beat of an entry; at least 1, so that no division by 0 occurs
    // even for odd time bases.
    uint32_t BeatLength(const TimeSigEntry& e) const;
    uint64_t MeasureLength(const TimeSigEntry& e) const;

    MeasureTime TickToMeasure(uint32_t tick) const;
    int32_t TickToMeasureNumber(uint32_t tick) const { return TickToMeasure(tick).measure; }
    // False when the time lies before 0 or after the last tick (2^32 - 1).
    bool TryMeasureToTick(int64_t measure, int64_t beat, int64_t tick, uint32_t& out) const;
    // As above, clamped to 0 .. 2^32 - 1.
    uint32_t MeasureToTick(int64_t measure, int64_t beat = 0, int64_t tick = 0) const;

    std::string FormatTime(uint32_t tick) const;
    // Parses "m/b/t" (fields from the right; omitted fields keep the base's).
    // True and the new tick in `baseTick`, or false with `baseTick` unchanged.
    bool ParseTime(std::string_view text, uint32_t& baseTick) const;

    // Keyed by tick (flag set) or measure (flag clear). Returns the entry's index,
    // or -1 for an entry with numerator 0, which never enters the map.
    int SetEntry(const TimeSigEntry& entry, bool byTick);
    void RemoveEntry(std::size_t index);
    // Entries before `from` are taken as already consistent, so that adding
    // signatures one by one (as a file is read) stays linear overall.
    void Recompute(bool ticksAreMaster, std::size_t from = 0);
    TimeSigEntry GetEntryAtMeasure(int32_t measure) const;
    const TimeSigEntry& GetEntryAtTick(uint32_t tick) const;
    void Reset();

    std::size_t GetCount() const { return m_entries.size(); }
    const TimeSigEntry& GetEntry(std::size_t i) const { return m_entries[i]; }
    const std::vector<TimeSigEntry>& GetEntries() const { return m_entries; }
    // Replaces all entries (used when deleting measures); an empty list or one
    // with a zero numerator is refused.
    bool SetEntries(std::vector<TimeSigEntry> entries);

private:
    std::vector<TimeSigEntry> m_entries;
    uint16_t m_ticksPerQuarter = 480;
};
