/*
 * Owns a song's tracks, its data pool, its time-signature map, and a temporary directory that is
 * made with the song and removed with it. Tracks are reached through CTrackGuard, which reports
 * through IsLoaded whether a track could be read. Inserting or deleting measures rewrites the map
 * first, then shifts each loaded track's events and end time and rebuilds its caches; the first
 * track passes true to RebuildCache. Tracks that cannot be loaded are skipped and reported as
 * failures.
 */
#include "model/CSong.h"

#include "model/CTrackGuard.h"
#include "model/TempFiles.h"

#include <algorithm>
#include <limits>
#include <system_error>

CSong::CSong() : m_tempDir(TempFiles::CreateSongDirectory()) {}

CSong::~CSong() {
    // The tracks are cleared before the directory is forgotten and removed. The error code absorbs
    // filesystem errors, so the destructor does not throw.
    Clear();
    TempFiles::ForgetSongDirectory(m_tempDir);
    std::error_code ec;
    std::filesystem::remove_all(m_tempDir, ec);
}

void CSong::New() {
    // A new song has format 1, 480 ticks per quarter, one track first, then sixteen tracks set to
    // channels 0 through 15: seventeen tracks in all.
    Clear();
    m_format = 1;
    SetTicksPerQuarter(480);
    InsertTrack(-1);
    for (uint8_t ch = 0; ch < 16; ++ch)
        GetTrack(static_cast<std::size_t>(InsertTrack(-1)))->SetChannel(ch);
}

void CSong::Clear() {
    m_tracks.clear();
    m_pool.Clear();
    m_timeSigs.Reset();
    m_format = 0;
    m_copyright = 0;
    m_parameterFlag = false;
    m_textEncoding = TextEncoding::kCp932;
}

int CSong::GetTrackIndex(const CTrack* track) const {
    for (std::size_t i = 0; i < m_tracks.size(); ++i)
        if (m_tracks[i].get() == track)
            return static_cast<int>(i);
    return -1;
}

int CSong::InsertTrack(int index) {
    auto track = std::make_unique<CTrack>(*this);
    // A negative or past-the-end index appends. The returned value is the new track's index.
    if (index < 0 || static_cast<std::size_t>(index) >= m_tracks.size()) {
        m_tracks.push_back(std::move(track));
        return static_cast<int>(m_tracks.size() - 1);
    }
    m_tracks.insert(m_tracks.begin() + index, std::move(track));
    return index;
}

void CSong::DeleteTrack(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= m_tracks.size())
        return;
    m_tracks.erase(m_tracks.begin() + index);
}

int CSong::MoveTrack(int from, int to) {
    const int count = static_cast<int>(m_tracks.size());
    // to is a gap position from 0 to count. A to equal to from or from+1 would leave the order as
    // it is, so from is returned.
    if (from < 0 || from >= count || to < 0 || to > count || to == from || to == from + 1)
        return from;
    auto track = std::move(m_tracks[static_cast<std::size_t>(from)]);
    m_tracks.erase(m_tracks.begin() + from);
    // Removing from shifts the later positions down by one. For example, with 4 tracks, moving
    // from 0 to 3 inserts at 2, just before the old last track.
    const int at = from < to ? to - 1 : to;
    m_tracks.insert(m_tracks.begin() + at, std::move(track));
    return at;
}

int32_t CSong::GetLastMeasure() const {
    int32_t last = 0;
    for (const auto& t : m_tracks)
        last = std::max(last, m_timeSigs.TickToMeasureNumber(t->GetEndTime()));
    return last;
}

bool CSong::RebuildAllCaches() {
    bool ok = true;
    for (std::size_t i = 0; i < m_tracks.size(); ++i) {
        // Tracks that are not loaded are skipped and make the result false.
        CTrackGuard g(m_tracks[i].get());
        if (!g.IsLoaded()) {
            ok = false;
            continue;
        }
        g->RebuildCache(i == 0);
    }
    return ok;
}

bool CSong::InsertMeasures(int32_t measure, int32_t count, uint8_t numerator, uint8_t power,
                           uint32_t* shiftOut) {
    // power is the shift applied for the denominator, so values above 15 are rejected.
    if (measure < 0 || count <= 0 || numerator == 0 || power > 15)
        return false;

    // The new map, built aside so that nothing changes when the song would
    // pass the last tick.
    std::vector<TimeSigEntry> entries = m_timeSigs.GetEntries();
    TimeSigEntry before = CTimeSigMap::kDefaultEntry;
    bool startsAtMeasure = false;
    // Entries before measure are kept, and before ends up as the last of them, the signature in
    // force there. Every later entry moves up by count, and an int32 overflow fails the whole
    // call.
    for (auto& e : entries) {
        if (e.measure < measure) {
            before = e;
            continue;
        }
        if (e.measure == measure)
            startsAtMeasure = true;
        if (e.measure > std::numeric_limits<int32_t>::max() - count)
            return false;
        e.measure += count;
    }
    const uint64_t ppq = GetTicksPerQuarter();
    const uint64_t shift =
        static_cast<uint64_t>(numerator) * ppq * static_cast<uint64_t>(count) * 4 >> power;
    // Computed from the old map: the tick where the new measures begin.
    const uint32_t s = m_timeSigs.MeasureToTick(measure);
    uint64_t lastTick = 0;
    for (const auto& t : m_tracks)
        lastTick = std::max<uint64_t>(lastTick, t->GetEndTime());
    for (const auto& e : m_timeSigs.GetEntries())
        lastTick = std::max<uint64_t>(lastTick, e.tick);
    // Everything at or after s moves by shift, so the latest tick must still fit in 32 bits.
    if (lastTick >= s && lastTick + shift > std::numeric_limits<uint32_t>::max())
        return false;
    if (static_cast<uint64_t>(s) + shift > std::numeric_limits<uint32_t>::max())
        return false;

    CTimeSigMap map;
    map.SetTicksPerQuarter(GetTicksPerQuarter());
    map.SetEntries(std::move(entries));
    // Without an entry at the insertion measure, the signature in force is restated right after
    // the new measures, so the later measures keep their meter.
    if (!startsAtMeasure) {
        TimeSigEntry resume = before;
        resume.measure = measure + count;
        map.SetEntry(resume, false);
    }
    // Clocks per click is 96 >> power, which is 24 for a quarter-note denominator, and there are 8
    // thirty-seconds per quarter.
    TimeSigEntry added{0, measure, numerator, power, static_cast<uint8_t>(96 >> power), 8};
    map.SetEntry(added, false);
    map.Recompute(false);
    // The song's map changes only after every check has passed.
    m_timeSigs = map;
    if (shiftOut)
        *shiftOut = static_cast<uint32_t>(shift);

    bool ok = true;
    for (std::size_t i = 0; i < m_tracks.size(); ++i) {
        CTrackGuard g(m_tracks[i].get());
        if (!g.IsLoaded()) {
            ok = false;
            continue;
        }
        CEventArray& events = g->GetEvents();
        // Events at or after s move by shift, and earlier events stay where they are.
        const std::size_t first = events.LowerBound(s);
        for (std::size_t k = first; k < events.GetSize(); ++k)
            events[k].time += static_cast<uint32_t>(shift);
        if (first < events.GetSize())
            g.SetChanged();
        if (g->GetEndTime() >= s) {
            g->SetEndTime(g->GetEndTime() + static_cast<uint32_t>(shift));
            g.SetChanged();
        }
        // The map changed, so every track's caches are rebuilt, moved or not.
        g->RebuildCache(i == 0);
        // A false return from Release makes the result false.
        if (!g.Release())
            ok = false;
    }
    return ok;
}

bool CSong::DeleteMeasures(int32_t first, int32_t last, bool* ioFailed) {
    if (ioFailed)
        *ioFailed = false;
    if (first < 0 || last < first)
        return false;
    // Both ticks come from the old map before it is rewritten. The 64-bit cast keeps last+1 from
    // overflowing.
    const uint32_t s = m_timeSigs.MeasureToTick(first);
    const uint32_t e = m_timeSigs.MeasureToTick(static_cast<int64_t>(last) + 1);
    const uint32_t length = e - s;
    const int32_t removed = last - first + 1;

    std::vector<TimeSigEntry> entries;
    bool haveInRange = false;
    TimeSigEntry inForce{};
    // Entries from first up to last+1 collapse into one entry at first, the last of them, which is
    // the one in force after the gap. Later entries move down by the removed count, and the
    // collapsed entry goes before them.
    for (const auto& entry : m_timeSigs.GetEntries()) {
        if (entry.measure < first) {
            entries.push_back(entry);
        } else if (entry.measure <= static_cast<int64_t>(last) + 1) {
            inForce = entry;
            inForce.measure = first;
            haveInRange = true;
        } else {
            if (haveInRange) {
                entries.push_back(inForce);
                haveInRange = false;
            }
            TimeSigEntry moved = entry;
            moved.measure -= removed;
            entries.push_back(moved);
        }
    }
    if (haveInRange)
        entries.push_back(inForce);
    m_timeSigs.SetEntries(std::move(entries));
    m_timeSigs.Recompute(false);

    bool anyChanged = false;
    for (std::size_t i = 0; i < m_tracks.size(); ++i) {
        CTrackGuard g(m_tracks[i].get());
        if (!g.IsLoaded()) {
            if (ioFailed)
                *ioFailed = true;
            continue;
        }
        std::size_t a = 0, b = 0;
        if (g->FindRangeByTime(s, e, a, b)) {
            // Deletes the events found in the deleted span.
            g->DeleteEvents(a, b - a);
            g.SetChanged();
        }
        CEventArray& events = g->GetEvents();
        if (a < events.GetSize() && length != 0) {
            for (std::size_t k = a; k < events.GetSize(); ++k)
                events[k].time -= length;
            g.SetChanged();
        }
        const uint32_t end = g->GetEndTime();
        // An end time at or past the span moves back by length. An end inside the span is cut to
        // s. An end at or before s stays.
        if (end >= e && length != 0) {
            g->SetEndTime(end - length);
            g.SetChanged();
        } else if (end > s && end < e) {
            g->SetEndTime(s);
            g.SetChanged();
        }
        anyChanged = anyChanged || g.IsChanged();
        g->RebuildCache(i == 0);
        if (!g.Release() && ioFailed)
            *ioFailed = true;
    }
    // Reports only whether a loaded track changed. Read or release failures are reported through
    // ioFailed instead.
    return anyChanged;
}
