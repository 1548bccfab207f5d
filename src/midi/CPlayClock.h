#pragma once

#include <cstdint>
#include <functional>

// Time source and one-shot timers of a player. Times are microseconds of a
// monotonic clock; timers are set at absolute due times.
class CPlayClock {
public:
    // Runs on the clock's timer thread.
    using Callback = std::function<void()>;

    virtual ~CPlayClock() = default;
    virtual int64_t NowMicros() const = 0;
    // Runs `callback` once, on the timer thread, when the clock has reached
    // `due` (at once when it already has). False when the clock is closed.
    // Callable from any thread, including from a callback.
    virtual bool SetTimer(int64_t due, Callback callback) = 0;
    // Drops every pending timer and waits until a callback that is running has
    // returned; afterwards no callback runs and SetTimer fails. Must not be
    // called from a callback.
    virtual void Close() = 0;
    // The real-time priority the timer thread runs at; 0: normal scheduling
    // (real-time priority refused); -1: not a clock of real time.
    virtual int GetRealtimePriority() const { return -1; }
    // True when that priority is round-robin (SCHED_RR, what rtkit grants)
    // rather than SCHED_FIFO.
    virtual bool IsRoundRobin() const { return false; }
};
