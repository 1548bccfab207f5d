/*
 * Writes the document's song to this run's recovery files without blocking the UI thread. The
 * timer calls OnTimer and AutosaveNow, which takes a snapshot on the UI thread, starts a worker
 * thread that writes it through the store, and gets the result back as a queued call to
 * OnWriteDone. m_busy is the only state both threads touch; Wait joins the worker and delivers
 * that queued result at once. SaveNow writes on the calling thread instead. OnDocumentState and
 * RemoveFiles delete the files once the song is unmodified, putting it off through
 * m_removeWhenDone while a write runs; Finish stops everything and releases the store.
 */
#include "doc/CAutoSaver.h"

#include "doc/CDocHost.h"
#include "doc/CZAVDoc.h"
#include "model/CSong.h"
#include "model/CTrack.h"
#include "recovery/CRecoveryStore.h"
#include "recovery/RecoveryRecord.h"
#include "recovery/SongSnapshot.h"
#include "util/Cp932.h"

#include <QCoreApplication>
#include <QEvent>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <unistd.h>

namespace {

int64_t MicrosSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() -
                                                                 start)
        .count();
}

// The title is the conductor track's name converted from CP932 to UTF-8, and it stays empty when
// the song has no track 0. The pid and uid record which process and user wrote the files, and the
// time is in whole seconds.
RecoveryRecord MakeRecord(const CZAVDoc& doc) {
    RecoveryRecord record;
    record.original = doc.GetPath();
    record.time = static_cast<int64_t>(std::time(nullptr));
    const CSong& song = doc.GetSong();
    if (const CTrack* conductor = song.GetTrack(0))
        record.title = Cp932::ToUtf8(conductor->GetName());
    record.pid = ::getpid();
    record.uid = ::getuid();
    record.version = RecoveryRecord::CurrentVersion();
    return record;
}

} // namespace

// SetInterval(kDefaultMinutes) starts the timer at once at 60,000 ms, so autosave is on from
// construction.
CAutoSaver::CAutoSaver(CZAVDoc& doc, CDocHost& host, std::unique_ptr<CRecoveryStore> store)
    : m_doc(doc), m_host(host), m_store(std::move(store)) {
    connect(&m_timer, &QTimer::timeout, this, &CAutoSaver::OnTimer);
    connect(&m_doc, &CZAVDoc::TitleChanged, this, &CAutoSaver::OnDocumentState);
    SetInterval(kDefaultMinutes);
}

// A worker still writing is joined here so the std::thread is never destroyed while joinable,
// which would call std::terminate.
CAutoSaver::~CAutoSaver() {
    if (m_worker.joinable())
        m_worker.join();
}

// The clamp keeps the product within int: 2000 minutes becomes 1440, which is 86,400,000 ms. Any
// value of 0 or below becomes 0, which turns autosave off.
void CAutoSaver::SetInterval(int minutes) {
    m_minutes = std::clamp(minutes, 0, kMaxMinutes);
    SetIntervalMs(m_minutes * 60 * 1000);
}

// Wait comes before RemoveFiles because RemoveFiles only defers while a write is busy; after Wait
// the files can go immediately.
void CAutoSaver::SetIntervalMs(int ms) {
    if (ms <= 0) {
        m_timer.stop();
        // Off means off: nothing of this run stays behind to be offered back.
        Wait();
        RemoveFiles();
        return;
    }
    m_timer.start(ms);
}

// An existing claim is reused. A failed claim is reported only once, through ReportFailure.
bool CAutoSaver::Claim() {
    if (m_store->IsClaimed())
        return true;
    std::string why;
    if (m_store->Claim(why))
        return true;
    ReportFailure(QString::fromStdString(why));
    return false;
}

// m_failureReported is reset only by a successful background write in OnWriteDone, so repeated
// failures show one status message.
void CAutoSaver::ReportFailure(const QString& why) {
    if (m_failureReported)
        return;
    m_failureReported = true;
    m_host.ShowStatusMessage(tr("自動保存できません (編集は続けられます): %1").arg(why));
}

void CAutoSaver::OnTimer() {
    AutosaveNow();
}

// Nothing starts after Finish, while a write runs, when the song is unmodified, or when the files
// already hold this change count. For example, with files present, m_written 7 and
// GetChangeCount() 7, it returns false.
bool CAutoSaver::AutosaveNow() {
    if (m_finished || m_busy.load() || !m_doc.IsModified() ||
        (m_hasFiles && m_written == m_doc.GetChangeCount()))
        return false;
    if (!Claim())
        return false;
    // m_busy is false here, so any earlier worker has already finished; join only releases its
    // thread object before a new one is assigned.
    if (m_worker.joinable())
        m_worker.join();
    const auto start = std::chrono::steady_clock::now();
    std::string why;
    std::unique_ptr<CSong> snapshot = SongSnapshot::Take(m_doc.GetSong(), why);
    if (!snapshot) {
        ReportFailure(QString::fromStdString(why));
        return false;
    }
    const RecoveryRecord record = MakeRecord(m_doc);
    const uint64_t change = m_doc.GetChangeCount();
    // A removal request left over from an earlier write must not apply to this new write.
    m_removeWhenDone = false;
    m_busy.store(true);
    CRecoveryStore* store = m_store.get();
    // The worker owns the snapshot and a copy of the record. It touches the store only through the
    // raw pointer, and touches `this` only inside the queued call.
    m_worker = std::thread([this, store, song = std::move(snapshot), record, change, start]() mutable {
        std::string error;
        const bool ok = store->Write(*song, record, error);
        song.reset(); // its work folder goes here, not on the UI thread
        const int64_t total = MicrosSince(start);
        const QString why = QString::fromStdString(error);
        // Qt::QueuedConnection makes OnWriteDone run later in the event loop of this object's
        // thread, not on the worker thread.
        QMetaObject::invokeMethod(
            this, [this, ok, why, change, total] { OnWriteDone(ok, why, change, total); },
            Qt::QueuedConnection);
    });
    // Measures only the snapshot and the thread start, which is the time the UI thread was held.
    m_lastUiMicros = MicrosSince(start);
    return true;
}

// Runs either from the event loop or from inside Wait's sendPostedEvents, where m_busy is still
// true. An early return means Wait already cleared m_busy.
void CAutoSaver::OnWriteDone(bool ok, const QString& why, uint64_t change, int64_t totalMicros) {
    if (!m_busy.load())
        return; // handled already by Wait
    if (m_worker.joinable())
        m_worker.join();
    m_busy.store(false);
    m_lastTotalMicros = totalMicros;
    if (ok) {
        m_written = change;
        m_hasFiles = true;
        m_failureReported = false;
    } else {
        ReportFailure(why);
    }
    // The song may have been saved or undone to its save point during the write. The new files are
    // then deleted, unless Finish has run, in which case Release decides what happens to them.
    if (m_removeWhenDone || m_finished || !m_doc.IsModified()) {
        m_removeWhenDone = false;
        if (!m_finished)
            RemoveFiles();
    }
    emit Written(ok);
}

// Joining first guarantees the worker has posted its result, so sendPostedEvents finds it. m_busy
// is cleared only afterwards, so OnWriteDone does not take its early return.
void CAutoSaver::Wait() {
    if (!m_busy.load())
        return;
    if (m_worker.joinable())
        m_worker.join();
    // The worker has posted its result; take it now rather than later.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    m_busy.store(false);
}

// This is synchronous: it finishes any background write first, so the change-count check sees the
// latest m_written. It returns true without writing when the files already match the song.
bool CAutoSaver::SaveNow(QString* why) {
    if (m_finished)
        return false;
    Wait();
    if (!m_doc.IsModified() || (m_hasFiles && m_written == m_doc.GetChangeCount()))
        return true;
    if (!Claim()) {
        if (why)
            *why = tr("復元フォルダを使えません");
        return false;
    }
    std::string error;
    std::unique_ptr<CSong> snapshot = SongSnapshot::Take(m_doc.GetSong(), error);
    // If the snapshot fails, short-circuiting skips the write, and `error` holds the snapshot's
    // reason.
    const bool ok = snapshot && m_store->Write(*snapshot, MakeRecord(m_doc), error);
    if (ok) {
        m_written = m_doc.GetChangeCount();
        m_hasFiles = true;
    } else if (why) {
        *why = QString::fromStdString(error);
    }
    return ok;
}

void CAutoSaver::MarkWritten() {
    m_written = m_doc.GetChangeCount();
    m_hasFiles = true;
}

// Connected to TitleChanged. It acts only when the document has become unmodified, deferring the
// removal while a write is busy.
void CAutoSaver::OnDocumentState() {
    if (m_finished || m_doc.IsModified())
        return;
    if (m_busy.load())
        m_removeWhenDone = true;
    else
        RemoveFiles();
}

// The store is only asked to delete when this run wrote files or holds a claim. m_hasFiles is
// cleared either way.
void CAutoSaver::RemoveFiles() {
    if (m_busy.load()) {
        m_removeWhenDone = true;
        return;
    }
    if (m_hasFiles || m_store->IsClaimed())
        m_store->RemoveFiles();
    m_hasFiles = false;
}

// Repeated calls do nothing. After m_finished is set, AutosaveNow, SaveNow and OnDocumentState no
// longer write or remove files.
void CAutoSaver::Finish(bool keep) {
    if (m_finished)
        return;
    m_timer.stop();
    Wait();
    m_finished = true;
    m_store->Release(keep);
}
