/*
 * Keeps the song's time signatures in a vector in ascending order and converts between absolute
 * ticks and measure/beat/tick times. A lookup by tick binary-searches for the last entry starting
 * at or before the tick. A lookup by measure scans forward. Both then count whole beats and
 * measures from that entry's start. Conversions toward ticks use 128-bit arithmetic, so results
 * outside the 32-bit tick range are refused or clamped. After SetEntry or RemoveEntry, Recompute
 * realigns the later entries so that each starts on a measure boundary of the one before it.
 */
#include "model/CTimeSigMap.h"

#include <algorithm>
#include <cstdio>
#include <limits>

namespace {
// Numerator 4 over 2^2, starting at tick 0 and measure 0. It is used when no entry starts at or
// before the asked time, and as the signature before the first entry in Recompute.
constexpr TimeSigEntry kFallback{0, 0, 4, 2, 24, 8};
// The last tick, 2^32 - 1, held as 64-bit so comparisons against wider intermediate results do not
// truncate.
constexpr uint64_t kMaxTick = std::numeric_limits<uint32_t>::max();
} // namespace

CTimeSigMap::CTimeSigMap() {
    Reset();
}

void CTimeSigMap::Reset() {
    // One default entry restores the rule that the map is never empty.
    m_entries.assign(1, kDefaultEntry);
}

uint32_t CTimeSigMap::BeatLength(const TimeSigEntry& e) const {
    const uint32_t whole = 4u * m_ticksPerQuarter;
    // Example: 480 ticks per quarter and power 3 give 1920 >> 3 = 240. A power of 32 or more would
    // be an undefined shift, so it yields 0. A result of 0 (also from a tiny time base with a
    // large power) becomes 1.
    const uint32_t b = e.denominatorPower >= 32 ? 0 : (whole >> e.denominatorPower);
    return b == 0 ? 1 : b;
}

uint64_t CTimeSigMap::MeasureLength(const TimeSigEntry& e) const {
    // A numerator of 0 counts as 1. Example: 7 with power 3 at 480 ticks per quarter gives 240 * 7
    // = 1680 ticks.
    return static_cast<uint64_t>(BeatLength(e)) * (e.numerator == 0 ? 1 : e.numerator);
}

const TimeSigEntry& CTimeSigMap::GetEntryAtTick(uint32_t tick) const {
    // Entries ascend by tick: the last one not after `tick`.
    auto it = std::upper_bound(m_entries.begin(), m_entries.end(), tick,
                               [](uint32_t t, const TimeSigEntry& e) { return t < e.tick; });
    // A tick before the first entry's start gets the fallback instead of a step before begin().
    return it == m_entries.begin() ? kFallback : *(it - 1);
}

MeasureTime CTimeSigMap::TickToMeasure(uint32_t tick) const {
    const TimeSigEntry& e = GetEntryAtTick(tick);
    const uint32_t b = BeatLength(e);
    const uint32_t num = e.numerator == 0 ? 1 : e.numerator;
    // Splits the offset into tick within the beat, whole beats, beat within the measure and whole
    // measures. Example: 480 ticks per quarter, a 3/4 entry at tick 1920 / measure 1, tick 5000:
    // rel 3080, tick 200, beats 6, beat 0, measure 2 + 1 = 3.
    const uint32_t rel = tick - e.tick;
    MeasureTime r;
    r.beatLength = b;
    r.tick = rel % b;
    const uint32_t beats = (rel - r.tick) / b;
    r.beat = static_cast<int32_t>(beats % num);
    r.measure = static_cast<int32_t>((beats - static_cast<uint32_t>(r.beat)) / num) + e.measure;
    return r;
}

namespace {
// Measures, beats and ticks of any size fit in 128 bits, so results outside
// 0 .. 2^32 - 1 are seen instead of wrapping.
__int128 ExactTick(const CTimeSigMap& map, const std::vector<TimeSigEntry>& entries,
                   int64_t measure, int64_t beat, int64_t tick) {
    // Linear scan for the last entry whose measure is not after the asked one. A measure before
    // every entry keeps the fallback.
    const TimeSigEntry* e = &kFallback;
    for (const auto& entry : entries) {
        if (entry.measure > measure)
            break;
        e = &entry;
    }
    const __int128 b = map.BeatLength(*e);
    const __int128 num = e->numerator == 0 ? 1 : e->numerator;
    // Beat and tick are not bounded by the signature; they simply add on. Example: 4/4 from tick 0
    // at 480, measure 2, beat 1, tick 10 gives 10 + 480 * (1 + 2 * 4) = 4330.
    return static_cast<__int128>(tick) +
           b * (beat + (static_cast<__int128>(measure) - e->measure) * num) + e->tick;
}
} // namespace

bool CTimeSigMap::TryMeasureToTick(int64_t measure, int64_t beat, int64_t tick,
                                   uint32_t& out) const {
    const __int128 t = ExactTick(*this, m_entries, measure, beat, tick);
    // Out of range: `out` is left untouched.
    if (t < 0 || t > static_cast<__int128>(kMaxTick))
        return false;
    out = static_cast<uint32_t>(t);
    return true;
}

uint32_t CTimeSigMap::MeasureToTick(int64_t measure, int64_t beat, int64_t tick) const {
    const __int128 t = ExactTick(*this, m_entries, measure, beat, tick);
    if (t < 0)
        return 0;
    return t > static_cast<__int128>(kMaxTick) ? static_cast<uint32_t>(kMaxTick)
                                               : static_cast<uint32_t>(t);
}

std::string CTimeSigMap::FormatTime(uint32_t tick) const {
    const MeasureTime mt = TickToMeasure(tick);
    char buf[48];
    // The beat is shown from 1 while the measure and tick stay from 0, so tick 0 reads "0/1/0".
    std::snprintf(buf, sizeof buf, "%d/%d/%u", mt.measure, mt.beat + 1, mt.tick);
    return buf;
}

bool CTimeSigMap::ParseTime(std::string_view text, uint32_t& baseTick) const {
    // Empty text is a success that keeps `baseTick` as it is.
    if (text.empty())
        return true;
    const MeasureTime base = TickToMeasure(baseTick);
    // fields[0] is the tick, [1] the beat, [2] the measure.
    int64_t values[3] = {0, 0, 0};
    bool present[3] = {false, false, false};
    int field = 0;
    int64_t place = 1;
    bool placeOverflow = false;
    constexpr int64_t kLimit = 0xFFFFFFFFLL; // any larger field is no valid time
    // Scans from the right, so the last field typed is the tick. Example: "5//" sets measure 5 and
    // keeps the base's beat and tick.
    for (std::size_t i = text.size(); i-- > 0;) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            const int d = c - '0';
            // Zero digits add nothing, so leading zeros past the overflow point are still
            // accepted; only a nonzero digit there fails.
            if (d != 0) {
                if (placeOverflow)
                    return false;
                values[field] += d * place;
                if (values[field] > kLimit)
                    return false;
            }
            present[field] = true;
            // `place` stops growing past the limit so the int64 never overflows; the flag
            // remembers it.
            if (place > kLimit)
                placeOverflow = true;
            else
                place *= 10;
        } else if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f') {
            // Whitespace is skipped without resetting the place, so "1 2" reads as 12.
            continue;
        } else if (c == '/' || c == '|') {
            if (++field > 2)
                return false;
            place = 1;
            placeOverflow = false;
        } else {
            return false;
        }
    }
    int64_t tick = present[0] ? values[0] : base.tick;
    int64_t beat = base.beat;
    // A beat of 0 counts as absent because beats are typed from 1. A tick or measure of 0 is taken
    // as given.
    if (present[1] && values[1] != 0)
        beat = values[1] - 1;
    int64_t measure = present[2] ? values[2] : base.measure;
    uint32_t out = 0;
    if (!TryMeasureToTick(measure, beat, tick, out))
        return false;
    baseTick = out;
    return true;
}

int CTimeSigMap::SetEntry(const TimeSigEntry& entry, bool byTick) {
    if (entry.numerator == 0)
        return -1;
    auto key = [byTick](const TimeSigEntry& e) -> int64_t {
        return byTick ? static_cast<int64_t>(e.tick) : static_cast<int64_t>(e.measure);
    };
    const int64_t k = key(entry);
    // Fast path for entries that arrive in key order, as when a file is read.
    if (!m_entries.empty() && key(m_entries.back()) < k) {
        m_entries.push_back(entry);
        return static_cast<int>(m_entries.size() - 1);
    }
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        // The same key replaces the entry. The other key and later entries are not adjusted here;
        // Recompute does that.
        if (key(m_entries[i]) == k) {
            m_entries[i] = entry;
            return static_cast<int>(i);
        }
        if (key(m_entries[i]) > k) {
            m_entries.insert(m_entries.begin() + static_cast<std::ptrdiff_t>(i), entry);
            return static_cast<int>(i);
        }
    }
    // Reached only for an empty map: otherwise the last key is at least `k` and the loop returns.
    m_entries.push_back(entry);
    return static_cast<int>(m_entries.size() - 1);
}

void CTimeSigMap::RemoveEntry(std::size_t index) {
    if (index >= m_entries.size())
        return;
    m_entries.erase(m_entries.begin() + static_cast<std::ptrdiff_t>(index));
    // Removing the only entry leaves the default entry in its place.
    if (m_entries.empty())
        Reset();
}

void CTimeSigMap::Recompute(bool ticksAreMaster, std::size_t from) {
    // Nothing to realign with a single entry or a start past the end.
    if (m_entries.size() <= 1 || from >= m_entries.size())
        return;
    TimeSigEntry q = from == 0 ? kFallback : m_entries[from - 1];
    for (std::size_t i = from; i < m_entries.size(); ++i) {
        TimeSigEntry& p = m_entries[i];
        const uint64_t len = MeasureLength(q);
        if (ticksAreMaster) {
            const uint64_t d = p.tick >= q.tick ? p.tick - q.tick : 0;
            // Example: previous entry 4/4 at tick 0 at 480 (length 1920), this tick 5000: d =
            // 5000, tick 3840, measure 2. A tick before the previous one gives d = 0 and lands on
            // it.
            p.tick = static_cast<uint32_t>(q.tick + d - d % len);
            p.measure = static_cast<int32_t>(std::min<int64_t>(
                static_cast<int64_t>(d / len) + q.measure, std::numeric_limits<int32_t>::max()));
            // A signature moved back onto the start of the one before it
            // replaces that one: two signatures cannot start one measure.
            if (i > 0 && m_entries[i - 1].tick == p.tick) {
                m_entries.erase(m_entries.begin() + static_cast<std::ptrdiff_t>(i - 1));
                // Step back so the next entry is measured against the merged one.
                --i;
            }
        } else {
            const int64_t dm = std::max<int64_t>(0, static_cast<int64_t>(p.measure) - q.measure);
            // A measure before the previous entry counts as 0 measures after it. The tick is
            // clamped to the last tick.
            const __int128 t = static_cast<__int128>(q.tick) + static_cast<__int128>(len) * dm;
            p.tick = t > static_cast<__int128>(kMaxTick) ? static_cast<uint32_t>(kMaxTick)
                                                         : static_cast<uint32_t>(t);
        }
        q = m_entries[i];
    }
}

TimeSigEntry CTimeSigMap::GetEntryAtMeasure(int32_t measure) const {
    // A measure before every entry gets numerator 4, power 2 and zero clock bytes, unlike the
    // fallback.
    TimeSigEntry r{0, 0, 4, 2, 0, 0};
    for (const auto& e : m_entries) {
        if (e.measure > measure)
            break;
        r = e;
    }
    return r;
}

bool CTimeSigMap::SetEntries(std::vector<TimeSigEntry> entries) {
    if (entries.empty())
        return false;
    for (const auto& e : entries)
        if (e.numerator == 0)
            return false;
    m_entries = std::move(entries);
    return true;
}
