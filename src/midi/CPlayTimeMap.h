#pragma once

#include <cstdint>
#include <vector>

// Song ticks and clock microseconds of one playback, both ways: the tempo
// segments the player runs through, each starting when its tempo event was
// due. Forward it is the player's own formula (CPlayer::DueMicros), so a tick
// maps to exactly the microsecond the player sends it at; TickAt is its
// inverse, rounding to the nearest tick, for placing what arrives during the
// playback (recording) and for the metronome's clicks.
//
// Built on the owner's thread at Start and read-only afterwards, so any
// thread may read it while the playback runs.
class CPlayTimeMap {
public:
    struct Tempo {
        uint32_t time = 0;         // play-list ticks
        uint32_t usPerQuarter = 0; // 0: ignored, as the player ignores it
    };

    CPlayTimeMap() = default;
    // `tempos` in play-list order; play-list time 0 is due at `startClock`;
    // song tick = play-list time + `timeOffset` (modulo 2^32, as the player
    // maps them); `startTick`: the song tick playback starts at.
    CPlayTimeMap(const std::vector<Tempo>& tempos, int64_t startClock, uint16_t ticksPerQuarter,
                 uint32_t timeOffset, uint32_t startTick);

    // Clock (µs) at which song tick `tick` (at or after the start tick) is due.
    int64_t DueOfTick(uint32_t tick) const;
    // The nearest song tick to clock `stamp` (µs); never before the start tick
    // (what comes during a count-in lands on the start), never past 2^32 - 1.
    uint32_t TickAt(int64_t stamp) const;
    // Microseconds per quarter note in force at song tick `tick`.
    uint32_t TempoAtTick(uint32_t tick) const;
    uint32_t GetStartTick() const { return m_startTick; }
    int64_t GetStartDue() const { return DueOfTick(m_startTick); }
    uint16_t GetTicksPerQuarter() const { return m_ticksPerQuarter; }

private:
    struct Segment {
        uint32_t time = 0; // play-list ticks
        int64_t clock = 0; // µs, when `time` is due
        uint32_t usPerQuarter = 500'000;
    };
    const Segment& SegmentAtTime(uint32_t time) const;

    std::vector<Segment> m_segments{Segment{}};
    uint16_t m_ticksPerQuarter = 480;
    uint32_t m_timeOffset = 0;
    uint32_t m_startTick = 0;
};
