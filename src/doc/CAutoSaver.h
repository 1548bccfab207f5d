#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>

class CDocHost;
class CRecoveryStore;
class CZAVDoc;

// Autosave: while the song is modified, every interval the song is written to
// this run's recovery files (CRecoveryStore), never to the user's own file.
// The UI thread only takes a snapshot (SongSnapshot: fields and pool copied,
// track files linked, open tracks copied); a worker thread writes it, so
// edits go on meanwhile and land in the next autosave. When the song stops
// being modified (saved, New, Open, undone to the save point) the recovery
// files go. A write that fails (folder not writable, disk full) keeps the
// previous files and is said once in the status bar until one succeeds.
// UI thread, apart from its own worker.
class CAutoSaver : public QObject {
    Q_OBJECT
public:
    static constexpr int kDefaultMinutes = 1;
    static constexpr int kMaxMinutes = 1440;

    // The store need not be claimed yet: the first autosave claims it.
    CAutoSaver(CZAVDoc& doc, CDocHost& host, std::unique_ptr<CRecoveryStore> store);
    // Waits for a write in progress and ends the claim keeping the files (a
    // clean end calls Finish(false) first).
    ~CAutoSaver() override;

    // Minutes between autosaves; 0 turns autosave off (the files of this run
    // go while it is off).
    void SetInterval(int minutes);
    int GetInterval() const { return m_minutes; }
    // Milliseconds (tests and benchmarks); 0: off.
    void SetIntervalMs(int ms);

    CRecoveryStore& GetStore() const { return *m_store; }
    // Claims the store when it is not yet; false after telling why (once in
    // the status bar).
    bool Claim();
    bool IsBusy() const { return m_busy.load(); }

    // An autosave now if the song is modified and changed since the last one
    // and none is running: the snapshot is taken here and written in the
    // background. True when one was started.
    bool AutosaveNow();
    // Writes on this thread (a signal, the session's logout): waits for a
    // write in progress, then writes if the song changed since. True when
    // the recovery files hold the song as it is (also when nothing needed
    // writing); otherwise `why` says what failed.
    bool SaveNow(QString* why = nullptr);
    // Waits for the write in progress (its result is handled here).
    void Wait();
    // The song now on disk is what the recovery files hold (a recovered song).
    void MarkWritten();
    // The run ends. With `keep` the files stay for the next start (a signal or
    // logout with the song modified); otherwise they are removed. Nothing is
    // written afterwards.
    void Finish(bool keep);
    bool IsFinished() const { return m_finished; }

    // What the last autosave took, in microseconds: on the UI thread (the
    // snapshot) and from its start to the end of its write.
    int64_t GetLastUiMicros() const { return m_lastUiMicros; }
    int64_t GetLastTotalMicros() const { return m_lastTotalMicros; }

signals:
    // A background write ended (ok: the files hold the song of that snapshot).
    void Written(bool ok);

private:
    void OnTimer();
    void OnDocumentState();
    void OnWriteDone(bool ok, const QString& why, uint64_t change, int64_t totalMicros);
    void ReportFailure(const QString& why);
    void RemoveFiles();

    CZAVDoc& m_doc;
    CDocHost& m_host;
    std::unique_ptr<CRecoveryStore> m_store;
    QTimer m_timer;
    int m_minutes = kDefaultMinutes;
    std::thread m_worker;
    std::atomic<bool> m_busy{false};
    uint64_t m_written = 0;        // change count the files hold
    bool m_hasFiles = false;       // this run's recovery files exist
    bool m_removeWhenDone = false; // the song stopped being modified during a write
    bool m_failureReported = false;
    bool m_finished = false;
    int64_t m_lastUiMicros = 0;
    int64_t m_lastTotalMicros = 0;
};
