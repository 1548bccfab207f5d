#pragma once

#include "recovery/RecoveryRecord.h"

#include <filesystem>
#include <string>
#include <vector>

class CSong;

// The recovery folder: per editor run a song written by its autosave and a
// record beside it, and a lock file that the run holds (flock) for its whole
// life. Files of a run: "<stem>.lock", "<stem>.mid" (an ordinary Standard
// MIDI File), "<stem>.rec" (RecoveryRecord). A run whose lock nobody holds
// any more ended without cleaning up (a crash, SIGKILL, a power cut): its
// song is an orphan that the next start offers back. Two editors side by
// side each hold their own lock, so neither takes the other's files.
//
// The store is made, claimed, listed and released on the UI thread; Write
// may run on a worker (it touches only this run's song and record).
class CRecoveryStore {
public:
    // A file descriptor that closes itself (and so drops its flock).
    class Lock {
    public:
        Lock() = default;
        explicit Lock(int fd) : m_fd(fd) {}
        ~Lock() { Reset(); }
        Lock(Lock&& other) noexcept : m_fd(other.m_fd) { other.m_fd = -1; }
        Lock& operator=(Lock&& other) noexcept;
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;
        bool IsHeld() const { return m_fd >= 0; }
        void Reset();

    private:
        int m_fd = -1;
    };

    // A dead run's files, locked by this process while the caller decides.
    struct Orphan {
        std::string stem;
        std::filesystem::path song;   // "<stem>.mid"
        std::filesystem::path record; // "<stem>.rec"
        RecoveryRecord info;          // what the record says (time 0: unknown)
        // Empty when the song can be offered back; otherwise why it cannot
        // (Japanese): no or a broken record, another user's, another format.
        std::string problem;
        Lock lock;
    };

    explicit CRecoveryStore(std::filesystem::path dir);
    // Ends the claim keeping the files (see Release).
    ~CRecoveryStore();
    CRecoveryStore(const CRecoveryStore&) = delete;
    CRecoveryStore& operator=(const CRecoveryStore&) = delete;

    // SettingsPaths::ResolveStateDir() / "recovery".
    static std::filesystem::path DefaultDir();
    const std::filesystem::path& GetDir() const { return m_dir; }

    // Makes the folder (private to the user) and this run's locked lock file.
    // False, with `why` (Japanese), when the folder cannot be written.
    bool Claim(std::string& why);
    bool IsClaimed() const { return m_lock.IsHeld(); }
    const std::string& GetStem() const { return m_stem; }
    std::filesystem::path GetSongPath() const { return m_dir / (m_stem + kSongSuffix); }
    std::filesystem::path GetRecordPath() const { return m_dir / (m_stem + kRecordSuffix); }

    // Writes the song, then its record, each replacing the old one atomically
    // (a failed or killed write leaves the previous pair as it was). False
    // with `why` (Japanese). Any thread, one write at a time.
    bool Write(CSong& song, const RecoveryRecord& record, std::string& why) const;
    // Removes this run's song and record (the song is saved or discarded).
    void RemoveFiles();
    // Ends the claim. With `keep` the song and record stay for the next start
    // (ended by a signal or a logout with the song modified); otherwise they
    // go with the lock file.
    void Release(bool keep);

    // Orphans in the folder, newest first. Lock files of dead runs that never
    // wrote a song are removed on the way (nothing to recover).
    std::vector<Orphan> FindOrphans();
    // This run takes an orphan's files and lock as its own, so that the song
    // stays recoverable until it is saved or discarded; this run's own empty
    // lock file goes.
    void Adopt(Orphan&& orphan);
    // Removes an orphan's files.
    static void Discard(Orphan& orphan);
    // Moves an orphan's song and record into the folder "aside" under names
    // of their own; the song's new path, or empty with `why`.
    std::filesystem::path PutAside(Orphan& orphan, std::string& why);

    static constexpr const char* kSongSuffix = ".mid";
    static constexpr const char* kRecordSuffix = ".rec";
    static constexpr const char* kLockSuffix = ".lock";

private:
    std::filesystem::path m_dir;
    std::string m_stem;
    Lock m_lock;
};
