/*
 * Checks an edit against an open track, applies it, and gives loops a contiguous view of a track's
 * events. Apply runs Fits first and then stores the new pool data before freeing anything, so a
 * failure leaves the track and the pool as they were. Only after that does it free the released
 * entries, replace the run, write in the new pool indices, shift the events behind, and set the
 * end time. RebuildCachesAfterEdit covers the caches that releasing a guard does not rebuild.
 */
#include "model/CTrackEdit.h"

#include "model/CSong.h"
#include "model/CTrack.h"
#include "model/CTrackGuard.h"

#include <algorithm>
#include <limits>

namespace {

// HasPoolData without the out-of-line kind lookup: a status of F0 or above
// is kind F0.
bool OwnsPoolEntry(const CMidiEvent& e) {
    // A pool entry is named only by out-of-line data with a nonzero value; value 0 means no entry.
    return e.status >= 0xF0 && !e.HasInlineData() && e.value != 0;
}

} // namespace

std::span<const CMidiEvent> TrackEvents(const CTrack& track) {
    const std::size_t count = track.GetCount();
    // The array is contiguous, and GetEvent(0) is its first element.
    return count ? std::span(&track.GetEvent(0), count) : std::span<const CMidiEvent>();
}

void CTrackEdit::Reset(const CTrack& track, std::size_t firstIndex, std::size_t lastIndex) {
    first = firstIndex;
    // A last index below the first gives an empty removal, not a wrapped count.
    removeCount = lastIndex > firstIndex ? lastIndex - firstIndex : 0;
    events.clear();
    shift = 0;
    endTime = track.GetEndTime();
    newData.clear();
    dataBytes.clear();
}

bool CTrackEdit::Fits(const CTrack& track) const {
    const std::size_t count = track.GetCount();
    // Written as count - first so that first + removeCount cannot overflow.
    if (first > count || removeCount > count - first)
        return false;
    for (const NewData& d : newData)
        if (d.event >= events.size() || d.offset > dataBytes.size() ||
            d.length > dataBytes.size() - d.offset)
            return false;
    const std::size_t tail = first + removeCount;
    if (shift != 0 && tail < count) {
        constexpr int64_t kMax = std::numeric_limits<uint32_t>::max();
        // The tail is in time order, so its first and last events bound every shifted time: a tail
        // of 10..50 with shift -20 gives lo -10, and the edit is refused.
        const int64_t lo = static_cast<int64_t>(track.GetEvent(tail).time) + shift;
        const int64_t hi = static_cast<int64_t>(track.GetEvent(count - 1).time) + shift;
        if (lo < 0 || hi > kMax)
            return false;
    }
    // The new run must be in time order and stay between its neighbours.
    for (std::size_t i = 1; i < events.size(); ++i)
        if (events[i - 1].time > events[i].time)
            return false;
    if (!events.empty()) {
        if (first > 0 && track.GetEvent(first - 1).time > events.front().time)
            return false;
        // The tail is compared at its shifted times, as Apply will leave them.
        if (tail < count &&
            static_cast<int64_t>(track.GetEvent(tail).time) + shift < events.back().time)
            return false;
    }
    return true;
}

bool CTrackEdit::Apply(CTrack& track) const {
    if (!track.IsOpen() || !Fits(track))
        return false;
    CDataPool& pool = track.GetSong().GetPool();

    // New data first: if the pool cannot take it, nothing has changed yet.
    std::vector<uint32_t> added;
    added.reserve(newData.size());
    for (const NewData& d : newData) {
        uint32_t index = 0;
        if (d.length > 0) {
            index = pool.Add(std::span(dataBytes.data() + d.offset, d.length));
            // Index 0 means the pool refused; the entries added so far are removed again.
            if (index == 0) {
                pool.RemoveMany(added);
                return false;
            }
        }
        // Length 0 pushes 0, so added[k] stays paired with newData[k].
        added.push_back(index);
    }

    // Entries of replaced events that no kept event names any more.
    CEventArray& array = track.GetEvents();
    std::vector<uint32_t> released;
    for (std::size_t i = first; i < first + removeCount; ++i)
        if (OwnsPoolEntry(array[i]))
            released.push_back(array[i].value);
    if (!released.empty()) {
        // Kept: entries that carried-over replaced events still name; new-data events are skipped,
        // since their value is replaced below.
        std::vector<uint32_t> kept;
        std::vector<bool> isNew;
        if (!newData.empty()) {
            isNew.assign(events.size(), false);
            for (const NewData& d : newData)
                isNew[d.event] = true;
        }
        for (std::size_t i = 0; i < events.size(); ++i)
            if (OwnsPoolEntry(events[i]) && (isNew.empty() || !isNew[i]))
                kept.push_back(events[i].value);
        std::sort(kept.begin(), kept.end());
        // For example, released {5, 7} and kept {7} free only 5.
        std::erase_if(released, [&](uint32_t index) {
            return std::binary_search(kept.begin(), kept.end(), index);
        });
        pool.RemoveMany(released);
    }

    array.Replace(first, removeCount, events);
    for (std::size_t k = 0; k < newData.size(); ++k)
        array[first + newData[k].event].value = added[k];
    if (shift != 0)
        for (std::size_t i = first + events.size(); i < array.GetSize(); ++i)
            array[i].time = static_cast<uint32_t>(static_cast<int64_t>(array[i].time) + shift);
    track.SetEndTime(endTime);
    track.SetChanged();
    return true;
}

void RebuildCachesAfterEdit(CTrackGuard& guard) {
    if (!guard.Get() || !guard.IsChanged())
        return;
    if (guard->GetIndex() == 0)
        guard->RebuildCache(true);
    // A guard that opened the track rebuilds the summary on release, so only a track held open
    // elsewhere needs it here.
    if (guard.WasOpen())
        guard->RebuildCache(false);
}
