#pragma once

#include <algorithm>
#include <cstdint>

// The time of an ALSA sequencer queue against the player's steady clock, and
// the queue time each output message is scheduled at. The queue runs on the
// kernel's timer from when it was started, so the two clocks differ by an
// offset that is measured when the queue starts and again now and then (the
// timers may drift apart by a few parts per million).
class CAlsaQueueClock {
public:
    // A reading of both clocks taken together (steady: the middle of the
    // readings around the queue's).
    void Sync(int64_t steadyMicros, int64_t queueMicros) {
        m_offset = steadyMicros - queueMicros;
        m_lastSync = steadyMicros;
        m_synced = true;
    }
    bool IsSynced() const { return m_synced; }
    // True when the last reading is older than a second.
    bool WantsSync(int64_t now) const { return !m_synced || now - m_lastSync >= 1'000'000; }

    int64_t ToQueue(int64_t steadyMicros) const { return steadyMicros - m_offset; }
    int64_t ToSteady(int64_t queueMicros) const { return queueMicros + m_offset; }

    // The queue time of a message due at `due` (steady µs; 0: now) sent at
    // `now`. Never before one scheduled earlier: a message sent now after
    // others sent ahead (the reset at stop after the last notes) goes after
    // them, not in front. A due time seconds away is no time of the steady
    // clock and plays now.
    int64_t Schedule(int64_t due, int64_t now) {
        if (due <= 0 || due > now + 2'000'000)
            due = now;
        m_last = std::max(m_last, ToQueue(std::max(due, now)));
        return m_last;
    }

private:
    int64_t m_offset = 0;
    int64_t m_lastSync = 0;
    int64_t m_last = 0;
    bool m_synced = false;
};
