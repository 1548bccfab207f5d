#pragma once

#include "midi/CPlayClock.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

// The real clock: std::chrono::steady_clock and one timer thread. The thread
// peeks at the earliest timer, sleeps until shortly before it is due, spins
// the last stretch (at most `spinMicros`), checks again that it is still the
// earliest and due, and only then takes it off the queue and runs it. The
// thread asks for real-time scheduling and fine timer slack and does without
// when the system refuses.
class CSteadyPlayClock : public CPlayClock {
public:
    explicit CSteadyPlayClock(int64_t spinMicros = 200);
    ~CSteadyPlayClock() override;
    CSteadyPlayClock(const CSteadyPlayClock&) = delete;
    CSteadyPlayClock& operator=(const CSteadyPlayClock&) = delete;

    int64_t NowMicros() const override { return Now(); }
    bool SetTimer(int64_t due, Callback callback) override;
    void Close() override;

    static int64_t Now();

private:
    struct Timer {
        int64_t due;
        uint64_t order; // equal due times run in the order they were set
        Callback callback;
    };
    struct Later {
        bool operator()(const Timer& a, const Timer& b) const {
            return a.due != b.due ? a.due > b.due : a.order > b.order;
        }
    };

    void Run();

    const int64_t m_spin;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::vector<Timer> m_timers; // a min-heap on (due, order)
    uint64_t m_order = 0;
    bool m_closed = false;
    std::atomic<bool> m_closing{false};
    std::thread m_thread;
};
