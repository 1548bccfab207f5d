#pragma once

#include "doc/CMeasureInsDlg.h"
#include "doc/CSmfPropDlg.h"
#include "model/CEditRange.h"
#include "model/CTimeSigMap.h"
#include "model/CTrackGuard.h"
#include "model/CUndoHistory.h"
#include "ui/CCommandTarget.h"
#include "util/TextEncoding.h"

#include <QObject>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <vector>

struct CMidiEvent;
class CAsker;
class CChildWindow;
class CDocHost;
class CDocView;
class CSong;
class CTrack;
struct CTrackEdit;
class QWidget;
struct TrackSettings;

// The one document: it owns the song every window shows, reads and writes it
// as a Standard MIDI File, resets it for a new song, carries the load-log
// switch, and keeps the list of the song's child windows (event list windows
// and the time signature window), which it opens, finds, notifies and closes.
// It reaches the application only through its CDocHost, and makes windows
// through the factories the application registers. UI thread only.
class CZAVDoc : public QObject, public CCommandTarget {
    Q_OBJECT
public:
    // Makes a window of a kind for the track at an index (kind 0 ignores it).
    using WindowFactory = std::function<CChildWindow*(CZAVDoc& doc, int trackIndex)>;

    // Flags of OnSettingsChanged / NotifyWindows.
    enum : int { kDisplayChanged = 1, kSongChanged = 2 };
    // The hint of UpdateAllViews for the cells of one track.
    static constexpr int kTrackHint = 0x8000;
    // The hint of UpdateAllViews when New or Open replaced the song.
    static constexpr int kNewSongHint = 0x4000;

    CZAVDoc(CDocHost& host, CAsker& asker);
    ~CZAVDoc() override;

    CDocHost& GetHost() const { return m_host; }
    // The current song. Open replaces it by another object: look it up again
    // rather than keeping it across New and Open.
    CSong& GetSong() const { return *m_song; }

    // --- Framework document ----------------------------------------------
    // Closes the child windows and makes the new default song, untitled.
    bool OnNewDocument();
    // Reads `path` into a new song. Only when that succeeds are the child
    // windows closed and the song replaced; otherwise the user is told what is
    // wrong and where, and the song, its name and its path stay as they were.
    bool OnOpenDocument(const QString& path);
    bool OnOpenDocument(const std::filesystem::path& path);
    // Writes the song to `path`; on failure tells the user why (the file on
    // disk stays as it was).
    bool OnSaveDocument(const QString& path);
    bool OnSaveDocument(const std::filesystem::path& path);
    // Save under the current name, or ask for one when there is none.
    bool DoFileSave();
    // Asks for a name when `path` is empty; saves; on success the document
    // takes the name.
    bool DoSave(const QString& path);
    bool DoSave(const std::filesystem::path& path);
    // Asks whether to save a modified song: true to go on (saved or not
    // wanted), false when the user cancelled or the save failed.
    bool SaveModified();

    // The file's path as shown (a name that is not valid UTF-8 shows U+FFFD);
    // GetPath is the name itself, which reading and saving use.
    const QString& GetPathName() const { return m_pathName; }
    const std::filesystem::path& GetPath() const { return m_path; }
    // The file name, or "無題" for a song never saved.
    QString GetTitle() const;
    void SetPathName(const QString& path, bool addToRecent = true);
    void SetPath(const std::filesystem::path& path, bool addToRecent = true);
    bool IsModified() const { return m_modified; }
    void SetModifiedFlag(bool modified = true);
    // Grows with every change of the song or of its modified state (and with
    // New and Open), so that an autosave can tell whether it has anything new.
    uint64_t GetChangeCount() const { return m_changeCount; }

    bool GetLogFlag() const { return m_logFlag; }
    // The text encoding that every song read from now on (and every new
    // song) takes; nothing: each song read finds its own from its texts.
    std::optional<TextEncoding> GetTextEncodingSetting() const { return m_textEncodingSetting; }
    void SetTextEncodingSetting(std::optional<TextEncoding> forced) {
        m_textEncodingSetting = forced;
    }

    // --- Edit operations ---------------------------------------------------
    // Every change to the song goes through an operation of this section, so
    // that one place marks the song modified, tells the views and the child
    // windows, and (later) records the change for undo. An editor adds its
    // operation here: open the tracks through OpenTrack, change them, mark
    // the guard changed, and finish with SongChanged.

    // The track at an index, opened (and loaded) for as long as the guard
    // lives; an empty guard when the index names no track.
    CTrackGuard OpenTrack(int trackIndex);
    // The end of every edit: the song is modified, every view but `sender`
    // updates with `hint` (kTrackHint | track, or 0 for everything), and the
    // child windows hear kSongChanged.
    void SongChanged(CDocView* sender, int hint);
    // Replaces the song's time signatures (ticks already derived from the
    // measures), rebuilds every track's measure summary (measure numbers
    // moved) and ends with SongChanged(nullptr, 0), which repaints the sheet's
    // time-signature strip and measure grid. False, with nothing changed, for
    // a list the map refuses (empty, or a numerator of 0).
    bool SetTimeSignatures(std::vector<TimeSigEntry> entries);

    // Changes to the events of one open track (the ITrackEdits operations of
    // the same names). Each ends in AnnounceTrackChange: the track rebuilds
    // its cache (marker list of track 0, measure summary of any other, only
    // for the measures the change lies in when nothing behind it moved) and is
    // marked changed, the song is modified, the views update with
    // kTrackHint | track, and every child window but `sender` hears
    // kSongChanged (the sender keeps its own lines).
    void ChangeEvent(CTrack& track, std::size_t index, const CMidiEvent& event,
                     CChildWindow* sender = nullptr);
    void InsertEvent(CTrack& track, std::size_t index, const CMidiEvent& event,
                     CChildWindow* sender = nullptr);
    void DeleteEvent(CTrack& track, std::size_t index, CChildWindow* sender = nullptr);
    void MoveEvent(CTrack& track, std::size_t from, std::size_t to, const CMidiEvent& event,
                   CChildWindow* sender = nullptr);
    void ReplaceRange(CTrack& track, std::size_t first, std::size_t count,
                      std::span<const CMidiEvent> events, std::optional<uint32_t> endTime,
                      CChildWindow* sender = nullptr);
    // The same, with `name` naming the undo step (UTF-8).
    void ReplaceRange(CTrack& track, std::size_t first, std::size_t count,
                      std::span<const CMidiEvent> events, std::optional<uint32_t> endTime,
                      CChildWindow* sender, const char* name);
    // Records `change` as a step called `name` and announces it.
    void AnnounceTrackChange(CTrack& track, UndoTrackChange change, const char* name,
                             CChildWindow* sender = nullptr);
    // Runs the one-line text dialog with `caption` on a pool text slot (0 =
    // none). On OK the old text is released and the new one stored (an empty
    // text leaves the slot 0). Returns whether OK was pressed.
    bool EditText(uint32_t& slot, const QString& caption, QWidget* parent);
    // The song's format, resolution, title (track 0's name), copyright and
    // parameter flag.
    SongProperties GetSongProperties() const;
    // Stores them (event times are never rescaled) and ends with
    // SongChanged(nullptr, 0). False, with the song as it was, when a text
    // cannot be stored.
    bool SetSongProperties(const SongProperties& properties);
    // Runs the properties dialog and stores what it accepted; a failure to
    // store is told in a message box. Returns whether the song changed.
    bool EditSongProperties(QWidget* parent);
    // Inserts empty measures into the whole song (time signatures and every
    // track). Every track is loaded before anything changes, so a track that
    // cannot be read leaves the song as it was. False, with `why` set, when
    // refused: a count or numerator of 0, an unreadable track, or a song that
    // would pass the last tick.
    bool InsertMeasures(const MeasureInsertValues& values, QString& why);
    // Runs dialog "小節挿入" starting at `currentMeasure`, inserts, and tells
    // the user why when the insert is refused. Returns whether the song
    // changed.
    bool RunMeasureInsert(QWidget* parent, int32_t currentMeasure);
    // Computes one edit per track of the range with `make` and applies them
    // (one user action). Every track of the range is loaded before anything
    // changes, so an unreadable track leaves the song as it was. Returns
    // whether the song changed; `why` tells what went wrong (also when some
    // tracks changed and a file could not be written: they stay in memory).
    using TrackEditMaker = std::function<bool(const CTrack& track, CTrackEdit& edit)>;
    // `name` names the step in the undo menu (the tool's name).
    bool ApplyTrackEdits(const CEditRange& range, const TrackEditMaker& make, QString& why,
                         const QString& name = QString());
    // Copies the rectangle to the clipboard and, with CClipRange's kDelete
    // (and kCloseGap), removes its events. Returns whether the song changed;
    // `why` is set when the command failed (the song is then as it was).
    bool CopyRange(const CEditRange& range, int flags, QString& why);
    // Pastes the clipboard's payload at the rectangle's first track and start
    // (CClipRange's paste flags: mix, kReplace, kInsert). A payload that does
    // not fit its bytes changes nothing and is told in the status bar, as is a
    // payload from a song of another resolution (its ticks are kept).
    bool PasteRange(const CEditRange& range, int flags, QString& why);

    // The track sheet's changes. What they change is written by the next save
    // (ports, channels, the play and key parameters, the chunk order, texts),
    // so each marks the song modified like any other edit.
    // Port, channel, play mode and key shift of a track; false (nothing
    // changed) when the track has them already or the index names no track.
    bool SetTrackSettings(CDocView* sender, int trackIndex, const TrackSettings& settings);
    // Moves a track to just before the track now at `to` (the track count: to
    // the end); returns its new index, its old one when it did not move.
    int MoveTrack(CDocView* sender, int from, int to);
    // The text entry on a track's name (track 0: the song's title) or on the
    // copyright; returns whether OK was pressed.
    bool EditTrackName(CDocView* sender, int trackIndex, const QString& caption, QWidget* parent);
    bool EditCopyright(CDocView* sender, const QString& caption, QWidget* parent);

    // A new empty track before `index` (below 0 or past the last: appended);
    // returns its index. Every view updates whole. One undo step.
    int InsertTrack(int index);
    // Removes a track (above 0) with the pool data its events and name hold;
    // the undo step keeps them, and its settings, to bring it back at the
    // same index. The caller asks about its event list window first (a window
    // still open is closed). A track that cannot be read is removed all the
    // same, and the history is cleared. False when the index names no such
    // track, or something besides its window holds it open.
    bool DeleteTrack(int index);
    // Deletes measures first..last (either order) from the whole song, as one
    // undo step. Every track is loaded before anything changes, so a track
    // that cannot be read leaves the song as it was. False, with `why` set,
    // when refused.
    bool DeleteMeasures(int32_t first, int32_t last, QString& why);

    // --- Undo history --------------------------------------------------------
    // Each edit operation records what it replaced. Everything recorded while
    // one event of the event loop is handled (one key, one command) is one
    // step; EndEditGroup closes the step at once (tests, scripted edits).
    // An edit that records nothing clears the history: the steps before it no
    // longer match the song.
    bool CanUndo() const;
    bool CanRedo() const;
    // The name of the step undo/redo would take back, empty for none.
    QString GetUndoName() const;
    QString GetRedoName() const;
    // Undoes/redoes one step; the views repaint, every child window hears
    // kSongChanged and the modified flag is on unless the song is back at its
    // save point. False, with the song and the history as they were, when the
    // step cannot be applied (a track file cannot be read or written, or the
    // step does not fit the song); `why` says why. A step that takes a track
    // out closes that track's event list window first.
    bool Undo(QString& why);
    bool Redo(QString& why);
    void EndEditGroup();
    // Depth in steps and budget in bytes (a step over the budget drops older
    // steps first and says so in the status bar).
    void SetHistoryLimits(std::size_t depth, std::size_t budget);
    const CUndoHistory& GetHistory() const { return m_history; }

    // --- Views -------------------------------------------------------------
    void AddView(CDocView* view);
    void RemoveView(CDocView* view);
    // Every view but `sender` updates itself with the hint (kTrackHint |
    // track: that track's cells; 0: everything).
    void UpdateAllViews(CDocView* sender, int hint);

    // --- Child windows -----------------------------------------------------
    void SetWindowFactory(int kind, WindowFactory factory);
    // The window of the kind (for kinds 1 and 2 showing the track at the index),
    // activated; made when there is none. nullptr when the kind has no factory
    // or the index names no track.
    CChildWindow* OpenWindow(int kind, int trackIndex);
    CChildWindow* FindWindow(int kind, int trackIndex) const;
    // Closes the event list window and the piano roll of a track.
    void CloseTrackWindows(int trackIndex);
    const std::vector<CChildWindow*>& GetWindows() const { return m_windows; }
    void AddWindow(CChildWindow* window);
    void RemoveWindow(CChildWindow* window);
    // Every child window but `skip` recomputes its layout; then the views
    // update with hint 0.
    void RelayoutAll(CChildWindow* skip = nullptr);
    // OnSettingsChanged(flags) on every child window but `skip`
    // (kSongChanged: the song changed).
    void NotifyWindows(int flags, CChildWindow* skip = nullptr);
    void CloseAllWindows();

signals:
    // The title, the path or the modified flag changed.
    void TitleChanged();

protected:
    const CCommandMap& GetCommandMap() const override;

private:
    void OnFileSave();
    void OnFileSaveAs();
    void OnLogOutput();
    void OnUpdateLogOutput(CCmdUI& ui);
    void OnEditUndo();
    void OnEditRedo();
    void OnUpdateEditUndo(CCmdUI& ui);
    void OnUpdateEditRedo(CCmdUI& ui);
    // Adds a recorded change to the open step (starting one named `name`).
    void Record(UndoStep step);
    void Record(UndoTrackChange change, const char* name);
    // Pushes the open step onto the history.
    void FlushPending();
    // Marks the tracks changed and saves them; a track that cannot be
    // written stays in memory, and the status bar says so.
    void SaveChangedTracks(std::vector<CTrackGuard>& guards);
    // The end of every change: an edit that recorded nothing clears the history.
    void CheckRecorded();
    void ForgetHistory(bool saved);
    void InstallPoolHook();
    // `warning`: the step was applied but a track stays in memory unwritten.
    void AfterHistoryMove(const UndoStep& step, const std::vector<int>& touched,
                          const std::string& warning);
    // The event list window of a track the step is about to take out.
    void CloseWindowOfGoingTrack(const UndoStep& step, bool undo);
    // The applier of the walks: applies and records.
    TrackEditApplier RecordingApplier(UndoStep& step);
    // Reading and writing the file itself.
    std::unique_ptr<CSong> ReadFile(const std::filesystem::path& path, QString& error,
                                    QStringList& warnings);
    bool WriteFile(const std::filesystem::path& path, QString& error);

    CDocHost& m_host;
    CAsker& m_asker;
    bool m_logFlag = false;
    std::optional<TextEncoding> m_textEncodingSetting;
    std::unique_ptr<CSong> m_song;
    std::vector<CChildWindow*> m_windows;
    std::vector<CDocView*> m_views;
    std::map<int, WindowFactory> m_factories;
    std::filesystem::path m_path; // empty: never saved
    QString m_pathName;           // m_path for display
    bool m_modified = false;
    uint64_t m_changeCount = 0;

    CUndoHistory m_history;
    std::optional<UndoStep> m_pending; // the step still open
    bool m_flushScheduled = false;
    bool m_recorded = false; // the change being announced was recorded
    FreedPoolData m_freed;   // pool bytes freed since the last record
};
