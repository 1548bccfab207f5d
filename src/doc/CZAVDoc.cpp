/*
 * Holds one song and carries every change to it along the same path: an edit builds an UndoStep
 * and hands it to Record, then SongChanged marks the document modified, redraws the views and
 * tells the child windows. A new or freshly read song replaces the old one only after the windows
 * are closed, the history is forgotten and the step-entry target is cleared. Edits that rewrite
 * events first open the affected tracks through CTrackGuard, so one unreadable track stops the
 * whole edit; the guards are released afterwards to write the tracks back. Views and windows are
 * walked over copies of their lists, because telling one may remove another.
 */
#include "doc/CZAVDoc.h"

#include "doc/CChildWindow.h"
#include "doc/CDocHost.h"
#include "doc/CDocView.h"
#include "doc/ZavClipboard.h"
#include "edit/ToolWalk.h"
#include "edit/TrackSteps.h"
#include "model/CSong.h"
#include "model/CTrackEdit.h"
#include "smf/CClipPayload.h"
#include "smf/CClipRange.h"
#include "smf/SmfFile.h"
#include "ui/CAsker.h"
#include "ui/CEditDataDlg.h"
#include "ui/CProgressDlg.h"
#include "ui/CommandIds.h"
#include "ui/FileName.h"
#include "ui/QTr.h"
#include "util/TextCodec.h"
#include "util/Tr.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <unistd.h>

CZAVDoc::CZAVDoc(CDocHost& host, CAsker& asker)
    : m_host(host), m_asker(asker), m_song(std::make_unique<CSong>()) {
    // OnOpenDocument calls this again after it swaps in a read song, so each song object that
    // m_song holds gets the hook.
    InstallPoolHook();
}

CZAVDoc::~CZAVDoc() {
    // Closing the windows here leaves no window showing tracks of a song that is about to go.
    CloseAllWindows();
}

namespace {
const QString kSmfFilter = QStringLiteral("Standard Midi Files (*.mid)");

// Opens every track of the song into `guards`; false, with `why` naming the
// first track that cannot be read and what is therefore not done.
bool OpenEveryTrack(CSong& song, std::vector<CTrackGuard>& guards, const QString& notDone,
                    QString& why) {
    guards.reserve(song.GetTrackCount());
    // Stops at the first track that will not load; the guards made before it stay in the vector
    // and are released when the caller drops it.
    for (std::size_t i = 0; i < song.GetTrackCount(); ++i) {
        guards.emplace_back(song.GetTrack(i));
        if (!guards.back().IsLoaded()) {
            // With track 3 unreadable, why names Track 3 followed by the caller's notDone text.
            why = QTr("CZAVDoc", "Track %1 のデータを読めないので、%2。").arg(i).arg(notDone);
            return false;
        }
    }
    return true;
}
} // namespace

const CCommandMap& CZAVDoc::GetCommandMap() const {
    // Built once on first use; entries with a third member also name an update handler that sets
    // the command's menu state.
    static const CCommandMap map{{
        {ID_FILE_SAVE, &CZAVDoc::OnFileSave},
        {ID_FILE_SAVE_AS, &CZAVDoc::OnFileSaveAs},
        {ID_LOG_OUTPUT, &CZAVDoc::OnLogOutput, &CZAVDoc::OnUpdateLogOutput},
        {ID_EDIT_UNDO, &CZAVDoc::OnEditUndo, &CZAVDoc::OnUpdateEditUndo},
        {ID_EDIT_REDO, &CZAVDoc::OnEditRedo, &CZAVDoc::OnUpdateEditRedo},
    }};
    return map;
}

bool CZAVDoc::OnNewDocument() {
    // The windows go first, before New() empties the song whose tracks they show.
    CloseAllWindows();
    m_song->New();
    // A chosen text encoding setting wins; without one the new song starts in CP932.
    m_song->SetTextEncoding(m_textEncodingSetting.value_or(TextEncoding::kCp932));
    // History from the old song cannot apply to the new one.
    ForgetHistory(true);
    // The target may have been one of the windows just closed.
    m_host.SetStepEntryTarget(nullptr);
    m_path.clear();
    m_pathName.clear();
    m_modified = false;
    // The change count moves on even though the modified flag is cleared, so anything that
    // compares counts sees that the song is new.
    ++m_changeCount;
    UpdateAllViews(nullptr, kNewSongHint);
    // What was said of the song before does not hold for this one.
    m_host.ShowStatusMessage(QString());
    emit TitleChanged();
    return true;
}

QString CZAVDoc::GetTitle() const {
    // An empty path gives the placeholder title; otherwise only the file name is shown, not its
    // folder.
    return m_path.empty() ? QTr("CZAVDoc", "無題") : FileName::ToDisplay(m_path.filename());
}

void CZAVDoc::SetPathName(const QString& path, bool addToRecent) {
    SetPath(FileName::FromQt(path), addToRecent);
}

void CZAVDoc::SetPath(const std::filesystem::path& path, bool addToRecent) {
    m_path = FileName::Absolute(path);
    m_pathName = FileName::ToDisplay(m_path);
    if (addToRecent)
        m_host.AddToRecentFile(m_path);
    emit TitleChanged();
}

void CZAVDoc::SetModifiedFlag(bool modified) {
    // The count moves on at every call, even when the flag keeps its value.
    ++m_changeCount;
    if (!modified) {
        // The song as it is now is the saved one.
        FlushPending();
        // This runs before the early return below, so a save while the flag is already clear still
        // moves the saved point to the current step.
        m_history.MarkSaved();
    }
    if (m_modified == modified)
        return;
    m_modified = modified;
    // TitleChanged fires only when the flag actually flips.
    emit TitleChanged();
}

bool CZAVDoc::SaveModified() {
    // True means the caller may go on: there was nothing to save, the user chose No, or the save
    // succeeded. Cancel, a failed save or a cancelled file dialog give false.
    if (!m_modified)
        return true;
    const auto answer = m_asker.MessageBox(
        nullptr, QTr("CZAVDoc", "%1 への変更を保存しますか?").arg(GetTitle()),
        QStringLiteral("ZAV"), QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
        QMessageBox::Warning, QMessageBox::Yes);
    if (answer == QMessageBox::Cancel)
        return false;
    if (answer == QMessageBox::Yes)
        return DoFileSave();
    return true;
}

bool CZAVDoc::OnOpenDocument(const QString& path) {
    return OnOpenDocument(FileName::FromQt(path));
}

bool CZAVDoc::OnOpenDocument(const std::filesystem::path& path) {
    QString error;
    QStringList warnings;
    // The file is read into a fresh song first, so a failed read leaves the current song, its
    // windows and its history untouched.
    std::unique_ptr<CSong> song = ReadFile(path, error, warnings);
    if (!song) {
        m_asker.MessageBox(
            nullptr,
            QTr("CZAVDoc", "%1 を読み込めません。\n\n%2").arg(FileName::ToDisplay(path), error),
            QTr("CZAVDoc", "ZAV:開く"), QMessageBox::Ok, QMessageBox::Warning);
        return false;
    }
    // Only now that the read has succeeded are the windows closed and the old song dropped by the
    // move.
    CloseAllWindows();
    m_song = std::move(song);
    ++m_changeCount;
    // The new song object needs the pool hook; the change count moves on as in OnNewDocument.
    InstallPoolHook();
    ForgetHistory(true);
    m_host.SetStepEntryTarget(nullptr);
    UpdateAllViews(nullptr, kNewSongHint);
    // Also clears what was said of the song before.
    m_host.ShowStatusMessage(warnings.join(QStringLiteral(" / ")));
    return true;
}

std::unique_ptr<CSong> CZAVDoc::ReadFile(const std::filesystem::path& path, QString& error,
                                         QStringList& warnings) {
    std::unique_ptr<CSong> song;
    try {
        // Constructing a song can throw when its working folder cannot be made; that becomes the
        // read error instead of escaping.
        song = std::make_unique<CSong>();
    } catch (const std::exception& e) {
        // The text names the folder and keeps the system's reason.
        error = QTr("CZAVDoc", "作業用の一時フォルダを作れません。\n%1")
                    .arg(QString::fromUtf8(e.what()));
        return nullptr;
    }
    const QString shownName = FileName::ToDisplay(path.filename());
    SmfFile::ReadOptions options;
    options.encoding = m_textEncodingSetting;
    // The log is asked for only while the log command is checked; cancelling that file dialog
    // reads the file without a log.
    if (m_logFlag) {
        const QString log = m_host.PromptFileName(
            nullptr, {CAsker::FileDialog::SaveLog, QTr("CZAVDoc", "ログ出力"),
                      FileName::ToDisplay(path.stem()) + QStringLiteral(".log"),
                      QStringLiteral("Log Files (*.log);;All Files (*.*)"), QStringLiteral("log")});
        if (!log.isEmpty())
            options.logPath = FileName::FromQt(log);
    }
    CProgressDlg progress(nullptr, QTr("CZAVDoc", "%1 を読み込んでいます...").arg(shownName));
    // The reader gets whatever Step returns at each progress report.
    options.progress = [&progress](uint64_t done, uint64_t total) {
        return progress.Step(done, total);
    };
    const SmfFile::ReadResult result = SmfFile::Read(path, *song, options);
    // A log that cannot be written does not stop the read; it becomes a warning.
    if (!result.logError.empty())
        warnings << QTr("CZAVDoc", "ログを書き込めません: %1")
                        .arg(QString::fromUtf8(result.logError.c_str()));
    if (!result.ok) {
        const SmfProblem* fatal = result.GetFatal();
        // When there is no fatal problem to format, a generic message is used.
        error = fatal ? QString::fromStdString(fatal->Format())
                      : QTr("CZAVDoc", "SMFとして読み込めません。");
        return nullptr;
    }
    if (!result.problems.empty()) {
        QString text = QString::fromStdString(result.problems.front().Format());
        // Only the first problem is spelled out: with problemCount 4 the text is that problem plus
        // a note of 3 more. It is prepended so it comes before the log warning.
        if (result.problemCount > 1)
            text += QTr("CZAVDoc", " (ほか %1 件)").arg(result.problemCount - 1);
        warnings.prepend(text);
    }
    return song;
}

bool CZAVDoc::OnSaveDocument(const QString& path) {
    return OnSaveDocument(FileName::FromQt(path));
}

bool CZAVDoc::OnSaveDocument(const std::filesystem::path& path) {
    QString error;
    // On failure the user is told here, so callers only see false.
    if (WriteFile(path, error))
        return true;
    m_asker.MessageBox(
        nullptr,
        QTr("CZAVDoc", "%1 を保存できません。\n\n%2").arg(FileName::ToDisplay(path), error),
        QTr("CZAVDoc", "ZAV:保存"), QMessageBox::Ok, QMessageBox::Warning);
    return false;
}

bool CZAVDoc::WriteFile(const std::filesystem::path& path, QString& error) {
    CProgressDlg progress(
        nullptr,
        QTr("CZAVDoc", "%1 を保存しています...").arg(FileName::ToDisplay(path.filename())));
    const SmfFile::SaveResult result =
        SmfFile::Save(*m_song, path, [&progress](uint64_t done, uint64_t total) {
            return progress.Step(done, total);
        });
    if (result.ok) {
        // Warnings from a successful save go to the status line, not to a message box.
        if (const std::string warnings = result.Warnings(); !warnings.empty())
            m_host.ShowStatusMessage(QString::fromStdString(warnings));
        return true;
    }
    // When the user cancelled the progress dialog, that is reported instead of the writer's error
    // text.
    error = progress.WasCancelled() ? QTr("CZAVDoc", "保存を中断しました。")
                                    : QString::fromUtf8(result.error.c_str());
    return false;
}

bool CZAVDoc::DoFileSave() {
    std::error_code ec;
    // With no path yet, or an existing file there that cannot be written, the empty path makes
    // DoSave prompt as Save As does. A path whose file no longer exists is written directly; ec
    // keeps exists from throwing, and a failed check counts as absent.
    if (m_path.empty() ||
        (std::filesystem::exists(m_path, ec) && ::access(m_path.c_str(), W_OK) != 0))
        return DoSave(std::filesystem::path());
    return DoSave(m_path);
}

bool CZAVDoc::DoSave(const QString& path) {
    return DoSave(FileName::FromQt(path));
}

bool CZAVDoc::DoSave(const std::filesystem::path& path) {
    std::filesystem::path target = path;
    // For an untitled song the dialog proposes the title plus .mid in the current folder;
    // otherwise it proposes the full current name.
    if (target.empty()) {
        const QString initial = m_path.empty()
                                    ? QDir::current().filePath(GetTitle() + QStringLiteral(".mid"))
                                    : m_pathName;
        const QString chosen = m_host.PromptFileName(
            nullptr, {CAsker::FileDialog::Save, QTr("CZAVDoc", "名前を付けて保存"), initial,
                      kSmfFilter, QStringLiteral("mid")});
        // An empty answer ends the save with false and nothing written.
        if (chosen.isEmpty())
            return false;
        target = FileName::FromQt(chosen);
    }
    if (!OnSaveDocument(target))
        return false;
    // The path and the cleared flag are set only after a successful write, so a failed Save As
    // keeps the old name and the modified state.
    SetPath(target);
    SetModifiedFlag(false);
    return true;
}

void CZAVDoc::OnFileSave() {
    DoFileSave();
}

void CZAVDoc::OnFileSaveAs() {
    DoSave(QString());
}

void CZAVDoc::OnLogOutput() {
    // ReadFile reads this flag, so the change takes effect on the next file opened.
    m_logFlag = !m_logFlag;
}

void CZAVDoc::OnUpdateLogOutput(CCmdUI& ui) {
    ui.SetCheck(m_logFlag);
}

void CZAVDoc::AddView(CDocView* view) {
    // Adding the same view twice leaves one entry.
    if (std::find(m_views.begin(), m_views.end(), view) == m_views.end())
        m_views.push_back(view);
}

void CZAVDoc::RemoveView(CDocView* view) {
    std::erase(m_views, view);
}

void CZAVDoc::UpdateAllViews(CDocView* sender, int hint) {
    // Iterates over a copy, because OnUpdate may add or remove views; the sender is skipped since
    // it made the change itself.
    for (CDocView* view : std::vector<CDocView*>(m_views))
        if (view != sender)
            view->OnUpdate(sender, hint);
}

void CZAVDoc::SetWindowFactory(int kind, WindowFactory factory) {
    m_factories[kind] = std::move(factory);
}

CChildWindow* CZAVDoc::FindWindow(int kind, int trackIndex) const {
    // The time-signature window is one per song and matches on kind alone. Other kinds compare the
    // window's track pointer with the track now at trackIndex, so a window keeps matching its own
    // track after tracks move.
    const bool perTrack = kind != CChildWindow::kTimeSigWindow;
    const CTrack* track = perTrack && trackIndex >= 0
                              ? m_song->GetTrack(static_cast<std::size_t>(trackIndex))
                              : nullptr;
    for (CChildWindow* w : m_windows)
        if (w->GetWindowKind() == kind && (!perTrack || w->GetTrack() == track))
            return w;
    return nullptr;
}

CChildWindow* CZAVDoc::OpenWindow(int kind, int trackIndex) {
    // An open window is brought forward instead of a second one being made.
    if (CChildWindow* w = FindWindow(kind, trackIndex)) {
        w->Activate();
        return w;
    }
    // Per-track kinds need a track at trackIndex; a missing or empty factory also gives nullptr.
    if (kind != CChildWindow::kTimeSigWindow &&
        (trackIndex < 0 || !m_song->GetTrack(static_cast<std::size_t>(trackIndex))))
        return nullptr;
    const auto it = m_factories.find(kind);
    if (it == m_factories.end() || !it->second)
        return nullptr;
    // The factory makes the window from the index; a null result is passed back as is.
    CChildWindow* w = it->second(*this, trackIndex);
    if (w)
        w->Activate();
    return w;
}

void CZAVDoc::CloseTrackWindows(int trackIndex) {
    // Only the track and piano-roll kinds are closed here as per-track windows.
    for (int kind : {CChildWindow::kTrackWindow, CChildWindow::kPianoRollWindow})
        if (CChildWindow* window = FindWindow(kind, trackIndex))
            window->DestroyWindow();
}

void CZAVDoc::AddWindow(CChildWindow* window) {
    m_windows.push_back(window);
}

void CZAVDoc::RemoveWindow(CChildWindow* window) {
    std::erase(m_windows, window);
    // The host is not left with a target pointer to a window that is going.
    if (m_host.GetStepEntryTarget() == window)
        m_host.SetStepEntryTarget(nullptr);
}

void CZAVDoc::RelayoutAll(CChildWindow* skip) {
    for (CChildWindow* w : std::vector<CChildWindow*>(m_windows))
        if (w != skip)
            w->RecalcLayout();
    // After the relayout, every registered view is redrawn with hint 0.
    UpdateAllViews(nullptr, 0);
}

void CZAVDoc::NotifyWindows(int flags, CChildWindow* skip) {
    // A window may close another as it hears the news: only those still
    // listed are told.
    for (CChildWindow* w : std::vector<CChildWindow*>(m_windows))
        if (w != skip && std::find(m_windows.begin(), m_windows.end(), w) != m_windows.end())
            w->OnSettingsChanged(flags);
}

void CZAVDoc::CloseAllWindows() {
    // Each window leaves the list as it goes; a window that does not is
    // asked once and then left alone.
    for (CChildWindow* w : std::vector<CChildWindow*>(m_windows))
        if (std::find(m_windows.begin(), m_windows.end(), w) != m_windows.end())
            w->DestroyWindow();
}

CTrackGuard CZAVDoc::OpenTrack(int trackIndex) {
    // A negative index, or one with no track, gives an empty guard.
    if (trackIndex < 0)
        return {};
    CTrack* track = m_song->GetTrack(static_cast<std::size_t>(trackIndex));
    return track ? CTrackGuard(track) : CTrackGuard();
}

void CZAVDoc::SongChanged(CDocView* sender, int hint) {
    // Each edit lands here after its step is recorded: the flag is set, the views other than the
    // sender redraw with the hint, and every window hears kSongChanged.
    CheckRecorded();
    SetModifiedFlag(true);
    UpdateAllViews(sender, hint);
    NotifyWindows(kSongChanged);
}

namespace {

// A step that keeps the song's fields on both sides.
UndoStep FieldsStep(const char* name, SongFields before, const CSong& song) {
    // fieldsBefore comes from the caller, taken before the change; fieldsAfter is read from the
    // song as it is now.
    UndoStep step;
    step.name = name;
    step.fieldsBefore = std::move(before);
    step.fieldsAfter = SongFields::Of(song);
    return step;
}

} // namespace

bool CZAVDoc::SetTimeSignatures(std::vector<TimeSigEntry> entries) {
    // Taken before SetEntries; when the map refuses the entries, false is returned and nothing is
    // recorded.
    SongFields before = SongFields::Of(*m_song);
    if (!m_song->GetTimeSigMap().SetEntries(std::move(entries)))
        return false;
    // A track whose file cannot be read keeps its old summary; the problem
    // shows when the track itself is opened.
    m_song->RebuildAllCaches();
    Record(FieldsStep(Tr("CZAVDoc", "拍子の変更"), std::move(before), *m_song));
    SongChanged(nullptr, 0);
    return true;
}

bool CZAVDoc::EditText(uint32_t& slot, const QString& caption, QWidget* parent) {
    // Accepting returns true even when the pool refuses the text (the user gets a message box);
    // callers then store slot back on the song.
    CEditDataDlg dlg(parent, m_asker, CEditDataDlg::kText, caption);
    dlg.SetEncoding(m_song->GetTextEncoding());
    dlg.SetData(m_song->GetPool().GetString(slot));
    if (dlg.exec() != QDialog::Accepted)
        return false;
    if (!m_song->GetPool().SetString(slot, dlg.GetData()))
        m_asker.MessageBox(parent, QTr("CZAVDoc", "テキストを保存できません。"), caption,
                           QMessageBox::Ok, QMessageBox::Warning);
    return true;
}

bool CZAVDoc::SetTrackSettings(CDocView* sender, int trackIndex, const TrackSettings& settings) {
    CTrack* track =
        trackIndex >= 0 ? m_song->GetTrack(static_cast<std::size_t>(trackIndex)) : nullptr;
    // A missing track and unchanged settings both give false, so a no-op records no step and
    // leaves the modified flag alone.
    if (!track || TrackSettings::Of(*track) == settings)
        return false;
    // The settings live in the track itself, not among its events.
    SongFields before = SongFields::Of(*m_song);
    settings.ApplyTo(*track);
    Record(FieldsStep(Tr("CZAVDoc", "トラックの設定"), std::move(before), *m_song));
    // The hint ORs the index into kTrackHint: for track 5 it is kTrackHint | 5, naming that one
    // track.
    SongChanged(sender, kTrackHint | trackIndex);
    return true;
}

int CZAVDoc::MoveTrack(CDocView* sender, int from, int to) {
    // The song reports where the track ended up. If that equals from, nothing moved and nothing is
    // recorded; otherwise the step keeps from, to and the actual position.
    const int at = m_song->MoveTrack(from, to);
    if (at != from) {
        UndoStep step;
        step.name = Tr("CZAVDoc", "トラックの移動");
        step.move = UndoStep::Move{from, to, at};
        Record(std::move(step));
        SongChanged(sender, 0);
    }
    return at;
}

bool CZAVDoc::EditTrackName(CDocView* sender, int trackIndex, const QString& caption,
                            QWidget* parent) {
    CTrack* track =
        trackIndex >= 0 ? m_song->GetTrack(static_cast<std::size_t>(trackIndex)) : nullptr;
    if (!track)
        return false;
    // before is taken ahead of the dialog; cancelling returns false with nothing recorded.
    SongFields before = SongFields::Of(*m_song);
    uint32_t slot = track->GetNameIndex();
    if (!EditText(slot, caption, parent))
        return false;
    track->SetNameIndex(slot);
    // Track 0's name is the song title, which is why the step gets its own name.
    Record(FieldsStep(trackIndex == 0 ? Tr("CZAVDoc", "題名") : Tr("CZAVDoc", "トラック名"),
                      std::move(before), *m_song));
    SongChanged(sender, kTrackHint | trackIndex);
    return true;
}

bool CZAVDoc::EditCopyright(CDocView* sender, const QString& caption, QWidget* parent) {
    SongFields before = SongFields::Of(*m_song);
    // As with the track name, the slot may come back changed, and it is stored back on the song.
    uint32_t slot = m_song->GetCopyrightIndex();
    if (!EditText(slot, caption, parent))
        return false;
    m_song->SetCopyrightIndex(slot);
    Record(FieldsStep(Tr("CZAVDoc", "著作権"), std::move(before), *m_song));
    SongChanged(sender, 0);
    return true;
}

SongProperties CZAVDoc::GetSongProperties() const {
    SongProperties properties;
    properties.format = m_song->GetFormat();
    properties.ticksPerQuarter = m_song->GetTicksPerQuarter();
    // The title is the name of track 0; a song without that track leaves the title empty.
    if (const CTrack* conductor = m_song->GetTrack(0))
        properties.title = conductor->GetName();
    properties.copyright = m_song->GetPool().GetString(m_song->GetCopyrightIndex());
    properties.parameterFlag = m_song->GetParameterFlag();
    properties.encoding = m_song->GetTextEncoding();
    return properties;
}

bool CZAVDoc::SetSongProperties(const SongProperties& properties) {
    SongFields before = SongFields::Of(*m_song);
    CDataPool& pool = m_song->GetPool();
    CTrack* conductor = m_song->GetTrack(0);
    const std::string oldTitle = conductor ? conductor->GetName() : std::string();
    if (conductor && !conductor->SetName(properties.title)) {
        conductor->SetName(oldTitle);
        return false;
    }
    uint32_t copyright = m_song->GetCopyrightIndex();
    const std::string oldCopyright = pool.GetString(copyright);
    // SetString works on the local slot, which is handed back to the song whether or not the store
    // succeeded.
    const bool stored = pool.SetString(copyright, properties.copyright);
    if (!stored)
        pool.SetString(copyright, oldCopyright);
    m_song->SetCopyrightIndex(copyright);
    if (!stored) {
        if (conductor)
            conductor->SetName(oldTitle);
        return false;
    }
    // Past the texts nothing here can fail, so the numeric fields are set and the step is
    // recorded.
    m_song->SetFormat(properties.format);
    // Compared before SetTicksPerQuarter, after which the two would be equal.
    const bool remeasured = properties.ticksPerQuarter != m_song->GetTicksPerQuarter();
    m_song->SetTicksPerQuarter(properties.ticksPerQuarter);
    m_song->SetParameterFlag(properties.parameterFlag);
    m_song->SetTextEncoding(properties.encoding);
    // Another resolution moves every measure boundary (as its undo does).
    if (remeasured)
        m_song->RebuildAllCaches();
    Record(FieldsStep(Tr("CZAVDoc", "SMFのプロパティ"), std::move(before), *m_song));
    SongChanged(nullptr, 0);
    return true;
}

bool CZAVDoc::EditSongProperties(QWidget* parent) {
    // The dialog edits a copy; only an accepted dialog reaches SetSongProperties, and a refusal
    // there is reported here.
    CSmfPropDlg dlg(parent, m_asker, GetSongProperties());
    if (dlg.exec() != QDialog::Accepted)
        return false;
    if (SetSongProperties(dlg.GetProperties()))
        return true;
    m_asker.MessageBox(parent, QTr("CZAVDoc", "題名と著作権を保存できません。"),
                       QTr("CZAVDoc", "ZAV:SMFのプロパティ"), QMessageBox::Ok,
                       QMessageBox::Warning);
    return false;
}

bool CZAVDoc::InsertMeasures(const MeasureInsertValues& values, QString& why) {
    // The checks require a count of at least 1, a numerator from 1 to 127, a position that is not
    // negative and a denominator index from 0 to 7; the last checks keep the uint8_t casts below
    // within range.
    if (values.count <= 0) {
        why = QTr("CZAVDoc", "小節数が 0 なので、何も挿入しません。");
        return false;
    }
    if (values.numerator <= 0 || values.numerator > 127) {
        why = QTr("CZAVDoc", "拍子の分子が 0 なので、小節を挿入しません。");
        return false;
    }
    if (values.position < 0 || values.denominatorIndex < 0 || values.denominatorIndex > 7) {
        why = QTr("CZAVDoc", "挿入位置か拍子の指定に誤りがあります。");
        return false;
    }
    // Held open here, every track is read before the map changes, and the
    // song's own guards inside leave saving to these.
    std::vector<CTrackGuard> guards;
    // Every track is opened, because the insert shifts all of them.
    if (!OpenEveryTrack(*m_song, guards, QTr("CZAVDoc", "小節を挿入しません"), why))
        return false;
    // The insert moves every event from the measure's start on by the same
    // ticks, so each track's step is that shift alone.
    UndoStep step;
    step.name = Tr("CZAVDoc", "小節挿入");
    step.fieldsBefore = SongFields::Of(*m_song);
    const uint32_t start = m_song->GetTimeSigMap().MeasureToTick(values.position);
    // Each track's change starts at its first event at or after start, with length 0; RecordAfter
    // later gets the shift that the insert applied.
    for (CTrackGuard& guard : guards)
        step.changes.push_back(
            RecordBefore(*guard, guard->GetEvents().LowerBound(start), 0, &m_freed));
    uint32_t shift = 0;
    // shift receives the tick length that RecordAfter applies to each track's run.
    if (!m_song->InsertMeasures(values.position, values.count,
                                static_cast<uint8_t>(values.numerator),
                                static_cast<uint8_t>(values.denominatorIndex), &shift)) {
        why = QTr("CZAVDoc", "挿入すると曲の最後の Tick (4294967295) を越えるので、"
                             "小節を挿入しません。");
        // The step is dropped, and the guards go with the vector without SetChanged.
        return false;
    }
    for (std::size_t i = 0; i < guards.size(); ++i)
        RecordAfter(step.changes[i], *guards[i], 0, shift);
    step.fieldsAfter = SongFields::Of(*m_song);
    Record(std::move(step));
    // The tracks are written back only after the step is recorded.
    SaveChangedTracks(guards);
    SongChanged(nullptr, 0);
    return true;
}

void CZAVDoc::SaveChangedTracks(std::vector<CTrackGuard>& guards) {
    bool saved = true;
    for (CTrackGuard& guard : guards) {
        guard.SetChanged();
        // Release comes before && so that one failed write does not skip releasing the rest.
        saved = guard.Release() && saved;
    }
    // A failed write only shows on the status line; the edit stays in memory.
    if (!saved)
        m_host.ShowStatusMessage(
            QTr("CZAVDoc", "トラックのファイルを書けません。変更はメモリーに残っています。"));
}

int CZAVDoc::InsertTrack(int index) {
    // The song picks the actual position; the step records it as an insertion together with the
    // new track's fields.
    const int at = m_song->InsertTrack(index);
    UndoStep step;
    step.name = Tr("CZAVDoc", "トラック挿入");
    step.trackList = UndoStep::TrackList{
        at, true, SongFields::Track::Of(*m_song->GetTrack(static_cast<std::size_t>(at)))};
    Record(std::move(step));
    SongChanged(nullptr, 0);
    return at;
}

bool CZAVDoc::DeleteTrack(int index) {
    // Index 0 is never deleted here; a negative or missing index also gives false.
    CTrack* track = index > 0 ? m_song->GetTrack(static_cast<std::size_t>(index)) : nullptr;
    if (!track)
        return false;
    // Its window would be left pointing at nothing (the sheet asks first).
    CloseTrackWindows(index);
    {
        // Loaded so that the pool data its events name is freed with it and
        // the step keeps them; a track that cannot be read still goes (its
        // events' entries stay) and cannot come back: the history is cleared.
        CTrackGuard guard(track);
        // Held open by something that is no window, it would be left with
        // a track that is gone.
        if (guard.WasOpen())
            return false;
        // For a loaded track the whole event run is recorded before and after ClearTrack, so the
        // step holds its events.
        if (guard.IsLoaded()) {
            UndoStep step;
            step.name = Tr("CZAVDoc", "トラック削除");
            step.trackList = UndoStep::TrackList{index, false, SongFields::Track::Of(*track)};
            step.changes.push_back(RecordBefore(*guard, 0, guard->GetCount(), &m_freed));
            track->ClearTrack();
            RecordAfter(step.changes.back(), *guard, 0);
            Record(std::move(step));
        } else {
            // An unreadable track is cleared without a step.
            track->ClearTrack();
        }
    }
    // The guard's block has ended before the song drops the track.
    m_song->DeleteTrack(index);
    SongChanged(nullptr, 0);
    return true;
}

bool CZAVDoc::DeleteMeasures(int32_t first, int32_t last, QString& why) {
    why.clear();
    // The order of first and last does not matter.
    if (first > last)
        std::swap(first, last);
    if (first < 0) {
        why = QTr("CZAVDoc", "削除する小節の指定に誤りがあります。");
        return false;
    }
    // Held open here, every track is read before the map changes; the song's
    // own guards inside leave saving to these.
    std::vector<CTrackGuard> guards;
    if (!OpenEveryTrack(*m_song, guards, QTr("CZAVDoc", "小節を削除しません"), why))
        return false;
    // Each track loses the events of [start, end) and the later ones move
    // back by its length: its step is that run with the negative shift.
    const CTimeSigMap& map = m_song->GetTimeSigMap();
    const uint32_t start = map.MeasureToTick(first);
    // last + 1 is computed in 64 bits, so a last at the int32 maximum does not overflow.
    const uint32_t end = map.MeasureToTick(static_cast<int64_t>(last) + 1);
    UndoStep step;
    step.name = Tr("CZAVDoc", "小節削除");
    step.fieldsBefore = SongFields::Of(*m_song);
    for (CTrackGuard& guard : guards) {
        const CEventArray& events = guard->GetEvents();
        const std::size_t a = events.LowerBound(start);
        // b never falls below a, so b - a cannot wrap.
        const std::size_t b = std::max(a, events.LowerBound(end));
        step.changes.push_back(RecordBefore(*guard, a, b - a, &m_freed));
    }
    m_song->DeleteMeasures(first, last);
    // With start 3840 and end 7680, each recorded run is [3840, 7680), and the later events get a
    // shift of -3840.
    for (std::size_t i = 0; i < guards.size(); ++i)
        RecordAfter(step.changes[i], *guards[i], 0, -static_cast<int64_t>(end - start));
    step.fieldsAfter = SongFields::Of(*m_song);
    Record(std::move(step));
    SaveChangedTracks(guards);
    // The time signatures changed even when no track held an event there.
    SongChanged(nullptr, 0);
    return true;
}

bool CZAVDoc::RunMeasureInsert(QWidget* parent, int32_t currentMeasure) {
    // The dialog is given the current measure; the reason for a refusal goes to a message box.
    CMeasureInsDlg dlg(parent, currentMeasure);
    if (dlg.exec() != QDialog::Accepted)
        return false;
    QString why;
    if (InsertMeasures(dlg.GetValues(), why))
        return true;
    m_asker.MessageBox(parent, why, QTr("CZAVDoc", "ZAV:小節挿入"), QMessageBox::Ok,
                       QMessageBox::Warning);
    return false;
}

bool CZAVDoc::ApplyTrackEdits(const CEditRange& range, const TrackEditMaker& make, QString& why,
                              const QString& name) {
    why.clear();
    // The range is clamped to existing tracks: firstTrack -2 and lastTrack 10 in a 4-track song
    // give 0 to 3. An empty range returns false with why left empty.
    const int first = std::max(range.firstTrack, 0);
    const int last = std::min(range.lastTrack, static_cast<int>(m_song->GetTrackCount()) - 1);
    if (first > last)
        return false;
    // Held open here, every track is read before any changes; the walk's own
    // guards then leave saving to these.
    std::vector<CTrackGuard> guards;
    guards.reserve(static_cast<std::size_t>(last - first + 1));
    // All tracks are loaded before any change, so one unreadable track changes nothing.
    for (int t = first; t <= last; ++t) {
        guards.emplace_back(m_song->GetTrack(static_cast<std::size_t>(t)));
        if (!guards.back().IsLoaded()) {
            why = QTr("CZAVDoc", "Track %1 のデータを読めないので、何も変更しません。").arg(t);
            return false;
        }
    }
    UndoStep step;
    // An empty name gives the generic tool name.
    step.name = name.isEmpty() ? std::string(Tr("CZAVDoc", "ツール")) : name.toStdString();
    const ToolWalkResult result = WalkEditRange(*m_song, range, make, RecordingApplier(step));
    Record(std::move(step));
    bool saved = true;
    for (int t : result.changedTracks) {
        // changedTracks holds song indices; subtracting first finds the matching guard.
        CTrackGuard& guard = guards[static_cast<std::size_t>(t - first)];
        guard.SetChanged();
        saved = guard.Release() && saved;
    }
    // The remaining guards, those of unchanged tracks, are released before the views hear of the
    // change.
    guards.clear();
    // A failed track is reported ahead of a failed write; either message still comes with true
    // when something changed.
    if (!result.failedTracks.empty())
        why = QTr("CZAVDoc", "Track %1 を変更できませんでした。").arg(result.failedTracks.front());
    else if (!saved)
        why = QTr("CZAVDoc", "トラックのファイルを書けません。変更はメモリーに残っています。");
    if (!result.Changed())
        return false;
    // One changed track gives a hint naming it; several give 0.
    SongChanged(nullptr,
                result.changedTracks.size() == 1 ? kTrackHint | result.changedTracks[0] : 0);
    return true;
}

namespace {

int ClipHint(const std::vector<int>& tracks) {
    // Tracks {2} give kTrackHint | 2; none or several give 0, which names no single track.
    return tracks.size() == 1 ? CZAVDoc::kTrackHint | tracks[0] : 0;
}

QString UnsavedText() {
    return QTr("CZAVDoc", "トラックのファイルを書けません。変更はメモリーに残っています。");
}

} // namespace

bool CZAVDoc::CopyRange(const CEditRange& range, int flags, QString& why) {
    why.clear();
    CClipRange clip(*m_song, range);
    UndoStep step;
    // The step's name depends on kNoCopy.
    step.name = (flags & CClipRange::kNoCopy) ? Tr("CZAVDoc", "削除") : Tr("CZAVDoc", "切り取り");
    const CClipRange::Result result = clip.CopyCut(flags, RecordingApplier(step));
    // The step is recorded whenever something changed, even when the result is not ok.
    if (result.Changed())
        Record(std::move(step));
    if (!result.ok) {
        why = QString::fromStdString(result.error);
        return false;
    }
    // Only a copy writes to the clipboard, together with the song's resolution and text encoding;
    // PasteRange reads the resolution back.
    if (!(flags & CClipRange::kNoCopy) &&
        !ZavClipboard::Put(result.payload, m_song->GetTicksPerQuarter(), m_song->GetTextEncoding()))
        why = QTr("CZAVDoc", "クリップボードを使えません。");
    // A result error, or else unwritten tracks, replaces any clipboard message in why.
    if (!result.error.empty())
        why = QString::fromStdString(result.error);
    else if (!result.unsavedTracks.empty())
        why = UnsavedText();
    if (!result.Changed()) {
        // A delete over a selection without events says so on the status line, but only when no
        // other message is pending.
        if (why.isEmpty() && (flags & CClipRange::kDelete))
            m_host.ShowStatusMessage(
                QTr("CZAVDoc", "選択範囲にイベントがないため、何も変わりません"));
        return false;
    }
    SongChanged(nullptr, ClipHint(result.changedTracks));
    return true;
}

bool CZAVDoc::PasteRange(const CEditRange& range, int flags, QString& why) {
    why.clear();
    std::vector<uint8_t> bytes;
    uint16_t ticks = 0;
    // Missing clipboard data returns false without a message.
    if (!ZavClipboard::Get(bytes, ticks))
        return false;
    CClipPayload payload;
    std::string problem;
    // A damaged payload is refused before any track is touched.
    if (!payload.Parse(bytes, &problem)) {
        m_host.ShowStatusMessage(
            QTr("CZAVDoc", "クリップボードのデータが壊れているので貼り付けません: %1")
                .arg(QString::fromStdString(problem)));
        return false;
    }
    CClipRange clip(*m_song, range);
    UndoStep step;
    // The step's name follows kReplace, then kInsert, and otherwise the third name.
    step.name = (flags & CClipRange::kReplace)  ? Tr("CZAVDoc", "貼り付け")
                : (flags & CClipRange::kInsert) ? Tr("CZAVDoc", "挿入貼り付け")
                                                : Tr("CZAVDoc", "混合");
    const CClipRange::Result result = clip.Paste(flags, payload, ticks, RecordingApplier(step));
    // As in CopyRange, the step is recorded whenever something changed, even when the result is
    // not ok.
    if (result.Changed())
        Record(std::move(step));
    if (!result.ok) {
        why = QString::fromStdString(result.error);
        return false;
    }
    if (!result.error.empty())
        why = QString::fromStdString(result.error);
    else if (!result.unsavedTracks.empty())
        why = UnsavedText();
    QStringList notes;
    // Ticks are pasted unchanged even when the resolutions differ; only this note says so.
    if (result.resolutionDiffers)
        notes << QTr("CZAVDoc", "分解能の異なる曲のデータです。Tick はそのまま貼り付けました。");
    // A payload wider than the tracks from the first target on is cut off.
    const int64_t room = static_cast<int64_t>(m_song->GetTrackCount()) - range.firstTrack;
    const int64_t copied = payload.GetTrackCount();
    // With 5 tracks and firstTrack 3, room is 2, so a 4-track payload loses 2 tracks. When room is
    // 0 or less, no note is given.
    if (result.ok && room > 0 && copied > room)
        notes << QTr("CZAVDoc", "クリップボードの %1 トラックのうち、曲にトラックがない %2 "
                                "トラックは貼り付けませんでした")
                     .arg(copied)
                     .arg(copied - room);
    else if (!result.Changed() && why.isEmpty())
        notes << QTr("CZAVDoc", "クリップボードのデータにイベントがないため、何も変わりません");
    // The notes are shown even when nothing changed.
    if (!notes.isEmpty())
        m_host.ShowStatusMessage(notes.join(QStringLiteral(" / ")));
    if (!result.Changed())
        return false;
    SongChanged(nullptr, ClipHint(result.changedTracks));
    return true;
}
