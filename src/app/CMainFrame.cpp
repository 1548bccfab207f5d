/*
 * Builds the main window: a menu bar from a static table, a main toolbar and a MIDI bar, a status
 * bar with a message pane and key indicators, and keyboard shortcuts that run through the
 * application's command router. Each menu item and toolbar button is a QAction made by the router
 * and stored in m_actions by command id, so a button and the menu item for the same command share
 * one action and one state. The router's update pass sets checks and enabled states through the
 * frame's command map. The application calls RestorePlacement and LoadBarState after construction,
 * and SavePlacement and SaveBarState run on close or when the desktop session ends.
 */
#include "app/CMainFrame.h"

#include "app/CZAVApp.h"
#include "doc/CZAVDoc.h"
#include "recovery/CrashReport.h"
#include "settings/CColorDlg.h"
#include "settings/CEnvDlg.h"
#include "sheet/CZAVView.h"
#include "ui/AppIcons.h"
#include "ui/CAccelTable.h"
#include "ui/CCommandRouter.h"
#include "ui/CKeyboardState.h"
#include "ui/CWindowPlace.h"
#include "ui/CommandIds.h"
#include "ui/CommandPrompts.h"
#include "ui/FileName.h"
#include "ui/QTr.h"
#include "util/CIniProfile.h"
#include "util/Tr.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QMimeData>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>

#include <algorithm>
#include <map>

namespace {

// Profile section for the saved toolbar layout and the three visibility flags; SaveBarState writes
// it and LoadBarState reads it.
constexpr const char* kBarSection = "MainBar";

// The submenu 表示 → Language / 言語, named in both languages so that a user
// who cannot read the present one still finds it.
constexpr int kLanguageMenu = -1;

// An entry of MainMenu; text is the untranslated key later passed to QTr, and is null for the
// separator and language entries, which CreateMenus handles before it reads the text.
struct MenuItem {
    int id; // 0: separator; kLanguageMenu
    const char* text;
};

// A top-level menu: its title key and its entries in display order.
struct MenuDef {
    const char* title;
    std::vector<MenuItem> items;
};

// The main menu. The text after a tab is the shortcut shown; the keys
// themselves are the accelerators and the view's key table. The texts are
// translated where the menus are made.
const std::vector<MenuDef>& MainMenu() {
    // Built once, on the first call. The second to fourth recent-file entries have empty text:
    // CreateMenus hides them, and the application's update handler for the recent-file range sets
    // their text and visibility from the recent list.
    static const std::vector<MenuDef> menu = {
        {TR_NOOP("CMainFrame", "ﾌｧｲﾙ(&F)"),
         {{ID_FILE_NEW, TR_NOOP("CMainFrame", "新規作成(&N)\tCtrl+N")},
          {ID_FILE_OPEN, TR_NOOP("CMainFrame", "開く(&O)...\tCtrl+O")},
          {ID_FILE_SAVE, TR_NOOP("CMainFrame", "上書き保存(&S)\tCtrl+S")},
          {ID_FILE_SAVE_AS, TR_NOOP("CMainFrame", "名前を付けて保存(&A)...")},
          {0, nullptr},
          {ID_SMF_PROPERTY, TR_NOOP("CMainFrame", "SMFのプロパティ...(&R)")},
          {0, nullptr},
          {ID_FILE_MRU_FILE1, TR_NOOP("CMainFrame", "最新のﾌｧｲﾙ")},
          {ID_FILE_MRU_FILE1 + 1, ""},
          {ID_FILE_MRU_FILE1 + 2, ""},
          {ID_FILE_MRU_FILE1 + 3, ""},
          {0, nullptr},
          {ID_APP_EXIT, TR_NOOP("CMainFrame", "ｱﾌﾟﾘｹｰｼｮﾝの終了(&X)")}}},
        {TR_NOOP("CMainFrame", "ﾄﾗｯｸ(&T)"),
         {{ID_TRACK_PROPERTY, TR_NOOP("CMainFrame", "ﾄﾗｯｸのﾌﾟﾛﾊﾟﾃｨ(&P)...")},
          {ID_TRACK_EDIT, TR_NOOP("CMainFrame", "ﾄﾗｯｸの編集(&E)...")},
          {ID_TRACK_PIANO_ROLL, TR_NOOP("CMainFrame", "ピアノロール(&R)...\tCtrl+R")},
          {0, nullptr},
          {ID_TRACK_ADD, TR_NOOP("CMainFrame", "ﾄﾗｯｸの追加(&A)")},
          {ID_TRACK_DELETE, TR_NOOP("CMainFrame", "ﾄﾗｯｸの削除(&D)")}}},
        {TR_NOOP("CMainFrame", "編集(&E)"),
         {{ID_EDIT_UNDO, TR_NOOP("CMainFrame", "元に戻す(&U)\tCtrl+Z")},
          {ID_EDIT_REDO, TR_NOOP("CMainFrame", "やり直し(&R)\tCtrl+Y")},
          {0, nullptr},
          {ID_EDIT_CUT, TR_NOOP("CMainFrame", "切り取り(&T)\tCtrl+X")},
          {ID_EDIT_COPY, TR_NOOP("CMainFrame", "ｺﾋﾟｰ(&C)\tCtrl+C")},
          {ID_EDIT_PASTE, TR_NOOP("CMainFrame", "貼り付け(&P)\tCtrl+V")},
          {ID_EDIT_MIX, TR_NOOP("CMainFrame", "混合(&M)\tCtrl+M")},
          {ID_EDIT_DELETE, TR_NOOP("CMainFrame", "削除(&L)\tDel")},
          {0, nullptr},
          {ID_TOOL_VOLUME, TR_NOOP("CMainFrame", "音量修正")},
          {ID_TOOL_SCALE, TR_NOOP("CMainFrame", "音階修正")},
          {ID_TOOL_CTRL, TR_NOOP("CMainFrame", "CTRL修正")},
          {ID_TOOL_EXPAND, TR_NOOP("CMainFrame", "拡大/縮小")},
          {ID_TOOL_DURATION, TR_NOOP("CMainFrame", "音長調節")},
          {ID_TOOL_CTRL_INSERT, TR_NOOP("CMainFrame", "CTRL一括挿入")},
          {ID_TOOL_BEND_INSERT, TR_NOOP("CMainFrame", "BEND一括挿入")},
          {ID_MEASURE_INSERT, TR_NOOP("CMainFrame", "小節挿入")},
          {ID_MEASURE_DELETE, TR_NOOP("CMainFrame", "小節削除")},
          {ID_TOOL_GLISSANDO, TR_NOOP("CMainFrame", "グリッサンド生成")},
          {ID_TOOL_QUANTIZE, TR_NOOP("CMainFrame", "クオンタイズ")}}},
        {TR_NOOP("CMainFrame", "演奏(&P)"),
         {{ID_MIDI_PLAY, TR_NOOP("CMainFrame", "MIDI演奏")},
          {ID_MIDI_STOP, TR_NOOP("CMainFrame", "MIDI中断")},
          {ID_MIDI_RESET, TR_NOOP("CMainFrame", "MIDI初期化")},
          {ID_MIDI_RECORD, TR_NOOP("CMainFrame", "MIDI録音")},
          {0, nullptr},
          {ID_MIDI_REALTIME_RECORD, TR_NOOP("CMainFrame", "リアルタイム録音\tCtrl+Shift+R")},
          {ID_MIDI_METRONOME, TR_NOOP("CMainFrame", "メトロノーム")},
          {ID_MIDI_RECORD_SETTINGS, TR_NOOP("CMainFrame", "録音設定...")}}},
        {TR_NOOP("CMainFrame", "設定(&D)"),
         {{ID_SET_FONT, TR_NOOP("CMainFrame", "フォント(&F)")},
          {ID_SET_MIDI_IF, TR_NOOP("CMainFrame", "MIDI I/F(&M)")},
          {ID_SET_SYNTH, TR_NOOP("CMainFrame", "ZAV Synth(&Z)")},
          {ID_SET_KEY_CUSTOMIZE, TR_NOOP("CMainFrame", "キー カスタマイズ(&K)")},
          {ID_SET_COLOR, TR_NOOP("CMainFrame", "色設定(&C)")},
          {ID_SET_AUTOSAVE, TR_NOOP("CMainFrame", "自動保存(&A)...")},
          {ID_SET_TEXT_ENCODING, TR_NOOP("CMainFrame", "文字コード(&E)")},
          {0, nullptr},
          {ID_LOG_OUTPUT, TR_NOOP("CMainFrame", "ログ出力(&L)")}}},
        {TR_NOOP("CMainFrame", "表示(&V)"),
         {{ID_NEXT_WINDOW, TR_NOOP("CMainFrame", "次のウィンドウ(&N)\tHome")},
          {ID_PREV_WINDOW, TR_NOOP("CMainFrame", "前のウィンドウ(&P)\tEnd")},
          {0, nullptr},
          {ID_VIEW_TOOLBAR, TR_NOOP("CMainFrame", "ﾂｰﾙ ﾊﾞｰ(&T)")},
          {ID_VIEW_MIDI_BAR, TR_NOOP("CMainFrame", "Midi接続ﾊﾞｰ(&M)")},
          {ID_VIEW_STATUS_BAR, TR_NOOP("CMainFrame", "ｽﾃｰﾀｽ ﾊﾞｰ(&S)")},
          {ID_RECT_EDIT, TR_NOOP("CMainFrame", "矩形編集(&E)")},
          {0, nullptr},
          {kLanguageMenu, nullptr}}},
        {TR_NOOP("CMainFrame", "ﾍﾙﾌﾟ(&H)"),
         {{ID_APP_ABOUT, TR_NOOP("CMainFrame", "ﾊﾞｰｼﾞｮﾝ情報(ZAV) (&A)...")}}},
    };
    return menu;
}

// Main toolbar contents in order; 0 is a separator. ID_FILE_PRINT has no menu entry, so GetAction
// makes a fresh action for it whose text is the command's tooltip prompt.
const std::vector<int> kMainToolBar = {ID_FILE_NEW,   ID_FILE_OPEN, ID_FILE_SAVE,  0,
                                       ID_EDIT_CUT,   ID_EDIT_COPY, ID_EDIT_PASTE, 0,
                                       ID_FILE_PRINT, ID_APP_ABOUT};
// MIDI bar contents; every command here also has an entry in the play menu, so each button reuses
// that menu item's action and shows the same check state.
const std::vector<int> kMidiBar = {
    ID_MIDI_PLAY,     ID_MIDI_STOP, ID_MIDI_RESET, 0, ID_MIDI_RECORD, ID_MIDI_REALTIME_RECORD,
    ID_MIDI_METRONOME};

// The frame's own accelerators; they also work in the tool windows over it.
const CAccelTable& Accelerators() {
    // Undo and redo each have two chords. The constructor removes these chords from the view's key
    // table before it installs that table, so no chord is bound twice.
    static const CAccelTable table{{
        {Qt::Key_Backspace, Qt::AltModifier, ID_EDIT_UNDO},
        {Qt::Key_Z, Qt::ControlModifier, ID_EDIT_UNDO},
        {Qt::Key_Y, Qt::ControlModifier, ID_EDIT_REDO},
        {Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier, ID_EDIT_REDO},
        {Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier, ID_MIDI_REALTIME_RECORD},
    }};
    return table;
}

// A status-bar pane: the command id whose update decides its state, and its label key; CAP, NUM
// and SCRL are passed to QTr like the others.
struct Indicator {
    int id;
    const char* text;
};
// The order here is the left-to-right order of the permanent panes at the right of the status bar.
const Indicator kIndicators[] = {
    {ID_INDICATOR_OVR, TR_NOOP("CMainFrame", "上書")},
    {ID_INDICATOR_KANA, TR_NOOP("CMainFrame", "ｶﾅ")},
    {ID_INDICATOR_CAPS, "CAP"},
    {ID_INDICATOR_NUM, "NUM"},
    {ID_INDICATOR_SCRL, "SCRL"},
};

} // namespace

// The view is made in the initializer list with the frame as its parent, so it already exists when
// setCentralWidget and setFocusProxy use it.
CMainFrame::CMainFrame(CZAVApp& app, CZAVDoc& doc)
    : QMainWindow(nullptr), m_app(app), m_doc(doc),
      m_view(new CZAVView(app.GetWindowContext(), this)) {
    setObjectName(QStringLiteral("MainFrame"));
    setWindowIcon(AppIcons::GetAppIcon());
    setCentralWidget(m_view);
    setAcceptDrops(true);
    setDockOptions(QMainWindow::AnimatedDocks);
    // Menus come before toolbars: GetAction then finds the menu's action for each toolbar command,
    // and a button gets a new action only when no menu item has one.
    CreateMenus();
    CreateToolBars();
    CreateStatusBar();
    // The sheet's keys work wherever the focus is in the frame, a menu bar
    // left in keyboard navigation included, but not in the tool windows over
    // it (Delete there must not delete the selection). A key is installed
    // once, or it would be ambiguous.
    CCommandRouter& router = m_app.GetRouter();
    Accelerators().InstallShortcuts(this, router);
    CZAVView::GetKeyTable()
        .Without(Accelerators())
        .InstallShortcuts(this, router, Qt::WidgetWithChildrenShortcut);
    // A frame activated with nothing focused gives the keys to the sheet.
    setFocusProxy(m_view);
    // Connected before the first UpdateTitle call, so the title reflects the document at once and
    // again whenever its title changes.
    connect(&m_doc, &CZAVDoc::TitleChanged, this, &CMainFrame::UpdateTitle);
    UpdateTitle();
    // When the desktop session ends the window may never get its close event.
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this] {
        SavePlacement();
        SaveBarState();
    });
    // Lock keys change the indicators wherever the focus is.
    qApp->installEventFilter(this);
    // Without a saved placement the window takes most of the screen.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // Example: an available area of 1920x1080 gives min(960, 1536) by min(720, 864), which is
        // 960x720; one of 1024x768 gives 819x614. RestorePlacement later replaces this size when a
        // placement was saved.
        const QRect avail = screen->availableGeometry();
        resize(std::min(960, avail.width() * 4 / 5), std::min(720, avail.height() * 4 / 5));
    }
    // Keys typed before any click then reach the sheet.
    m_view->setFocus();
}

CMainFrame::~CMainFrame() = default;

// Built once and shared by every frame. A row with two ids covers a range, so CAPS through SCRL
// share OnUpdateKeyIndicator; KANA has its own row with the same updater. Rows without an updater
// leave enabling to the router.
const CCommandMap& CMainFrame::GetCommandMap() const {
    static const CCommandMap map{{
        {ID_VIEW_MIDI_BAR, &CMainFrame::OnViewMidiBar, &CMainFrame::OnUpdateViewMidiBar},
        {ID_VIEW_TOOLBAR, &CMainFrame::OnViewToolBar, &CMainFrame::OnUpdateViewToolBar},
        {ID_VIEW_STATUS_BAR, &CMainFrame::OnViewStatusBar, &CMainFrame::OnUpdateViewStatusBar},
        {ID_INDICATOR_CAPS, ID_INDICATOR_SCRL, nullptr, &CMainFrame::OnUpdateKeyIndicator},
        {ID_INDICATOR_KANA, nullptr, &CMainFrame::OnUpdateKeyIndicator},
        {ID_SET_KEY_CUSTOMIZE, &CMainFrame::OnSetKeyCustomize},
        {ID_SET_COLOR, &CMainFrame::OnSetColor},
    }};
    return map;
}

// Every top-level menu and the language submenu are registered with WatchMenu. Each action is
// stored in m_actions under its id; separators and the submenu itself get no entry.
void CMainFrame::CreateMenus() {
    CCommandRouter& router = m_app.GetRouter();
    for (const MenuDef& def : MainMenu()) {
        QMenu* menu = menuBar()->addMenu(QTr("CMainFrame", def.title));
        router.WatchMenu(menu);
        for (const MenuItem& item : def.items) {
            if (item.id == 0) {
                menu->addSeparator();
                continue;
            }
            if (item.id == kLanguageMenu) {
                // The submenu title is not passed to QTr, so it reads the same whatever the
                // language. Of its items only the automatic choice is translated; the two language
                // names are always shown in their own language.
                QMenu* languages = menu->addMenu(QStringLiteral("Language / 言語(&G)"));
                languages->setObjectName(QStringLiteral("LanguageMenu"));
                router.WatchMenu(languages);
                const std::pair<int, QString> choices[] = {
                    {ID_VIEW_LANGUAGE_AUTO, QTr("CMainFrame", "自動")},
                    {ID_VIEW_LANGUAGE_JAPANESE, QStringLiteral("日本語")},
                    {ID_VIEW_LANGUAGE_ENGLISH, QStringLiteral("English")}};
                for (const auto& [id, text] : choices) {
                    QAction* action = router.CreateAction(id, text, this, this);
                    languages->addAction(action);
                    m_actions[id] = action;
                }
                continue;
            }
            QAction* action =
                router.CreateAction(item.id, QTr("CMainFrame", item.text), this, this);
            // The icon stays off in menus but appears on any toolbar button that shares this
            // action.
            action->setIcon(AppIcons::GetCommandIcon(item.id));
            action->setIconVisibleInMenu(false);
            // Only the first recent-file slot is visible at start: ids above ID_FILE_MRU_FILE1 up
            // to ID_FILE_MRU_FILE4 are the second to fourth slots, which appear once the update
            // pass finds that many files.
            if (item.id > ID_FILE_MRU_FILE1 && item.id <= ID_FILE_MRU_FILE4)
                action->setVisible(false);
            menu->addAction(action);
            m_actions[item.id] = action;
        }
    }
}

// Returns the menu's action when CreateMenus made one; otherwise creates an action once and caches
// it, so repeated calls for one id give the same action.
QAction* CMainFrame::GetAction(int id) {
    if (const auto it = m_actions.find(id); it != m_actions.end())
        return it->second;
    // A command that only a toolbar shows.
    QAction* action = m_app.GetRouter().CreateAction(id, GetCommandPrompt(id).tooltip, this, this);
    action->setIcon(AppIcons::GetCommandIcon(id));
    m_actions[id] = action;
    return action;
}

void CMainFrame::CreateToolBars() {
    // The object name is the key that saveState and restoreState use for a toolbar, so renaming a
    // bar makes LoadBarState lose its saved position.
    const auto makeBar = [this](const char* name, const QString& title,
                                const std::vector<int>& ids) {
        auto* bar = new QToolBar(title, this);
        bar->setObjectName(QString::fromLatin1(name));
        bar->setIconSize(QSize(16, 15));
        bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
        bar->setAllowedAreas(Qt::AllToolBarAreas);
        for (int id : ids) {
            if (id == 0)
                bar->addSeparator();
            else
                bar->addAction(GetAction(id));
        }
        // Both bars start in the top area; a saved layout applied later by LoadBarState may move
        // them.
        addToolBar(Qt::TopToolBarArea, bar);
        return bar;
    };
    m_toolBar = makeBar("MainToolBar", QTr("CMainFrame", "ﾂｰﾙ ﾊﾞｰ"), kMainToolBar);
    m_midiBar = makeBar("MidiBar", QTr("CMainFrame", "Midi接続ﾊﾞｰ"), kMidiBar);
}

void CMainFrame::CreateStatusBar() {
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar"));
    // The message pane shows the idle prompt whenever nothing else is shown.
    connect(
        bar, &QStatusBar::messageChanged, this,
        [bar](const QString& message) {
            if (message.isEmpty())
                bar->showMessage(GetIdlePrompt());
        },
        Qt::QueuedConnection);
    // Shown at once, since no messageChanged has arrived yet to trigger the slot.
    bar->showMessage(GetIdlePrompt());
    for (const Indicator& ind : kIndicators) {
        const QString text = QTr("CMainFrame", ind.text);
        auto* pane = new QLabel(bar);
        pane->setObjectName(QStringLiteral("pane%1").arg(ind.id));
        pane->setAlignment(Qt::AlignCenter);
        pane->setFrameShape(QFrame::Panel);
        pane->setFrameShadow(QFrame::Sunken);
        // The minimum width is the label's pixel width plus 10, which keeps the label from being
        // cut by the sunken frame.
        pane->setMinimumWidth(pane->fontMetrics().horizontalAdvance(text) + 10);
        bar->addPermanentWidget(pane);
        // The router is given each pane and its label; the update pass for the pane's id then
        // decides what the pane shows.
        m_app.GetRouter().AddPane(ind.id, pane, text);
        // Kept only so GetPaneText can find a pane by id.
        m_panes.emplace_back(ind.id, pane);
    }
}

// Linear search over the few panes; an id that has no pane gives an empty string.
QString CMainFrame::GetPaneText(int id) const {
    for (const auto& [paneId, pane] : m_panes)
        if (paneId == id)
            return pane->text();
    return {};
}

void CMainFrame::ShowMessage(const QString& text) {
    statusBar()->showMessage(text);
    // A crash report names what the user saw last.
    CrashReport::SetLastStatus(text.toStdString());
}

void CMainFrame::UpdateTitle() {
    // Qt replaces the "[*]" placeholder with its modification mark only while
    // setWindowModified(true) is in effect, so the title follows the document's modified flag.
    setWindowTitle(m_doc.GetTitle() + QStringLiteral("[*] - ZAV"));
    setWindowModified(m_doc.IsModified());
}

// Returning null removes the context menu QMainWindow would offer on the toolbars for hiding them,
// leaving the view menu's commands as the way to show or hide bars.
QMenu* CMainFrame::createPopupMenu() {
    return nullptr;
}

// Returns false without touching the geometry when no placement was loaded. Otherwise the stored
// rectangle is clamped to the desktop and applied, and the result says whether the caller should
// show the window maximised.
bool CMainFrame::RestorePlacement() {
    std::optional<CWindowPlace> place = CWindowPlace::Load(m_app.GetProfile());
    if (!place)
        return false;
    const QScreen* screen = QGuiApplication::primaryScreen();
    // The virtual geometry spans all screens; with no primary screen the desktop is taken as
    // 1024x768 at the origin.
    const QRect desk = screen ? screen->virtualGeometry() : QRect(0, 0, 1024, 768);
    const int icon = style()->pixelMetric(QStyle::PM_LargeIconSize);
    place->ClampToScreen(desk.right() + 1, desk.bottom() + 1, icon, icon);
    // A garbage rectangle must not make a window larger than the desktop,
    // smaller than nothing, or lost entirely off the desktop.
    const auto extent = [](int from, int to, int least, int most) {
        return static_cast<int>(
            std::clamp<int64_t>(int64_t(to) - from, least, std::max(least, most)));
    };
    const int w = extent(place->x1, place->x2, minimumSizeHint().width(), desk.width());
    const int h = extent(place->y1, place->y2, minimumSizeHint().height(), desk.height());
    // The left edge may lie left of the desktop only so far that an icon's width of the window
    // stays on it: desk.left 0, w 800, icon 32 gives x of at least -768.
    const int x = std::max(place->x1, desk.left() - w + icon);
    const int y = std::max(place->y1, desk.top() - h + icon);
    setGeometry(x, y, w, h);
    // A window saved minimised starts maximised only when it had been minimised from the maximised
    // state; otherwise it starts normal.
    return place->showCmd == CWindowPlace::kShowMaximized ||
           (place->showCmd == CWindowPlace::kShowMinimized &&
            (place->flags & CWindowPlace::kRestoreToMaximized) != 0);
}

void CMainFrame::SavePlacement() {
    // For a maximised or minimised window the normal geometry is saved, so the rectangle is the
    // size it returns to, not the screen or an icon.
    const QRect r = isMaximized() || isMinimized() ? normalGeometry() : geometry();
    CWindowPlace place;
    place.showCmd = isMaximized()   ? CWindowPlace::kShowMaximized
                    : isMinimized() ? CWindowPlace::kShowMinimized
                                    : CWindowPlace::kShowNormal;
    // The flag marks a window minimised from the maximised state, which RestorePlacement then
    // reopens maximised.
    place.flags = isMinimized() && (windowState() & Qt::WindowMaximized)
                      ? CWindowPlace::kRestoreToMaximized
                      : 0;
    place.x1 = r.left();
    place.y1 = r.top();
    // The right and bottom are stored exclusive (left plus width), the form that extent in
    // RestorePlacement subtracts back into a width.
    place.x2 = r.left() + r.width();
    place.y2 = r.top() + r.height();
    place.Save(m_app.GetProfile());
}

// The layout is restored first, then each bar's visibility is set from its own flag, which
// overrides what the layout said. A missing flag reads as 1, shown; an empty layout leaves the
// bars where CreateToolBars put them.
void CMainFrame::LoadBarState() {
    const CIniProfile& profile = m_app.GetProfile();
    const std::string layout = profile.GetString(kBarSection, "Layout");
    if (!layout.empty())
        restoreState(QByteArray::fromBase64(QByteArray::fromStdString(layout)));
    m_toolBar->setVisible(profile.GetInt(kBarSection, "ToolBar", 1) != 0);
    m_midiBar->setVisible(profile.GetInt(kBarSection, "MidiBar", 1) != 0);
    statusBar()->setVisible(profile.GetInt(kBarSection, "StatusBar", 1) != 0);
}

void CMainFrame::SaveBarState() {
    CIniProfile& profile = m_app.GetProfile();
    // The four writes are made within one Batch on the profile.
    CIniProfile::Batch batch(profile);
    // isVisibleTo(this) counts a bar as shown while the frame itself is hidden or minimised, which
    // isVisible would not.
    profile.WriteInt(kBarSection, "ToolBar", m_toolBar->isVisibleTo(this) ? 1 : 0);
    profile.WriteInt(kBarSection, "MidiBar", m_midiBar->isVisibleTo(this) ? 1 : 0);
    profile.WriteInt(kBarSection, "StatusBar", statusBar()->isVisibleTo(this) ? 1 : 0);
    profile.WriteString(kBarSection, "Layout", saveState().toBase64().toStdString());
}

// Placement and bars are saved before the question, so they are written even when the user then
// cancels the close. Recording ends before SaveModified, so a take under way is already in the
// song the user is asked about.
void CMainFrame::closeEvent(QCloseEvent* event) {
    SavePlacement();
    SaveBarState();
    m_app.EndRecording();
    // Ending on a signal or a logout asks nothing: the recovery files keep
    // the song.
    if (!m_app.IsEnding() && !m_doc.SaveModified()) {
        event->ignore();
        return;
    }
    // Only a close the user made is noted; the application's destructor keeps the recovery files
    // of a modified song unless this was called.
    if (!m_app.IsEnding())
        m_app.NoteUserClose();
    // The document's child windows are closed before the close is accepted.
    m_doc.CloseAllWindows();
    event->accept();
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* event) {
    const QMimeData* data = event->mimeData();
    // Only the first URL is looked at; a drag whose first item is not a local file is refused.
    if (data->hasUrls() && !data->urls().isEmpty() && data->urls().front().isLocalFile())
        event->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* event) {
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.isEmpty() || !urls.front().isLocalFile())
        return;
    event->acceptProposedAction();
    // Only the first of several dropped files is opened.
    const std::filesystem::path path = FileName::FromLocalUrl(urls.front());
    activateWindow();
    // Open after the drop has finished: opening may ask questions.
    QTimer::singleShot(0, this, [this, path] { m_app.OpenDocumentFile(path); });
}

void CMainFrame::keyPressEvent(QKeyEvent* event) {
    // Nothing in the frame has the focus (it was cleared, or its widget
    // hidden): the sheet takes it and the key.
    if (!focusWidget() && m_view->isVisible()) {
        m_view->setFocus(Qt::OtherFocusReason);
        // The same event object is delivered synchronously to the view, and returning without the
        // base call keeps QMainWindow from handling the key as well.
        QCoreApplication::sendEvent(m_view, event);
        return;
    }
    QMainWindow::keyPressEvent(event);
}

// Installed on the whole application, so it sees key releases for every object. It only schedules
// an update and always passes the event on, never consuming it.
bool CMainFrame::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyRelease) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_CapsLock || key == Qt::Key_NumLock || key == Qt::Key_ScrollLock)
            m_app.GetRouter().ScheduleUpdate();
    }
    return QMainWindow::eventFilter(watched, event);
}

void CMainFrame::changeEvent(QEvent* event) {
    // Gaining or losing activation schedules an update pass, so command and indicator states are
    // recomputed.
    if (event->type() == QEvent::ActivationChange)
        m_app.GetRouter().ScheduleUpdate();
    QMainWindow::changeEvent(event);
}

void CMainFrame::OnViewMidiBar() {
    // Toggles by the same isVisibleTo test that OnUpdateViewMidiBar uses for the check mark, so
    // the two never disagree.
    m_midiBar->setVisible(!m_midiBar->isVisibleTo(this));
}

void CMainFrame::OnUpdateViewMidiBar(CCmdUI& ui) {
    ui.SetCheck(m_midiBar->isVisibleTo(this));
}

void CMainFrame::OnViewToolBar() {
    m_toolBar->setVisible(!m_toolBar->isVisibleTo(this));
}

void CMainFrame::OnUpdateViewToolBar(CCmdUI& ui) {
    ui.SetCheck(m_toolBar->isVisibleTo(this));
}

void CMainFrame::OnViewStatusBar() {
    statusBar()->setVisible(!statusBar()->isVisibleTo(this));
}

void CMainFrame::OnUpdateViewStatusBar(CCmdUI& ui) {
    ui.SetCheck(statusBar()->isVisibleTo(this));
}

void CMainFrame::OnUpdateKeyIndicator(CCmdUI& ui) {
    // An empty result, a lock state that cannot be read, shows the indicator as disabled, the same
    // as off.
    const std::optional<bool> on = CKeyboardState::IsLockOn(ui.GetId());
    ui.Enable(on.value_or(false));
}

void CMainFrame::OnSetColor() {
    // The dialog is given a callback that relays out every document, run from within the dialog.
    CColorDlg dlg(m_app.GetEnvironment(), this, [this] { m_app.RelayoutAllDocuments(); });
    dlg.exec();
}

void CMainFrame::OnSetKeyCustomize() {
    CEnvDlg dlg(this, m_app.GetEnvironment(), m_app.GetAsker());
    dlg.exec();
}
