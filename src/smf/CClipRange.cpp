/*
 * Copies, cuts and pastes a rectangle of tracks by ticks between a song and the clipboard payload.
 * When CopyCut only reads, it loads one track at a time, twice: first to size the payload, then to
 * write it. When it deletes, it loads every track of the range first, so an unreadable track stops
 * the command before anything changes, and it then applies one CTrackEdit per track through
 * ApplyTrackEdit. Paste parses the bytes and checks the pool size and tick overflow before loading
 * any track, then builds each track's edit with MakePasteEdit. Both report changed tracks, and
 * tracks whose release failed, in the Result.
 */
#include "smf/CClipRange.h"

#include "model/CSong.h"
#include "model/CTrackGuard.h"
#include "smf/CClipPayload.h"
#include "util/Tr.h"

#include <algorithm>
#include <limits>

namespace {

// The last tick a time can hold, kept in 64 bits so that sums going past it can be compared.
constexpr uint64_t kMaxTick = std::numeric_limits<uint32_t>::max();

CClipRange::Result Refuse(std::string why) {
    CClipRange::Result r;
    r.ok = false;
    r.error = std::move(why);
    return r;
}

// Guards on tracks first..last, all loaded; empty with `why` set when one
// cannot be read.
std::vector<CTrackGuard> LoadTracks(CSong& song, int first, int last, std::string& why) {
    std::vector<CTrackGuard> guards;
    guards.reserve(static_cast<std::size_t>(last - first + 1));
    for (int t = first; t <= last; ++t) {
        guards.emplace_back(song.GetTrack(static_cast<std::size_t>(t)));
        if (!guards.back().IsLoaded()) {
            why = "Track " + std::to_string(t) + Tr("CClipRange", " のデータを読み込めません。");
            guards.clear(); // nothing changed yet: the guards only close
            return guards;
        }
    }
    return guards;
}

// Rebuilds what the guard does not (the marker list of track 0, the summary of
// a track somebody else holds open) and releases the guard: a changed track
// is saved and leaves memory at once.
void ReleaseTrack(CTrackGuard& guard, int index, CClipRange::Result& result) {
    RebuildCachesAfterEdit(guard);
    // A failed release is reported by index in unsavedTracks, and the callers go on with the other
    // tracks.
    if (!guard.Release())
        result.unsavedTracks.push_back(index);
}

void ReleaseTracks(std::vector<CTrackGuard>& guards, int first, CClipRange::Result& result) {
    for (std::size_t i = 0; i < guards.size(); ++i)
        ReleaseTrack(guards[i], first + static_cast<int>(i), result);
}

struct CopySizes {
    std::size_t events = 0, blocks = 0, data = 0;
};

void AddSizes(const CTrack& track, std::size_t f, std::size_t l, const CDataPool& pool,
              CopySizes& sizes) {
    // Counts the events from f to l - 1 and, for each one that HasBlock, one block of its pooled
    // data's length: the sizes the writer needs up front.
    sizes.events += l - f;
    const auto ev = TrackEvents(track);
    for (std::size_t k = f; k < l; ++k) {
        const CMidiEvent& e = ev[k];
        if (CClipPayload::HasBlock(e)) {
            ++sizes.blocks;
            sizes.data += pool.GetLength(e.value);
        }
    }
}

void WriteRange(CClipPayloadWriter& writer, std::size_t k, const CTrack& track, std::size_t f,
                std::size_t l, uint32_t start, const CDataPool& pool) {
    writer.SetTrackEventCount(k, static_cast<uint32_t>(l - f));
    const auto ev = TrackEvents(track);
    for (std::size_t i = f; i < l; ++i) {
        CMidiEvent e = ev[i];
        e.time -= start;
        if (!CClipPayload::HasBlock(e)) {
            writer.AddEvent(e);
            continue;
        }
        // The pooled bytes are written as the event's block, and the writer replaces value with
        // the block number.
        const auto bytes = pool.View(e.value);
        // The marker always tells whether there are bytes.
        e.data2 = bytes.empty() ? 0 : CMidiEvent::kPooled;
        writer.AddEvent(e);
        writer.AddBlock(bytes);
    }
}

const char* const kTooMuch =
    TR_NOOP("CClipRange", "範囲のデータが多すぎてクリップボードに入りません。");

// Latest end of a note from `from` on (0 when there is none).
uint64_t LatestTime(const CTrack& track, std::size_t from) {
    uint64_t latest = 0;
    const auto ev = TrackEvents(track);
    for (std::size_t i = from; i < ev.size(); ++i) {
        const CMidiEvent& e = ev[i];
        uint64_t t = e.time;
        // A note-on's value is added to its time, so the end of the note counts; every other event
        // counts by its time alone.
        if ((e.status & 0xF0) == 0x90)
            t += e.value;
        latest = std::max(latest, t);
    }
    return latest;
}

} // namespace

CClipRange::Result CClipRange::CopyCut(int flags, const TrackEditApplier& apply) {
    const int count = static_cast<int>(m_song.GetTrackCount());
    // An empty range, or one that reaches outside the song's tracks, is refused before anything is
    // loaded.
    if (!m_range.HasTracks() || m_range.firstTrack < 0 || m_range.lastTrack >= count)
        return Refuse(Tr("CClipRange", "範囲のトラックが曲にありません。"));
    const int first = m_range.firstTrack, last = m_range.lastTrack;
    const uint32_t start = m_range.startTick;
    // For example, a start of 480 and a span of 960 give an end of 1440.
    const uint32_t length = m_range.GetSpan();
    const uint32_t end = start + length;

    const CDataPool& pool = m_song.GetPool();
    Result result;

    if (!(flags & kDelete)) {
        // With neither copying nor deleting asked for, the result is a default Result with no
        // payload.
        if (flags & kNoCopy)
            return result;
        // Nothing changes: one track at a time, twice (sizes, then bytes), so
        // that only one track is in memory beside the payload.
        CopySizes sizes;
        for (int t = first; t <= last; ++t) {
            CTrackGuard g(m_song.GetTrack(static_cast<std::size_t>(t)));
            if (!g.IsLoaded())
                return Refuse("Track " + std::to_string(t) +
                              Tr("CClipRange", " のデータを読み込めません。"));
            std::size_t f = 0, l = 0;
            g->FindRangeByTime(start, end, f, l);
            AddSizes(*g, f, l, pool, sizes);
        }
        // The sizes from the first pass fix the buffer; a count above 32 bits refuses the copy.
        CClipPayloadWriter writer(length, static_cast<std::size_t>(last - first + 1), sizes.events,
                                  sizes.blocks, sizes.data);
        if (!writer.IsValid())
            return Refuse(Tr("CClipRange", kTooMuch));
        for (int t = first; t <= last; ++t) {
            CTrackGuard g(m_song.GetTrack(static_cast<std::size_t>(t)));
            if (!g.IsLoaded())
                return Refuse("Track " + std::to_string(t) +
                              Tr("CClipRange", " のデータを読み込めません。"));
            std::size_t f = 0, l = 0;
            g->FindRangeByTime(start, end, f, l);
            WriteRange(writer, static_cast<std::size_t>(t - first), *g, f, l, start, pool);
        }
        // Take gives empty bytes if the second pass wrote sizes other than those the first pass
        // measured.
        result.payload = writer.Take();
        return result;
    }

    // Deleting: every track is loaded before any changes, so that a track that
    // cannot be read leaves them all as they were.
    std::string why;
    std::vector<CTrackGuard> guards = LoadTracks(m_song, first, last, why);
    if (guards.empty())
        return Refuse(why);
    // The index ranges are found once, before anything changes, and serve both the copy and the
    // removal.
    std::vector<std::pair<std::size_t, std::size_t>> ranges(guards.size());
    for (std::size_t i = 0; i < guards.size(); ++i)
        guards[i]->FindRangeByTime(start, end, ranges[i].first, ranges[i].second);

    if (!(flags & kNoCopy)) {
        CopySizes sizes;
        for (std::size_t i = 0; i < guards.size(); ++i)
            AddSizes(*guards[i], ranges[i].first, ranges[i].second, pool, sizes);
        CClipPayloadWriter writer(length, guards.size(), sizes.events, sizes.blocks, sizes.data);
        // Nothing has changed yet, so the guards are only released before refusing.
        if (!writer.IsValid()) {
            ReleaseTracks(guards, first, result);
            return Refuse(Tr("CClipRange", kTooMuch));
        }
        for (std::size_t i = 0; i < guards.size(); ++i)
            WriteRange(writer, i, *guards[i], ranges[i].first, ranges[i].second, start, pool);
        result.payload = writer.Take();
    }

    CTrackEdit edit;
    for (std::size_t i = 0; i < guards.size(); ++i) {
        CTrack& track = *guards[i];
        const int index = first + static_cast<int>(i);
        edit.Reset(track, ranges[i].first, ranges[i].second);
        // Closing the gap shifts events back by the span and pulls the end time in. With start 100
        // and span 50 (end 150), an end time of 200 becomes 150, an end time of 120 becomes 100,
        // and an end time of 80 stays.
        if (flags & kCloseGap) {
            edit.shift = -static_cast<int64_t>(length);
            const uint32_t e0 = track.GetEndTime();
            edit.endTime = e0 >= end ? e0 - length : (e0 > start ? start : e0);
        }
        // A shift moves something only when events follow the range.
        const bool moves = edit.shift != 0 && ranges[i].second < track.GetCount();
        // A track with nothing to remove, nothing to move and the same end time is released
        // untouched and is not reported as changed.
        if (edit.removeCount == 0 && !moves && edit.endTime == track.GetEndTime()) {
            ReleaseTrack(guards[i], index, result);
            continue;
        }
        // A failed edit stops the loop. Tracks changed before it stay changed and are listed in
        // changedTracks.
        if (!ApplyTrackEdit(apply, track, edit)) {
            result.error =
                "Track " + std::to_string(index) + Tr("CClipRange", " を変更できませんでした。");
            break;
        }
        guards[i].SetChanged();
        result.changedTracks.push_back(index);
        ReleaseTrack(guards[i], index, result);
    }
    // After a break, the failed track and the tracks after it are released here without being
    // marked changed.
    ReleaseTracks(guards, first, result);
    return result;
}

CClipRange::Result CClipRange::Paste(int flags, std::span<const uint8_t> bytes,
                                     uint16_t sourceTicksPerQuarter,
                                     const TrackEditApplier& apply) {
    // kNoPaste returns an empty Result before the bytes are even parsed.
    if (flags & kNoPaste)
        return {};
    CClipPayload payload;
    std::string why;
    // Bytes that do not parse refuse the paste with the parser's reason.
    if (!payload.Parse(bytes, &why))
        return Refuse(why);
    return Paste(flags, payload, sourceTicksPerQuarter, apply);
}

bool CClipRange::MakePasteEdit(const CTrack& track, const CClipPayload& payload, uint32_t k,
                               uint32_t start, int flags, CTrackEdit& edit) {
    const uint32_t length = payload.GetLength();
    const uint64_t intervalEnd = static_cast<uint64_t>(start) + length;
    std::size_t f = 0, l = 0;
    // The search end is clamped to the last tick. When the interval runs past it, l becomes the
    // track's event count, so the interval takes every event from f on.
    track.FindRangeByTime(start, static_cast<uint32_t>(std::min(intervalEnd, kMaxTick)), f, l);
    if (intervalEnd > kMaxTick)
        l = track.GetCount(); // the interval runs to the last tick
    // Insert wins over replace; with neither flag, the paste mixes.
    const bool insert = (flags & kInsert) != 0;
    const bool replace = !insert && (flags & kReplace) != 0;
    const bool mix = !insert && !replace;

    // Mixing replaces the interval by its own events with the pasted ones
    // merged in.
    edit.Reset(track, f, insert ? f : l);

    const std::size_t pFirst = payload.GetTrackFirst(k), pLast = payload.GetTrackFirst(k + 1);
    // Room is reserved for the pasted events, plus the interval's own events when mixing.
    edit.events.reserve((mix ? l - f : 0) + (pLast - pFirst));
    const auto ev = TrackEvents(track);
    std::size_t old = f;
    // Pasted events come in stored order, which Parse checked is non-decreasing, so the merge
    // stays sorted: own events at 10, 20, 20 and 30 with a pasted event at 20 give 10, 20, 20, the
    // pasted 20, then 30.
    for (std::size_t i = pFirst; i < pLast; ++i) {
        CMidiEvent e = payload.GetEvent(i);
        e.time += start;
        // Each pasted event goes behind every existing event of its time.
        if (mix)
            while (old < l && ev[old].time <= e.time)
                edit.events.push_back(ev[old++]);
        if (CClipPayload::HasBlock(e)) {
            const auto block = payload.GetBlock(e.value);
            // newData records the event's index in edit.events, the offset of its bytes in
            // dataBytes and their length. value is cleared because the payload's block number has
            // no meaning in the song.
            edit.newData.push_back(
                {edit.events.size(), edit.dataBytes.size(), static_cast<uint32_t>(block.size())});
            edit.dataBytes.insert(edit.dataBytes.end(), block.begin(), block.end());
            e.value = 0;
        }
        edit.events.push_back(e);
    }
    if (mix)
        while (old < l)
            edit.events.push_back(ev[old++]);

    uint32_t endTime = track.GetEndTime();
    if (insert) {
        // Inserting removes nothing (the range is f..f), sets a shift of the payload's length and
        // lengthens the track by that length.
        edit.shift = length;
        endTime += length;
    }
    // The end time reaches at least the last pasted event, which is the latest because times are
    // in order: a start of 480 and a last time of 900 give 1380.
    if (pLast > pFirst)
        endTime = std::max(endTime, start + payload.GetEvent(pLast - 1).time);
    edit.endTime = endTime;

    const bool moves = edit.shift != 0 && f < track.GetCount();
    // The edit counts as a change when something is pasted, a replace removes events, a shift
    // moves events or the end time moves; otherwise the caller skips the track.
    return pLast > pFirst || (replace && l > f) || moves || endTime != track.GetEndTime();
}

CClipRange::Result CClipRange::Paste(int flags, const CClipPayload& payload,
                                     uint16_t sourceTicksPerQuarter,
                                     const TrackEditApplier& apply) {
    if ((flags & kNoPaste) || !payload.IsValid())
        return {};
    const int count = static_cast<int>(m_song.GetTrackCount());
    const int first = m_range.firstTrack;
    // The payload's first track lands on the range's first track; payload tracks past the song's
    // last track are dropped by the clamp on last.
    if (first < 0 || first >= count)
        return Refuse(Tr("CClipRange", "貼り付け先のトラックが曲にありません。"));
    // An empty payload changes nothing.
    if (payload.GetTrackCount() == 0)
        return {};
    const int last = static_cast<int>(
        std::min<int64_t>(count - 1, static_cast<int64_t>(first) + payload.GetTrackCount() - 1));
    const uint32_t start = m_range.startTick;
    const uint32_t length = payload.GetLength();
    const bool insert = (flags & kInsert) != 0;
    const char* tooLate = Tr("CClipRange", "貼り付けると曲の最後の Tick (4294967295) を越えます。");

    // Everything that could make the paste fail half-way is checked first.
    const uint64_t store = m_song.GetPool().GetStoreSize();
    // The pool's stored bytes plus the pasted data must stay within 32-bit offsets.
    if (store + payload.GetDataSize() > kMaxTick)
        return Refuse(Tr("CClipRange", "データ領域に入りきりません。"));
    // Every pasted event must end by the last tick, with a note-on's length added. For example,
    // start 4294967000, time 200 and length 100 give 4294967300, which refuses the paste before
    // any track is loaded.
    for (int k = 0; k <= last - first; ++k)
        for (std::size_t i = payload.GetTrackFirst(k); i < payload.GetTrackFirst(k + 1); ++i) {
            const CMidiEvent e = payload.GetEvent(i);
            uint64_t t = static_cast<uint64_t>(start) + e.time;
            if ((e.status & 0xF0) == 0x90)
                t += e.value;
            if (t > kMaxTick)
                return Refuse(tooLate);
        }

    std::string why;
    std::vector<CTrackGuard> guards = LoadTracks(m_song, first, last, why);
    if (guards.empty())
        return Refuse(why);
    // With insert, the latest event end at or after start, or the track's end time if that is
    // later, plus the payload's length must still fit within the last tick.
    if (insert)
        for (const CTrackGuard& g : guards) {
            const uint64_t latest = std::max<uint64_t>(
                LatestTime(*g, g->GetEvents().LowerBound(start)), g->GetEndTime());
            if (latest + length > kMaxTick) {
                Result r = Refuse(tooLate);
                // Nothing has changed, so the loaded tracks are released before refusing.
                ReleaseTracks(guards, first, r);
                return r;
            }
        }

    Result result;
    // A source resolution of 0 counts as unknown and never reports a difference.
    result.resolutionDiffers =
        sourceTicksPerQuarter != 0 && sourceTicksPerQuarter != m_song.GetTicksPerQuarter();
    CTrackEdit edit;
    for (std::size_t i = 0; i < guards.size(); ++i) {
        CTrack& track = *guards[i];
        // A track whose edit would change nothing is skipped and stays held until the final
        // release.
        if (!MakePasteEdit(track, payload, static_cast<uint32_t>(i), start, flags, edit))
            continue;
        if (!ApplyTrackEdit(apply, track, edit)) {
            result.error = "Track " + std::to_string(first + static_cast<int>(i)) +
                           Tr("CClipRange", " を変更できませんでした。");
            break;
        }
        guards[i].SetChanged();
        result.changedTracks.push_back(first + static_cast<int>(i));
        // Every track loaded, so nothing can fail half-way any more: each
        // changed track is saved and leaves memory as soon as it is done.
        ReleaseTrack(guards[i], first + static_cast<int>(i), result);
    }
    // Releases the tracks skipped above and, after a break, the failed track and the tracks after
    // it.
    ReleaseTracks(guards, first, result);
    return result;
}
