#pragma once

#include <algorithm>
#include <cstdint>

// The time of an ALSA sequencer queue against the player's steady clock, and
// the queue time each output message is scheduled at. The queue runs on the
// kernel's timer from when it was started, so the two clocks differ by an
// offset that is measured when the queue starts and again now and then.
class CAlsaQueueClock {
public:
    // A reading of both clocks taken together (steady: the middle of the
    // readings around the queue's). The kernel reads a queue's time as that
    // of its timer's last wake-up plus the time since, so a reading lags when
    // the timer woke late and never leads; and the queue's timer runs on the
    // steady clock's own source. So the smallest offset seen is the truest: a
    // later reading lowers it, or raises it by no more than a drift of
    // 100 ppm since the last one.
    void Sync(int64_t steadyMicros, int64_t queueMicros) {
        const int64_t offset = steadyMicros - queueMicros;
        if (!m_synced)
            m_offset = offset;
        else
            m_offset = std::min(offset, m_offset + std::max<int64_t>(0, steadyMicros - m_lastSync) /
                                                       10'000);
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
