#include "midi/CSteadyPlayClock.h"

#include "midi/RealtimeKit.h"
#include "util/Tr.h"

#include <algorithm>
#include <chrono>

#include <pthread.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/resource.h>

namespace {

using Clock = std::chrono::steady_clock;

Clock::time_point ToTimePoint(int64_t micros) {
    return Clock::time_point(
        std::chrono::duration_cast<Clock::duration>(std::chrono::microseconds(micros)));
}

// Best effort: a desktop without real-time rights simply keeps normal
// scheduling. Returns the real-time priority got, 0 for none.
int TuneTimerThread() {
    prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
    // Above a JACK client's process thread (5 with the default server
    // priority), which the spins before each due time may then preempt.
    int wanted = std::min(10, sched_get_priority_max(SCHED_FIFO));
    for (int attempt = 0; attempt < 2 && wanted > 0; ++attempt) {
        sched_param param{};
        param.sched_priority = wanted;
        if (pthread_setschedparam(pthread_self(), SCHED_FIFO, &param) == 0)
            return wanted;
        // A user allowed a lower real-time priority (limits.conf rtprio) gets that.
        rlimit limit{};
        if (getrlimit(RLIMIT_RTPRIO, &limit) != 0 || limit.rlim_cur == 0 ||
            static_cast<int>(limit.rlim_cur) >= wanted)
            break;
        wanted = static_cast<int>(limit.rlim_cur);
    }
    // A desktop session usually grants it through rtkit instead.
    return RequestRealtimeFromRtkit(std::min(10, sched_get_priority_max(SCHED_FIFO)));
}

void CpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

} // namespace

CSteadyPlayClock::CSteadyPlayClock(int64_t spinMicros) : m_spin(std::max<int64_t>(0, spinMicros)) {
    // Timers are set and taken while playing: no allocation on the way.
    m_timers.reserve(64);
    m_thread = std::thread([this] { Run(); });
    // The priority is known (for the caller to tell) before playback starts.
    while (m_priority.load() < 0)
        std::this_thread::yield();
}

std::string CSteadyPlayClock::DescribePriority(int priority, bool roundRobin) {
    if (priority > 0)
        return TrArgs(Tr("CSteadyPlayClock", "演奏スレッドはリアルタイム優先度 (%1 %2) で動いています"),
                      {roundRobin ? "SCHED_RR" : "SCHED_FIFO", std::to_string(priority)});
    return Tr("CSteadyPlayClock",
              "演奏スレッドは通常の優先度で動いています (リアルタイム優先度を使えません)");
}

CSteadyPlayClock::~CSteadyPlayClock() {
    Close();
}

int64_t CSteadyPlayClock::Now() {
    return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now().time_since_epoch())
        .count();
}

bool CSteadyPlayClock::SetTimer(int64_t due, Callback callback) {
    {
        std::lock_guard lock(m_mutex);
        if (m_closed)
            return false;
        m_timers.push_back({due, m_order++, std::move(callback)});
        std::push_heap(m_timers.begin(), m_timers.end(), Later());
    }
    m_wake.notify_one();
    return true;
}

void CSteadyPlayClock::Close() {
    {
        std::lock_guard lock(m_mutex);
        if (m_closed && !m_thread.joinable())
            return;
        m_closed = true;
        m_closing = true;
        m_timers.clear();
    }
    m_wake.notify_one();
    // Joining waits for a callback that is running right now.
    if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id())
        m_thread.join();
}

void CSteadyPlayClock::Run() {
    const int priority = TuneTimerThread();
    m_roundRobin.store((sched_getscheduler(0) & ~SCHED_RESET_ON_FORK) == SCHED_RR);
    m_priority.store(priority);
    std::unique_lock lock(m_mutex);
    while (!m_closed) {
        if (m_timers.empty()) {
            m_wake.wait(lock);
            continue;
        }
        // Peek, wait, then look again: a timer set meanwhile may be earlier,
        // and a wake-up may come early.
        const int64_t due = m_timers.front().due;
        const int64_t now = Now();
        if (now < due - m_spin) {
            m_wake.wait_until(lock, ToTimePoint(due - m_spin));
            continue;
        }
        if (now < due) {
            lock.unlock();
            // Without yielding: at normal priority a yield hands the core to
            // any busy process for its whole slice, milliseconds past the due time.
            while (Now() < due && !m_closing.load(std::memory_order_relaxed))
                CpuRelax();
            lock.lock();
            continue;
        }
        std::pop_heap(m_timers.begin(), m_timers.end(), Later());
        Callback callback = std::move(m_timers.back().callback);
        m_timers.pop_back();
        lock.unlock();
        callback();
        lock.lock();
    }
    ForgetRealtimeThread();
}
