/*
 * Implements index-based editing and binary time searches on the event vector. The searches need
 * the events sorted by time. Out-of-range indexes are clipped or padded rather than rejected.
 */
#include "model/CEventArray.h"

#include <algorithm>

void CEventArray::InsertAt(std::size_t i, const CMidiEvent& e) {
    // An index at or past the end pads with default, all-zero events up to i, so the new event
    // lands exactly at i.
    if (i >= m_events.size()) {
        m_events.resize(i);
        m_events.push_back(e);
    } else {
        m_events.insert(m_events.begin() + static_cast<std::ptrdiff_t>(i), e);
    }
}

void CEventArray::RemoveAt(std::size_t first, std::size_t count) {
    // A start past the end does nothing, and count is clipped to the events that exist.
    if (first >= m_events.size())
        return;
    count = std::min(count, m_events.size() - first);
    const auto b = m_events.begin() + static_cast<std::ptrdiff_t>(first);
    m_events.erase(b, b + static_cast<std::ptrdiff_t>(count));
}

void CEventArray::Replace(std::size_t first, std::size_t count, std::span<const CMidiEvent> with) {
    // Both values are clipped, so a first past the end appends `with` at the end.
    first = std::min(first, m_events.size());
    count = std::min(count, m_events.size() - first);
    const auto at = m_events.begin() + static_cast<std::ptrdiff_t>(first);
    const std::size_t common = std::min(count, with.size());
    // Overwrites the overlapping part in place, then erases the surplus old events or inserts the
    // rest of `with`.
    std::copy_n(with.begin(), common, at);
    if (count > with.size())
        m_events.erase(at + static_cast<std::ptrdiff_t>(common),
                       at + static_cast<std::ptrdiff_t>(count));
    else if (with.size() > count)
        m_events.insert(at + static_cast<std::ptrdiff_t>(common),
                        with.begin() + static_cast<std::ptrdiff_t>(common), with.end());
}

std::size_t CEventArray::UpperBound(uint32_t time) const {
    return static_cast<std::size_t>(
        std::upper_bound(m_events.begin(), m_events.end(), time,
                         [](uint32_t t, const CMidiEvent& e) { return t < e.time; }) -
        m_events.begin());
}

std::size_t CEventArray::LowerBound(uint32_t time) const {
    return static_cast<std::size_t>(
        std::lower_bound(m_events.begin(), m_events.end(), time,
                         [](const CMidiEvent& e, uint32_t t) { return e.time < t; }) -
        m_events.begin());
}
