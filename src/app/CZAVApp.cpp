/*
 * The application object: it makes the profile, environment and command router when constructed,
 * then InitInstanceWithFile creates the document, main frame, window and tool factories, MIDI
 * controller and auto-saver in an order where each step finds what it needs. Commands from menus
 * and keys travel the chain that Route builds, from the active window through view, document and
 * frame to this object. Messages raised during start-up are held in m_startNotes and shown
 * together at its end. User close, session end, shutdown signals and quitting all lead to
 * EndWithoutQuestions or the destructor, which decide whether recovery files stay.
 */
#include "app/CZAVApp.h"

#include "app/CAboutDlg.h"
#include "app/CAutoSaveDlg.h"
#include "app/CFontDlg.h"
#include "app/CMainFrame.h"
#include "doc/CAutoSaver.h"
#include "doc/CChildWindow.h"
#include "doc/CChordEntryTarget.h"
#include "doc/CToolSlots.h"
#include "doc/CZAVDoc.h"
#include "edit/CTake.h"
#include "eventlist/CMTrkWnd.h"
#include "midi/CMidiDevList.h"
#include "midi/backend/CSynthBackend.h"
#include "midi/backend/MidiBackends.h"
#include "midi/synth/SynthSettings.h"
#include "mididlg/CMidiController.h"
#include "mididlg/CMidiIfDlg.h"
#include "mididlg/CNoteAudition.h"
#include "mididlg/CRecordSettingsDlg.h"
#include "mididlg/CSynthDlg.h"
#include "mididlg/MidiDlgHooks.h"
#include "model/CSong.h"
#include "model/CTrack.h"
#include "model/TempFiles.h"
#include "pianoroll/CPianoRollWnd.h"
#include "recovery/CRecoveryStore.h"
#include "recovery/CrashReport.h"
#include "recovery/ShutdownSignals.h"
#include "settings/CTextEncodingDlg.h"
#include "sheet/CZAVView.h"
#include "tools/CDurationDlg.h"
#include "tools/CExpandDlg.h"
#include "tools/CGlissandoDlg.h"
#include "tools/CQuantizeDlg.h"
#include "tools/CRectPalette.h"
#include "tools/CRunInsertDlg.h"
#include "tools/CValueModifyDlg.h"
#include "ui/CCommandRouter.h"
#include "ui/CEnvironment.h"
#include "ui/CModalFocusReturn.h"
#include "ui/CProgressDlg.h"
#include "ui/ClipboardFormat.h"
#include "ui/CommandIds.h"
#include "ui/FileName.h"
#include "ui/QTr.h"
#include "util/CIniProfile.h"
#include "util/SettingsPaths.h"
#include "util/TextEncodingSetting.h"
#include "util/Tr.h"

#include "TrTableEn.h"
#include "views/CNoteView.h"
#include "views/CTimeSigWnd.h"

#include <algorithm>
#include <climits>

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QLibraryInfo>
#include <QSessionManager>
#include <QSocketNotifier>
#include <QTimer>
#include <QTranslator>

#include <chrono>
#include <cstdio>
#include <utility>

namespace {

// The instance that Get returns: set by the constructor and cleared by the destructor only while
// it still points at that object.
CZAVApp* s_instance = nullptr;

const QString kSmfFilter = QStringLiteral("Standard Midi Files (*.mid)");

// A recent file as the menu shows it: the path, shortened in the middle.
QString MenuPath(const QString& path) {
    // Paths of 48 characters or fewer are shown whole; a longer one keeps its first 12 and last 33
    // characters around "...", 48 in all. Example: a 60-character path drops its middle 15.
    const QString native = QDir::toNativeSeparators(path);
    constexpr int kMax = 48;
    if (native.size() <= kMax)
        return native;
    return native.left(12) + QStringLiteral("...") + native.right(kMax - 15);
}

} // namespace

// Resources of a static library are registered by hand (outside any namespace).
static void InitResources() {
    Q_INIT_RESOURCE(zav);
}

CZAVApp::CZAVApp(QObject* parent)
    : QObject(parent), m_profile(std::make_unique<CIniProfile>()),
      m_environment(std::make_unique<CEnvironment>()),
      m_router(std::make_unique<CCommandRouter>()) {
    s_instance = this;
    InitResources();
    // Only the environment's file path is set here; it is read in InitInstanceWithFile, after the
    // profile is attached.
    m_configDir =
        SettingsPaths::ResolveConfigDir(QCoreApplication::applicationDirPath().toStdString());
    m_environment->SetPath(m_configDir / SettingsPaths::kEnvironmentName);
    // Seeded from the clock, so the tools' random values differ between runs.
    m_random.seed(static_cast<std::mt19937::result_type>(
        std::chrono::system_clock::now().time_since_epoch().count()));
    // For each command the router asks Route for the targets to try, in order.
    m_router->SetRoute([this](QWidget* window) { return Route(window); });
    connect(m_router.get(), &CCommandRouter::CommandExecuted, this, &CZAVApp::CheckSettingsWritten);
    // A key whose command cannot run now says why instead of doing nothing.
    connect(m_router.get(), &CCommandRouter::CommandRefused, this, [this](int, const QString& why) {
        if (!why.isEmpty())
            ShowStatusMessage(why);
    });
    // Parented to this object, so it lives exactly as long as the application object.
    new CModalFocusReturn(this);
}

// Teardown order: the auto-saver decides about recovery files while the document still exists,
// MIDI stops, child windows close, and only then do the frame, context and document go.
CZAVApp::~CZAVApp() {
    // Unless the user closed the main window (and so decided about the
    // song), a modified song stays recoverable.
    if (m_autoSaver)
        m_autoSaver->Finish(!m_userClosed && m_doc && m_doc->IsModified());
    m_autoSaver.reset();
    // Playback stopped and MIDI input closed before the windows go.
    m_midi.reset();
    if (m_doc)
        m_doc->CloseAllWindows();
    // The frame holds a reference to the document, so it is deleted before m_doc.
    delete m_mainFrame.data();
    m_context.reset();
    m_doc.reset();
    // The Qt translator goes with this object; the core's table with it.
    if (m_language == UiLanguage::kEnglish)
        SetTrTable({});
    if (s_instance == this)
        s_instance = nullptr;
}

CZAVApp* CZAVApp::Get() {
    return s_instance;
}

CMainFrame* CZAVApp::GetMainFrame() const {
    return m_mainFrame;
}

CZAVView* CZAVApp::GetView() const {
    return m_mainFrame ? m_mainFrame->GetView() : nullptr;
}

QString CZAVApp::GetClipboardFormat() {
    return ZavClipboardFormat();
}

// Every factory captures the raw context pointer, which stays valid while m_context lives. The
// three value tools differ only in target; the two insert tools share one factory that tells bend
// from controller by the command id passed as its second argument.
void CZAVApp::RegisterToolFactories() {
    CWindowContext* context = m_context.get();
    const ToolRandom random = [this] { return Random(); };
    const std::pair<int, ValueTarget> presets[] = {{ID_TOOL_VOLUME, ValueTarget::kVelocity},
                                                   {ID_TOOL_SCALE, ValueTarget::kPitch},
                                                   {ID_TOOL_CTRL, ValueTarget::kControl}};
    for (const auto& [command, target] : presets)
        CToolSlots::SetFactory(command, [context, target, random](CToolOwner& owner, int) {
            return new CValueModifyDlg(owner, *context, target, random);
        });
    CToolSlots::SetFactory(ID_TOOL_EXPAND, [context](CToolOwner& owner, int) {
        return new CExpandDlg(owner, *context);
    });
    CToolSlots::SetFactory(ID_RECT_EDIT, [context](CToolOwner& owner, int) {
        return new CRectPalette(owner, *context);
    });
    CToolSlots::SetFactory(ID_TOOL_GLISSANDO, [context](CToolOwner& owner, int) {
        return new CGlissandoDlg(owner, *context);
    });
    CToolSlots::SetFactory(ID_TOOL_QUANTIZE, [context](CToolOwner& owner, int) {
        return new CQuantizeDlg(owner, *context);
    });
    CToolSlots::SetFactory(ID_TOOL_DURATION, [context](CToolOwner& owner, int) {
        return new CDurationDlg(owner, *context);
    });
    for (const int command : {ID_TOOL_CTRL_INSERT, ID_TOOL_BEND_INSERT})
        CToolSlots::SetFactory(command, [context, random](CToolOwner& owner, int c) {
            return new CRunInsertDlg(owner, *context, c == ID_TOOL_BEND_INSERT, random);
        });
}

int CZAVApp::Random() {
    // A value from 0 to 32767 inclusive.
    return std::uniform_int_distribution<int>(0, 32767)(m_random);
}

// Built once. The two-id rows are ranges: the four recent-file slots, and the language choices
// from automatic through English, which reach their handlers with the id.
const CCommandMap& CZAVApp::GetCommandMap() const {
    static const CCommandMap map{{
        {ID_FILE_NEW, &CZAVApp::OnFileNew},
        {ID_FILE_OPEN, &CZAVApp::OnFileOpen},
        {ID_FILE_MRU_FILE1, ID_FILE_MRU_FILE4, &CZAVApp::OnFileMruFile,
         &CZAVApp::OnUpdateFileMruFile},
        {ID_APP_ABOUT, &CZAVApp::OnAppAbout},
        {ID_APP_EXIT, &CZAVApp::OnAppExit},
        {ID_SET_FONT, &CZAVApp::OnSetFont},
        {ID_MIDI_PLAY, &CZAVApp::OnMidiPlay, &CZAVApp::OnUpdateMidiPlay},
        {ID_MIDI_STOP, &CZAVApp::OnMidiStop, &CZAVApp::OnUpdateMidiStop},
        {ID_MIDI_RESET, &CZAVApp::OnMidiReset, &CZAVApp::OnUpdateMidiReset},
        {ID_MIDI_RECORD, &CZAVApp::OnMidiRecord, &CZAVApp::OnUpdateMidiRecord},
        {ID_MIDI_REALTIME_RECORD, &CZAVApp::OnRealtimeRecord, &CZAVApp::OnUpdateRealtimeRecord},
        {ID_MIDI_METRONOME, &CZAVApp::OnMetronome, &CZAVApp::OnUpdateMetronome},
        {ID_MIDI_RECORD_SETTINGS, &CZAVApp::OnRecordSettings, &CZAVApp::OnUpdateRecordSettings},
        {ID_SET_MIDI_IF, &CZAVApp::OnSetMidiIf},
        {ID_SET_SYNTH, &CZAVApp::OnSetSynth},
        {ID_VIEW_LANGUAGE_AUTO, ID_VIEW_LANGUAGE_ENGLISH, &CZAVApp::OnViewLanguage,
         &CZAVApp::OnUpdateViewLanguage},
        {ID_SET_AUTOSAVE, &CZAVApp::OnSetAutoSave},
        {ID_SET_TEXT_ENCODING, &CZAVApp::OnSetTextEncoding},
    }};
    return map;
}

// Most specific first, this object last. The main frame is skipped as the first entry because it
// is added after the document anyway, so it never appears twice; a window that is not a command
// target adds nothing.
std::vector<CCommandTarget*> CZAVApp::Route(QWidget* window) const {
    std::vector<CCommandTarget*> route;
    if (window && window != m_mainFrame)
        if (auto* target = dynamic_cast<CCommandTarget*>(window))
            route.push_back(target);
    if (CZAVView* view = GetView())
        route.push_back(view);
    if (m_doc)
        route.push_back(m_doc.get());
    if (m_mainFrame)
        route.push_back(m_mainFrame);
    route.push_back(const_cast<CZAVApp*>(this));
    return route;
}

// Must run after m_startNotes is engaged, since the fallback appends to it. For English the
// directories are tried in order and the first that loads zav_en wins, installing both the Qt
// translator and the core's table. A preset m_translationDirs is used as it stands; only an empty
// one gets the two defaults.
void CZAVApp::InstallTranslators() {
    if (m_language == UiLanguage::kEnglish) {
        // Installed: <prefix>/share/zav/translations; a run from the build
        // tree finds it beside the executable.
        const QString exeDir = QCoreApplication::applicationDirPath();
        if (m_translationDirs.isEmpty())
            m_translationDirs = {exeDir + QStringLiteral("/../share/zav/translations"),
                                 exeDir + QStringLiteral("/translations")};
        auto* translator = new QTranslator(this);
        for (const QString& dir : m_translationDirs) {
            if (translator->load(QStringLiteral("zav_en"), dir)) {
                QCoreApplication::installTranslator(translator);
                // The texts of the core (reader problems, tool messages).
                SetTrTable(GetEnglishTrTable());
                return;
            }
        }
        delete translator;
        // Half English would be worse than Japanese throughout.
        m_language = UiLanguage::kJapanese;
        SetTrTable({});
        m_startNotes->append(
            QTr("CZAVApp", "翻訳ファイル zav_en.qm が見つからないため、日本語で表示します"));
    }
    // Qt's own dialogs and buttons in Japanese.
    auto* translator = new QTranslator(this);
    if (translator->load(QStringLiteral("qtbase_ja"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator);
}

// Only a change is saved. The running language never changes here; the message says whether the
// saved choice already matches it or takes effect at the next start, automatic being resolved
// first.
void CZAVApp::OnViewLanguage(int id) {
    const LanguageSetting setting = id == ID_VIEW_LANGUAGE_JAPANESE  ? LanguageSetting::kJapanese
                                    : id == ID_VIEW_LANGUAGE_ENGLISH ? LanguageSetting::kEnglish
                                                                     : LanguageSetting::kAuto;
    if (setting == LoadLanguageSetting(*m_profile))
        return;
    SaveLanguageSetting(*m_profile, setting);
    const UiLanguage next = ResolveLanguage(setting);
    ShowStatusMessage(next == m_language ? QTr("CZAVApp", "表示言語を設定しました")
                                         : QTr("CZAVApp", "表示言語は次回の起動から変わります"));
}

// The check follows the saved setting, not the running language, so after a fallback to Japanese
// the English item can still be checked.
void CZAVApp::OnUpdateViewLanguage(CCmdUI& ui) {
    const LanguageSetting setting = LoadLanguageSetting(*m_profile);
    ui.SetCheck(ui.GetId() == (setting == LanguageSetting::kJapanese  ? ID_VIEW_LANGUAGE_JAPANESE
                               : setting == LanguageSetting::kEnglish ? ID_VIEW_LANGUAGE_ENGLISH
                                                                      : ID_VIEW_LANGUAGE_AUTO));
}

bool CZAVApp::InitInstance(const QStringList& arguments) {
    // Only the first element of arguments is taken as a file to open; an empty list opens none.
    return InitInstanceWithFile(arguments.isEmpty() ? std::filesystem::path()
                                                    : FileName::FromQt(arguments.front()));
}

bool CZAVApp::InitInstanceWithFile(const std::filesystem::path& file) {
    // Start-up notes and the warnings of the file opened share the message
    // pane, so they gather until the end and go out as one.
    m_startNotes.emplace();
    InstallTranslators();
    if (QFontDatabase::families().contains(QStringLiteral("Noto Sans CJK JP"))) {
        // Japanese glyph forms for the Han characters of the menus.
        QFont font = QApplication::font();
        font.setFamily(QStringLiteral("Noto Sans CJK JP"));
        QApplication::setFont(font);
    }

    // Attached before anything reads settings: the recent list, the environment, MIDI, recording
    // and synth settings below all load from it.
    m_profile->Attach(m_configDir / SettingsPaths::kProfileName);
    m_recentFiles.Load(*m_profile);
    m_environment->SetProfile(m_profile.get());
    m_environment->Load();
    m_environment->InvalidateFont();
    RelayoutAllDocuments();
    m_midiSettings.Load(*m_profile);
    m_recordSettings.Load(*m_profile);
    // ZAV Synth sounds as its profile section says (as in zavtool); set before
    // the device list below, whose entry for it says whether it can play.
    SynthSettings synth;
    synth.Load(*m_profile);
    CSynthBackend::Instance().SetSettings(synth);
    // Nothing chosen yet (a first start): the first output plays, so that a
    // song sounds out of the box. Not written until the user confirms devices.
    QString proposed;
    // A device section with no keys counts as a first start; only then is an output proposed, and
    // its name is reported among the start notes.
    if (m_profile->GetKeys(MidiDeviceSettings::kSection).empty()) {
        const CMidiDevList devices;
        if (m_midiSettings.ProposeOutput(devices.GetOutputs()))
            proposed = QString::fromStdString(m_midiSettings.nameOut);
    }
    m_midi = std::make_unique<CMidiController>(m_midiSettings);

    // Song folders left behind by a run that crashed would otherwise pile up.
    TempFiles::RemoveStaleSongDirectories();
    // Only the document's construction and settings are guarded. On failure the held notes are
    // dropped, the error is shown with no parent since no frame exists yet, and start-up returns
    // false.
    try {
        m_doc = std::make_unique<CZAVDoc>(*this, m_asker);
        m_doc->SetTextEncodingSetting(TextEncodingSetting::Load(*m_profile));
        // "Undo": Depth in steps, Budget in MB.
        m_doc->SetHistoryLimits(
            static_cast<std::size_t>(std::clamp(m_profile->GetInt("Undo", "Depth", 100), 1, 10000)),
            static_cast<std::size_t>(
                std::clamp(m_profile->GetInt("Undo", "Budget", 256), 1, 1 << 20))
                << 20);
    } catch (const std::exception& e) {
        m_startNotes.reset();
        MessageBox(nullptr,
                   QTr("CZAVApp", "作業用の一時フォルダを作れません。\n%1")
                       .arg(QString::fromUtf8(e.what())),
                   QStringLiteral("ZAV"), QMessageBox::Ok, QMessageBox::Critical);
        return false;
    }
    // mainWindow starts null and is filled in once the frame exists below.
    m_context = std::make_unique<CWindowContext>(
        CWindowContext{*m_doc, *m_router, *m_environment, m_asker, nullptr, {}});
    m_doc->SetWindowFactory(
        CChildWindow::kTimeSigWindow,
        [context = m_context.get()](CZAVDoc&, int) { return new CTimeSigWnd(*context); });
    m_context->makeNoteView = [env = m_environment.get()](CNoteViewOwner& owner) -> CScoreView* {
        return new CNoteView(owner, *env);
    };
    RegisterToolFactories();
    // Created after the context and tool factories; the asker gets it as default parent right
    // after, so earlier message boxes have no parent.
    m_mainFrame = new CMainFrame(*this, *m_doc);
    m_context->mainWindow = m_mainFrame.data();
    m_eventList.profile = m_profile.get();
    m_doc->SetWindowFactory(CChildWindow::kTrackWindow, [this](CZAVDoc&, int trackIndex) {
        return CMTrkWnd::Make(*m_context, m_eventList, trackIndex);
    });
    RegisterPianoRoll();
    m_asker.SetDefaultParent(m_mainFrame);
    // Placement and bar layout are applied before the window is shown, so it first appears at its
    // saved place and size.
    const bool maximized = m_mainFrame->RestorePlacement();
    m_mainFrame->LoadBarState();
    // A fresh song exists before the auto-saver is built around the document and before MIDI is
    // wired to it.
    m_doc->OnNewDocument();
    StartAutoSave();
    StartMidi();
    if (maximized)
        m_mainFrame->showMaximized();
    else
        m_mainFrame->show();
    // A first update pass once visible; a second at the end covers any file or recovered song
    // opened meanwhile.
    m_router->UpdateAll();

    // While m_startNotes is engaged these reports are gathered, not shown one after another.
    if (const std::string& why = m_profile->GetLoadError(); !why.empty())
        ShowStatusMessage(
            QTr("CZAVApp", "設定ファイル %1 を読めないため、既定の設定を使います (%2)")
                .arg(FileName::ToDisplay(m_profile->GetFile()), QString::fromStdString(why)));
    if (const std::string& why = m_environment->GetLoadError(); !why.empty())
        ShowStatusMessage(
            QTr("CZAVApp", "環境ファイル %1 を読めないため、既定の設定を使います (%2)")
                .arg(FileName::ToDisplay(m_environment->GetPath()), QString::fromStdString(why)));
    if (m_environment->WasRecordInvalid())
        ShowStatusMessage(
            QTr("CZAVApp", "環境ファイル %1 の内容が正しくないため、既定の設定を使います")
                .arg(FileName::ToDisplay(m_environment->GetPath())));
    if (const std::string warning = CheckMidiBackendChoice(); !warning.empty())
        ShowStatusMessage(QString::fromStdString(warning));
    if (!proposed.isEmpty())
        ShowStatusMessage(QTr("CZAVApp", "MIDI 出力に %1 を使います").arg(proposed));
    if (!SettingsPaths::IsWritableDir(m_configDir))
        ReportSettingsWriteFailure(QTr("CZAVApp", "%1 に書き込めません")
                                       .arg(QString::fromStdString(m_configDir.string())));

    // Crash reports are told before the recovery question, both as message boxes over the frame.
    TellCrashReports();
    // A recovered song takes the place of the file named at start, which stays unopened and is
    // mentioned in a note.
    if (OfferRecovery()) {
        if (!file.empty())
            ShowStatusMessage(
                tr("復元した曲を開いたので、%1 は開いていません").arg(FileName::ToDisplay(file)));
    } else if (!file.empty()) {
        OpenDocumentFile(file);
    }
    // Disengaging m_startNotes makes later ShowStatusMessage calls go straight to the frame; the
    // held notes go out joined, so "A" and "B" show as "A / B".
    const QStringList notes = *std::exchange(m_startNotes, std::nullopt);
    if (!notes.isEmpty())
        ShowStatusMessage(notes.join(QStringLiteral(" / ")));
    m_router->UpdateAll();
    return true;
}

bool CZAVApp::OpenDocumentFile(const QString& path) {
    return OpenDocumentFile(FileName::FromQt(path));
}

// Returns false at each refusal: a path that does not exist, playback still starting, the user
// declining to save the current song, or a file that cannot be read. Recording ends before the
// save question and playback stops before the song is replaced.
bool CZAVApp::OpenDocumentFile(const std::filesystem::path& path) {
    const std::filesystem::path abs = FileName::Absolute(path);
    std::error_code ec;
    // Only a name that leads nowhere is "not found"; a folder or a file that
    // cannot be read is tried, so that the user learns why it cannot be opened.
    if (!std::filesystem::exists(abs, ec)) {
        MessageBox(m_mainFrame,
                   QTr("CZAVApp", "%1\nファイルが見つかりません。").arg(FileName::ToDisplay(abs)),
                   QTr("CZAVApp", "ZAV:開く"), QMessageBox::Ok, QMessageBox::Warning);
        // The entry is matched by exact string against the absolute path; the list holds no
        // duplicates, so at most one is removed.
        for (int i = 0; i < m_recentFiles.GetCount(); ++i)
            if (m_recentFiles.Get(i) == abs.native()) {
                m_recentFiles.Remove(i);
                m_recentFiles.Save(*m_profile);
                break;
            }
        m_router->ScheduleUpdate();
        return false;
    }
    if (m_midi && m_midi->IsStarting())
        return false;
    EndRecording();
    if (!m_doc->SaveModified())
        return false;
    if (m_midi)
        m_midi->Stop();
    if (!m_doc->OnOpenDocument(abs))
        return false;
    m_doc->SetPath(abs);
    m_doc->SetModifiedFlag(false);
    m_router->ScheduleUpdate();
    return true;
}

void CZAVApp::AddToRecentFileList(const QString& path) {
    AddToRecentFile(FileName::FromQt(path));
}

void CZAVApp::AddToRecentFile(const std::filesystem::path& path) {
    // The recent list is saved right away, and a write failure is reported through
    // CheckSettingsWritten.
    m_recentFiles.Add(path.native());
    m_recentFiles.Save(*m_profile);
    CheckSettingsWritten();
}

void CZAVApp::RelayoutAllDocuments() {
    if (m_doc)
        m_doc->RelayoutAll(nullptr);
}

// During start-up non-empty texts are held and empty ones dropped; afterwards a text goes to the
// frame, and nowhere while there is none.
void CZAVApp::ShowStatusMessage(const QString& text) {
    if (m_startNotes) {
        if (!text.isEmpty())
            m_startNotes->append(text);
        return;
    }
    if (m_mainFrame)
        m_mainFrame->ShowMessage(text);
}

// Told once per run, so a profile that keeps failing does not flood the message pane.
void CZAVApp::ReportSettingsWriteFailure(const QString& reason) {
    if (m_settingsFailureReported)
        return;
    m_settingsFailureReported = true;
    ShowStatusMessage(QTr("CZAVApp", "設定を保存できません: %1").arg(reason));
}

// Connected to CommandExecuted, so after any command a profile error is reported, once per run.
void CZAVApp::CheckSettingsWritten() {
    if (!m_profile->GetLastError().empty())
        ReportSettingsWriteFailure(QString::fromStdString(m_profile->GetLastError()));
}

void CZAVApp::OnFileNew() {
    // A command queued before "MIDI演奏" may arrive while the play list is
    // built from the song: not now.
    if (m_midi && m_midi->IsStarting())
        return;
    EndRecording();
    if (!m_doc->SaveModified())
        return;
    // The song that plays is about to go.
    if (m_midi)
        m_midi->Stop();
    m_doc->OnNewDocument();
}

void CZAVApp::OnFileOpen() {
    const QString path = PromptFileName(
        m_mainFrame, {FileDialog::Open, QTr("CZAVApp", "開く"), QString(),
                      kSmfFilter + QTr("CZAVApp", ";;すべてのﾌｧｲﾙ (*)"), QStringLiteral("mid")});
    if (!path.isEmpty())
        OpenDocumentFile(path);
}

void CZAVApp::OnFileMruFile(int id) {
    // An index past the list's end does nothing, as with a slot clicked after the list shrank.
    const int index = id - ID_FILE_MRU_FILE1;
    if (index < 0 || index >= m_recentFiles.GetCount())
        return;
    OpenDocumentFile(std::filesystem::path(m_recentFiles.Get(index)));
}

// Example with two files: slots 1 and 2 show "&1 path" and "&2 path", slots 3 and 4 are hidden.
// With none, slot 1 stays visible but disabled with the placeholder text, so the menu always has
// one recent-file line.
void CZAVApp::OnUpdateFileMruFile(CCmdUI& ui) {
    const int index = ui.GetId() - ID_FILE_MRU_FILE1;
    if (index < m_recentFiles.GetCount()) {
        ui.SetText(QStringLiteral("&%1 %2").arg(index + 1).arg(
            MenuPath(FileName::ToDisplay(m_recentFiles.Get(index)))));
        ui.SetVisible(true);
        ui.Enable(true);
    } else if (index == 0) {
        ui.SetText(QTr("CZAVApp", "最新のﾌｧｲﾙ"));
        ui.SetVisible(true);
        ui.Enable(false);
    } else {
        ui.SetVisible(false);
        ui.Enable(false);
    }
}

void CZAVApp::OnAppAbout() {
    CAboutDlg dlg(m_mainFrame);
    dlg.exec();
}

void CZAVApp::OnAppExit() {
    if (m_mainFrame)
        m_mainFrame->close();
}

void CZAVApp::OnSetFont() {
    CFontDlg dlg(m_mainFrame, m_environment->GetFont(), m_environment->GetStyleName());
    if (dlg.exec() != QDialog::Accepted)
        return;
    const QFont font = dlg.GetSelectedFont();
    // A font whose name the environment cannot store is refused with a warning and nothing is
    // saved. Otherwise the environment file is written, a failure is reported, and all documents
    // are laid out again.
    if (!m_environment->SetFontFromQFont(font, dlg.GetSelectedStyle())) {
        MessageBox(m_mainFrame,
                   QTr("CZAVApp", "フォント名「%1」は保存できません。").arg(font.family()),
                   QTr("CZAVApp", "ZAV:フォント"), QMessageBox::Ok, QMessageBox::Warning);
        return;
    }
    std::string error;
    if (!m_environment->Save(&error))
        ReportSettingsWriteFailure(QString::fromStdString(error));
    RelayoutAllDocuments();
}

// --- MIDI -------------------------------------------------------------------

void CZAVApp::StartMidi() {
    // The chord goes to m_stepEntryTarget only when it is a chord-entry target; otherwise the
    // notes are dropped.
    m_midi->SetChordHandler([this](const CMidiInput::HeldNotes& notes) {
        // The event list window activated last, whichever window is active now.
        if (auto* target = dynamic_cast<CChordEntryTarget*>(m_stepEntryTarget))
            target->ChordEntry(notes);
    });
    // The tick is turned into a measure for the view's marker, and every piano roll gets the tick
    // itself.
    connect(m_midi.get(), &CMidiController::PlayPosition, this, [this](quint32 lastTick) {
        ShowPlayMeasure(m_doc->GetSong().GetTimeSigMap().TickToMeasureNumber(lastTick));
        ForEachPianoRoll([lastTick](CPianoRollWnd& roll) { roll.SetPlayPosition(lastTick); });
    });
    connect(m_midi.get(), &CMidiController::PlayingChanged, this, [this](bool playing) {
        // Starting playback closes the audition so its outputs are free for the player; the end of
        // playback is passed to every piano roll.
        if (playing && m_audition)
            m_audition->Close();
        if (!playing)
            ForEachPianoRoll([](CPianoRollWnd& roll) { roll.PlaybackEnded(); });
    });
    connect(m_midi.get(), &CMidiController::PlayingChanged, m_router.get(),
            &CCommandRouter::ScheduleUpdate);
    connect(m_midi.get(), &CMidiController::InputChanged, m_router.get(),
            &CCommandRouter::ScheduleUpdate);
    connect(m_midi.get(), &CMidiController::DeviceLost, this, &CZAVApp::ShowStatusMessage);
    connect(m_midi.get(), &CMidiController::RecordingStopped, this, &CZAVApp::ApplyTake);
    connect(m_midi.get(), &CMidiController::StatusText, this, &CZAVApp::ShowStatusMessage);
    // false: the play options reach the controller without writing the profile.
    SaveRecordSettings(false); // hands the clicks of plain playback to the controller
    // Quietly: a missing keyboard is no reason to bother anyone at start-up.
    m_midi->OpenInput();
}

// Does nothing without a document; visits only child windows that are piano rolls.
void CZAVApp::ForEachPianoRoll(const std::function<void(CPianoRollWnd&)>& act) {
    if (!m_doc)
        return;
    for (CChildWindow* w : m_doc->GetWindows())
        if (auto* roll = dynamic_cast<CPianoRollWnd*>(w))
            act(*roll);
}

void CZAVApp::RegisterPianoRoll() {
    if (CZAVView* view = GetView())
        connect(view, &CZAVView::PositionMarkerChanged, this,
                [this] { ForEachPianoRoll([](CPianoRollWnd& roll) { roll.MarkerMoved(); }); });
    m_audition = std::make_unique<CNoteAudition>(m_midiSettings);
    m_pianoRoll.profile = m_profile.get();
    m_pianoRoll.getMarker = [this] { return GetPlayStartMeasure(); };
    m_pianoRoll.setMarker = [this](int32_t measure) { ShowPlayMeasure(measure); };
    // Nothing sounds while the player owns the outputs. A failed send is reported only for a
    // note-on, status 0x9n, so other messages that fail stay silent.
    m_pianoRoll.sound = [this](const CTrack& track, uint8_t status, uint8_t data1, uint8_t data2) {
        // The outputs belong to the player while it plays.
        if (m_midi && (m_midi->IsPlaying() || m_midi->IsStarting()))
            return;
        if (!m_audition->Send(track.GetPort(), status, data1, data2) && (status & 0xF0) == 0x90)
            ShowStatusMessage(tr("MIDI 出力を開けないため、音を出せません"));
    };
    m_doc->SetWindowFactory(CChildWindow::kPianoRollWindow, [this](CZAVDoc&, int trackIndex) {
        return CPianoRollWnd::Make(*m_context, m_pianoRoll, trackIndex);
    });
}

int32_t CZAVApp::GetPlayStartMeasure() const {
    const CZAVView* view = GetView();
    return view ? view->GetPositionMarker() : 0;
}

void CZAVApp::ShowPlayMeasure(int32_t measure) {
    if (CZAVView* view = GetView())
        view->SetPositionMarker(measure);
}

void CZAVApp::OnMidiPlay() {
    if (!m_midi || !m_doc)
        return;
    const int32_t measure = GetPlayStartMeasure();
    if (m_audition)
        m_audition->Close();
    const auto play = [this, measure](const MidiDeviceSettings* through) {
        CSong& song = m_doc->GetSong();
        // The start is the first tick of the marker's measure.
        const uint32_t startTick = song.GetTimeSigMap().MeasureToTick(measure);
        // Gone before anything is asked: a message box never waits under it.
        CProgressDlg progress(m_mainFrame, QTr("CZAVApp", "演奏の準備をしています..."));
        return m_midi->Play(
            song, startTick,
            [&progress](uint64_t done, uint64_t total) { return progress.Step(done, total); },
            nullptr, through);
    };
    const QString caption = QTr("CMidiController", CMidiController::kPlayCaption);
    // The first try uses the configured devices, with no fallback output.
    auto error = play(nullptr);
    // Without a fallback the error stays kNoDevice and the warning below is shown. With one, Yes
    // retries through ZAV Synth and No becomes kCancelled, which shows nothing more.
    if (error == CMidiController::StartError::kNoDevice) {
        // Just this once through ZAV Synth: the chosen devices stay as they
        // are, since the missing one may simply be switched off.
        if (const auto fallback = m_midi->GetSynthFallback()) {
            if (MessageBox(m_mainFrame,
                           m_midi->GetNoDeviceText() + QTr("CZAVApp",
                                                           "\n\n今回は ZAV Synth で演奏しますか？"
                                                           "（MIDI I/F の設定は変わりません）"),
                           caption, QMessageBox::Yes | QMessageBox::No, QMessageBox::Warning,
                           QMessageBox::Yes) == QMessageBox::Yes)
                error = play(&*fallback);
            else
                error = CMidiController::StartError::kCancelled;
        }
    }
    // Also reached when the retry through the fallback itself finds no device.
    if (error == CMidiController::StartError::kNoDevice)
        MessageBox(m_mainFrame, m_midi->GetNoDeviceText(), caption, QMessageBox::Ok,
                   QMessageBox::Warning);
    else if (error == CMidiController::StartError::kNothingToPlay)
        ShowStatusMessage(
            QTr("CZAVApp", "%1 小節目から後に演奏するイベントがありません").arg(measure));
    m_router->ScheduleUpdate();
}

void CZAVApp::OnUpdateMidiPlay(CCmdUI& ui) {
    ui.Enable(m_midi && !m_midi->IsPlaying() && !m_midi->IsStarting());
}

void CZAVApp::OnMidiStop() {
    if (m_midi)
        m_midi->Stop();
}

void CZAVApp::OnUpdateMidiStop(CCmdUI& ui) {
    ui.Enable(m_midi && m_midi->IsPlaying());
}

void CZAVApp::OnMidiReset() {
    // Moves the marker back to measure 0; its updater disables this while playing or starting.
    if (CZAVView* view = GetView())
        view->SetPositionMarker(0);
}

void CZAVApp::OnUpdateMidiReset(CCmdUI& ui) {
    ui.Enable(!m_midi || (!m_midi->IsPlaying() && !m_midi->IsStarting()));
}

// Toggles the MIDI input: an open input is closed, a closed one opened, with a warning if it
// cannot be opened.
void CZAVApp::OnMidiRecord() {
    if (!m_midi)
        return;
    if (m_midi->IsInputOpen()) {
        m_midi->CloseInput();
        return;
    }
    if (!m_midi->OpenInput())
        MessageBox(m_mainFrame, QTr("CMidiController", CMidiController::kNoInputText),
                   QTr("CMidiController", CMidiController::kRecordCaption), QMessageBox::Ok,
                   QMessageBox::Warning);
}

void CZAVApp::OnUpdateMidiRecord(CCmdUI& ui) {
    // Closing the input would end a take's input without a word.
    ui.Enable(m_midi != nullptr && !m_midi->IsRecording());
    ui.SetCheck(m_midi && m_midi->IsInputOpen());
}

void CZAVApp::OnRealtimeRecord() {
    if (!m_midi || !m_doc)
        return;
    // A second press while recording stops it; the take then arrives through RecordingStopped.
    if (m_midi->IsRecording()) {
        m_midi->Stop(); // the take arrives through RecordingStopped
        return;
    }
    if (m_midi->IsPlaying() || m_midi->IsStarting())
        return;
    const int32_t measure = GetPlayStartMeasure();
    CSong& song = m_doc->GetSong();
    const uint32_t startTick = song.GetTimeSigMap().MeasureToTick(measure);
    CZAVView* view = GetView();
    const int current = view ? view->GetCurrentTrack() : 1;
    // The track under the cursor is remembered only to be compared in ApplyTake; an index out of
    // range leaves null, which makes ApplyTake add a track.
    m_recordTrack = current >= 0 && current < static_cast<int>(song.GetTrackCount())
                        ? song.GetTrack(static_cast<std::size_t>(current))
                        : nullptr;
    CMidiController::StartError error;
    {
        CProgressDlg progress(m_mainFrame, tr("録音の準備をしています..."));
        error = m_midi->Record(
            song, startTick, m_recordSettings,
            [&progress](uint64_t done, uint64_t total) { return progress.Step(done, total); });
    }
    const QString caption = QTr("CMidiController", CMidiController::kRealtimeCaption);
    using E = CMidiController::StartError;
    if (error == E::kNoDevice)
        MessageBox(m_mainFrame, m_midi->GetNoDeviceText(), caption, QMessageBox::Ok,
                   QMessageBox::Warning);
    else if (error == E::kNoInput)
        MessageBox(m_mainFrame, QTr("CMidiController", CMidiController::kNoInputText), caption,
                   QMessageBox::Ok, QMessageBox::Warning);
    else if (error == E::kNoClickDevice)
        MessageBox(m_mainFrame,
                   tr("メトロノームの出力「%1」を開けません: %2")
                       .arg(QString::fromStdString(m_midi->GetFailedDevice()),
                            QString::fromStdString(m_midi->GetFailedReason())),
                   caption, QMessageBox::Ok, QMessageBox::Warning);
    else if (error == E::kNone)
        ShowStatusMessage(tr("録音しています (止めるには リアルタイム録音 または MIDI中断)"));
    m_router->ScheduleUpdate();
}

void CZAVApp::EndRecording() {
    if (m_midi && m_midi->IsRecording())
        m_midi->Stop(); // the take arrives through RecordingStopped, at once
}

void CZAVApp::OnUpdateRealtimeRecord(CCmdUI& ui) {
    // Enabled while idle or while recording, so the same command starts and stops a take; disabled
    // while starting or during plain playback.
    ui.Enable(m_midi && !m_midi->IsStarting() && (!m_midi->IsPlaying() || m_midi->IsRecording()));
    ui.SetCheck(m_midi && m_midi->IsRecording());
}

// Runs on RecordingStopped. Nothing happens without a take or a document; an empty take only says
// so.
void CZAVApp::ApplyTake() {
    uint32_t from = 0, to = 0;
    std::unique_ptr<CTake> take = m_midi ? m_midi->TakeRecording(from, to) : nullptr;
    if (!take || !m_doc)
        return;
    if (take->GetCount() == 0) {
        ShowStatusMessage(tr("録音されたイベントはありません"));
        return;
    }
    CSong& song = m_doc->GetSong();
    // Found by identity: tracks may have come, gone or moved meanwhile. The
    // pointer is only compared, never followed (its track may be gone).
    int track = -1;
    // With newTrack set the search is skipped, so track stays -1 and a new track is inserted.
    for (std::size_t i = 0; i < song.GetTrackCount() && !m_recordSettings.newTrack; ++i)
        if (song.GetTrack(i) == m_recordTrack)
            track = static_cast<int>(i);
    if (track < 0)
        track = m_doc->InsertTrack(-1);
    const TakeMode mode = m_recordSettings.replace ? TakeMode::kReplace : TakeMode::kMerge;
    const CTake& t = *take;
    std::string readError;
    QString why;
    // The range covers at least one tick: from 480 and to 480 give 480 to 481.
    const CEditRange range{track, track, from, std::max(to, from + 1)};
    const bool changed = m_doc->ApplyTrackEdits(
        range,
        [&](const CTrack& target, CTrackEdit& edit) {
            return MakeTakeEdit(target, t, mode, from, to, edit, readError);
        },
        why, tr("リアルタイム録音"));
    // A read error from building the edit overrides any reason ApplyTrackEdits gave.
    if (!readError.empty())
        why = QString::fromStdString(readError);
    if (!why.isEmpty()) {
        MessageBox(m_mainFrame, why, QTr("CMidiController", CMidiController::kRealtimeCaption),
                   QMessageBox::Ok, QMessageBox::Warning);
        return;
    }
    if (changed) {
        // Clamped so that %n can take the count as an int.
        const int count = static_cast<int>(std::min<uint64_t>(t.GetCount(), INT_MAX));
        QString text =
            tr("トラック %1 に %n 個のイベントを録音しました", nullptr, count).arg(track);
        if (const uint64_t dropped = m_midi->GetRecordDropped(); dropped > 0)
            text += tr(" (入力が多すぎて %1 個のメッセージを取りこぼしました)").arg(dropped);
        if (!t.GetSpillError().empty())
            text += tr(" (一時ファイルに書けないのでメモリに置きました: %1)")
                        .arg(QString::fromStdString(t.GetSpillError()));
        ShowStatusMessage(text);
    }
}

void CZAVApp::OnMetronome() {
    // The toggle is written to the profile and passed to the controller at once.
    m_recordSettings.metronome = !m_recordSettings.metronome;
    SaveRecordSettings();
    m_router->ScheduleUpdate();
}

void CZAVApp::OnUpdateMetronome(CCmdUI& ui) {
    ui.Enable(true);
    ui.SetCheck(m_recordSettings.metronome);
}

void CZAVApp::OnRecordSettings() {
    std::vector<std::string> outputs;
    const CMidiDevList devices;
    for (const MidiDeviceInfo& d : devices.GetOutputs())
        outputs.push_back(d.name);
    CRecordSettingsDlg dlg(m_mainFrame, m_recordSettings, outputs);
    if (dlg.exec() != QDialog::Accepted)
        return;
    m_recordSettings = dlg.GetSettings();
    SaveRecordSettings();
    m_router->ScheduleUpdate();
}

void CZAVApp::OnUpdateRecordSettings(CCmdUI& ui) {
    ui.Enable(!m_midi || !m_midi->IsRecording());
}

void CZAVApp::SaveRecordSettings(bool write) {
    if (m_midi) {
        PlayOptions options;
        // Clicks sound in plain playback only when both the metronome and clickOnPlay are on.
        options.clicks = m_recordSettings.metronome && m_recordSettings.clickOnPlay;
        options.sound = m_recordSettings.sound;
        m_midi->SetPlayOptions(options);
    }
    // With write false only the controller is updated; a failed save is reported through
    // CheckSettingsWritten.
    if (write && !m_recordSettings.Save(*m_profile))
        CheckSettingsWritten();
}

MidiDlgHooks CZAVApp::MakeMidiDlgHooks() {
    MidiDlgHooks hooks;
    // ask defaults to No and answers true only for Yes; inform has no icon.
    hooks.ask = [this](QWidget* parent, const QString& text, const QString& caption) {
        return MessageBox(parent, text, caption, QMessageBox::Yes | QMessageBox::No,
                          QMessageBox::Question, QMessageBox::No) == QMessageBox::Yes;
    };
    hooks.inform = [this](QWidget* parent, const QString& text, const QString& caption) {
        MessageBox(parent, text, caption, QMessageBox::Ok, QMessageBox::NoIcon);
    };
    return hooks;
}

void CZAVApp::OnSetMidiIf() {
    if (!m_midi)
        return;
    CMidiIfDlg dlg(m_mainFrame, m_midiSettings, MakeMidiDlgHooks());
    // A set m_midiIfHook takes the place of exec and its result counts as acceptance; the same
    // pattern serves the text-encoding, synth and auto-save dialogs.
    const bool ok = m_midiIfHook ? m_midiIfHook(dlg) : dlg.exec() == QDialog::Accepted;
    if (!ok)
        return;
    if (m_audition)
        m_audition->Close();
    if (!m_midi->ApplySettings(dlg.GetSettings(), *m_profile))
        CheckSettingsWritten();
    m_router->ScheduleUpdate();
}

void CZAVApp::OnSetTextEncoding() {
    if (!m_doc)
        return;
    CTextEncodingDlg dlg(m_mainFrame, m_doc->GetTextEncodingSetting());
    const bool ok = m_textEncodingHook ? m_textEncodingHook(dlg) : dlg.exec() == QDialog::Accepted;
    if (!ok)
        return;
    // The choice takes effect for this run before it is saved, so a failed save still leaves it
    // active until exit.
    m_doc->SetTextEncodingSetting(dlg.GetChoice());
    if (!TextEncodingSetting::Save(*m_profile, dlg.GetChoice()))
        MessageBox(m_mainFrame,
                   tr("文字コードの設定を保存できません。\n%1\n"
                      "変更はこの実行の間だけ有効です。")
                       .arg(QString::fromStdString(m_profile->GetLastError())),
                   CTextEncodingDlg::tr(CTextEncodingDlg::kCaption), QMessageBox::Ok,
                   QMessageBox::Warning);
}

void CZAVApp::OnSetSynth() {
    if (!m_midi)
        return;
    CSynthDlg dlg(m_mainFrame, CSynthBackend::Instance().GetSettings(), m_asker);
    const bool ok = m_synthHook ? m_synthHook(dlg) : dlg.exec() == QDialog::Accepted;
    if (!ok)
        return;
    // Sampled before the new settings go in, so the note says whether a song was playing at that
    // moment.
    const bool playing = m_midi->IsSynthPlaying();
    if (!m_midi->ApplySynthSettings(dlg.GetSettings(), *m_profile))
        MessageBox(m_mainFrame,
                   QTr("CZAVApp", "ZAV Synth の設定を保存できません。\n%1\n"
                                  "変更はこの実行の間だけ有効です。")
                       .arg(QString::fromStdString(m_profile->GetLastError())),
                   QTr("CSynthDlg", CSynthDlg::kCaption), QMessageBox::Ok, QMessageBox::Warning);
    // A synthesizer never changes under a playing song.
    if (playing)
        ShowStatusMessage(QTr("CZAVApp", "ZAV Synth の新しい設定は次の演奏から有効になります"));
    m_router->ScheduleUpdate();
}

// --- Never losing an edit ------------------------------------------------------

namespace {
constexpr const char* kAutoSaveSection = "AutoSave";
constexpr const char* kIntervalKey = "Interval";
} // namespace

void CZAVApp::StartAutoSave() {
    m_autoSaver = std::make_unique<CAutoSaver>(
        *m_doc, *this, std::make_unique<CRecoveryStore>(CRecoveryStore::DefaultDir()));
    // A positive interval claims the recovery store at once; otherwise nothing is claimed here.
    m_autoSaver->SetInterval(
        m_profile->GetInt(kAutoSaveSection, kIntervalKey, CAutoSaver::kDefaultMinutes));
    // Early, so that a folder that cannot be written is told at start and
    // the orphans found next are never this run's own.
    if (m_autoSaver->GetInterval() > 0)
        m_autoSaver->Claim();
    auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (gui) {
        // Session end and quitting are both wired to this object once the auto-saver exists.
        connect(gui, &QGuiApplication::commitDataRequest, this,
                [this](QSessionManager&) { OnSessionCommit(); });
        connect(gui, &QCoreApplication::aboutToQuit, this, &CZAVApp::OnAboutToQuit);
    }
}

void CZAVApp::InstallShutdownSignals() {
    // A negative descriptor means the signals could not be watched, and nothing is set up.
    const int fd = ShutdownSignals::Install();
    if (fd < 0)
        return;
    auto* notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, [this, fd] {
        // The descriptor is read each time it becomes readable; only a nonzero result ends the
        // program.
        if (ShutdownSignals::Take(fd) != 0)
            EndWithoutQuestions();
    });
}

// Runs once, guarded by m_ending. Order: a take goes into the song, a modified song is saved for
// recovery, the auto-saver keeps its files only when the song is modified, MIDI stops, and the
// event loops end. A failed save can only be printed to stderr.
void CZAVApp::EndWithoutQuestions() {
    if (m_ending)
        return;
    m_ending = true;
    // A take under way goes into the song first, so the recovery files hold it.
    EndRecording();
    if (m_autoSaver && m_doc) {
        QString why;
        if (m_doc->IsModified() && !m_autoSaver->SaveNow(&why))
            std::fprintf(stderr, "zav: %s\n",
                         tr("復元用のファイルを書けません: %1").arg(why).toLocal8Bit().constData());
        m_autoSaver->Finish(m_doc->IsModified());
    }
    if (m_midi)
        m_midi->Stop();
    // Every event loop ends, a modal one's too; the application's destruction
    // then removes the song's work folder.
    QCoreApplication::exit(0);
}

// Does nothing once ending has begun; otherwise a modified song is saved for recovery at once and
// the ending is queued for after the request returns.
void CZAVApp::OnSessionCommit() {
    // The session ends (logout): the recovery files keep the song, and the
    // program goes without a question the session could not wait for.
    if (m_ending)
        return;
    EndRecording();
    if (m_autoSaver && m_doc && m_doc->IsModified())
        m_autoSaver->SaveNow();
    // Leaving the loops inside the session manager's request is not allowed.
    QTimer::singleShot(0, this, &CZAVApp::EndWithoutQuestions);
}

// After a close the user made, quitting needs nothing more; any other quit ends without questions
// so the song stays recoverable.
void CZAVApp::OnAboutToQuit() {
    if (!m_userClosed)
        EndWithoutQuestions();
}

void CZAVApp::TellCrashReports() {
    // The reports not yet told are taken from the state directory and listed in one message box,
    // one path per line.
    const std::vector<std::filesystem::path> reports =
        CrashReport::TakeUntold(SettingsPaths::ResolveStateDir());
    if (reports.empty())
        return;
    QStringList names;
    for (const auto& report : reports)
        names << FileName::ToDisplay(report);
    MessageBox(m_mainFrame,
               tr("前回 ZAV は異常終了しました。その報告を次のファイルに書きました。\n"
                  "不具合の報告に添えてください。\n\n%1")
                   .arg(names.join(QLatin1Char('\n'))),
               QStringLiteral("ZAV"), QMessageBox::Ok, QMessageBox::Information);
}

// Returns whether a song was restored. Orphans with a problem are put aside even after one song is
// restored; of the usable ones, only the first the user accepts is opened.
bool CZAVApp::OfferRecovery() {
    if (!m_autoSaver)
        return false;
    CRecoveryStore& store = m_autoSaver->GetStore();
    std::vector<CRecoveryStore::Orphan> orphans = store.FindOrphans();
    const QString caption = tr("ZAV:復元");
    bool recovered = false;
    for (CRecoveryStore::Orphan& orphan : orphans) {
        const auto putAside = [&](const QString& problem) {
            std::string why;
            const std::filesystem::path aside = store.PutAside(orphan, why);
            MessageBox(m_mainFrame,
                       aside.empty() ? tr("復元用のファイル %1 は使えません。\n%2\n\n"
                                          "ファイルはそのまま残しています (移せません: %3)。")
                                           .arg(FileName::ToDisplay(orphan.song), problem,
                                                QString::fromStdString(why))
                                     : tr("復元用のファイルは使えません。\n%1\n\n"
                                          "ファイルは %2 に移して残しています。")
                                           .arg(problem, FileName::ToDisplay(aside)),
                       caption, QMessageBox::Ok, QMessageBox::Warning);
        };
        if (!orphan.problem.empty()) {
            putAside(QString::fromStdString(orphan.problem));
            continue;
        }
        // One song at a time: the others wait for the next start.
        if (recovered)
            continue;
        const RecoveryRecord info = orphan.info;
        QString name = info.original.empty() ? tr("無題") : FileName::ToDisplay(info.original);
        if (!info.title.empty())
            name += QStringLiteral(" (%1)").arg(QString::fromStdString(info.title));
        // The auto-save time is stored in seconds since the epoch.
        const QString when = QDateTime::fromSecsSinceEpoch(info.time).toString(
            QStringLiteral("yyyy/MM/dd HH:mm:ss"));
        const auto answer =
            MessageBox(m_mainFrame,
                       tr("前回、保存されていない編集が残っています。復元しますか？\n\n"
                          "曲: %1\n自動保存: %2\n\n"
                          "「いいえ」で削除、「キャンセル」で次の起動まで残します。")
                           .arg(name, when),
                       caption, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                       QMessageBox::Question, QMessageBox::Yes);
        // No asks again with No as default; only a second Yes discards the files, and declining
        // leaves them for the next start.
        if (answer == QMessageBox::No) {
            if (MessageBox(m_mainFrame,
                           tr("%1 の保存されていない編集を削除します。元には戻せません。\n"
                              "よろしいですか？")
                               .arg(name),
                           caption, QMessageBox::Yes | QMessageBox::No, QMessageBox::Warning,
                           QMessageBox::No) == QMessageBox::Yes)
                CRecoveryStore::Discard(orphan);
            continue;
        }
        // Cancel, or closing the box, leaves the files for the next start.
        if (answer != QMessageBox::Yes)
            continue;
        // An unreadable file is put aside and the next orphan is offered; a status line appears
        // only when the move succeeded.
        if (!m_doc->OnOpenDocument(orphan.song)) {
            // The document has said why it cannot be read.
            std::string why;
            const std::filesystem::path aside = store.PutAside(orphan, why);
            if (!aside.empty())
                ShowStatusMessage(tr("読めない復元用のファイルを %1 に移しました")
                                      .arg(FileName::ToDisplay(aside)));
            continue;
        }
        // Adopting makes the orphan's files this run's own recovery files for the restored song.
        store.Adopt(std::move(orphan));
        // Modified first: a song that is not modified has no recovery files.
        m_doc->SetModifiedFlag(true);
        if (!info.original.empty())
            m_doc->SetPath(info.original, false);
        // Marks the restored state as already written, since the adopted files hold it.
        m_autoSaver->MarkWritten();
        recovered = true;
        ShowStatusMessage(info.original.empty()
                              ? tr("前回の編集を復元しました")
                              : tr("前回の編集を復元しました。上書き保存すると %1 に書き込みます")
                                    .arg(FileName::ToDisplay(info.original)));
    }
    return recovered;
}

void CZAVApp::OnSetAutoSave() {
    if (!m_autoSaver)
        return;
    CAutoSaveDlg dlg(m_mainFrame, m_autoSaver->GetInterval());
    const bool ok = m_autoSaveHook ? m_autoSaveHook(dlg) : dlg.exec() == QDialog::Accepted;
    if (!ok)
        return;
    // The interval written to the profile is read back from the auto-saver rather than taken from
    // the dialog.
    m_autoSaver->SetInterval(dlg.GetMinutes());
    m_profile->WriteInt(kAutoSaveSection, kIntervalKey, m_autoSaver->GetInterval());
    CheckSettingsWritten();
}
