/*
 * Holds one track's events in memory only while it is open, backed by a private file in the song's
 * temporary directory. Load reads that file as fixed-size event images in chunks, Save writes them
 * back, and Close drops the memory copy. Event data held in the pool, the track name and the
 * measure summary all live in the song's data pool, so deleting events or clearing the track frees
 * those pool entries. The measure summary is a sparse, measure-sorted list of 5-byte records, each
 * one a measure number plus a bit per event kind found in that measure. RebuildCache builds the
 * whole list, UpdateSummary splices in a changed range, and the lookups binary-search it.
 */
#include "model/CTrack.h"

#include "model/CSong.h"
#include "model/TempFiles.h"

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <map>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Bounds the staging buffer used by Load and Save to 8192 event images.
constexpr std::size_t kChunkEvents = 8192; // events per read or write call
// Measure summary record: measure number (4 bytes, little-endian) and its bits.
constexpr std::size_t kSummaryRecord = 5;

bool WriteAll(int fd, const uint8_t* p, std::size_t n) {
    while (n > 0) {
        // Partial writes continue from where they stopped, and EINTR retries. On failure errno is
        // left for the caller.
        const ssize_t w = ::write(fd, p, n);
        if (w < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += w;
        n -= static_cast<std::size_t>(w);
    }
    return true;
}

// Reads up to n bytes; the count read, or -1 on error.
ssize_t ReadFull(int fd, uint8_t* p, std::size_t n) {
    std::size_t got = 0;
    while (got < n) {
        // A short count means end of file; EINTR retries.
        const ssize_t r = ::read(fd, p + got, n - got);
        if (r < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        if (r == 0)
            break;
        got += static_cast<std::size_t>(r);
    }
    return static_cast<ssize_t>(got);
}

} // namespace

CTrack::CTrack(CSong& song) : m_song(song) {
    // If no unique file can be made the path stays empty, and Load and Save then fail with ENOENT.
    if (auto p = TempFiles::CreateUniqueFile(song.GetTempDir(), "TRK"))
        m_filePath = *p;
    // The End of Track meta event; GetEvent hands it out for out-of-range indexes, and its time is
    // the track's end.
    m_end.status = 0xFF;
    m_end.data1 = 0x2F;
}

CTrack::~CTrack() {
    m_markers.reset();
    m_events.reset();
    // The file is deleted only when both the track path and the song's temporary directory are
    // set.
    if (!m_filePath.empty() && !m_song.GetTempDir().empty()) {
        std::error_code ec;
        std::filesystem::remove(m_filePath, ec);
    }
}

void CTrack::Open() {
    // Replaces any events held with an empty array; nothing is read from the file.
    m_events = std::make_unique<CEventArray>();
    m_state = kOpen;
}

bool CTrack::Load() {
    if (!m_events)
        Open();
    m_events->Clear();
    m_errno = 0;
    if (m_filePath.empty()) {
        m_errno = ENOENT;
        return false;
    }
    const int fd = ::open(m_filePath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        m_errno = errno;
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        m_errno = errno;
        ::close(fd);
        return false;
    }
    // Any trailing bytes shorter than one image are not read.
    const std::size_t count = static_cast<std::size_t>(st.st_size) / CMidiEvent::kImageSize;
    m_events->Reserve(count);
    std::vector<uint8_t> buf(kChunkEvents * CMidiEvent::kImageSize);
    bool ok = true;
    std::size_t left = count;
    while (left > 0) {
        const std::size_t n = std::min(left, kChunkEvents);
        const ssize_t r = ReadFull(fd, buf.data(), n * CMidiEvent::kImageSize);
        if (r != static_cast<ssize_t>(n * CMidiEvent::kImageSize)) {
            // A short read becomes EIO; a read error keeps the errno that ReadFull left.
            m_errno = r < 0 ? errno : EIO;
            ok = false;
            break;
        }
        for (std::size_t i = 0; i < n; ++i)
            m_events->Add(CMidiEvent::FromBytes(buf.data() + i * CMidiEvent::kImageSize));
        left -= n;
    }
    ::close(fd);
    if (!ok)
        m_events->Clear();
    return ok;
}

bool CTrack::Save() {
    m_errno = 0;
    // A closed track has nothing to write, and its file is left as it is.
    if (!m_events)
        return false;
    if (m_filePath.empty()) {
        m_errno = ENOENT;
        return false;
    }
    // An autosave snapshot may hold the file through a hard link: it keeps
    // the old contents, and the track gets a new file.
    struct stat st {};
    if (::lstat(m_filePath.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink > 1)
        ::unlink(m_filePath.c_str());
    // O_TRUNC drops any longer old contents; mode 0600 applies only when the file is created.
    const int fd = ::open(m_filePath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        m_errno = errno;
        return false;
    }
    std::vector<uint8_t> buf(kChunkEvents * CMidiEvent::kImageSize);
    bool ok = true;
    const std::size_t count = m_events->GetSize();
    for (std::size_t at = 0; ok && at < count; at += kChunkEvents) {
        const std::size_t n = std::min(kChunkEvents, count - at);
        for (std::size_t i = 0; i < n; ++i)
            (*m_events)[at + i].ToBytes(buf.data() + i * CMidiEvent::kImageSize);
        ok = WriteAll(fd, buf.data(), n * CMidiEvent::kImageSize);
        if (!ok)
            m_errno = errno;
    }
    // A close error counts only when the writes succeeded, so the first errno is the one kept.
    if (::close(fd) != 0 && ok) {
        m_errno = errno;
        ok = false;
    }
    if (ok)
        m_state = kOpen;
    return ok;
}

void CTrack::Close() {
    // Unsaved changes are lost unless Save ran before this.
    m_events.reset();
    m_state = kClosed;
}

CMidiEvent& CTrack::GetEvent(std::size_t index) {
    // The mutable form returns m_end itself, so writes through it change the track's end.
    if (!m_events || index >= m_events->GetSize())
        return m_end;
    return (*m_events)[index];
}

const CMidiEvent& CTrack::GetEvent(std::size_t index) const {
    if (!m_events || index >= m_events->GetSize())
        return m_end;
    return (*m_events)[index];
}

CEventArray& CTrack::GetEvents() {
    // Debug builds stop here; other builds open an empty array so callers still get an array.
    assert(m_events && "track must be open");
    if (!m_events)
        Open();
    return *m_events;
}

void CTrack::InsertEvent(const CMidiEvent& event, std::ptrdiff_t index) {
    CEventArray& a = GetEvents();
    if (index < 0)
        a.Add(event);
    else
        a.InsertAt(static_cast<std::size_t>(index), event);
    m_state = kChanged;
}

std::size_t CTrack::InsertEventByTime(const CMidiEvent& event) {
    const std::size_t at = GetEvents().UpperBound(event.time);
    InsertEvent(event, static_cast<std::ptrdiff_t>(at));
    return at;
}

void CTrack::DeleteEvents(std::size_t first, std::size_t count) {
    if (!m_events || first >= m_events->GetSize() || count == 0)
        return;
    // The count is clamped to the events present. Example: 10 events, first 8, count 5 gives 2.
    // The pool entries are freed in one call before the events go.
    count = std::min(count, m_events->GetSize() - first);
    std::vector<uint32_t> pooled;
    for (std::size_t i = first; i < first + count; ++i)
        if ((*m_events)[i].HasPoolData())
            pooled.push_back((*m_events)[i].value);
    m_song.GetPool().RemoveMany(pooled);
    m_events->RemoveAt(first, count);
    m_state = kChanged;
}

bool CTrack::FindRangeByTime(uint32_t from, uint32_t to, std::size_t& first,
                             std::size_t& last) const {
    if (!m_events) {
        first = last = 0;
        return false;
    }
    first = m_events->LowerBound(from);
    // `last` is never below `first`, so a `to` before `from` gives an empty range and false.
    last = std::max(first, m_events->LowerBound(to));
    return last > first;
}

bool CTrack::FindRangeByMeasure(int32_t firstMeasure, int32_t lastMeasure, std::size_t& first,
                                std::size_t& last) const {
    const CTimeSigMap& map = m_song.GetTimeSigMap();
    const uint32_t from = map.MeasureToTick(firstMeasure);
    if (!m_events) {
        first = last = 0;
        return false;
    }
    first = m_events->LowerBound(from);
    uint32_t to = 0;
    // The end is the start of the measure after `lastMeasure`. The start is clamped by
    // MeasureToTick.
    if (map.TryMeasureToTick(static_cast<int64_t>(lastMeasure) + 1, 0, 0, to))
        last = std::max(first, m_events->LowerBound(to));
    else
        last = m_events->GetSize(); // the last measure runs past the last tick
    return last > first;
}

namespace {

uint32_t RecordMeasure(const uint8_t* r) {
    // The top byte is widened first so shifting it by 24 happens in unsigned arithmetic.
    return r[0] | r[1] << 8 | r[2] << 16 | static_cast<uint32_t>(r[3]) << 24;
}

void AppendRecord(std::vector<uint8_t>& records, int32_t measure) {
    const uint32_t u = static_cast<uint32_t>(measure);
    // The bits byte starts at 0; callers OR the event bits into it.
    records.insert(records.end(),
                   {static_cast<uint8_t>(u), static_cast<uint8_t>(u >> 8),
                    static_cast<uint8_t>(u >> 16), static_cast<uint8_t>(u >> 24), 0});
}

// The summary's kind bit of an event; 0 for none.
uint8_t SummaryBit(uint8_t status) {
    // Only the status high nibble matters. Example: 0x93 gives 0x01. Nibble 0x80 and data bytes
    // give 0 and add no record.
    switch (status & 0xF0) {
    case 0x90:
        return 0x01;
    case 0xA0:
        return 0x02;
    case 0xB0:
        return 0x04;
    case 0xC0:
        return 0x08;
    case 0xD0:
        return 0x10;
    case 0xE0:
        return 0x20;
    case 0xF0:
        return 0x40;
    default:
        return 0;
    }
}

// The measure of each event of a walk: looked up again only when an event
// leaves the measure found last, so that a walk in time order stays cheap on
// long tracks.
class CMeasureCursor {
public:
    explicit CMeasureCursor(const CTimeSigMap& map) : m_map(map) {}
    int32_t operator()(uint32_t time) {
        // The first call always looks up, because the initial start (1) lies above the initial end
        // (0).
        if (time < m_start || time >= m_end) {
            m_measure = m_map.TickToMeasureNumber(time);
            uint32_t tick = 0;
            // If the measure's start cannot be computed, the current time stands in as the start.
            // If the next measure starts past the last tick, the end becomes 2^32, which is why
            // the bounds are 64-bit.
            m_start = m_map.TryMeasureToTick(m_measure, 0, 0, tick) ? tick : time;
            m_end = m_map.TryMeasureToTick(static_cast<int64_t>(m_measure) + 1, 0, 0, tick)
                        ? tick
                        : uint64_t{1} << 32;
        }
        return m_measure;
    }

private:
    const CTimeSigMap& m_map;
    int32_t m_measure = -1;
    uint64_t m_start = 1;
    uint64_t m_end = 0;
};

// A track out of time order (events moved by hand, or not yet sorted) gives
// records out of measure order; the lookup needs them sorted and merged.
void SortSummaryRecords(std::vector<uint8_t>& records) {
    std::map<uint32_t, uint8_t> bits;
    // The map sorts records by measure and ORs the bits of duplicate measures together.
    for (std::size_t i = 0; i + kSummaryRecord <= records.size(); i += kSummaryRecord)
        bits[RecordMeasure(records.data() + i)] |= records[i + 4];
    records.clear();
    for (const auto& [u, b] : bits) {
        AppendRecord(records, static_cast<int32_t>(u));
        records.back() = b;
    }
}

} // namespace

void CTrack::RebuildCache(bool markers) {
    if (markers) {
        auto list = std::make_unique<CEventArray>();
        // A closed track gets an empty marker list.
        if (m_events)
            for (const auto& e : *m_events)
                if (e.IsMeta(0x06))
                    list->Add(e);
        m_markers = std::move(list);
        return;
    }
    const CTimeSigMap& map = m_song.GetTimeSigMap();
    // The measure holding the end event; events in later measures are left out of the summary.
    const int32_t p = std::max(0, map.TickToMeasureNumber(m_end.time));
    // Stored sparsely, one record per measure that holds something: a short
    // track with huge gaps (a few events, deltas of millions of measures) must
    // not cost a byte per measure. Events come in time order, so the records
    // are sorted by measure.
    std::vector<uint8_t> records;
    int32_t last = -1;
    int32_t highest = -1;
    bool sorted = true;
    bool inOrder = true;
    if (m_events) {
        CMeasureCursor measureOf(map);
        uint32_t previous = 0;
        for (const auto& e : *m_events) {
            inOrder = inOrder && previous <= e.time;
            previous = e.time;
            const int32_t m = measureOf(e.time);
            if (m > p || m < 0)
                continue;
            const uint8_t bit = SummaryBit(e.status);
            if (bit == 0)
                continue;
            // Going back to an earlier measure adds a second record for it and forces the sort
            // below.
            if (m != last) {
                if (m < last)
                    sorted = false;
                AppendRecord(records, m);
                last = m;
                highest = std::max(highest, m);
            }
            records.back() |= bit;
        }
    }
    if (!sorted)
        SortSummaryRecords(records);
    // Measure p counts only when it holds something.
    m_summaryLength = highest == p ? p + 1 : p;
    m_summaryEnd = p;
    m_summaryInOrder = inOrder;
    CDataPool& pool = m_song.GetPool();
    // The old pool entry is freed before the new one is added; an empty summary stores 0.
    pool.Remove(m_summary);
    m_summary = records.empty() ? 0 : pool.Add(records);
}

void CTrack::UpdateSummary(uint32_t fromTick, uint32_t toTick) {
    const CTimeSigMap& map = m_song.GetTimeSigMap();
    const int32_t p = std::max(0, map.TickToMeasureNumber(m_end.time));
    // Out of time order, a measure's events need not lie together.
    if (!m_events || !m_summaryInOrder) {
        RebuildCache(false);
        return;
    }
    int32_t lo = std::numeric_limits<int32_t>::max();
    int32_t hi = std::numeric_limits<int32_t>::min();
    // `fromTick` above `toTick` selects no event range, leaving only an end change to handle.
    if (fromTick <= toTick) {
        lo = map.TickToMeasureNumber(fromTick);
        hi = map.TickToMeasureNumber(toTick);
    }
    // A moved end adds or drops the measures between the old last one and
    // the new.
    if (p != m_summaryEnd) {
        lo = std::min({lo, p, m_summaryEnd});
        hi = std::max({hi, p, m_summaryEnd});
    }
    lo = std::max(lo, 0);
    // Empty range: neither events nor the end moved.
    if (lo > hi)
        return;

    // The events of measures lo..hi lie together; step back over any the
    // tick lookup placed behind the start.
    const CEventArray& events = *m_events;
    CMeasureCursor measureOf(map);
    std::size_t i = events.LowerBound(map.MeasureToTick(lo));
    while (i > 0 && measureOf(events[i - 1].time) >= lo)
        --i;
    std::vector<uint8_t> fresh;
    int32_t last = -1;
    for (; i < events.GetSize(); ++i) {
        const int32_t m = measureOf(events[i].time);
        // Events are in time order, so nothing past `hi` can follow.
        if (m > hi)
            break;
        const uint8_t bit = SummaryBit(events[i].status);
        // Stepping back may land before `lo`; those events are skipped rather than recorded.
        if (m < lo || m > p || bit == 0)
            continue;
        if (m != last) {
            AppendRecord(fresh, m);
            last = m;
        }
        fresh.back() |= bit;
    }

    CDataPool& pool = m_song.GetPool();
    const std::span<const uint8_t> old = pool.View(m_summary);
    const std::size_t count = old.size() / kSummaryRecord;
    // Returns the byte offset of the first old record at or above `measure`. The 64-bit argument
    // keeps `hi + 1` from overflowing.
    const auto firstAtOrAbove = [&](int64_t measure) {
        std::size_t a = 0, b = count;
        while (a < b) {
            const std::size_t mid = (a + b) / 2;
            if (RecordMeasure(old.data() + mid * kSummaryRecord) < measure)
                a = mid + 1;
            else
                b = mid;
        }
        return a * kSummaryRecord;
    };
    const std::size_t cutFrom = firstAtOrAbove(lo);
    const std::size_t cutTo = firstAtOrAbove(static_cast<int64_t>(hi) + 1);
    const bool same =
        std::equal(old.begin() + static_cast<std::ptrdiff_t>(cutFrom),
                   old.begin() + static_cast<std::ptrdiff_t>(cutTo), fresh.begin(), fresh.end());
    // Identical records for the range and an unmoved end leave the pool entry untouched.
    if (same && p == m_summaryEnd)
        return;
    std::vector<uint8_t> records;
    records.reserve(old.size() - (cutTo - cutFrom) + fresh.size());
    records.insert(records.end(), old.begin(), old.begin() + static_cast<std::ptrdiff_t>(cutFrom));
    records.insert(records.end(), fresh.begin(), fresh.end());
    records.insert(records.end(), old.begin() + static_cast<std::ptrdiff_t>(cutTo), old.end());
    // The records are in measure order, so the last one holds the highest measure.
    const int32_t highest =
        records.empty()
            ? -1
            : static_cast<int32_t>(RecordMeasure(records.data() + records.size() - kSummaryRecord));
    m_summaryLength = highest == p ? p + 1 : p;
    m_summaryEnd = p;
    pool.Remove(m_summary);
    m_summary = records.empty() ? 0 : pool.Add(records);
}

int32_t CTrack::GetSummaryLength() const {
    return m_summaryLength;
}

uint8_t CTrack::GetSummaryBits(int32_t measure) const {
    // Measures outside 0..length-1 report no bits without a search.
    if (measure < 0 || measure >= m_summaryLength)
        return 0;
    const std::span<const uint8_t> s = m_song.GetPool().View(m_summary);
    std::size_t lo = 0, hi = s.size() / kSummaryRecord;
    const uint32_t want = static_cast<uint32_t>(measure);
    while (lo < hi) {
        const std::size_t mid = (lo + hi) / 2;
        const uint8_t* r = s.data() + mid * kSummaryRecord;
        const uint32_t m = RecordMeasure(r);
        if (m == want)
            return r[4];
        if (m < want)
            lo = mid + 1;
        else
            hi = mid;
    }
    return 0;
}

int32_t CTrack::FindSummaryMeasure(uint8_t bits, int32_t measure) const {
    // Returns the latest measure at or before `measure` whose bits share any with `bits`, or -1.
    // Example: records 2:0x01, 7:0x04, 9:0x01; bits 0x01, measure 8 gives 2.
    if (measure < 0 || m_summaryLength <= 0)
        return -1;
    const std::span<const uint8_t> s = m_song.GetPool().View(m_summary);
    // The records are in measure order: from the first one past `measure`
    // back to the start.
    std::size_t lo = 0, hi = s.size() / kSummaryRecord;
    const uint32_t want = static_cast<uint32_t>(measure);
    while (lo < hi) {
        const std::size_t mid = (lo + hi) / 2;
        if (RecordMeasure(s.data() + mid * kSummaryRecord) <= want)
            lo = mid + 1;
        else
            hi = mid;
    }
    for (std::size_t i = lo; i-- > 0;) {
        const uint8_t* r = s.data() + i * kSummaryRecord;
        if (r[4] & bits)
            return static_cast<int32_t>(RecordMeasure(r));
    }
    return -1;
}

void CTrack::ClearTrack() {
    CDataPool& pool = m_song.GetPool();
    if (m_events) {
        std::vector<uint32_t> pooled;
        for (const auto& e : *m_events)
            if (e.HasPoolData())
                pooled.push_back(e.value);
        pool.RemoveMany(pooled);
        m_events->Clear();
        m_state = kChanged;
    }
    pool.Remove(m_name);
    m_name = 0;
    pool.Remove(m_summary);
    m_summary = 0;
    m_summaryLength = 0;
    m_summaryEnd = 0;
    // A closed track is left marked out of order, so the next summary update rebuilds it in full.
    m_summaryInOrder = m_events != nullptr;
    m_end.time = 0;
    m_playMode = kPlay;
}

int CTrack::GetIndex() const {
    return m_song.GetTrackIndex(this);
}

std::string CTrack::GetName() const {
    return m_song.GetPool().GetString(m_name);
}

bool CTrack::SetName(const std::string& name) {
    return m_song.GetPool().SetString(m_name, name);
}
