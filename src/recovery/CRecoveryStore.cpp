/*
 * Implements the recovery store on POSIX files and flock. Claim picks a random stem, locks a file
 * under a temporary name and hard-links it to "<stem>.lock", so this run holds the lock for as
 * long as it lives. Write saves the song and then the record under that stem, and Release either
 * keeps or removes them. FindOrphans groups the folder's "zav-" files by stem and treats any stem
 * whose lock it can take without waiting as a dead run. Each Orphan carries that lock until Adopt,
 * Discard or PutAside settles it, so another editor cannot take the same files meanwhile.
 */
#include "recovery/CRecoveryStore.h"

#include "smf/SmfFile.h"
#include "util/CReplaceFile.h"
#include "util/RegularFile.h"
#include "util/SettingsPaths.h"
#include "util/Tr.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <random>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Bounds what a record may take to read: it is a few lines.
constexpr std::size_t kMaxRecord = 64 * 1024;

std::string Reason(int err) {
    return std::strerror(err);
}

std::string OtherUser(uid_t uid) {
    return TrArgs(Tr("CRecoveryStore", "他のユーザー (uid %1) の復元ファイルです"),
                  {std::to_string(uid)});
}

// Opens (making it when missing) and locks a lock file without waiting; -1
// when another process holds it or it cannot be opened.
int TryLock(const fs::path& path) {
    // O_NOFOLLOW makes a lock name that is a symbolic link fail to open, so that stem is skipped;
    // O_CREAT gives a lock file to stems that had only a song or record.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return -1;
    // LOCK_NB: a live run's lock fails at once and the caller skips the stem instead of blocking.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return -1;
    }
    // The holder may have removed the file between our open and our lock:
    // then it is a stale name and the lock means nothing.
    struct stat held {}, now {};
    // If the name now points at another inode, or at nothing, the descriptor locks a removed file
    // and is rejected.
    if (::fstat(fd, &held) != 0 || ::stat(path.c_str(), &now) != 0 || held.st_ino != now.st_ino ||
        held.st_dev != now.st_dev) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool EndsWith(const std::string& s, std::string_view suffix) {
    // Strictly longer than the suffix: a name that is only ".lock" does not count as having a
    // stem.
    return s.size() > suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

} // namespace

// Reset runs first, so the lock this object held is dropped before it takes the other's
// descriptor.
CRecoveryStore::Lock& CRecoveryStore::Lock::operator=(Lock&& other) noexcept {
    if (this != &other) {
        Reset();
        m_fd = other.m_fd;
        other.m_fd = -1;
    }
    return *this;
}

void CRecoveryStore::Lock::Reset() {
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

CRecoveryStore::CRecoveryStore(fs::path dir) : m_dir(std::move(dir)) {}

CRecoveryStore::~CRecoveryStore() {
    Release(true);
}

fs::path CRecoveryStore::DefaultDir() {
    return SettingsPaths::ResolveStateDir() / "recovery";
}

// A second Claim keeps the existing stem and lock.
bool CRecoveryStore::Claim(std::string& why) {
    if (IsClaimed())
        return true;
    std::error_code ec;
    fs::create_directories(m_dir, ec);
    if (ec) {
        why = TrArgs(Tr("CRecoveryStore", "%1 を作れません: %2"), {m_dir.string(), ec.message()});
        return false;
    }
    // Songs are the user's work: nobody else reads them.
    ::chmod(m_dir.c_str(), 0700);
    // The pid goes into both the seed and the stem, so two processes rarely draw the same name; a
    // collision only costs a retry.
    std::mt19937 random(static_cast<unsigned>(
        std::chrono::steady_clock::now().time_since_epoch().count() ^ ::getpid()));
    for (int attempt = 0; attempt < 16; ++attempt) {
        const std::string stem =
            "zav-" + std::to_string(::getpid()) + "-" + std::to_string(random() % 1000000);
        const fs::path lock = m_dir / (stem + kLockSuffix);
        // Locked under a name no scanner looks at, then linked into place: a
        // lock file is never seen unlocked while its run is alive.
        const fs::path temp = m_dir / ("new-" + stem + kLockSuffix);
        // O_EXCL: an existing temporary name gives EEXIST and the next attempt draws another stem.
        const int fd = ::open(temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            why =
                TrArgs(Tr("CRecoveryStore", "%1 を作れません: %2"), {temp.string(), Reason(errno)});
            return false;
        }
        // errno is copied right after flock and after link, because the calls that follow may
        // overwrite it.
        const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
        const int lockErr = errno;
        // link never replaces an existing name, so another run's lock file is never taken over; it
        // fails with EEXIST instead.
        const bool linked = locked && ::link(temp.c_str(), lock.c_str()) == 0;
        const int linkErr = errno;
        ::unlink(temp.c_str());
        // The temporary name is gone in every case; when linked, the lock name refers to the same
        // inode, so the flock on fd still holds it.
        if (linked) {
            m_stem = stem;
            m_lock = Lock(fd);
            return true;
        }
        ::close(fd);
        // Only a taken lock name is retried; any other failure ends the claim with its reason.
        if (locked && linkErr == EEXIST)
            continue;
        why = TrArgs(Tr("CRecoveryStore", "%1 を作れません: %2"),
                     {lock.string(), Reason(locked ? linkErr : lockErr)});
        return false;
    }
    // Reached after 16 attempts that all collided.
    why = TrArgs(Tr("CRecoveryStore", "%1 にロック ファイルを作れません"), {m_dir.string()});
    return false;
}

bool CRecoveryStore::Write(CSong& song, const RecoveryRecord& record, std::string& why) const {
    if (!IsClaimed()) {
        why = Tr("CRecoveryStore", "復元フォルダを使えません");
        return false;
    }
    // The record is replaced only after the song saved, so it never describes a song that failed
    // to write.
    const SmfFile::SaveResult saved = SmfFile::Save(song, GetSongPath());
    if (!saved.ok) {
        why = saved.error;
        return false;
    }
    return CReplaceFile::Replace(GetRecordPath(), record.Format(), why);
}

void CRecoveryStore::RemoveFiles() {
    // Without a stem these paths would name ".mid" and ".rec" in the folder rather than this run's
    // files.
    if (m_stem.empty())
        return;
    std::error_code ec;
    fs::remove(GetSongPath(), ec);
    fs::remove(GetRecordPath(), ec);
}

void CRecoveryStore::Release(bool keep) {
    if (!IsClaimed())
        return;
    if (!keep) {
        RemoveFiles();
        std::error_code ec;
        // The name is removed while the lock is still held: a scanner that opened it before the
        // removal fails TryLock's inode check afterwards.
        fs::remove(m_dir / (m_stem + kLockSuffix), ec);
    }
    m_lock.Reset();
}

std::vector<CRecoveryStore::Orphan> CRecoveryStore::FindOrphans() {
    std::map<std::string, int> stems;
    std::error_code ec;
    // An unreadable or missing folder stops the scan with whatever was found, possibly nothing.
    for (fs::directory_iterator it(m_dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.rfind("zav-", 0) != 0)
            continue;
        for (const char* suffix : {kSongSuffix, kRecordSuffix, kLockSuffix})
            if (EndsWith(name, suffix))
                ++stems[name.substr(0, name.size() - std::strlen(suffix))];
    }
    std::vector<Orphan> orphans;
    for (const auto& [stem, files] : stems) {
        (void)files;
        // This run's own files are never listed.
        if (stem == m_stem)
            continue;
        const fs::path lockPath = m_dir / (stem + kLockSuffix);
        const int fd = TryLock(lockPath);
        if (fd < 0)
            continue; // a live editor's, or not ours to touch
        Orphan orphan;
        orphan.stem = stem;
        orphan.song = m_dir / (stem + kSongSuffix);
        orphan.record = m_dir / (stem + kRecordSuffix);
        orphan.lock = Lock(fd);
        std::error_code exists;
        // Discard also drops the lock, so nothing of this stem remains.
        if (!fs::exists(orphan.song, exists)) {
            // Killed before its first autosave (or between a removal's steps):
            // nothing of the user's is here.
            Discard(orphan);
            continue;
        }
        struct stat st {};
        // A song owned by another user is still listed, with a problem, not opened.
        if (::lstat(orphan.song.c_str(), &st) == 0 && st.st_uid != ::getuid()) {
            orphan.problem = OtherUser(st.st_uid);
        } else {
            std::string text;
            std::string why;
            // A record that is unreadable, too large, malformed or another user's also becomes a
            // problem, and the orphan is still listed.
            if (!RegularFile::ReadAtMost(orphan.record, kMaxRecord, text, why))
                orphan.problem = TrArgs(Tr("CRecoveryStore", "記録 %1 を読めません: %2"),
                                        {orphan.record.filename().string(), why});
            else if (!RecoveryRecord::Parse(text, orphan.info, why))
                orphan.problem = why;
            else if (orphan.info.uid != ::getuid())
                orphan.problem = OtherUser(orphan.info.uid);
        }
        // Time 0, unknown or unparsed, falls back to the song's modification time.
        if (orphan.info.time == 0 && ::stat(orphan.song.c_str(), &st) == 0)
            orphan.info.time = st.st_mtime;
        orphans.push_back(std::move(orphan));
    }
    // Stable: orphans with equal times keep the map's order, by stem.
    std::stable_sort(orphans.begin(), orphans.end(), [](const Orphan& a, const Orphan& b) {
        return a.info.time > b.info.time;
    });
    return orphans;
}

// Release(false) removes this run's own song, record and lock file before the orphan's stem and
// lock become this run's.
void CRecoveryStore::Adopt(Orphan&& orphan) {
    Release(false);
    m_stem = orphan.stem;
    m_lock = std::move(orphan.lock);
}

void CRecoveryStore::Discard(Orphan& orphan) {
    std::error_code ec;
    fs::remove(orphan.song, ec);
    fs::remove(orphan.record, ec);
    fs::remove(orphan.song.parent_path() / (orphan.stem + kLockSuffix), ec);
    orphan.lock.Reset();
}

fs::path CRecoveryStore::PutAside(Orphan& orphan, std::string& why) {
    const fs::path aside = m_dir / "aside";
    std::error_code ec;
    fs::create_directories(aside, ec);
    const fs::path song = aside / (orphan.stem + kSongSuffix);
    if (!ec)
        fs::rename(orphan.song, song, ec);
    if (ec) {
        why = ec.message();
        return {};
    }
    std::error_code ignored;
    if (fs::exists(orphan.record, ignored))
        fs::rename(orphan.record, aside / (orphan.stem + kRecordSuffix), ignored);
    // The lock name goes before the lock is dropped, as in Release.
    fs::remove(m_dir / (orphan.stem + kLockSuffix), ignored);
    orphan.lock.Reset();
    return song;
}
