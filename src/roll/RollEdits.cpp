/*
 * Computes every piano-roll edit as one replacement of a contiguous run of a time-ordered event
 * list. Each edit function turns its request into removed indices, changes and added events and
 * passes them to Build. Build checks indices, treats a change of time as a removal plus an
 * addition, drops changes that alter nothing, applies the overlap rule and splices the run.
 * ClampMove and ClampResize cut a drag to what Move and Resize accept, CopyNotes feeds Paste with
 * relative times, Line feeds ReplaceLane, and Result::Remap carries old indices through a finished
 * edit.
 */
#include "roll/RollEdits.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <map>

namespace RollEdits {

namespace {

// Kept as uint64_t so that a start plus a length can be compared with the last tick without
// wrapping.
constexpr uint64_t kLastTick = std::numeric_limits<uint32_t>::max();

// Returns the first index whose time is after `tick`; together with RollNotes::LowerBound it
// bounds every event of a tick. The events must be in time order.
std::size_t UpperBound(std::span<const CMidiEvent> events, uint32_t tick) {
    const auto it = std::partition_point(events.begin(), events.end(),
                                         [tick](const CMidiEvent& e) { return e.time <= tick; });
    return static_cast<std::size_t>(it - events.begin());
}

// A note the edit writes, for the overlap rule.
struct Written {
    // Points into Build's `added` vector or `inPlace` map, so shortening a note writes the edit's
    // own event. Build must not grow `added` after taking these pointers.
    CMidiEvent* event;
    uint8_t channel;
};

// Applies the overlap rule to the written notes; false when one must be
// refused. `stays(i)` tells whether event i stays as it is.
template <class Stays>
bool ApplyOverlapRule(std::span<const CMidiEvent> events, uint8_t trackChannel,
                      std::vector<Written>& written, Stays stays, int& shortened) {
    if (written.empty())
        return true;
    // A staying note that still sounds at n.time started no earlier than n.time minus the longest
    // note, so the scan starts there.
    const uint32_t maxLength = RollNotes::MaxLength(events);
    // Each cut starts at the note's own length and only shrinks. Cuts are applied only after every
    // check passes, so a refusal leaves the written notes untouched.
    std::vector<uint32_t> cut(written.size());
    for (std::size_t w = 0; w < written.size(); ++w) {
        const CMidiEvent& n = *written[w].event;
        cut[w] = n.value;
        const uint64_t end = uint64_t{n.time} + n.value;
        const uint32_t back = n.time > maxLength ? n.time - maxLength : 0;
        for (std::size_t i = RollNotes::LowerBound(events, back); i < events.size(); ++i) {
            const CMidiEvent& s = events[i];
            // Nothing past the note's end can overlap it. The test `s.time > n.time` keeps the
            // events at the note's own tick in the check when its length is 0.
            if (s.time >= end && s.time > n.time)
                break;
            // Notes that are removed or changed in place do not stay. Their replacements are among
            // the written notes and meet each other in the second pass.
            if (!RollNotes::IsNote(s) || s.data1 != n.data1 ||
                RollNotes::ChannelOf(s, trackChannel) != written[w].channel || !stays(i))
                continue;
            // A note is refused when a staying note starts at the same tick or still sounds then.
            // A staying note at 100 of length 50 refuses a written note at 120 but not one at 150.
            if (s.time == n.time || (s.time < n.time && uint64_t{s.time} + s.value > n.time))
                return false;
            // A later staying note cuts the written one: a note written at 100 for 80 ticks, with
            // a staying note at 140, is cut to 40.
            if (s.time > n.time)
                cut[w] = std::min(cut[w], s.time - n.time);
        }
    }
    // Among the written notes themselves, key by key in time order.
    std::vector<std::size_t> order(written.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // Sorting by channel, key and time makes each note's next same-key note its neighbour, so
    // comparing neighbours is enough.
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const CMidiEvent& x = *written[a].event;
        const CMidiEvent& y = *written[b].event;
        if (written[a].channel != written[b].channel)
            return written[a].channel < written[b].channel;
        if (x.data1 != y.data1)
            return x.data1 < y.data1;
        return x.time < y.time;
    });
    for (std::size_t k = 0; k + 1 < order.size(); ++k) {
        const Written& p = written[order[k]];
        const Written& q = written[order[k + 1]];
        if (p.channel != q.channel || p.event->data1 != q.event->data1)
            continue;
        if (p.event->time == q.event->time)
            return false;
        const uint32_t room = q.event->time - p.event->time;
        cut[order[k]] = std::min(cut[order[k]], room);
    }
    // A note cut in both passes counts only once in `shortened`.
    for (std::size_t w = 0; w < written.size(); ++w) {
        if (cut[w] < written[w].event->value) {
            written[w].event->value = cut[w];
            ++shortened;
        }
    }
    return true;
}

Result Refused(Refusal why) {
    Result r;
    r.refusal = why;
    return r;
}

// Lets callers pass a raw selection: indices past the end and non-notes are dropped, and the rest
// are sorted and made unique.
std::vector<std::size_t> NotesOnly(std::span<const CMidiEvent> events,
                                   std::span<const std::size_t> notes) {
    std::vector<std::size_t> out;
    out.reserve(notes.size());
    for (std::size_t i : notes)
        if (i < events.size() && RollNotes::IsNote(events[i]))
            out.push_back(i);
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

} // namespace

Result Build(std::span<const CMidiEvent> events, uint8_t trackChannel,
             std::vector<std::size_t> removed, std::vector<Change> changed,
             std::vector<CMidiEvent> added) {
    Result r;
    // All indices are checked before any is used to read `events`. `return r.refusal = ..., r`
    // sets the refusal and then returns r.
    for (std::size_t i : removed)
        if (i >= events.size())
            return r.refusal = Refusal::kOutOfRange, r;
    for (const Change& c : changed)
        if (c.index >= events.size())
            return r.refusal = Refusal::kOutOfRange, r;
    // A change that moves its event in time is a removal and an addition.
    std::map<std::size_t, CMidiEvent> inPlace;
    // A later in-place change of the same index overwrites an earlier one in the map.
    for (Change& c : changed) {
        if (c.event.time == events[c.index].time) {
            inPlace[c.index] = c.event;
        } else {
            removed.push_back(c.index);
            added.push_back(c.event);
        }
    }
    std::sort(removed.begin(), removed.end());
    removed.erase(std::unique(removed.begin(), removed.end()), removed.end());
    for (std::size_t i : removed)
        inPlace.erase(i);
    for (auto it = inPlace.begin(); it != inPlace.end();) {
        const CMidiEvent& before = events[it->first];
        // Compares the whole event byte for byte, so a change equal to the original counts as no
        // change.
        if (std::memcmp(&before, &it->second, sizeof(CMidiEvent)) == 0)
            it = inPlace.erase(it);
        else
            ++it;
    }
    if (removed.empty() && inPlace.empty() && added.empty())
        return r;
    // An added note needs a 7-bit key and an end no later than the last tick.
    for (const CMidiEvent& e : added)
        if (RollNotes::IsNote(e) && (e.data1 > 127 || uint64_t{e.time} + e.value > kLastTick))
            return r.refusal = Refusal::kOutOfRange, r;
    std::stable_sort(added.begin(), added.end(),
                     [](const CMidiEvent& a, const CMidiEvent& b) { return a.time < b.time; });

    // Notes written anew or changed in time, key or length face the overlap
    // rule; a velocity change does not.
    std::vector<Written> written;
    for (CMidiEvent& e : added)
        if (RollNotes::IsNote(e))
            written.push_back({&e, RollNotes::ChannelOf(e, trackChannel)});
    // An in-place change keeps its time, so only a new key, length or channel makes it a written
    // note. Map nodes do not move, so the pointers stay valid.
    for (auto& [index, e] : inPlace)
        if (RollNotes::IsNote(e) &&
            (e.data1 != events[index].data1 || e.value != events[index].value ||
             RollNotes::ChannelOf(e, trackChannel) !=
                 RollNotes::ChannelOf(events[index], trackChannel)))
            written.push_back({&e, RollNotes::ChannelOf(e, trackChannel)});
    const auto stays = [&](std::size_t i) {
        return !std::binary_search(removed.begin(), removed.end(), i) && !inPlace.contains(i);
    };
    if (!ApplyOverlapRule(events, trackChannel, written, stays, r.shortened)) {
        r.shortened = 0;
        return r.refusal = Refusal::kOverlap, r;
    }

    // The run to replace: from the earliest tick touched to the latest.
    uint32_t lo = std::numeric_limits<uint32_t>::max();
    uint32_t hi = 0;
    const auto touch = [&](uint32_t t) {
        lo = std::min(lo, t);
        hi = std::max(hi, t);
    };
    for (std::size_t i : removed)
        touch(events[i].time);
    for (const auto& [index, e] : inPlace)
        touch(events[index].time);
    for (const CMidiEvent& e : added)
        touch(e.time);
    // Taking every event from lo through hi puts each removed index inside the run, and added
    // events land behind all events of their tick. For example, with ticks 0, 10, 10, 20 and a
    // note added at 10, the run is indices 1..2 and the note comes out at index 3.
    r.first = RollNotes::LowerBound(events, lo);
    const std::size_t last = UpperBound(events, hi);
    r.count = last - r.first;
    r.events.reserve(r.count - removed.size() + added.size());
    std::size_t next = 0; // of `added`
    auto nextRemoved = std::lower_bound(removed.begin(), removed.end(), r.first);
    for (std::size_t i = r.first; i < last; ++i) {
        if (nextRemoved != removed.end() && *nextRemoved == i) {
            ++nextRemoved;
            continue;
        }
        // An added event goes before the first kept event of a later tick. Its track index after
        // the edit is `first` plus the number of events written so far.
        while (next < added.size() && added[next].time < events[i].time) {
            r.written.push_back(r.first + r.events.size());
            r.inserted.push_back(r.first + r.events.size());
            r.events.push_back(added[next++]);
        }
        // An in-place change keeps its slot: it is listed in `written` but not in `inserted`.
        if (const auto it = inPlace.find(i); it != inPlace.end()) {
            r.written.push_back(r.first + r.events.size());
            r.events.push_back(it->second);
        } else {
            r.events.push_back(events[i]);
        }
    }
    while (next < added.size()) {
        r.written.push_back(r.first + r.events.size());
        r.inserted.push_back(r.first + r.events.size());
        r.events.push_back(added[next++]);
    }
    r.removed = std::move(removed);
    r.refusal = Refusal::kNone;
    return r;
}

// Subtracts the removed indices below each old index, then steps past each inserted index at or
// below the running position. For example, removed {2} and inserted {1} take old index 4 to 3 and
// then back to 4. The output follows the sorted input.
std::vector<std::size_t> Result::Remap(std::span<const std::size_t> before) const {
    std::vector<std::size_t> sorted(before.begin(), before.end());
    std::sort(sorted.begin(), sorted.end());
    std::vector<std::size_t> out;
    out.reserve(sorted.size());
    std::size_t gone = 0; // removed before the index
    for (std::size_t old : sorted) {
        while (gone < removed.size() && removed[gone] < old)
            ++gone;
        if (gone < removed.size() && removed[gone] == old)
            continue;
        std::size_t now = old - gone;
        for (std::size_t p : inserted) {
            if (p > now)
                break;
            ++now;
        }
        out.push_back(now);
    }
    return out;
}

// Clamps the key to 0..127, the velocity to 1..127 and the length to at least one tick. The length
// goes in `value`, where the note readers look for it.
CMidiEvent MakeNote(uint32_t tick, int key, uint32_t length, int velocity, uint8_t trackChannel) {
    CMidiEvent e;
    e.time = tick;
    e.status = static_cast<uint8_t>(0x90 | (trackChannel & 0x0F));
    e.data1 = static_cast<uint8_t>(std::clamp(key, 0, 127));
    e.data2 = static_cast<uint8_t>(std::clamp(velocity, 1, 127));
    e.value = std::max<uint32_t>(1, length);
    return e;
}

Result Insert(std::span<const CMidiEvent> events, uint8_t trackChannel, const CMidiEvent& note) {
    return Build(events, trackChannel, {}, {}, {note});
}

Result Delete(std::span<const CMidiEvent> events, std::span<const std::size_t> notes) {
    // Channel 0 is never used here: removals write no notes, so the overlap rule returns before
    // reading it.
    return Build(events, 0, NotesOnly(events, notes), {}, {});
}

// Cuts the tick shift so the earliest start stays at or above 0 and the latest end stays at or
// below the last tick; keys are cut the same way. Notes spanning 100 to 300 turn a shift of -150
// into -100. With no notes, both shifts become 0.
void ClampMove(std::span<const CMidiEvent> events, std::span<const std::size_t> notes,
               int64_t& ticks, int& keys) {
    int64_t minStart = static_cast<int64_t>(kLastTick);
    int64_t maxEnd = 0;
    int minKey = 127;
    int maxKey = 0;
    bool any = false;
    for (std::size_t i : NotesOnly(events, notes)) {
        const CMidiEvent& e = events[i];
        any = true;
        minStart = std::min<int64_t>(minStart, e.time);
        maxEnd = std::max<int64_t>(maxEnd, int64_t{e.time} + e.value);
        minKey = std::min<int>(minKey, e.data1);
        maxKey = std::max<int>(maxKey, e.data1);
    }
    if (!any) {
        ticks = 0;
        keys = 0;
        return;
    }
    ticks = std::clamp<int64_t>(ticks, -minStart, static_cast<int64_t>(kLastTick) - maxEnd);
    keys = std::clamp(keys, -minKey, 127 - maxKey);
}

Result Move(std::span<const CMidiEvent> events, uint8_t trackChannel,
            std::span<const std::size_t> notes, int64_t ticks, int keys, bool copy) {
    const std::vector<std::size_t> picked = NotesOnly(events, notes);
    int64_t t = ticks;
    int k = keys;
    // Clamps a copy of the shift and refuses if the clamp would change anything, so a dragging
    // caller must clamp first.
    ClampMove(events, picked, t, k);
    if (t != ticks || k != keys)
        return Refused(Refusal::kOutOfRange);
    // A copy with no shift would land on its originals' ticks and keys, which the overlap rule
    // refuses.
    if (picked.empty() || (t == 0 && k == 0 && !copy))
        return Result{};
    std::vector<Change> changed;
    std::vector<CMidiEvent> added;
    for (std::size_t i : picked) {
        CMidiEvent e = events[i];
        e.time = static_cast<uint32_t>(int64_t{e.time} + t);
        e.data1 = static_cast<uint8_t>(e.data1 + k);
        if (copy)
            added.push_back(e);
        else
            changed.push_back({i, e});
    }
    return Build(events, trackChannel, {}, std::move(changed), std::move(added));
}

void ClampResize(std::span<const CMidiEvent> events, std::span<const std::size_t> notes,
                 int64_t& startTicks, int64_t& endTicks) {
    const std::vector<std::size_t> picked = NotesOnly(events, notes);
    if (picked.empty()) {
        startTicks = endTicks = 0;
        return;
    }
    int64_t minStart = static_cast<int64_t>(kLastTick);
    int64_t maxEnd = 0;
    for (std::size_t i : picked) {
        minStart = std::min<int64_t>(minStart, events[i].time);
        maxEnd = std::max<int64_t>(maxEnd, int64_t{events[i].time} + events[i].value);
    }
    startTicks = std::max<int64_t>(startTicks, -minStart);
    endTicks = std::min<int64_t>(endTicks, static_cast<int64_t>(kLastTick) - maxEnd);
    // Every note keeps at least one tick: length - start + end >= 1.
    int64_t minLength = static_cast<int64_t>(kLastTick);
    for (std::size_t i : picked)
        minLength = std::min<int64_t>(minLength, events[i].value);
    // When the start moves, only the start shift is cut; otherwise the end shift is. With a
    // shortest note of 10 ticks, a start shift of 15 (end 0) becomes 9, and an end shift of -12
    // (start 0) becomes -9, each leaving one tick.
    if (startTicks != 0)
        startTicks = std::min<int64_t>(startTicks, minLength + endTicks - 1);
    else
        endTicks = std::max<int64_t>(endTicks, 1 - minLength);
}

Result Resize(std::span<const CMidiEvent> events, uint8_t trackChannel,
              std::span<const std::size_t> notes, int64_t startTicks, int64_t endTicks) {
    const std::vector<std::size_t> picked = NotesOnly(events, notes);
    std::vector<Change> changed;
    for (std::size_t i : picked) {
        CMidiEvent e = events[i];
        const int64_t start = int64_t{e.time} + startTicks;
        const int64_t end = int64_t{e.time} + e.value + endTicks;
        if (start < 0 || end > static_cast<int64_t>(kLastTick))
            return Refused(Refusal::kOutOfRange);
        // A note shortened below one tick keeps one.
        e.time = static_cast<uint32_t>(start);
        e.value = static_cast<uint32_t>(std::max<int64_t>(1, end - start));
        // A moved start changes the note's time, so Build takes the note out and writes it anew,
        // and it appears in `inserted`.
        changed.push_back({i, e});
    }
    return Build(events, trackChannel, {}, std::move(changed), {});
}

Result SetVelocities(std::span<const CMidiEvent> events, std::span<const Velocity> values) {
    std::vector<Change> changed;
    for (const Velocity& v : values) {
        // Bad indices and non-notes are skipped. A velocity-only change never meets the overlap
        // rule, so channel 0 passes unused.
        if (v.index >= events.size() || !RollNotes::IsNote(events[v.index]))
            continue;
        CMidiEvent e = events[v.index];
        e.data2 = static_cast<uint8_t>(std::clamp(v.velocity, 1, 127));
        changed.push_back({v.index, e});
    }
    return Build(events, 0, {}, std::move(changed), {});
}

std::vector<CMidiEvent> CopyNotes(std::span<const CMidiEvent> events,
                                  std::span<const std::size_t> notes) {
    std::vector<CMidiEvent> out;
    for (std::size_t i : NotesOnly(events, notes))
        out.push_back(events[i]);
    // NotesOnly sorts by index, so in a time-ordered track the front note is the earliest: notes
    // at 480 and 960 are copied as 0 and 480.
    if (!out.empty()) {
        const uint32_t base = out.front().time;
        for (CMidiEvent& e : out)
            e.time -= base;
    }
    return out;
}

Result Paste(std::span<const CMidiEvent> events, uint8_t trackChannel,
             std::span<const CMidiEvent> notes, uint32_t tick) {
    std::vector<CMidiEvent> added;
    for (CMidiEvent e : notes) {
        if (!RollNotes::IsNote(e))
            continue;
        // The time is summed in 64 bits, so a late paste is refused rather than wrapped. A single
        // note past the last tick refuses the whole paste.
        const uint64_t time = uint64_t{tick} + e.time;
        if (time + e.value > kLastTick)
            return Refused(Refusal::kOutOfRange);
        e.time = static_cast<uint32_t>(time);
        added.push_back(e);
    }
    return Build(events, trackChannel, {}, {}, std::move(added));
}

Result ReplaceLane(std::span<const CMidiEvent> events, uint8_t trackChannel,
                   const LaneSubject& subject, uint32_t from, uint32_t to,
                   std::span<const Point> points) {
    if (from > to)
        std::swap(from, to);
    std::vector<std::size_t> removed;
    for (std::size_t i = RollNotes::LowerBound(events, from);
         i < events.size() && events[i].time <= to; ++i)
        if (subject.Matches(events[i]))
            removed.push_back(i);
    std::vector<CMidiEvent> added;
    added.reserve(points.size());
    for (const Point& p : points)
        added.push_back(subject.MakeEvent(p.tick, p.value, trackChannel));
    return Build(events, trackChannel, std::move(removed), {}, std::move(added));
}

std::vector<Point> Line(uint32_t from, int a, uint32_t to, int b, uint32_t step) {
    if (from > to) {
        std::swap(from, to);
        std::swap(a, b);
    }
    // A step of 0 would never advance, so it becomes 1.
    step = std::max<uint32_t>(1, step);
    std::vector<Point> out;
    const uint64_t span = to - from;
    for (uint64_t t = from;; t += step) {
        // The last step is pulled back to `to`, so the loop always evaluates `to` and stops there.
        // Because t is 64-bit, the addition cannot wrap.
        if (t > to)
            t = to;
        // With a = 0 and b = 10 over 4 ticks, tick 1 computes (20 + 4) / 8 = 3, rounding 2.5 up.
        // From a = 10 to b = 0 it gives 10 + (-24 / 8) = 7, rounding 7.5 down. A zero span takes
        // b.
        const int64_t offset = static_cast<int64_t>(t - from);
        // Rounded to the nearest value, halves away from a.
        const int value =
            span == 0 ? b
                      : a + static_cast<int>(((int64_t{b} - a) * offset * 2 +
                                              (b >= a ? 1 : -1) * static_cast<int64_t>(span)) /
                                             (2 * static_cast<int64_t>(span)));
        // Only a change of value adds a point, so a flat stretch keeps only its first tick.
        if (out.empty() || out.back().value != value)
            out.push_back({static_cast<uint32_t>(t), value});
        if (t == to)
            break;
    }
    return out;
}

} // namespace RollEdits
