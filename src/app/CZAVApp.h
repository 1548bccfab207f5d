#pragma once

#include "app/CRecentFileList.h"
#include "doc/CDocHost.h"
#include "doc/CWindowContext.h"
#include "edit/CMTrkList.h"
#include "midi/MidiDeviceSettings.h"
#include "pianoroll/PianoRollShared.h"
#include "midi/RecordSettings.h"
#include "ui/CAsker.h"
#include "ui/CCommandTarget.h"
#include "util/UiLanguage.h"

#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <random>

class CAutoSaveDlg;
class CAutoSaver;
class CChildWindow;
class CCommandRouter;
class CEnvironment;
class CIniProfile;
class CMainFrame;
class CMidiController;
class CNoteAudition;
class CPianoRollWnd;
class CMidiIfDlg;
class CSynthDlg;
class CTextEncodingDlg;
struct MidiDlgHooks;
class CTrack;
class CZAVDoc;
class CZAVView;
class QWidget;

// The application object: fixes where the settings live, loads them, makes
// the document, the main frame and its view, processes the command line, and
// handles the application-wide commands (new, open, recent files, about,
// font, exit). It owns the command router, the asker (the one way to show a
// message box or a file dialog, so that tests can answer them) and the
// context every window of the document is made with; it is the document's
// host. The composition root: the only code that knows every window kind.
//
// Made once, after the QApplication, on the UI thread. No code below src/app
// calls CZAVApp::Get(): the layers below are given what they need (the
// document its CDocHost, windows their CWindowContext). Tests and benchmarks
// use it to reach the application they started.
class CZAVApp : public QObject, public CCommandTarget, public CDocHost {
    Q_OBJECT
public:
    using MessageRequest = CAsker::MessageRequest;
    using MessageHook = CAsker::MessageHook;
    using FileDialog = CAsker::FileDialog;
    using FileRequest = CAsker::FileRequest;
    using FileHook = CAsker::FileHook;

    explicit CZAVApp(QObject* parent = nullptr);
    ~CZAVApp() override;
    static CZAVApp* Get();

    // Loads the settings, makes the document and the main window, and opens
    // the file named by the first argument (or makes a new song). False when
    // the main window cannot be made. The main window is not shown yet.
    bool InitInstance(const QStringList& arguments);
    // The same with the file name as the system gave it (empty: none).
    bool InitInstanceWithFile(const std::filesystem::path& file);
    // Shows the main window as its saved placement says.
    void ShowMainWindow();

    // Where the INI profile and the environment file live.
    // The interface language of this run, set before InitInstance (main
    // resolves the setting and the locale); Japanese unless set. English
    // needs zav_en.qm from one of `translationDirs` (empty: where the
    // installed or the built program keeps it), or stays Japanese.
    void SetLanguage(UiLanguage language, QStringList translationDirs = {}) {
        m_language = language;
        m_translationDirs = std::move(translationDirs);
    }
    UiLanguage GetLanguage() const { return m_language; }
    const std::filesystem::path& GetConfigDir() const { return m_configDir; }
    CIniProfile& GetProfile() const { return *m_profile; }
    CEnvironment& GetEnvironment() const { return *m_environment; }
    CCommandRouter& GetRouter() const { return *m_router; }
    CRecentFileList& GetRecentFiles() { return m_recentFiles; }
    CZAVDoc* GetDocument() const { return m_doc.get(); }
    CAsker& GetAsker() { return m_asker; }
    // What the document's windows are made with; there once InitInstance
    // has made the document.
    CWindowContext& GetWindowContext() const { return *m_context; }
    CMainFrame* GetMainFrame() const;
    CZAVView* GetView() const;

    // The event list window that was activated last (step entry from MIDI
    // input goes there); cleared on New and Open and by the window itself.
    CChildWindow* GetStepEntryTarget() const override { return m_stepEntryTarget; }
    void SetStepEntryTarget(CChildWindow* window) override { m_stepEntryTarget = window; }
    // The display filter of new event list windows (all kinds, controller 11
    // at start).
    EventFilter& GetDefaultDisplayFilter() { return m_eventList.defaultFilter; }
    // --- MIDI ------------------------------------------------------------
    // The "Midi Device" settings (loaded at start-up) and what plays the song
    // and takes MIDI input; the controller exists from InitInstance on.
    MidiDeviceSettings& GetMidiSettings() { return m_midiSettings; }
    CMidiController* GetMidi() const { return m_midi.get(); }
    // A take still recording ends and goes into the song, so that the
    // question about saving, before the song goes, covers it.
    void EndRecording();
    // Runs "MIDI I/F 設定" in place of exec() (tests): true for OK.
    using MidiIfDialogHook = std::function<bool(CMidiIfDlg& dialog)>;
    void SetMidiIfDialogHook(MidiIfDialogHook hook) { m_midiIfHook = std::move(hook); }
    // Runs "ZAV Synth 設定" in place of exec() (tests): true for OK.
    using SynthDialogHook = std::function<bool(CSynthDlg& dialog)>;
    void SetSynthDialogHook(SynthDialogHook hook) { m_synthHook = std::move(hook); }
    // Runs "ZAV:自動保存" in place of exec() (tests): true for OK.
    using AutoSaveDialogHook = std::function<bool(CAutoSaveDlg& dialog)>;
    void SetAutoSaveDialogHook(AutoSaveDialogHook hook) { m_autoSaveHook = std::move(hook); }

    // --- Never losing an edit ------------------------------------------------
    // The autosave of the song to this run's recovery files; there once
    // InitInstance has made the document.
    CAutoSaver* GetAutoSaver() const { return m_autoSaver.get(); }
    // SIGTERM, SIGHUP and SIGINT end the program through the event loop as
    // EndWithoutQuestions does (the executable calls this; tests need not).
    void InstallShutdownSignals();
    // Writes the recovery files at once (when the song is modified), stops
    // playback and leaves the event loops; the song's work folder goes as
    // the application is destroyed. Nothing is asked. Later calls do nothing.
    void EndWithoutQuestions();
    // Ending on a signal or a logout: the main window closes without asking.
    bool IsEnding() const { return m_ending; }
    // The main window closed after the user was asked about the song: the
    // recovery files go (the song was saved, or the user let it go).
    void NoteUserClose() { m_userClosed = true; }

    // Runs "ZAV:文字コード" in place of exec() (tests): true for OK.
    using TextEncodingDialogHook = std::function<bool(CTextEncodingDlg& dialog)>;
    void SetTextEncodingDialogHook(TextEncodingDialogHook hook) {
        m_textEncodingHook = std::move(hook);
    }
    // The measure playing starts from (the sheet's position marker), and
    // where the sheet is told the measure that plays now.
    int32_t GetPlayStartMeasure() const;
    void ShowPlayMeasure(int32_t measure);
    // The clipboard's MIME type of the song payload ("ZAV Data (Ver 0.00)").
    static QString GetClipboardFormat();
    // 0..32767, from a generator seeded with the time at start-up.
    int Random();
    // The tool dialogs the track sheet opens through its CToolSlots.
    void RegisterToolFactories();

    // --- Framework document handling ---------------------------------------
    // Asks to save changes, then opens the file; false when it was not opened.
    bool OpenDocumentFile(const QString& path);
    bool OpenDocumentFile(const std::filesystem::path& path);
    void AddToRecentFileList(const QString& path) override;
    void AddToRecentFile(const std::filesystem::path& path) override;
    // Every document's windows re-measure and repaint (after font or colours).
    void RelayoutAllDocuments();

    // --- Talking to the user (through the asker) ------------------------------
    QMessageBox::StandardButton
    MessageBox(QWidget* parent, const QString& text, const QString& caption,
               QMessageBox::StandardButtons buttons = QMessageBox::Ok,
               QMessageBox::Icon icon = QMessageBox::Information,
               QMessageBox::StandardButton defaultButton = QMessageBox::NoButton) {
        return m_asker.MessageBox(parent, text, caption, buttons, icon, defaultButton);
    }
    QString PromptFileName(QWidget* parent, const FileRequest& request) override {
        return m_asker.PromptFileName(parent, request);
    }
    void SetMessageHook(MessageHook hook) { m_asker.SetMessageHook(std::move(hook)); }
    void SetFileHook(FileHook hook) { m_asker.SetFileHook(std::move(hook)); }
    // A message in the status bar's message pane.
    void ShowStatusMessage(const QString& text) override;

    // Tells the user once per run (in the status bar) that the settings could
    // not be written; later failures are not repeated.
    void ReportSettingsWriteFailure(const QString& reason);
    // Reports a write failure the profile remembers.
    void CheckSettingsWritten();
    bool HasReportedSettingsFailure() const { return m_settingsFailureReported; }

protected:
    const CCommandMap& GetCommandMap() const override;

private:
    void OnFileNew();
    void OnFileOpen();
    void OnFileMruFile(int id);
    void OnUpdateFileMruFile(CCmdUI& ui);
    void OnAppAbout();
    void OnAppExit();
    void OnSetFont();
    void OnMidiPlay();
    void OnUpdateMidiPlay(CCmdUI& ui);
    void OnMidiStop();
    void OnUpdateMidiStop(CCmdUI& ui);
    void OnMidiReset();
    void OnUpdateMidiReset(CCmdUI& ui);
    void OnMidiRecord();
    void OnUpdateMidiRecord(CCmdUI& ui);
    void OnRealtimeRecord();
    void OnUpdateRealtimeRecord(CCmdUI& ui);
    void OnMetronome();
    void OnUpdateMetronome(CCmdUI& ui);
    void OnRecordSettings();
    void OnUpdateRecordSettings(CCmdUI& ui);
    // A recording stopped: its take goes into the song as one edit.
    void ApplyTake();
    void SaveRecordSettings(bool write = true);
    void OnSetMidiIf();
    void OnSetSynth();
    void OnViewLanguage(int id);
    void OnUpdateViewLanguage(CCmdUI& ui);
    void InstallTranslators();
    void OnSetAutoSave();
    void OnSetTextEncoding();
    void StartMidi();
    // The piano roll's factory and what every roll shares.
    void RegisterPianoRoll();
    void ForEachPianoRoll(const std::function<void(CPianoRollWnd&)>& act);
    void StartAutoSave();
    // Reports of crashes that no start has told of yet, in a message box.
    void TellCrashReports();
    // Offers the songs that runs which ended without cleaning up left in the
    // recovery folder; true when one was opened.
    bool OfferRecovery();
    void OnSessionCommit();
    void OnAboutToQuit();
    MidiDlgHooks MakeMidiDlgHooks();
    std::vector<CCommandTarget*> Route(QWidget* window) const;

    UiLanguage m_language = UiLanguage::kJapanese;
    QStringList m_translationDirs;
    std::filesystem::path m_configDir;
    std::unique_ptr<CIniProfile> m_profile;
    std::unique_ptr<CEnvironment> m_environment;
    std::unique_ptr<CCommandRouter> m_router;
    CRecentFileList m_recentFiles;
    CAsker m_asker;
    MidiDeviceSettings m_midiSettings;
    RecordSettings m_recordSettings;
    // The sheet's current track when the recording started.
    const CTrack* m_recordTrack = nullptr;
    std::unique_ptr<CZAVDoc> m_doc;
    std::unique_ptr<CWindowContext> m_context;
    QPointer<CMainFrame> m_mainFrame;
    CChildWindow* m_stepEntryTarget = nullptr;
    EventListShared m_eventList;
    PianoRollShared m_pianoRoll;
    std::unique_ptr<CNoteAudition> m_audition;
    std::mt19937 m_random;
    bool m_settingsFailureReported = false;
    // Status messages while the program starts, shown together at its end.
    std::optional<QStringList> m_startNotes;
    std::unique_ptr<CMidiController> m_midi;
    MidiIfDialogHook m_midiIfHook;
    SynthDialogHook m_synthHook;
    AutoSaveDialogHook m_autoSaveHook;
    std::unique_ptr<CAutoSaver> m_autoSaver;
    bool m_ending = false;
    bool m_userClosed = false;
    TextEncodingDialogHook m_textEncodingHook;
};
