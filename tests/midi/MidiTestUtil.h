#pragma once

#include "midi/CPlayClock.h"
#include "midi/backend/CVirtualBackend.h"
#include "model/CMidiEvent.h"
#include "model/CSong.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace miditest {

// A clock that moves only when the test says so. Timers run on the test's
// thread inside AdvanceTo/RunLate.
class CManualPlayClock : public CPlayClock {
public:
    explicit CManualPlayClock(int64_t& now) : m_now(now) {}
    int64_t NowMicros() const override { return m_now; }
    bool SetTimer(int64_t due, Callback callback) override {
        if (m_closed)
            return false;
        m_timers.push_back({due, m_order++, std::move(callback)});
        return true;
    }
    void Close() override {
        m_closed = true;
        m_timers.clear();
    }

    // Runs the timers due up to `t` in due order, each exactly on time, and
    // leaves the clock at `t`.
    void AdvanceTo(int64_t t) {
        while (RunOne(t, false)) {
        }
        m_now = std::max(m_now, t);
    }
    // Moves the clock to `t` first, so that every timer due by then runs late.
    void RunLate(int64_t t) {
        m_now = std::max(m_now, t);
        while (RunOne(t, true)) {
        }
    }
    std::size_t GetPendingCount() const { return m_timers.size(); }
    // As a real clock whose timer thread got this priority (0: normal).
    void SetRealtimePriority(int priority) { m_priority = priority; }
    int GetRealtimePriority() const override { return m_priority; }
    int64_t GetNextDue() const {
        int64_t best = INT64_MAX;
        for (const auto& t : m_timers)
            best = std::min(best, t.due);
        return best;
    }

private:
    struct Timer {
        int64_t due;
        uint64_t order;
        Callback callback;
    };
    bool RunOne(int64_t limit, bool late) {
        auto it =
            std::min_element(m_timers.begin(), m_timers.end(), [](const Timer& a, const Timer& b) {
                return a.due != b.due ? a.due < b.due : a.order < b.order;
            });
        if (it == m_timers.end() || it->due > limit)
            return false;
        if (!late)
            m_now = std::max(m_now, it->due);
        Callback cb = std::move(it->callback);
        m_timers.erase(it);
        cb();
        return true;
    }

    int64_t& m_now;
    int m_priority = -1;
    std::vector<Timer> m_timers;
    uint64_t m_order = 0;
    bool m_closed = false;
};

// Every MIDI test runs against the virtual system, stamped by `now`.
class VirtualMidiTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("ZAV_MIDI_BACKEND", "virtual", 1);
        Virtual().Reset();
        Virtual().SetTimeSource([this] { return now; });
    }
    void TearDown() override { Virtual().Reset(); }

    static CVirtualBackend& Virtual() { return CVirtualBackend::Instance(); }
    static std::vector<VirtualMidiMessage> Sent(const std::string& device = "Virtual Out 1") {
        return Virtual().GetMessages(device);
    }

    int64_t now = 1'000'000;
};

inline std::vector<uint8_t> Bytes(std::initializer_list<int> values) {
    std::vector<uint8_t> out;
    for (int v : values)
        out.push_back(static_cast<uint8_t>(v));
    return out;
}

inline CMidiEvent Tempo(CSong& song, uint32_t time, uint32_t usPerQuarter) {
    CMidiEvent e;
    e.Init(0x51, song);
    e.time = time;
    const uint8_t b[3] = {static_cast<uint8_t>(usPerQuarter >> 16),
                          static_cast<uint8_t>(usPerQuarter >> 8),
                          static_cast<uint8_t>(usPerQuarter)};
    e.SetData(b, song);
    return e;
}

// A system-exclusive event, or another F1..FE event stored with its data bytes.
inline CMidiEvent Sysex(CSong& song, uint32_t time, std::vector<uint8_t> data,
                        uint8_t status = 0xF0) {
    CMidiEvent e;
    e.Init(0xF0, song);
    e.status = status;
    e.time = time;
    e.SetData(data, song);
    return e;
}

inline CMidiEvent Short(uint32_t time, int status, int data1, int data2 = 0) {
    CMidiEvent e;
    e.time = time;
    e.status = static_cast<uint8_t>(status);
    e.data1 = static_cast<uint8_t>(data1);
    e.data2 = static_cast<uint8_t>(data2);
    return e;
}

} // namespace miditest
