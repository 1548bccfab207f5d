/*
 * Reading helpers for the piano roll over a time-ordered event span, in which a note event's value
 * holds its length. LowerBound is a binary search on time. Collect uses it with MaxLength so its
 * scan starts only as far back as the longest note could reach. CollectLane uses it to find both
 * the value in force before a view and the lane events inside it.
 */
#include "roll/RollNotes.h"

#include <algorithm>

namespace RollNotes {

uint32_t MaxLength(std::span<const CMidiEvent> events) {
    uint32_t longest = 0;
    for (const CMidiEvent& e : events)
        if (IsNote(e))
            longest = std::max(longest, e.value);
    return longest;
}

std::size_t LowerBound(std::span<const CMidiEvent> events, uint32_t tick) {
    const auto it = std::partition_point(events.begin(), events.end(),
                                         [tick](const CMidiEvent& e) { return e.time < tick; });
    return static_cast<std::size_t>(it - events.begin());
}

void Collect(std::span<const CMidiEvent> events, uint32_t from, uint32_t to, uint32_t maxLength,
             std::vector<Note>& out) {
    out.clear();
    // Starting from 1000 with a longest note of 300, the scan begins at 700: any earlier note ends
    // by 1000 and so cannot sound in the range.
    const uint32_t back = from > maxLength ? from - maxLength : 0;
    for (std::size_t i = LowerBound(events, back); i < events.size(); ++i) {
        const CMidiEvent& e = events[i];
        if (e.time >= to)
            break;
        if (!IsNote(e))
            continue;
        const uint64_t end = uint64_t{e.time} + e.value;
        if (end > from || (e.value == 0 && e.time >= from))
            out.push_back({i, e.time, e.value, e.data1, e.data2});
    }
}

void CollectLane(std::span<const CMidiEvent> events, const LaneSubject& subject, uint32_t from,
                 uint32_t to, std::vector<LanePoint>& out) {
    out.clear();
    const std::size_t first = LowerBound(events, from);
    // The value in force at the left edge: the last event before it. A lane
    // event far back costs a walk, but only over events before the view.
    for (std::size_t i = first; i-- > 0;) {
        if (subject.Matches(events[i])) {
            out.push_back({i, events[i].time, subject.ValueOf(events[i])});
            break;
        }
    }
    for (std::size_t i = first; i < events.size() && events[i].time < to; ++i)
        if (subject.Matches(events[i]))
            out.push_back({i, events[i].time, subject.ValueOf(events[i])});
}

} // namespace RollNotes
