/*
 * Writes the two sides of one undo run to a scratch file, reads them back, and gathers a step's
 * runs into memory while the step is applied. CUndoSpill::Write packs the new-data lists into
 * 32-bit triples and stores the redo events as differences from the undo events. It streams every
 * section through CSpillWriter, which keeps a running checksum and byte count. Read checks the
 * file's size, pulls the same sections in the same order through CSpillReader, and rebuilds the
 * redo side from the section counts the object kept. CLoadedRuns loads each spilled change of a
 * step and hands out either that loaded copy or the change in place.
 */
#include "model/CUndoSpill.h"

#include "model/CTrackEdit.h"
#include "model/CUndoHistory.h"
#include "model/TempFiles.h"
#include "util/Tr.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

// File layout, native byte order (only this process reads it back): the undo
// side's events, new-data list (event, offset, length as 32 bits each) and
// data bytes; then for the redo side a bitmap of the events that differ from
// the undo side's at the same index, those events and any behind the shorter
// side, and its new-data list and bytes unless they equal the undo side's.
// A tool that changes one field of some events so costs little more than one
// copy of the run.

namespace {

constexpr uint64_t kMul = 0x9E3779B97F4A7C15ull;

// A cheap check that the file is what was written: four independent lanes of
// eight bytes, so that the multiplications overlap.
uint64_t Mix(uint64_t h, const void* data, std::size_t n) {
    const auto* p = static_cast<const uint8_t*>(data);
    // Each lane starts from the running sum with a different low bit, so the four do not begin
    // equal.
    uint64_t lane[4] = {h, h ^ 1, h ^ 2, h ^ 3};
    std::size_t i = 0;
    // Whole 32-byte blocks feed one 8-byte word to each lane. For n = 45 this loop covers bytes 0
    // to 31, the next loop covers bytes 32 to 39, and the last five bytes go into w padded with
    // zeros.
    for (; i + 32 <= n; i += 32)
        for (int k = 0; k < 4; ++k) {
            uint64_t w;
            std::memcpy(&w, p + i + 8 * k, 8);
            lane[k] = (lane[k] ^ w) * kMul;
            lane[k] ^= lane[k] >> 32;
        }
    for (; i + 8 <= n; i += 8) {
        uint64_t w;
        std::memcpy(&w, p + i, 8);
        lane[0] = (lane[0] ^ w) * kMul;
        lane[0] ^= lane[0] >> 32;
    }
    uint64_t w = 0;
    if (n > i)
        std::memcpy(&w, p + i, n - i);
    // The length is folded in so that trailing zero bytes still change the sum. The result depends
    // on how the data is cut into calls, so the reader must feed the sections exactly as the
    // writer did.
    h = (lane[0] ^ w ^ n) * kMul;
    for (int k = 1; k < 4; ++k)
        h = (h ^ lane[k]) * kMul;
    return h ^ (h >> 32);
}

struct PackedNewData {
    uint32_t event, offset, length;
};

// Narrows each new-data entry to three 32-bit fields. It returns false when an event index or
// offset does not fit, which makes Write give up before any file exists.
bool Pack(const CTrackEdit& e, std::vector<PackedNewData>& out) {
    constexpr std::size_t kMax = std::numeric_limits<uint32_t>::max();
    out.clear();
    out.reserve(e.newData.size());
    for (const CTrackEdit::NewData& d : e.newData) {
        if (d.event > kMax || d.offset > kMax)
            return false;
        out.push_back({static_cast<uint32_t>(d.event), static_cast<uint32_t>(d.offset), d.length});
    }
    return true;
}

// True when both sides carry identical data bytes and identical new-data lists, entry by entry, so
// the file can leave out the redo copy.
bool SameData(const CTrackEdit& a, const CTrackEdit& b) {
    if (a.dataBytes != b.dataBytes || a.newData.size() != b.newData.size())
        return false;
    for (std::size_t i = 0; i < a.newData.size(); ++i)
        if (a.newData[i].event != b.newData[i].event ||
            a.newData[i].offset != b.newData[i].offset ||
            a.newData[i].length != b.newData[i].length)
            return false;
    return true;
}

// Compares the events' raw bytes, so two events count as the same only when every byte of the
// struct matches.
bool SameEvent(const CMidiEvent& a, const CMidiEvent& b) {
    return std::memcmp(&a, &b, sizeof(CMidiEvent)) == 0;
}

// Sections in order, each checked as a whole.
class CSpillWriter {
public:
    explicit CSpillWriter(int fd) : m_fd(fd) {}
    template <typename T> void Put(const std::vector<T>& v) { Put(v.data(), v.size() * sizeof(T)); }
    // Every section is hashed and counted even after a write has failed, but once one fails the
    // rest are skipped and Ok stays false. A partial write advances the pointer and loops, and
    // EINTR retries.
    void Put(const void* data, std::size_t n) {
        m_sum = Mix(m_sum, data, n);
        m_bytes += n;
        const auto* p = static_cast<const uint8_t*>(data);
        while (m_ok && n > 0) {
            const ssize_t w = ::write(m_fd, p, n);
            if (w < 0) {
                if (errno == EINTR)
                    continue;
                m_ok = false;
                break;
            }
            p += w;
            n -= static_cast<std::size_t>(w);
        }
    }
    bool Ok() const { return m_ok; }
    std::size_t GetBytes() const { return m_bytes; }
    uint64_t GetSum() const { return m_sum; }

private:
    int m_fd;
    bool m_ok = true;
    std::size_t m_bytes = 0;
    uint64_t m_sum = 0;
};

class CSpillReader {
public:
    explicit CSpillReader(int fd) : m_fd(fd) {}
    template <typename T> bool Get(std::vector<T>& v, std::size_t count) {
        v.resize(count);
        return Get(v.data(), count * sizeof(T));
    }
    // Loops until n bytes are in. An end of file before that leaves errno 0, which Read reports as
    // a file that ends early. The sum is updated only for a section read in full, matching
    // CSpillWriter::Put section for section.
    bool Get(void* data, std::size_t n) {
        auto* p = static_cast<uint8_t*>(data);
        std::size_t got = 0;
        while (got < n) {
            const ssize_t r = ::read(m_fd, p + got, n - got);
            if (r < 0 && errno == EINTR)
                continue;
            if (r <= 0) {
                m_errno = r < 0 ? errno : 0;
                return false;
            }
            got += static_cast<std::size_t>(r);
        }
        m_sum = Mix(m_sum, data, n);
        return true;
    }
    int GetErrno() const { return m_errno; }
    uint64_t GetSum() const { return m_sum; }

private:
    int m_fd;
    int m_errno = 0;
    uint64_t m_sum = 0;
};

// Widens the triples back into the edit's new-data list, replacing whatever it held.
void Unpack(const std::vector<PackedNewData>& packed, CTrackEdit& e) {
    e.newData.clear();
    e.newData.reserve(packed.size());
    for (const PackedNewData& d : packed)
        e.newData.push_back({d.event, d.offset, d.length});
}

} // namespace

std::shared_ptr<const CUndoSpill> CUndoSpill::Write(const std::filesystem::path& dir,
                                                    const CTrackEdit& undo,
                                                    const CTrackEdit& redo) {
    std::vector<PackedNewData> undoData, redoData;
    // Checked before the file is made, so an empty folder or a run whose indices do not fit leaves
    // nothing on disk.
    if (dir.empty() || !Pack(undo, undoData) || !Pack(redo, redoData))
        return nullptr;
    const auto path = TempFiles::CreateUniqueFile(dir, "UND");
    if (!path)
        return nullptr;
    // The object owns the path before open, so every later failure return destroys it and its
    // destructor removes the file.
    std::shared_ptr<CUndoSpill> spill(new CUndoSpill);
    spill->m_path = *path; // from here on the file goes with `spill`
    // CreateUniqueFile has already made the file; this opens it for writing from the start.
    const int fd = ::open(path->c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0)
        return nullptr;

    // The bitmap covers the indices both sides have: bit i%8 of byte i/8 is set when event i
    // differs. With common = 10 it takes (10+7)/8 = 2 bytes, and a difference at event 9 sets bit
    // 1 of byte 1. The differing redo events are kept in index order, followed by every redo event
    // past the shorter side.
    const std::size_t common = std::min(undo.events.size(), redo.events.size());
    std::vector<uint8_t> differs((common + 7) / 8, 0);
    std::vector<CMidiEvent> literals;
    for (std::size_t i = 0; i < common; ++i)
        if (!SameEvent(undo.events[i], redo.events[i])) {
            differs[i / 8] |= static_cast<uint8_t>(1u << (i % 8));
            literals.push_back(redo.events[i]);
        }
    literals.insert(literals.end(), redo.events.begin() + static_cast<std::ptrdiff_t>(common),
                    redo.events.end());
    const bool dataSame = SameData(undo, redo);

    // Read gets these sections in the same order and with the same sizes, which the checksum
    // comparison depends on.
    CSpillWriter out(fd);
    out.Put(undo.events);
    out.Put(undoData);
    out.Put(undo.dataBytes);
    out.Put(differs);
    out.Put(literals);
    if (!dataSame) {
        out.Put(redoData);
        out.Put(redo.dataBytes);
    }
    // The result of close is checked too, since a write error may show up only there.
    const bool closed = ::close(fd) == 0;
    if (!out.Ok() || !closed)
        return nullptr;

    // The counts let Read size each section, and the byte total is compared with the file's size
    // before anything is read.
    spill->m_fileBytes = out.GetBytes();
    spill->m_undo = {undo.events.size(), undo.newData.size(), undo.dataBytes.size()};
    spill->m_redo = {redo.events.size(), redo.newData.size(), redo.dataBytes.size()};
    spill->m_redoLiterals = literals.size();
    spill->m_redoDataSame = dataSame;
    spill->m_checksum = out.GetSum();
    return spill;
}

CUndoSpill::~CUndoSpill() {
    std::error_code ec;
    std::filesystem::remove(m_path, ec);
}

bool CUndoSpill::Read(CTrackEdit& undo, CTrackEdit& redo, std::string& why) const {
    const auto fail = [&](const std::string& reason) {
        why = m_path.filename().string() + ": " + reason;
        return false;
    };
    const int fd = ::open(m_path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return fail(std::strerror(errno));
    struct stat st {};
    // A size other than the total written means the file was cut or replaced, so nothing is read.
    if (::fstat(fd, &st) != 0 || static_cast<std::size_t>(st.st_size) != m_fileBytes) {
        ::close(fd);
        return fail(Tr("CUndoSpill", "大きさが違います"));
    }
    CSpillReader in(fd);
    std::vector<PackedNewData> packed;
    std::vector<uint8_t> differs;
    std::vector<CMidiEvent> literals;
    // Computed as in Write, so the bitmap is read with the same length.
    const std::size_t common = std::min(m_undo.events, m_redo.events);
    bool ok = in.Get(undo.events, m_undo.events) && in.Get(packed, m_undo.newData) &&
              in.Get(undo.dataBytes, m_undo.dataBytes);
    if (ok)
        Unpack(packed, undo);
    ok = ok && in.Get(differs, (common + 7) / 8) && in.Get(literals, m_redoLiterals);
    // When the redo data equals the undo data, the file holds no copy of it; it is copied from the
    // undo side after the checks.
    if (ok && !m_redoDataSame) {
        ok = in.Get(packed, m_redo.newData) && in.Get(redo.dataBytes, m_redo.dataBytes);
        if (ok)
            Unpack(packed, redo);
    }
    // Taken before close, which may change errno. Zero means the file ended early rather than
    // failing with an error.
    const int err = in.GetErrno();
    ::close(fd);
    if (!ok)
        return fail(err ? std::strerror(err) : Tr("CUndoSpill", "途中で終わっています"));
    if (in.GetSum() != m_checksum)
        return fail(Tr("CUndoSpill", "内容が書いたときと違います"));

    // A literal for every differing event and every one behind the shorter
    // side: anything else is a damaged file the checksum let through.
    std::size_t needed = m_redo.events - common;
    for (uint8_t b : differs)
        needed += static_cast<std::size_t>(std::popcount(b));
    if (needed != m_redoLiterals)
        return fail(Tr("CUndoSpill", "内容が書いたときと違います"));
    // Rebuilding starts from the undo events the two sides share, puts the next literal at each
    // set bit's index, and appends the remaining literals as the tail. Example: undo has 5 events
    // and redo has 6, with events 1 and 3 changed. Then differs[0] = 0b00001010, the literals are
    // redo events 1, 3 and 5, and needed = 6 - 5 + 2 = 3.
    redo.events.assign(undo.events.begin(),
                       undo.events.begin() + static_cast<std::ptrdiff_t>(common));
    std::size_t next = 0;
    for (std::size_t byte = 0; byte < differs.size(); ++byte)
        for (unsigned bits = differs[byte]; bits != 0; bits &= bits - 1)
            redo.events[byte * 8 + static_cast<std::size_t>(std::countr_zero(bits))] =
                literals[next++];
    redo.events.insert(redo.events.end(), literals.begin() + static_cast<std::ptrdiff_t>(next),
                       literals.end());
    if (m_redoDataSame) {
        redo.newData = undo.newData;
        redo.dataBytes = undo.dataBytes;
    }
    return true;
}

CLoadedRuns::CLoadedRuns() = default;
CLoadedRuns::~CLoadedRuns() = default;

// Slots stay null for runs already in memory, and operator[] then returns the step's own change.
// Only a pointer to the step is kept, so the step must outlive this object.
bool CLoadedRuns::Load(const UndoStep& step, bool undo, std::string& why) {
    m_step = &step;
    m_loaded.clear();
    m_loaded.resize(step.changes.size());
    for (std::size_t i = 0; i < step.changes.size(); ++i) {
        const UndoTrackChange& c = step.changes[i];
        if (!c.spill)
            continue;
        auto loaded = std::make_unique<UndoTrackChange>();
        std::string reason;
        if (!c.Load(*loaded, reason)) {
            // The message is chosen by direction, with the file's name and the reason on a second
            // line. All runs loaded so far are dropped.
            why = std::string(undo ? Tr("CUndoSpill", "元に戻すためのデータを読めません。")
                                   : Tr("CUndoSpill", "やり直すためのデータを読めません。")) +
                  "\n" + reason;
            m_loaded.clear();
            return false;
        }
        m_loaded[i] = std::move(loaded);
    }
    return true;
}

const UndoTrackChange& CLoadedRuns::operator[](std::size_t i) const {
    return m_loaded[i] ? *m_loaded[i] : m_step->changes[i];
}
