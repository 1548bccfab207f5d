#pragma once

#include "model/CMidiEvent.h"

#include <cstddef>
#include <span>
#include <vector>

// A growable array of events. Grows geometrically (a bounded step would make
// reading a long track quadratic); records added by SetSize are zero-filled.
class CEventArray {
public:
    std::size_t GetSize() const { return m_events.size(); }
    bool IsEmpty() const { return m_events.empty(); }
    void SetSize(std::size_t n) { m_events.resize(n); }
    void Reserve(std::size_t n) { m_events.reserve(n); }
    void Clear() { m_events.clear(); }

    CMidiEvent& operator[](std::size_t i) { return m_events[i]; }
    const CMidiEvent& operator[](std::size_t i) const { return m_events[i]; }
    CMidiEvent* Data() { return m_events.data(); }
    const CMidiEvent* Data() const { return m_events.data(); }

    void Add(const CMidiEvent& e) { m_events.push_back(e); }
    void InsertAt(std::size_t i, const CMidiEvent& e);
    void RemoveAt(std::size_t first, std::size_t count);
    // Replaces `count` events from `first` by `with` (moving the tail once).
    void Replace(std::size_t first, std::size_t count, std::span<const CMidiEvent> with);

    auto begin() { return m_events.begin(); }
    auto end() { return m_events.end(); }
    auto begin() const { return m_events.begin(); }
    auto end() const { return m_events.end(); }

    // Index of the first event whose time is greater than `time`: where an
    // event of that time goes, behind the events that already have it.
    std::size_t UpperBound(uint32_t time) const;
    // Index of the first event whose time is at least `time`.
    std::size_t LowerBound(uint32_t time) const;

private:
    std::vector<CMidiEvent> m_events;
};
