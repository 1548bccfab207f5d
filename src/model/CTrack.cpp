#include "model/CTrack.h"

#include "model/CSong.h"
#include "model/TempFiles.h"

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <fcntl.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr std::size_t kChunkEvents = 8192; // events per read or write call
// Measure summary record: measure number (4 bytes, little-endian) and its bits.
constexpr std::size_t kSummaryRecord = 5;

bool WriteAll(int fd, const uint8_t* p, std::size_t n) {
    while (n > 0) {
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
    if (auto p = TempFiles::CreateUniqueFile(song.GetTempDir(), "TRK"))
        m_filePath = *p;
    m_end.status = 0xFF;
    m_end.data1 = 0x2F;
}

CTrack::~CTrack() {
    m_markers.reset();
    m_events.reset();
    if (!m_filePath.empty() && !m_song.GetTempDir().empty()) {
        std::error_code ec;
        std::filesystem::remove(m_filePath, ec);
    }
}

void CTrack::Open() {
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
    const std::size_t count = static_cast<std::size_t>(st.st_size) / CMidiEvent::kImageSize;
    m_events->Reserve(count);
    std::vector<uint8_t> buf(kChunkEvents * CMidiEvent::kImageSize);
    bool ok = true;
    std::size_t left = count;
    while (left > 0) {
        const std::size_t n = std::min(left, kChunkEvents);
        const ssize_t r = ReadFull(fd, buf.data(), n * CMidiEvent::kImageSize);
        if (r != static_cast<ssize_t>(n * CMidiEvent::kImageSize)) {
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
    if (!m_events)
        return false;
    if (m_filePath.empty()) {
        m_errno = ENOENT;
        return false;
    }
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
    if (::close(fd) != 0 && ok) {
        m_errno = errno;
        ok = false;
    }
    if (ok)
        m_state = kOpen;
    return ok;
}

void CTrack::Close() {
    m_events.reset();
    m_state = kClosed;
}

CMidiEvent& CTrack::GetEvent(std::size_t index) {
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
    if (map.TryMeasureToTick(static_cast<int64_t>(lastMeasure) + 1, 0, 0, to))
        last = std::max(first, m_events->LowerBound(to));
    else
        last = m_events->GetSize(); // the last measure runs past the last tick
    return last > first;
}

namespace {

// A track out of time order (events moved by hand, or not yet sorted) gives
// records out of measure order; the lookup needs them sorted and merged.
void SortSummaryRecords(std::vector<uint8_t>& records) {
    std::map<uint32_t, uint8_t> bits;
    for (std::size_t i = 0; i + 5 <= records.size(); i += 5) {
        const uint8_t* r = records.data() + i;
        bits[r[0] | r[1] << 8 | r[2] << 16 | static_cast<uint32_t>(r[3]) << 24] |= r[4];
    }
    records.clear();
    for (const auto& [u, b] : bits)
        records.insert(records.end(),
                       {static_cast<uint8_t>(u), static_cast<uint8_t>(u >> 8),
                        static_cast<uint8_t>(u >> 16), static_cast<uint8_t>(u >> 24), b});
}

} // namespace

void CTrack::RebuildCache(bool markers) {
    if (markers) {
        auto list = std::make_unique<CEventArray>();
        if (m_events)
            for (const auto& e : *m_events)
                if (e.IsMeta(0x06))
                    list->Add(e);
        m_markers = std::move(list);
        return;
    }
    const CTimeSigMap& map = m_song.GetTimeSigMap();
    const int32_t p = std::max(0, map.TickToMeasureNumber(m_end.time));
    // Stored sparsely, one record per measure that holds something: a short
    // track with huge gaps (a few events, deltas of millions of measures) must
    // not cost a byte per measure. Events come in time order, so the records
    // are sorted by measure.
    std::vector<uint8_t> records;
    int32_t last = -1;
    int32_t highest = -1;
    bool sorted = true;
    if (m_events) {
        // Events come in time order: the measure is looked up again only
        // when an event leaves the one found last (the summary is rebuilt
        // after every edit, so this walk must stay cheap on long tracks).
        int32_t m = -1;
        uint64_t measureStart = 1;
        uint64_t measureEnd = 0;
        for (const auto& e : *m_events) {
            if (e.time < measureStart || e.time >= measureEnd) {
                m = map.TickToMeasureNumber(e.time);
                uint32_t tick = 0;
                measureStart = map.TryMeasureToTick(m, 0, 0, tick) ? tick : e.time;
                measureEnd = map.TryMeasureToTick(static_cast<int64_t>(m) + 1, 0, 0, tick)
                                 ? tick
                                 : uint64_t{1} << 32;
            }
            if (m > p || m < 0)
                continue;
            uint8_t bit = 0;
            switch (e.status & 0xF0) {
            case 0x90:
                bit = 0x01;
                break;
            case 0xA0:
                bit = 0x02;
                break;
            case 0xB0:
                bit = 0x04;
                break;
            case 0xC0:
                bit = 0x08;
                break;
            case 0xD0:
                bit = 0x10;
                break;
            case 0xE0:
                bit = 0x20;
                break;
            case 0xF0:
                bit = 0x40;
                break;
            default:
                break;
            }
            if (bit == 0)
                continue;
            if (m != last) {
                if (m < last)
                    sorted = false;
                const uint32_t u = static_cast<uint32_t>(m);
                records.insert(records.end(),
                               {static_cast<uint8_t>(u), static_cast<uint8_t>(u >> 8),
                                static_cast<uint8_t>(u >> 16), static_cast<uint8_t>(u >> 24), 0});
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
    CDataPool& pool = m_song.GetPool();
    pool.Remove(m_summary);
    m_summary = records.empty() ? 0 : pool.Add(records);
}

int32_t CTrack::GetSummaryLength() const {
    return m_summaryLength;
}

uint8_t CTrack::GetSummaryBits(int32_t measure) const {
    if (measure < 0 || measure >= m_summaryLength)
        return 0;
    const std::span<const uint8_t> s = m_song.GetPool().View(m_summary);
    std::size_t lo = 0, hi = s.size() / kSummaryRecord;
    const uint32_t want = static_cast<uint32_t>(measure);
    while (lo < hi) {
        const std::size_t mid = (lo + hi) / 2;
        const uint8_t* r = s.data() + mid * kSummaryRecord;
        const uint32_t m = r[0] | r[1] << 8 | r[2] << 16 | static_cast<uint32_t>(r[3]) << 24;
        if (m == want)
            return r[4];
        if (m < want)
            lo = mid + 1;
        else
            hi = mid;
    }
    return 0;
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
