// The document's undo history (see CZAVDoc.h, "Undo history").
#include "doc/CZAVDoc.h"

#include "doc/CChildWindow.h"
#include "doc/CDocHost.h"
#include "model/CDataPool.h"
#include "model/CSong.h"
#include "model/CTrack.h"
#include "ui/CAsker.h"
#include "ui/CCmdUI.h"
#include "ui/QTr.h"

#include <QApplication>
#include <QTimer>

#include <algorithm>
#include <utility>

void CZAVDoc::InstallPoolHook() {
    m_song->GetPool().SetRemoveHook([this](uint32_t index, std::span<const uint8_t> bytes) {
        // The first bytes freed at an index are those the song had before.
        m_freed.try_emplace(index, bytes.begin(), bytes.end());
    });
}

void CZAVDoc::Record(UndoTrackChange change, const char* name) {
    UndoStep step;
    step.name = name;
    step.changes.push_back(std::move(change));
    Record(std::move(step));
}

void CZAVDoc::Record(UndoStep step) {
    m_freed.clear();
    if (step.Empty())
        return;
    m_recorded = true;
    // A track move, insert or delete is kept as a step of its own: its index
    // bookkeeping does not merge. Runs on a track just inserted are the one
    // exception (a take into a new track): the history undoes them and then
    // takes the emptied track out, as it does for a deleted track's events.
    const auto alone = [](const UndoStep& s) { return s.move || s.trackList; };
    const auto fillsInsert = [&] {
        const auto& list = m_pending->trackList;
        return list && list->insert && !m_pending->move && !alone(step) && !step.fieldsBefore &&
               !step.fieldsAfter &&
               std::all_of(step.changes.begin(), step.changes.end(),
                           [&](const UndoTrackChange& c) { return c.track == list->index; });
    };
    if (m_pending && (alone(step) || alone(*m_pending)) && !fillsInsert())
        FlushPending();
    if (!m_pending) {
        m_pending = std::move(step);
    } else {
        UndoStep& open = *m_pending;
        open.name = std::move(step.name);
        for (UndoTrackChange& c : step.changes)
            open.changes.push_back(std::move(c));
        if (step.fieldsBefore && !open.fieldsBefore)
            open.fieldsBefore = std::move(step.fieldsBefore);
        if (step.fieldsAfter)
            open.fieldsAfter = std::move(step.fieldsAfter);
        // Fields kept on one side only: the other side is the song as it is.
        if (open.fieldsBefore && !open.fieldsAfter)
            open.fieldsAfter = SongFields::Of(*m_song);
    }
    if (!m_flushScheduled) {
        m_flushScheduled = true;
        QTimer::singleShot(0, this, [this] {
            m_flushScheduled = false;
            FlushPending();
        });
    }
}

void CZAVDoc::FlushPending() {
    if (!m_pending)
        return;
    UndoStep step = std::move(*m_pending);
    m_pending.reset();
    // Fields before without after (merged event runs after a field change)
    // are completed above; a step of runs alone needs none.
    const std::size_t dropped = m_history.Push(std::move(step));
    if (dropped > 0)
        m_host.ShowStatusMessage(
            QTr("CZAVDocHistory",
                "元に戻すための記憶域が足りないので、古い操作を %1 個忘れました。")
                .arg(dropped));
}

void CZAVDoc::EndEditGroup() {
    FlushPending();
}

void CZAVDoc::CheckRecorded() {
    if (!std::exchange(m_recorded, false))
        ForgetHistory(false);
}

void CZAVDoc::ForgetHistory(bool saved) {
    m_pending.reset();
    m_freed.clear();
    m_history.Clear();
    if (!saved)
        m_history.MarkUnreachable();
}

void CZAVDoc::SetHistoryLimits(std::size_t depth, std::size_t budget) {
    FlushPending();
    m_history.SetLimits(depth, budget);
}

bool CZAVDoc::CanUndo() const {
    return m_pending || m_history.CanUndo();
}

bool CZAVDoc::CanRedo() const {
    return !m_pending && m_history.CanRedo();
}

QString CZAVDoc::GetUndoName() const {
    return QString::fromStdString(m_pending ? m_pending->name : m_history.GetUndoName());
}

QString CZAVDoc::GetRedoName() const {
    return m_pending ? QString() : QString::fromStdString(m_history.GetRedoName());
}

bool CZAVDoc::Undo(QString& why) {
    FlushPending();
    if (!m_history.CanUndo()) {
        why = QTr("CZAVDocHistory", "元に戻す操作がありません。");
        return false;
    }
    const UndoStep& step = m_history.PeekUndo();
    CloseWindowOfGoingTrack(step, true);
    std::string reason;
    std::vector<int> touched;
    if (!m_history.Undo(*m_song, reason, &touched)) {
        m_freed.clear();
        why = QString::fromStdString(reason);
        return false;
    }
    AfterHistoryMove(step, touched, reason);
    return true;
}

bool CZAVDoc::Redo(QString& why) {
    FlushPending();
    if (!m_history.CanRedo()) {
        why = QTr("CZAVDocHistory", "やり直す操作がありません。");
        return false;
    }
    const UndoStep& step = m_history.PeekRedo();
    CloseWindowOfGoingTrack(step, false);
    std::string reason;
    std::vector<int> touched;
    if (!m_history.Redo(*m_song, reason, &touched)) {
        m_freed.clear();
        why = QString::fromStdString(reason);
        return false;
    }
    AfterHistoryMove(step, touched, reason);
    return true;
}

void CZAVDoc::CloseWindowOfGoingTrack(const UndoStep& step, bool undo) {
    // Closed before the step is tried, since a window must not outlive its
    // track; should the step then be refused, only the window is gone.
    if (step.trackList && step.trackList->insert == undo)
        CloseTrackWindows(step.trackList->index);
}

void CZAVDoc::AfterHistoryMove(const UndoStep& step, const std::vector<int>& touched,
                               const std::string& warning) {
    m_freed.clear();
    if (!warning.empty())
        m_host.ShowStatusMessage(QString::fromStdString(warning));
    const bool oneTrack = touched.size() == 1 && !step.move && !step.trackList &&
                          !step.fieldsBefore && !step.fieldsAfter;
    UpdateAllViews(nullptr, oneTrack ? kTrackHint | touched.front() : 0);
    NotifyWindows(kSongChanged);
    // After the windows: an event list window marks the song modified when
    // it hears of a change.
    SetModifiedFlag(!m_history.IsAtSavePoint());
}

void CZAVDoc::OnEditUndo() {
    QString why;
    if (!Undo(why) && !why.isEmpty())
        m_asker.MessageBox(QApplication::activeWindow(), why, QTr("CZAVDocHistory", "ZAV:元に戻す"),
                           QMessageBox::Ok, QMessageBox::Warning);
}

void CZAVDoc::OnEditRedo() {
    QString why;
    if (!Redo(why) && !why.isEmpty())
        m_asker.MessageBox(QApplication::activeWindow(), why, QTr("CZAVDocHistory", "ZAV:やり直し"),
                           QMessageBox::Ok, QMessageBox::Warning);
}

void CZAVDoc::OnUpdateEditUndo(CCmdUI& ui) {
    const QString name = GetUndoName();
    if (!CanUndo())
        ui.Disable(QTr("CZAVDocHistory", "元に戻す操作がありません"));
    ui.SetText(CanUndo() ? QTr("CZAVDocHistory", "元に戻す: %1(&U)\tCtrl+Z").arg(name)
                         : QTr("CZAVDocHistory", "元に戻す(&U)\tCtrl+Z"));
}

void CZAVDoc::OnUpdateEditRedo(CCmdUI& ui) {
    const QString name = GetRedoName();
    if (!CanRedo())
        ui.Disable(QTr("CZAVDocHistory", "やり直す操作がありません"));
    ui.SetText(CanRedo() ? QTr("CZAVDocHistory", "やり直し: %1(&R)\tCtrl+Y").arg(name)
                         : QTr("CZAVDocHistory", "やり直し(&R)\tCtrl+Y"));
}

TrackEditApplier CZAVDoc::RecordingApplier(UndoStep& step) {
    return [this, &step](CTrack& track, const CTrackEdit& edit) {
        UndoTrackChange change = RecordBefore(track, edit.first, edit.removeCount, &m_freed);
        if (!edit.Apply(track))
            return false;
        RecordAfter(change, track, edit.events.size(), edit.shift);
        step.changes.push_back(std::move(change));
        return true;
    };
}
