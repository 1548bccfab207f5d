#pragma once

#include "midi/CPlayClock.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// The real clock: std::chrono::steady_clock and one timer thread. The thread
// peeks at the earliest timer, sleeps until an absolute deadline shortly
// before it is due (a wait on CLOCK_MONOTONIC with an absolute time, which a
// timer set meanwhile can cut short), spins the last stretch (at most
// `spinMicros`, without yielding), checks again that it is still the earliest and due, and
// only then takes it off the queue and runs it. The thread asks for
// real-time scheduling (SCHED_FIFO 10, or what RLIMIT_RTPRIO allows, or
// what rtkit grants) and
// fine timer slack, and does without when the system refuses; nothing on it
// allocates once timers are running (room for them is reserved).
class CSteadyPlayClock : public CPlayClock {
public:
    explicit CSteadyPlayClock(int64_t spinMicros = 200);
    ~CSteadyPlayClock() override;
    CSteadyPlayClock(const CSteadyPlayClock&) = delete;
    CSteadyPlayClock& operator=(const CSteadyPlayClock&) = delete;

    int64_t NowMicros() const override { return Now(); }
    bool SetTimer(int64_t due, Callback callback) override;
    void Close() override;
    int GetRealtimePriority() const override { return m_priority.load(); }
    bool IsRoundRobin() const override { return m_roundRobin.load(); }

    // Microseconds of std::chrono::steady_clock (CLOCK_MONOTONIC): the clock
    // of due times and of MIDI input stamps.
    static int64_t Now();
    // Says which priority a timer thread got (for the status bar and
    // `zavtool play --verbose`).
    static std::string DescribePriority(int priority, bool roundRobin);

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
    std::atomic<bool> m_roundRobin{false};
    std::atomic<int> m_priority{-1}; // set by the thread before the constructor returns
    std::thread m_thread;
};
