#include "midi/CPlayTimeMap.h"

#include "midi/CPlayer.h"

#include <algorithm>
#include <limits>

CPlayTimeMap::CPlayTimeMap(const std::vector<Tempo>& tempos, int64_t startClock,
                           uint16_t ticksPerQuarter, uint32_t timeOffset, uint32_t startTick)
    : m_ticksPerQuarter(std::max<uint16_t>(1, ticksPerQuarter)), m_timeOffset(timeOffset),
      m_startTick(startTick) {
    m_segments.front().clock = startClock;
    for (const Tempo& t : tempos) {
        if (t.usPerQuarter == 0)
            continue;
        const Segment& last = m_segments.back();
        // Exactly as the timer side chains its segments.
        const int64_t due =
            CPlayer::DueMicros(t.time, last.time, last.clock, last.usPerQuarter, m_ticksPerQuarter);
        m_segments.push_back({t.time, due, t.usPerQuarter});
    }
}

const CPlayTimeMap::Segment& CPlayTimeMap::SegmentAtTime(uint32_t time) const {
    const auto it = std::upper_bound(m_segments.begin(), m_segments.end(), time,
                                     [](uint32_t t, const Segment& s) { return t < s.time; });
    return *std::prev(it); // the first segment starts at 0
}

int64_t CPlayTimeMap::DueOfTick(uint32_t tick) const {
    const uint32_t time = tick - m_timeOffset;
    const Segment& s = SegmentAtTime(time);
    return CPlayer::DueMicros(time, s.time, s.clock, s.usPerQuarter, m_ticksPerQuarter);
}

uint32_t CPlayTimeMap::TempoAtTick(uint32_t tick) const {
    return SegmentAtTime(tick - m_timeOffset).usPerQuarter;
}

uint32_t CPlayTimeMap::TickAt(int64_t stamp) const {
    const int64_t startDue = GetStartDue();
    if (stamp <= startDue)
        return m_startTick;
    // The last segment that had begun by then (of several at one clock, the latest).
    const auto it = std::upper_bound(m_segments.begin(), m_segments.end(), stamp,
                                     [](int64_t c, const Segment& s) { return c < s.clock; });
    const Segment& s = *std::prev(it);
    const uint64_t us = s.usPerQuarter;
    const uint64_t elapsed = static_cast<uint64_t>(stamp - s.clock);
    // Rounded to nearest: elapsed × ticks / µs-per-quarter, in 128 bits so
    // that hours at a fine resolution cannot overflow.
    const unsigned __int128 scaled =
        static_cast<unsigned __int128>(elapsed) * m_ticksPerQuarter * 2 + us;
    const unsigned __int128 ticks = scaled / (2 * us);
    // Counted from the start, as play-list times before it (the preroll) do
    // not map to song ticks; past 2^32 - 1 it stops.
    const uint32_t startTime = m_startTick - m_timeOffset;
    const unsigned __int128 time = ticks + s.time;
    if (time <= startTime)
        return m_startTick;
    const unsigned __int128 tick = time - startTime + m_startTick;
    return static_cast<uint32_t>(
        std::min<unsigned __int128>(tick, std::numeric_limits<uint32_t>::max()));
}
