/*
 * Shows one track as a piano roll and edits its notes and controller lanes. A Canvas child paints
 * through Paint and hands mouse, wheel and resize events to the window. A press picks a Drag kind,
 * moves update a preview, and the release builds a RollEdits result. Every edit goes through
 * Commit, which gives the result's replacement range to the document's ReplaceRange, remaps or
 * replaces the selection, and repaints. Zoom and scroll state feed GetLayout, which paint, hit
 * tests and scroll bars rebuild on each use. m_guard keeps the track loaded for the window's life,
 * and snap choice, clipboard, last velocity, marker and sound go through the shared
 * PianoRollShared.
 */
#include "pianoroll/CPianoRollWnd.h"

#include "doc/CWindowContext.h"
#include "doc/CZAVDoc.h"
#include "model/CSong.h"
#include "model/CTrack.h"
#include "model/CTrackEdit.h"
#include "pianoroll/PianoRollShared.h"
#include "pianoroll/RollCommandIds.h"
#include "roll/RollSnap.h"
#include "ui/AppIcons.h"
#include "ui/CAccelTable.h"
#include "ui/CAsker.h"
#include "ui/CCmdUI.h"
#include "ui/CCommandRouter.h"
#include "ui/CEnvironment.h"
#include "ui/CommandIds.h"
#include "ui/RollColors.h"
#include "ui/SysColors.h"
#include "util/CIniProfile.h"
#include "util/TextCodec.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <QToolBar>
#include <QWheelEvent>

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>

namespace {

// Horizontal zoom bounds. At 1e-7 pixels per tick, a thousand pixels cover ten billion ticks, more
// than a 32-bit tick reaches, so ZoomToSong can fit any song. At the top, one tick is eight pixels
// wide.
constexpr double kMinPixelsPerTick = 1e-7;
constexpr double kMaxPixelsPerTick = 8.0;
constexpr const char* kPlaceSection = "PianoRollPlace";
const QString kCaption = QStringLiteral("ZAV:Piano Roll");

// Pitch class 0 is C, so 1, 3, 6, 8 and 10 are C#, D#, F#, G# and A#.
bool IsBlackKey(int key) {
    switch (key % 12) {
    case 1:
    case 3:
    case 6:
    case 8:
    case 10:
        return true;
    default:
        return false;
    }
}

// Linear blend per channel: t 0 gives a and t 1 gives b, and alpha is not carried. Example: white
// toward black at 0.55 gives 255 - 255 * 0.55 = 114.75, truncated to 114.
QColor Mix(const QColor& a, const QColor& b, double t) {
    return QColor(static_cast<int>(a.red() + (b.red() - a.red()) * t),
                  static_cast<int>(a.green() + (b.green() - a.green()) * t),
                  static_cast<int>(a.blue() + (b.blue() - a.blue()) * t));
}

// Keeps pixel positions of far-off ticks within ±2^28, so int arithmetic on them, such as adding a
// width, stays in range for QPainter.
int ToInt(int64_t x) {
    return static_cast<int>(std::clamp<int64_t>(x, -(1 << 28), 1 << 28));
}

// The lane subjects offered, in the list's order: the conductor track's
// tempo first where it is the conductor track, then bend, pressure and
// every controller.
std::vector<LaneSubject> LaneSubjects(bool conductor) {
    std::vector<LaneSubject> out;
    if (conductor)
        out.push_back({LaneSubject::kTempo, 0});
    out.push_back({LaneSubject::kBend, 0});
    out.push_back({LaneSubject::kChPressure, 0});
    for (int n = 0; n < 128; ++n)
        out.push_back({LaneSubject::kControl, static_cast<uint8_t>(n)});
    return out;
}

} // namespace

// The drawing surface: it paints through the window and hands its input on.
class CPianoRollWnd::Canvas : public QWidget {
public:
    // The canvas sizes its window's layout from its minimum size, so the roll never shrinks below
    // 200 by 160.
    explicit Canvas(CPianoRollWnd& owner) : QWidget(&owner), m_owner(owner) {
        setObjectName(QStringLiteral("RollCanvas"));
        // Paint fills the whole clip itself, so Qt is told not to erase the background first.
        setAttribute(Qt::WA_OpaquePaintEvent);
        setFocusPolicy(Qt::StrongFocus);
        // Moves without a button must reach MouseMove, which then only updates the cursor shape.
        setMouseTracking(true);
        setMinimumSize(200, 160);
    }

protected:
    void paintEvent(QPaintEvent* e) override {
        QPainter p(this);
        m_owner.Paint(p, e->rect());
    }
    void mousePressEvent(QMouseEvent* e) override { m_owner.MousePress(e); }
    void mouseMoveEvent(QMouseEvent* e) override { m_owner.MouseMove(e); }
    void mouseReleaseEvent(QMouseEvent* e) override { m_owner.MouseRelease(e); }
    void mouseDoubleClickEvent(QMouseEvent* e) override { m_owner.MouseDoubleClick(e); }
    void wheelEvent(QWheelEvent* e) override { m_owner.Wheel(e); }
    // A new size changes how many ticks and keys are visible, so the scroll ranges are recomputed.
    void resizeEvent(QResizeEvent*) override { m_owner.UpdateScrollBars(); }

private:
    CPianoRollWnd& m_owner;
};

// --- Making and closing ------------------------------------------------------------

CChildWindow* CPianoRollWnd::Make(CWindowContext& context, PianoRollShared& shared,
                                  int trackIndex) {
    // A negative index or a missing track gives no window.
    CTrack* track = trackIndex >= 0
                        ? context.doc.GetSong().GetTrack(static_cast<std::size_t>(trackIndex))
                        : nullptr;
    if (!track)
        return nullptr;
    auto* window = new CPianoRollWnd(context, shared, track);
    // The guard loads the track's data. If that fails, the user is warned, the window is destroyed
    // again and the caller gets null.
    if (!window->m_guard.IsLoaded()) {
        context.asker.MessageBox(window,
                                 tr("トラックのデータを読み込めません。\n"
                                    "このトラックは表示も編集もできません。"),
                                 kCaption, QMessageBox::Ok, QMessageBox::Warning);
        window->DestroyWindow();
        return nullptr;
    }
    return window;
}

CPianoRollWnd::CPianoRollWnd(CWindowContext& context, PianoRollShared& shared, CTrack* track)
    : QMainWindow(context.mainWindow, Qt::Window),
      CChildWindow(this, context.doc, kPianoRollWindow, track), m_context(context),
      m_shared(shared), m_guard(track) {
    // Closing deletes the window, so the destructor runs: placement saved, held key ended, guard
    // released.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("PianoRollWnd"));
    setWindowIcon(AppIcons::GetAppIcon());

    auto* body = new QWidget(this);
    auto* grid = new QGridLayout(body);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    m_canvas = new Canvas(*this);
    m_hBar = new QScrollBar(Qt::Horizontal, body);
    m_vBar = new QScrollBar(Qt::Vertical, body);
    m_hBar->setObjectName(QStringLiteral("RollHScroll"));
    m_vBar->setObjectName(QStringLiteral("RollVScroll"));
    // The bars take no keyboard focus, so arrow keys and shortcuts keep reaching the canvas.
    m_hBar->setFocusPolicy(Qt::NoFocus);
    m_vBar->setFocusPolicy(Qt::NoFocus);
    grid->addWidget(m_canvas, 0, 0);
    grid->addWidget(m_vBar, 0, 1);
    grid->addWidget(m_hBar, 1, 0);
    setCentralWidget(body);
    // Focusing the window focuses the canvas, where the keys are handled.
    setFocusProxy(m_canvas);
    // Bar values come back here; m_settingBars makes these handlers ignore values set from code.
    connect(m_hBar, &QScrollBar::valueChanged, this, &CPianoRollWnd::OnHorizontalScroll);
    connect(m_vBar, &QScrollBar::valueChanged, this, &CPianoRollWnd::OnVerticalScroll);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("RollStatus"));
    statusBar()->addWidget(m_status, 1);

    CSong& song = context.doc.GetSong();
    const int index = song.GetTrackIndex(track);
    // The first track opens on its tempo lane, any other on the default subject. This must come
    // before BuildToolBar, which selects m_subject in the lane box.
    m_subject = index == 0 ? LaneSubject{LaneSubject::kTempo, 0} : LaneSubject{};
    BuildMenus();
    BuildToolBar();

    // A quarter note 48 pixels wide; the keys around the track's notes.
    m_pixelsPerTick = 48.0 / std::max<int>(1, song.GetTicksPerQuarter());
    // Sets m_maxLength before anything is painted.
    TrackChanged();
    // The view centres on the mean key of the track's first 256 notes, or on key 60 when it has
    // none.
    int centre = 60;
    if (m_guard.IsLoaded()) {
        const auto events = Events();
        int64_t sum = 0;
        int count = 0;
        for (std::size_t i = 0; i < events.size() && count < 256; ++i)
            if (RollNotes::IsNote(events[i])) {
                sum += events[i].data1;
                ++count;
            }
        if (count > 0)
            centre = static_cast<int>(sum / count);
    }
    m_cursorKey = centre;
    setWindowTitle(
        Caption(index, QString::fromStdString(TextCodec::Decode(
                           GetDocument().GetSong().GetTextEncoding(), track->GetName()))));
    // Placement and show come before the layout is taken, because GetLayout reads the canvas's
    // current size.
    RestorePlacement();
    show();
    const CRollLayout layout = GetLayout();
    // Puts the centre key in the grid's middle. Example with a key height of 10 and a grid 400
    // pixels high: (127 - 60) * 10 - 200 = 470, then clamped to the layout's maximum.
    m_topPixel = std::clamp((127 - centre) * m_keyHeight - layout.Grid().Height() / 2, 0,
                            layout.MaxTopPixel());
    UpdateScrollBars();
}

CPianoRollWnd::~CPianoRollWnd() {
    // Sends the note-off for a key still held while the guard still holds the track.
    EndKey();
    SavePlacement();
    if (m_guard.IsLoaded()) {
        CTrack& track = *m_guard;
        // A track left in the kChanged state is reported to the guard before it is released.
        if (track.GetState() == CTrack::kChanged)
            m_guard.SetChanged();
        const int index = track.GetIndex();
        // Editing here may have changed markers or measures. The cache is rebuilt, and every view
        // is told about this track's index, or given hint 0 when the track is no longer in the
        // song.
        track.RebuildCache(index == 0);
        GetDocument().UpdateAllViews(nullptr, index >= 0 ? CZAVDoc::kTrackHint | index : 0);
    }
    // The warning has no parent, since this window is being destroyed.
    if (!m_guard.Release())
        m_context.asker.MessageBox(nullptr,
                                   tr("トラックのデータを一時ファイルに書き込めません。\n"
                                      "変更はメモリーに残してあります。"),
                                   kCaption, QMessageBox::Ok, QMessageBox::Warning);
}

void CPianoRollWnd::closeEvent(QCloseEvent* event) {
    // Ends a held key on close. The destructor's EndKey then finds no key held and sends nothing.
    EndKey();
    QMainWindow::closeEvent(event);
}

QString CPianoRollWnd::Caption(int trackIndex, const QString& name) {
    const QString number = trackIndex >= 0 ? QString::number(trackIndex) : QStringLiteral("??");
    return QStringLiteral("Piano Roll (MTrk[%1]:%2)").arg(number, name);
}

void CPianoRollWnd::RestorePlacement() {
    CIniProfile* profile = m_shared.profile;
    // Each value is -1 when there is no profile or no saved entry.
    const int x1 = profile ? profile->GetInt(kPlaceSection, "x1", -1) : -1;
    const int y1 = profile ? profile->GetInt(kPlaceSection, "y1", -1) : -1;
    const int x2 = profile ? profile->GetInt(kPlaceSection, "x2", -1) : -1;
    const int y2 = profile ? profile->GetInt(kPlaceSection, "y2", -1) : -1;
    // Used when there is no primary screen to measure.
    QRect screen(0, 0, 1600, 1000);
    if (const QScreen* s = QGuiApplication::primaryScreen())
        screen = s->availableGeometry();
    // A missing rectangle, or one no wider than 200 or no taller than 150, gets a default size
    // instead: at most 960 by 640, or three quarters of the screen.
    if (x1 < 0 || y1 < 0 || x2 <= x1 + 200 || y2 <= y1 + 150) {
        resize(std::min(960, screen.width() * 3 / 4), std::min(640, screen.height() * 3 / 4));
        return;
    }
    // Kept on the screen, as the main window's placement is.
    const int width = std::min(x2 - x1, screen.width());
    // Too large a saved size shrinks to the screen.
    const int height = std::min(y2 - y1, screen.height());
    // At least 64 pixels of the window's top-left edge stay on the screen. Example on a screen
    // spanning x 0 to 1919: left is held within 0 to 1855.
    const int left = std::clamp(x1, screen.left(), std::max(screen.left(), screen.right() - 64));
    const int top = std::clamp(y1, screen.top(), std::max(screen.top(), screen.bottom() - 64));
    move(left, top);
    resize(width, height);
}

void CPianoRollWnd::SavePlacement() {
    CIniProfile* profile = m_shared.profile;
    // Only a normal, visible window is saved, so a minimized or maximized geometry never replaces
    // the last normal one.
    if (!profile || isMinimized() || isMaximized() || !isVisible())
        return;
    const QRect r = geometry();
    profile->WriteInt(kPlaceSection, "x1", r.left());
    profile->WriteInt(kPlaceSection, "y1", r.top());
    // x2 and y2 are one past the right and bottom edges, so RestorePlacement gets the width as x2
    // - x1.
    profile->WriteInt(kPlaceSection, "x2", r.right() + 1);
    profile->WriteInt(kPlaceSection, "y2", r.bottom() + 1);
}

// --- Menus and tool bar ------------------------------------------------------------

void CPianoRollWnd::BuildMenus() {
    CCommandRouter& router = m_context.router;
    struct Item {
        int id; // 0: separator
        QString text;
    };
    // Each menu is watched by the router, and each item becomes a router action under its command
    // id.
    const auto addMenu = [&](const QString& title, const std::vector<Item>& items) {
        QMenu* menu = menuBar()->addMenu(title);
        router.WatchMenu(menu);
        // An item with id 0 becomes a separator.
        for (const Item& item : items) {
            if (item.id == 0)
                menu->addSeparator();
            else
                menu->addAction(router.CreateAction(item.id, item.text, this, this));
        }
        return menu;
    };
    addMenu(tr("編集(&E)"), {
                                {ID_EDIT_UNDO, tr("元に戻す(&U)\tCtrl+Z")},
                                {ID_EDIT_REDO, tr("やり直し(&R)\tCtrl+Y")},
                                {0, {}},
                                {ID_ROLL_CUT, tr("切り取り(&T)\tCtrl+X")},
                                {ID_ROLL_COPY, tr("コピー(&C)\tCtrl+C")},
                                {ID_ROLL_PASTE, tr("再生位置に貼り付け(&P)\tCtrl+V")},
                                {ID_ROLL_DUPLICATE, tr("複製(&D)\tCtrl+D")},
                                {ID_ROLL_DELETE, tr("削除(&L)\tDel")},
                                {0, {}},
                                {ID_ROLL_SELECT_ALL, tr("すべて選択(&A)\tCtrl+A")},
                                {ID_ROLL_SELECT_NONE, tr("選択の解除(&N)\tEsc")},
                                {ID_ROLL_SELECT_NEXT, tr("次の音符を選択\tTab")},
                                {ID_ROLL_SELECT_PREV, tr("前の音符を選択\tShift+Tab")},
                                {0, {}},
                                {ID_WINDOW_CLOSE, tr("閉じる(&X)\tBreak")},
                            });
    addMenu(tr("音符(&N)"), {
                                {ID_ROLL_INSERT_NOTE, tr("カーソル位置に音符を入力(&I)\tEnter")},
                                {0, {}},
                                {ID_ROLL_LEFT, tr("左へ(グリッド)\tLeft")},
                                {ID_ROLL_RIGHT, tr("右へ(グリッド)\tRight")},
                                {ID_ROLL_UP, tr("半音上へ\tUp")},
                                {ID_ROLL_DOWN, tr("半音下へ\tDown")},
                                {ID_ROLL_OCTAVE_UP, tr("1オクターブ上へ\tShift+Up")},
                                {ID_ROLL_OCTAVE_DOWN, tr("1オクターブ下へ\tShift+Down")},
                                {0, {}},
                                {ID_ROLL_LONGER, tr("長くする\tAlt+Right")},
                                {ID_ROLL_SHORTER, tr("短くする\tAlt+Left")},
                                {ID_ROLL_START_EARLIER, tr("始まりを早める\tAlt+Shift+Left")},
                                {ID_ROLL_START_LATER, tr("始まりを遅らせる\tAlt+Shift+Right")},
                                {0, {}},
                                {ID_ROLL_VELOCITY_UP, tr("ベロシティ +8\tCtrl+Up")},
                                {ID_ROLL_VELOCITY_DOWN, tr("ベロシティ -8\tCtrl+Down")},
                                {ID_ROLL_VELOCITY_UP_FINE, tr("ベロシティ +1\tCtrl+Shift+Up")},
                                {ID_ROLL_VELOCITY_DOWN_FINE, tr("ベロシティ -1\tCtrl+Shift+Down")},
                                {0, {}},
                                {ID_ROLL_QUANTIZE, tr("クオンタイズ(&Q)")},
                            });
    addMenu(tr("ツール(&T)"),
            {
                {ID_ROLL_TOOL_SELECT, tr("選択(&S)\t1")},
                {ID_ROLL_TOOL_PENCIL, tr("鉛筆(&P)\t2")},
                {ID_ROLL_TOOL_ERASER, tr("消しゴム(&E)\t3")},
                {0, {}},
                {ID_ROLL_LANE_UP, tr("カーソル位置のコントロール値を上げる\tAlt+Up")},
                {ID_ROLL_LANE_DOWN, tr("カーソル位置のコントロール値を下げる\tAlt+Down")},
                {ID_ROLL_LANE_ERASE, tr("カーソル位置のコントロールを消す\tAlt+Del")},
            });
    addMenu(tr("表示(&V)"), {
                                {ID_ROLL_ZOOM_IN_H, tr("横に拡大\tCtrl++")},
                                {ID_ROLL_ZOOM_OUT_H, tr("横に縮小\tCtrl+-")},
                                {ID_ROLL_ZOOM_IN_V, tr("縦に拡大\tAlt++")},
                                {ID_ROLL_ZOOM_OUT_V, tr("縦に縮小\tAlt+-")},
                                {ID_ROLL_ZOOM_ALL, tr("曲全体(&W)\tCtrl+0")},
                                {0, {}},
                                {ID_ROLL_SNAP_FINER, tr("グリッドを細かく\t]")},
                                {ID_ROLL_SNAP_COARSER, tr("グリッドを粗く\t[")},
                                {0, {}},
                                {ID_ROLL_OTHERS, tr("他のトラックの音符(&O)\tO")},
                                {ID_ROLL_FOLLOW, tr("再生位置に追従(&F)\tF")},
                                {ID_ROLL_LANES, tr("レーン(&L)\tL")},
                            });

    // Built once and shared by all roll windows. Some commands have two keys: redo on Ctrl+Y and
    // Ctrl+Shift+Z, note entry on Return, keypad Enter and Insert. Equal sits beside Plus so
    // zooming in works without Shift. Shift+Tab arrives from Qt as Key_Backtab.
    static const CAccelTable keys{{
        {Qt::Key_Pause, Qt::NoModifier, ID_WINDOW_CLOSE},
        {Qt::Key_W, Qt::ControlModifier, ID_WINDOW_CLOSE},
        {Qt::Key_Z, Qt::ControlModifier, ID_EDIT_UNDO},
        {Qt::Key_Backspace, Qt::AltModifier, ID_EDIT_UNDO},
        {Qt::Key_Y, Qt::ControlModifier, ID_EDIT_REDO},
        {Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier, ID_EDIT_REDO},
        {Qt::Key_X, Qt::ControlModifier, ID_ROLL_CUT},
        {Qt::Key_C, Qt::ControlModifier, ID_ROLL_COPY},
        {Qt::Key_V, Qt::ControlModifier, ID_ROLL_PASTE},
        {Qt::Key_D, Qt::ControlModifier, ID_ROLL_DUPLICATE},
        {Qt::Key_Delete, Qt::NoModifier, ID_ROLL_DELETE},
        {Qt::Key_A, Qt::ControlModifier, ID_ROLL_SELECT_ALL},
        {Qt::Key_Escape, Qt::NoModifier, ID_ROLL_SELECT_NONE},
        {Qt::Key_Tab, Qt::NoModifier, ID_ROLL_SELECT_NEXT},
        {Qt::Key_Backtab, Qt::ShiftModifier, ID_ROLL_SELECT_PREV},
        {Qt::Key_Return, Qt::NoModifier, ID_ROLL_INSERT_NOTE},
        {Qt::Key_Enter, Qt::KeypadModifier, ID_ROLL_INSERT_NOTE},
        {Qt::Key_Insert, Qt::NoModifier, ID_ROLL_INSERT_NOTE},
        {Qt::Key_Left, Qt::NoModifier, ID_ROLL_LEFT},
        {Qt::Key_Right, Qt::NoModifier, ID_ROLL_RIGHT},
        {Qt::Key_Up, Qt::NoModifier, ID_ROLL_UP},
        {Qt::Key_Down, Qt::NoModifier, ID_ROLL_DOWN},
        {Qt::Key_Up, Qt::ShiftModifier, ID_ROLL_OCTAVE_UP},
        {Qt::Key_Down, Qt::ShiftModifier, ID_ROLL_OCTAVE_DOWN},
        {Qt::Key_Right, Qt::AltModifier, ID_ROLL_LONGER},
        {Qt::Key_Left, Qt::AltModifier, ID_ROLL_SHORTER},
        {Qt::Key_Left, Qt::AltModifier | Qt::ShiftModifier, ID_ROLL_START_EARLIER},
        {Qt::Key_Right, Qt::AltModifier | Qt::ShiftModifier, ID_ROLL_START_LATER},
        {Qt::Key_Up, Qt::ControlModifier, ID_ROLL_VELOCITY_UP},
        {Qt::Key_Down, Qt::ControlModifier, ID_ROLL_VELOCITY_DOWN},
        {Qt::Key_Up, Qt::ControlModifier | Qt::ShiftModifier, ID_ROLL_VELOCITY_UP_FINE},
        {Qt::Key_Down, Qt::ControlModifier | Qt::ShiftModifier, ID_ROLL_VELOCITY_DOWN_FINE},
        {Qt::Key_Up, Qt::AltModifier, ID_ROLL_LANE_UP},
        {Qt::Key_Down, Qt::AltModifier, ID_ROLL_LANE_DOWN},
        {Qt::Key_Delete, Qt::AltModifier, ID_ROLL_LANE_ERASE},
        {Qt::Key_1, Qt::NoModifier, ID_ROLL_TOOL_SELECT},
        {Qt::Key_2, Qt::NoModifier, ID_ROLL_TOOL_PENCIL},
        {Qt::Key_3, Qt::NoModifier, ID_ROLL_TOOL_ERASER},
        {Qt::Key_Plus, Qt::ControlModifier, ID_ROLL_ZOOM_IN_H},
        {Qt::Key_Equal, Qt::ControlModifier, ID_ROLL_ZOOM_IN_H},
        {Qt::Key_Minus, Qt::ControlModifier, ID_ROLL_ZOOM_OUT_H},
        {Qt::Key_Plus, Qt::AltModifier, ID_ROLL_ZOOM_IN_V},
        {Qt::Key_Equal, Qt::AltModifier, ID_ROLL_ZOOM_IN_V},
        {Qt::Key_Minus, Qt::AltModifier, ID_ROLL_ZOOM_OUT_V},
        {Qt::Key_0, Qt::ControlModifier, ID_ROLL_ZOOM_ALL},
        {Qt::Key_BracketRight, Qt::NoModifier, ID_ROLL_SNAP_FINER},
        {Qt::Key_BracketLeft, Qt::NoModifier, ID_ROLL_SNAP_COARSER},
        {Qt::Key_O, Qt::NoModifier, ID_ROLL_OTHERS},
        {Qt::Key_F, Qt::NoModifier, ID_ROLL_FOLLOW},
        {Qt::Key_L, Qt::NoModifier, ID_ROLL_LANES},
    }};
    keys.InstallShortcuts(this, router);
}

void CPianoRollWnd::BuildToolBar() {
    CCommandRouter& router = m_context.router;
    QToolBar* bar = addToolBar(tr("ピアノロール"));
    bar->setObjectName(QStringLiteral("RollToolBar"));
    bar->setMovable(false);
    const auto add = [&](int id, const QString& text) {
        bar->addAction(router.CreateAction(id, text, this, bar));
    };
    add(ID_ROLL_TOOL_SELECT, tr("選択"));
    add(ID_ROLL_TOOL_PENCIL, tr("鉛筆"));
    add(ID_ROLL_TOOL_ERASER, tr("消しゴム"));
    bar->addSeparator();
    bar->addWidget(new QLabel(tr(" グリッド "), bar));
    m_snapBox = new QComboBox(bar);
    m_snapBox->setObjectName(QStringLiteral("snapBox"));
    m_snapBox->setFocusPolicy(Qt::NoFocus);
    // A choice with denominator 0 is the snap-off entry.
    for (const RollSnap::Choice& c : RollSnap::Choices())
        m_snapBox->addItem(c.denominator == 0 ? tr("なし") : QString::fromLatin1(c.label));
    // The box starts at the shared choice, and every change is written back to it.
    m_snapBox->setCurrentIndex(m_shared.snapChoice);
    // A new grid changes the grid lines and the cursor frame, so the canvas repaints.
    connect(m_snapBox, &QComboBox::currentIndexChanged, this, [this](int index) {
        m_shared.snapChoice = index;
        m_canvas->update();
    });
    bar->addWidget(m_snapBox);
    bar->addSeparator();
    add(ID_ROLL_ZOOM_IN_H, tr("横+"));
    add(ID_ROLL_ZOOM_OUT_H, tr("横-"));
    add(ID_ROLL_ZOOM_IN_V, tr("縦+"));
    add(ID_ROLL_ZOOM_OUT_V, tr("縦-"));
    add(ID_ROLL_ZOOM_ALL, tr("全体"));
    bar->addSeparator();
    add(ID_ROLL_OTHERS, tr("他トラック"));
    add(ID_ROLL_FOLLOW, tr("追従"));
    bar->addSeparator();
    bar->addWidget(new QLabel(tr(" コントロール "), bar));
    m_laneBox = new QComboBox(bar);
    m_laneBox->setObjectName(QStringLiteral("laneBox"));
    m_laneBox->setFocusPolicy(Qt::NoFocus);
    m_laneBox->setMaxVisibleItems(24);
    // Only the song's first track offers the tempo lane.
    const bool conductor = GetDocument().GetSong().GetTrackIndex(GetTrack()) == 0;
    for (const LaneSubject& s : LaneSubjects(conductor)) {
        QString label = QString::fromStdString(s.Label());
        if (s.kind == LaneSubject::kTempo)
            label = tr("テンポ");
        else if (s.kind == LaneSubject::kBend)
            label = tr("ピッチベンド");
        else if (s.kind == LaneSubject::kChPressure)
            label = tr("チャンネルプレッシャー");
        // Kind and number are packed into one int as kind * 1000 + number. Example: controller 7
        // of kind k gives k * 1000 + 7. Numbers stay below 1000, so division and remainder recover
        // both.
        m_laneBox->addItem(label, QVariant(int(s.kind) * 1000 + s.number));
    }
    // findData gives -1 when the starting subject is not among the items.
    m_laneBox->setCurrentIndex(m_laneBox->findData(int(m_subject.kind) * 1000 + m_subject.number));
    connect(m_laneBox, &QComboBox::currentIndexChanged, this, [this](int index) {
        const int data = m_laneBox->itemData(index).toInt();
        // Unpacks the item's data back into kind (quotient) and number (remainder).
        m_subject = LaneSubject{static_cast<LaneSubject::Kind>(data / 1000),
                                static_cast<uint8_t>(data % 1000)};
        m_canvas->update();
    });
    bar->addWidget(m_laneBox);
}

// --- State ------------------------------------------------------------------------

CRollLayout CPianoRollWnd::GetLayout() const {
    CEnvironment& env = m_context.env;
    CRollLayout::Metrics metrics;
    // Metrics follow the font, never dividing by or multiplying with zero. Example: with a
    // character 8 wide and 16 high, the keyboard is max(56, 88) = 88 pixels, the ruler 2 * 18 = 36
    // and the lane max(64, 64) = 64.
    const int w = std::max(1, env.GetCharWidth());
    const int h = std::max(1, env.GetCharHeight());
    // Room for "ベロシティ" beside the lane (five full-width characters).
    metrics.keyboardWidth = std::max(56, 10 * w + 8);
    metrics.rulerHeight = 2 * (h + 2);
    metrics.laneHeight = std::max(64, 4 * h);
    // A new layout is built from the current zoom, scroll and lane state each time, so it never
    // holds stale values.
    return CRollLayout(m_canvas->width(), m_canvas->height(), metrics, m_pixelsPerTick, m_keyHeight,
                       m_leftTick, m_topPixel, m_showLanes);
}

QWidget* CPianoRollWnd::GetCanvas() const {
    return m_canvas;
}

std::span<const CMidiEvent> CPianoRollWnd::Events() const {
    // Empty when the track is not loaded, so callers simply loop over nothing.
    return m_guard.IsLoaded() ? TrackEvents(*m_guard) : std::span<const CMidiEvent>();
}

uint8_t CPianoRollWnd::TrackChannel() const {
    return m_guard.IsLoaded() ? m_guard->GetChannel() : 0;
}

bool CPianoRollWnd::IsSelected(std::size_t index) const {
    // Relies on m_selection being sorted, which SetSelection keeps.
    return std::binary_search(m_selection.begin(), m_selection.end(), index);
}

void CPianoRollWnd::SetSelection(std::vector<std::size_t> selection) {
    // The stored selection is sorted, free of duplicates, and holds only indices of note events
    // within the track. Example with ten events: {5, 2, 5, 99} becomes {2, 5}, if both of those
    // are notes.
    std::sort(selection.begin(), selection.end());
    selection.erase(std::unique(selection.begin(), selection.end()), selection.end());
    const auto events = Events();
    std::erase_if(selection, [&](std::size_t i) {
        return i >= events.size() || !RollNotes::IsNote(events[i]);
    });
    m_selection = std::move(selection);
    // Commands that need a selection re-check their enabled state.
    m_context.router.ScheduleUpdate();
    m_canvas->update();
}

void CPianoRollWnd::SetTool(Tool tool) {
    m_tool = tool;
    m_context.router.ScheduleUpdate();
}

int CPianoRollWnd::GetSnapChoice() const {
    // Reads the box, which always matches the shared choice because every change is written back.
    return m_snapBox->currentIndex();
}

void CPianoRollWnd::SetSnapChoice(int choice) {
    // Setting the box fires currentIndexChanged, which stores the choice and repaints.
    m_snapBox->setCurrentIndex(std::clamp(choice, 0, RollSnap::OffChoice()));
}

uint32_t CPianoRollWnd::GetGridTicks() const {
    return RollSnap::GridTicks(GetSnapChoice(), GetDocument().GetSong().GetTicksPerQuarter());
}

void CPianoRollWnd::SetLaneSubject(const LaneSubject& subject) {
    const int index = m_laneBox->findData(int(subject.kind) * 1000 + subject.number);
    if (index >= 0)
        m_laneBox->setCurrentIndex(index);
}

void CPianoRollWnd::SetZoom(double pixelsPerTick, int keyHeight) {
    // Both zooms are clamped to their bounds before the bars are recomputed.
    m_pixelsPerTick = std::clamp(pixelsPerTick, kMinPixelsPerTick, kMaxPixelsPerTick);
    m_keyHeight = std::clamp(keyHeight, CRollLayout::kMinKeyHeight, CRollLayout::kMaxKeyHeight);
    UpdateScrollBars();
}

void CPianoRollWnd::ScrollTo(double leftTick, int topPixel) {
    // The left edge is only kept at or above 0. UpdateScrollBars widens the range to include it.
    m_leftTick = std::max(0.0, leftTick);
    m_topPixel = std::clamp(topPixel, 0, GetLayout().MaxTopPixel());
    UpdateScrollBars();
}

void CPianoRollWnd::SetCursor(uint32_t tick, int key) {
    m_cursorTick = tick;
    // The tick is taken as given; the key is held within 0 to 127.
    m_cursorKey = std::clamp(key, 0, 127);
    KeepCursorInView();
    m_canvas->update();
}

void CPianoRollWnd::SetShowOthers(bool show) {
    m_showOthers = show;
    // The other tracks' notes are read only when the view is turned on. Turning it off keeps the
    // old list.
    if (show)
        ReloadOthers();
    m_canvas->update();
    m_context.router.ScheduleUpdate();
}

QString CPianoRollWnd::GetStatusText() const {
    return m_status->text();
}

void CPianoRollWnd::Say(const QString& text) {
    m_status->setText(text);
}

void CPianoRollWnd::SayRefusal(RollEdits::Refusal refusal) {
    // kNothing and kNone show nothing here. Callers that want a message for kNothing check for it
    // first.
    switch (refusal) {
    case RollEdits::Refusal::kOverlap:
        Say(tr("同じ高さの音符が鳴っている所には置けません（同じ時刻に始まる音符も置けません）"));
        break;
    case RollEdits::Refusal::kOutOfRange:
        Say(tr("曲の範囲（時間 0〜4294967295、ノート番号 0〜127）を超えるため、できません"));
        break;
    case RollEdits::Refusal::kNothing:
    case RollEdits::Refusal::kNone:
        break;
    }
}

// --- Document -----------------------------------------------------------------------

bool CPianoRollWnd::OnSettingsChanged(int flags) {
    // The base class runs first. Only a song change goes on from here.
    const bool done = CChildWindow::OnSettingsChanged(flags);
    if ((flags & CZAVDoc::kSongChanged) == 0)
        return done;
    CSong& song = GetDocument().GetSong();
    const int index = song.GetTrackIndex(GetTrack());
    // Tracks inserted, moved or deleted before this one renumber it.
    setWindowTitle(Caption(index, QString::fromStdString(TextCodec::Decode(
                                      song.GetTextEncoding(), GetTrack()->GetName()))));
    // An unloaded track only gets its title renewed.
    if (!m_guard.IsLoaded())
        return done;
    // Indices of another window's edit are not ours to map: the selection
    // goes, a gesture under way is dropped.
    m_selection.clear();
    m_drag = Drag::kNone;
    // The track may have changed under this window, so the longest note is recomputed and the
    // other tracks' notes marked stale.
    TrackChanged();
    m_othersStale = true;
    if (m_showOthers)
        ReloadOthers();
    m_guard->SetChanged();
    UpdateScrollBars();
    m_context.router.ScheduleUpdate();
    // Reports the change as handled, whatever the base class returned.
    return true;
}

void CPianoRollWnd::RecalcLayout() {
    UpdateScrollBars();
}

void CPianoRollWnd::TrackChanged() {
    // The longest note lets painting and hit tests look back from the first visible tick for notes
    // that began earlier and still sound.
    m_maxLength = RollNotes::MaxLength(Events());
    m_canvas->update();
}

void CPianoRollWnd::ReloadOthers() {
    // Copies the notes of every other loaded track, each with index 0, since they are never edited
    // here.
    m_others.clear();
    m_othersMaxLength = 0;
    CSong& song = GetDocument().GetSong();
    for (std::size_t t = 0; t < song.GetTrackCount(); ++t) {
        CTrack* track = song.GetTrack(t);
        if (!track || track == GetTrack())
            continue;
        CTrackGuard guard(track);
        if (!guard.IsLoaded())
            continue;
        for (const CMidiEvent& e : TrackEvents(*track))
            if (RollNotes::IsNote(e)) {
                m_others.push_back({0, e.time, e.value, e.data1, e.data2});
                // The longest of them sets how far back PaintNotes looks from the first visible
                // tick.
                m_othersMaxLength = std::max(m_othersMaxLength, e.value);
            }
    }
    // Sorted by start for the binary search in PaintNotes. stable_sort keeps track order among
    // equal starts.
    std::stable_sort(
        m_others.begin(), m_others.end(),
        [](const RollNotes::Note& a, const RollNotes::Note& b) { return a.start < b.start; });
    m_othersStale = false;
}

bool CPianoRollWnd::Commit(const RollEdits::Result& result, const QString& name,
                           bool selectWritten) {
    // A refused result shows its reason and changes nothing.
    if (!result.Ok()) {
        SayRefusal(result.refusal);
        return false;
    }
    const QByteArray utf8 = name.toUtf8();
    // Events [first, first + count) are replaced by the result's events, through the document,
    // with this window as the source and the action's name in UTF-8.
    GetDocument().ReplaceRange(*m_guard, result.first, result.count, result.events, std::nullopt,
                               this, utf8.constData());
    // With selectWritten, the written notes become the selection. Otherwise the old selection is
    // mapped to its new indices.
    m_selection = selectWritten ? result.written : result.Remap(m_selection);
    TrackChanged();
    if (result.shortened > 0)
        Say(tr("同じ高さの次の音符に重なるため、%n 個の音符を短くしました", nullptr,
               result.shortened));
    else
        Say(QString());
    // The other tracks' notes are read again at the next paint that shows them.
    m_othersStale = true;
    UpdateScrollBars();
    m_context.router.ScheduleUpdate();
    return true;
}

// --- Scrolling and zoom ---------------------------------------------------------------

uint32_t CPianoRollWnd::SongExtent() const {
    // The extent is the latest end time of any track, or this track's last event time plus its
    // longest note, whichever is later, plus two measures to write on. Example at 480 ticks a
    // quarter in 4/4, ending at tick 10000: 10000 + 2 * 1920 = 13840. The sum is clamped to the
    // 32-bit tick range.
    const CSong& song = GetDocument().GetSong();
    uint64_t end = 0;
    for (std::size_t t = 0; t < song.GetTrackCount(); ++t)
        if (const CTrack* track = song.GetTrack(t))
            end = std::max<uint64_t>(end, track->GetEndTime());
    const auto events = Events();
    if (!events.empty())
        end = std::max<uint64_t>(end, uint64_t{events.back().time} + m_maxLength);
    // Room to write on past the end: two measures.
    end +=
        2 *
        song.GetTimeSigMap().MeasureLength(song.GetTimeSigMap().GetEntryAtTick(
            static_cast<uint32_t>(std::min<uint64_t>(end, std::numeric_limits<uint32_t>::max()))));
    return static_cast<uint32_t>(std::min<uint64_t>(end, std::numeric_limits<uint32_t>::max()));
}

// Example: at 0.01 pixels per tick a unit is max(1, 100, extent / 1e9) = 100 ticks. The last term
// keeps the bar's range at or below 1e9, inside an int, even for a four-billion-tick song.
double CPianoRollWnd::TicksPerScrollUnit() const {
    // A scroll bar holds an int: long songs scroll in steps of several ticks.
    return std::max({1.0, 1.0 / m_pixelsPerTick, double(SongExtent()) / 1e9});
}

void CPianoRollWnd::UpdateScrollBars() {
    // The canvas exists before the bars do, and its resize can arrive first.
    if (!m_hBar || !m_canvas)
        return;
    const CRollLayout layout = GetLayout();
    const double unit = TicksPerScrollUnit();
    const double visible = layout.Grid().Width() / m_pixelsPerTick;
    // The range reaches at least the current left edge plus one screen, so a view scrolled past
    // the song's end stays where it is.
    const double extent = std::max<double>(SongExtent(), m_leftTick + visible);
    // Keeps the value handlers from writing rounded unit values back into m_leftTick while the
    // bars are set.
    m_settingBars = true;
    m_hBar->setRange(0, static_cast<int>(std::max(0.0, (extent - visible) / unit)));
    m_hBar->setPageStep(std::max(1, static_cast<int>(visible / unit)));
    m_hBar->setSingleStep(std::max(1, static_cast<int>(visible / unit / 16)));
    // m_leftTick is divided by the unit here and multiplied back in OnHorizontalScroll, so
    // scrolling by bar moves in whole units.
    m_hBar->setValue(static_cast<int>(m_leftTick / unit));
    // A changed key height or canvas height can leave the old top beyond the new maximum.
    m_topPixel = std::clamp(m_topPixel, 0, layout.MaxTopPixel());
    m_vBar->setRange(0, layout.MaxTopPixel());
    m_vBar->setPageStep(std::max(1, layout.Grid().Height()));
    m_vBar->setSingleStep(m_keyHeight);
    m_vBar->setValue(m_topPixel);
    m_settingBars = false;
    m_canvas->update();
}

void CPianoRollWnd::OnHorizontalScroll(int value) {
    if (m_settingBars)
        return;
    // The left edge moves in whole scroll units. With a unit of 100 ticks, value 37 gives tick
    // 3700.
    m_leftTick = value * TicksPerScrollUnit();
    m_canvas->update();
}

void CPianoRollWnd::OnVerticalScroll(int value) {
    if (m_settingBars)
        return;
    m_topPixel = value;
    m_canvas->update();
}

void CPianoRollWnd::ZoomHorizontal(double factor, int anchorX) {
    const CRollLayout before = GetLayout();
    // The tick under anchorX stays under it. Example: grid left 88, anchorX 488 and 0.1 pixels per
    // tick give 4000 with left 0. At factor 1.25 (0.125 per tick), left becomes 4000 - 400 / 0.125
    // = 800.
    const double anchorTick = m_leftTick + (anchorX - before.Grid().left) / m_pixelsPerTick;
    m_pixelsPerTick = std::clamp(m_pixelsPerTick * factor, kMinPixelsPerTick, kMaxPixelsPerTick);
    m_leftTick = std::max(0.0, anchorTick - (anchorX - before.Grid().left) / m_pixelsPerTick);
    UpdateScrollBars();
}

void CPianoRollWnd::ZoomVertical(int step) {
    const CRollLayout before = GetLayout();
    // The key at the grid's middle stays there.
    const int middle = before.Grid().top + before.Grid().Height() / 2;
    // The key is read from the old layout, before the key height changes.
    const int key = before.YToKey(middle);
    m_keyHeight =
        std::clamp(m_keyHeight + step, CRollLayout::kMinKeyHeight, CRollLayout::kMaxKeyHeight);
    // Example: key 60 in the middle, height going from 12 to 14, grid 400 high: top = 67 * 14 -
    // 200 + 7 = 745. The half key height centres the key's row rather than its top edge.
    m_topPixel = (127 - key) * m_keyHeight - before.Grid().Height() / 2 + m_keyHeight / 2;
    UpdateScrollBars();
}

void CPianoRollWnd::ZoomToSong() {
    const CRollLayout layout = GetLayout();
    // Leaves eight pixels to spare, so the song's end is not on the very edge.
    const double width = std::max(1, layout.Grid().Width() - 8);
    m_pixelsPerTick = std::clamp(width / std::max<uint32_t>(1, SongExtent()), kMinPixelsPerTick,
                                 kMaxPixelsPerTick);
    m_leftTick = 0;
    UpdateScrollBars();
}

void CPianoRollWnd::GoToMeasure(int32_t measure) {
    // Both the left edge and the keyboard cursor go to the measure's first tick.
    const uint32_t tick = GetDocument().GetSong().GetTimeSigMap().MeasureToTick(measure);
    m_leftTick = tick;
    m_cursorTick = tick;
    UpdateScrollBars();
}

void CPianoRollWnd::ScrollToTick(uint32_t tick) {
    const CRollLayout layout = GetLayout();
    const double visible = layout.Grid().Width() / m_pixelsPerTick;
    // Scrolls only when the tick is left of the view or in its last 5 percent, and then puts it 5
    // percent in from the left. Example with 10000 ticks visible and left 0: tick 9600 is past
    // 9500, so left becomes 9100.
    if (tick < m_leftTick || tick >= m_leftTick + visible * 0.95) {
        m_leftTick = std::max(0.0, tick - visible * 0.05);
        UpdateScrollBars();
    }
}

void CPianoRollWnd::KeepCursorInView() {
    // Scrolls horizontally first, then vertically by just enough to show the cursor key's whole
    // row.
    ScrollToTick(m_cursorTick);
    const CRollLayout layout = GetLayout();
    const int top = layout.KeyTop(m_cursorKey);
    if (top < layout.Grid().top)
        m_topPixel -= layout.Grid().top - top;
    else if (top + m_keyHeight > layout.Grid().bottom)
        m_topPixel += top + m_keyHeight - layout.Grid().bottom;
    UpdateScrollBars();
}

void CPianoRollWnd::SetPlayPosition(uint32_t tick) {
    // Positions repeat while playing, and an unchanged one costs nothing.
    if (m_playTick == tick)
        return;
    m_playTick = tick;
    const double left = m_leftTick;
    // Following scrolls only as ScrollToTick decides.
    if (m_follow)
        ScrollToTick(tick);
    if (m_leftTick == left) // a scroll repaints everything anyway
        RepaintMarker();
}

void CPianoRollWnd::PlaybackEnded() {
    // The ruler shows the song marker again once the play position is dropped.
    if (!m_playTick)
        return;
    m_playTick.reset();
    RepaintMarker();
}

void CPianoRollWnd::MarkerMoved() {
    // During playback the ruler shows the player's position instead.
    if (!m_playTick)
        RepaintMarker();
}

void CPianoRollWnd::RepaintMarker() {
    // Only the strips under the old and the new marker (line and flag): a
    // position arrives many times a second while playing.
    const CRollLayout layout = GetLayout();
    // The old position is the one drawn at the last paint, and -1 means none. Each strip is 13
    // pixels from x - 6, wide enough for the flag, which spans x - 5 to x + 6.
    for (const int64_t tick : {m_paintedMarker, MarkerTick()})
        if (tick >= 0)
            m_canvas->update(ToInt(layout.TickToX(static_cast<uint64_t>(tick))) - 6, 0, 13,
                             layout.Height());
}

int64_t CPianoRollWnd::MarkerTick() const {
    // The play position wins over the song marker. The marker comes as a measure and is turned
    // into that measure's first tick; -1 means neither is known.
    if (m_playTick)
        return *m_playTick;
    if (!m_shared.getMarker)
        return -1;
    return GetDocument().GetSong().GetTimeSigMap().MeasureToTick(m_shared.getMarker());
}

// --- Painting -------------------------------------------------------------------------

void CPianoRollWnd::PaintAll(QPainter& painter) {
    // Paints everything regardless of any clip, as when the window is printed or captured.
    Paint(painter, m_canvas->rect());
}

void CPianoRollWnd::Paint(QPainter& p, const QRect& clip) {
    const CRollLayout layout = GetLayout();
    // The canvas is opaque, so the whole clip is filled first. Each region is then painted only
    // when it meets the clip.
    p.setClipRect(clip);
    p.fillRect(clip, GetSysColor(SysColor::ButtonFace));
    const auto meets = [&clip](const RollRect& r) {
        return clip.intersects(QRect(r.left, r.top, r.Width(), r.Height()));
    };
    if (meets(layout.Grid())) {
        PaintGrid(p, layout);
        PaintNotes(p, layout);
    }
    if (meets(layout.VelocityLane()) || meets(layout.VelocityLabel()))
        PaintVelocityLane(p, layout);
    if (meets(layout.ControlLane()) || meets(layout.ControlLabel()))
        PaintControlLane(p, layout);
    if (meets(layout.Ruler()))
        PaintRuler(p, layout);
    if (meets(layout.Keyboard()))
        PaintKeyboard(p, layout);
    // The marker comes last, so its line lies over all regions.
    PaintMarker(p, layout);
}

void CPianoRollWnd::PaintKeyboard(QPainter& p, const CRollLayout& layout) {
    const RollRect kb = layout.Keyboard();
    p.save();
    p.setClipRect(QRect(kb.left, kb.top, kb.Width(), kb.Height()), Qt::IntersectClip);
    const QColor white = QColor(Qt::white);
    const QColor black = GetSysColor(SysColor::ButtonText);
    const QColor line = GetSysColor(SysColor::ButtonShadow);
    const QColor held = m_context.env.GetColor(CEnvironment::kRollSelected);
    p.fillRect(kb.left, kb.top, kb.Width(), kb.Height(), white);
    p.setFont(m_context.env.GetFont());
    const int blackWidth = kb.Width() * 3 / 5;
    // Keys run from the bottom row of the keyboard to the top row, clipped to the visible rows.
    const int first = layout.YToKey(kb.bottom - 1);
    const int last = layout.YToKey(kb.top);
    for (int key = first; key <= last; ++key) {
        const int top = layout.KeyTop(key);
        const int h = layout.KeyHeight();
        // Black keys are three fifths of the keyboard's width. The held key is drawn in the
        // selection colour.
        if (IsBlackKey(key)) {
            p.fillRect(kb.left, top, blackWidth, h, key == m_heldKey ? held : black);
        } else {
            if (key == m_heldKey)
                p.fillRect(kb.left, top, kb.Width(), h, held);
            // A line under B and E, where two white keys meet.
            if (key % 12 == 0 || key % 12 == 5)
                p.fillRect(kb.left, top + h - 1, kb.Width(), 1, line);
        }
        // Each C is labelled with its octave: key 60 gives "C4", key 0 "C-1". Keys shorter than 8
        // pixels get no label.
        if (key % 12 == 0 && h >= 8) {
            p.setPen(black);
            p.drawText(QRect(kb.left + blackWidth, top, kb.Width() - blackWidth - 3, h),
                       Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("C%1").arg(key / 12 - 1));
        }
    }
    p.fillRect(kb.right - 1, kb.top, 1, kb.Height(), line);
    p.restore();
}

void CPianoRollWnd::PaintRuler(QPainter& p, const CRollLayout& layout) {
    const RollRect r = layout.Ruler();
    const CSong& song = GetDocument().GetSong();
    const CTimeSigMap& map = song.GetTimeSigMap();
    p.save();
    p.setClipRect(QRect(r.left, r.top, r.Width(), r.Height()), Qt::IntersectClip);
    p.fillRect(r.left, r.top, r.Width(), r.Height(), GetSysColor(SysColor::ButtonFace));
    p.setFont(m_context.env.GetFont());
    const QColor text = GetSysColor(SysColor::ButtonText);
    const QColor shadow = GetSysColor(SysColor::ButtonShadow);
    const int half = r.Height() / 2;
    // The width of "0000" is the room kept after each measure number, so neighbouring numbers
    // never overlap.
    const int fm = QFontMetrics(p.font()).horizontalAdvance(QStringLiteral("0000"));
    // Ruler lines use no snap step (0), so only bar and beat lines come back.
    const auto lines = RollSnap::Lines(map, layout.FirstVisibleTick(), layout.LastVisibleTick(), 0,
                                       m_pixelsPerTick, 6);
    int lastLabel = std::numeric_limits<int>::min();
    for (const RollSnap::Line& l : lines) {
        const int x = ToInt(layout.TickToX(l.tick));
        // Bars get a full lower-half line and a number. Beats get a short tick at the bottom.
        if (l.kind == RollSnap::Line::kBar) {
            p.fillRect(x, r.top + half, 1, r.Height() - half, text);
            // A number is skipped when it would start inside the room kept by the previous one.
            if (x >= lastLabel) {
                p.setPen(text);
                p.drawText(QRect(x + 3, r.top + half, 1000, r.Height() - half),
                           Qt::AlignLeft | Qt::AlignVCenter, QString::number(l.measure));
                lastLabel = x + fm + 6;
            }
        } else {
            p.fillRect(x, r.bottom - half / 2, 1, half / 2, shadow);
        }
    }
    // Time signature changes in the upper half, each where it starts.
    int lastSig = std::numeric_limits<int>::min();
    // Entries are in tick order, so the first one right of the ruler ends the loop.
    for (const TimeSigEntry& e : map.GetEntries()) {
        const int64_t x = layout.TickToX(e.tick);
        if (x > r.right)
            break;
        const QString label = QStringLiteral("%1/%2")
                                  .arg(e.numerator)
                                  .arg(1 << std::min<int>(e.denominatorPower, 30));
        const int width = QFontMetrics(p.font()).horizontalAdvance(label) + 6;
        // A signature scrolled off still shows at the left edge.
        const int at = std::max(ToInt(x), r.left);
        if (at + width < r.left)
            continue;
        // A label that would overlap the previous one is skipped.
        if (at < lastSig)
            continue;
        p.setPen(text);
        p.drawText(QRect(at + 3, r.top, width, half), Qt::AlignLeft | Qt::AlignVCenter, label);
        lastSig = at + width;
    }
    p.fillRect(r.left, r.bottom - 1, r.Width(), 1, shadow);
    p.restore();
}

void CPianoRollWnd::PaintGrid(QPainter& p, const CRollLayout& layout) {
    const RollRect g = layout.Grid();
    p.save();
    p.setClipRect(QRect(g.left, g.top, g.Width(), g.Height()), Qt::IntersectClip);
    const QColor base = GetSysColor(SysColor::Window);
    const QColor face = GetSysColor(SysColor::ButtonFace);
    const QColor shadow = GetSysColor(SysColor::ButtonShadow);
    const QColor dark = GetSysColor(SysColor::ButtonText);
    p.fillRect(g.left, g.top, g.Width(), g.Height(), base);
    // Black-key rows are shaded 55 percent of the way toward the face colour. Each C row gets a
    // line along its bottom edge.
    const QColor blackRow = Mix(base, face, 0.55);
    const int first = layout.YToKey(g.bottom - 1);
    const int last = layout.YToKey(g.top);
    for (int key = first; key <= last; ++key) {
        const int top = layout.KeyTop(key);
        if (IsBlackKey(key))
            p.fillRect(g.left, top, g.Width(), layout.KeyHeight(), blackRow);
        if (key % 12 == 0)
            p.fillRect(g.left, top + layout.KeyHeight() - 1, g.Width(), 1, Mix(base, shadow, 0.6));
    }
    // Grid lines include the snap step. Bars are drawn darkest, then beats, then snap lines.
    const auto lines =
        RollSnap::Lines(GetDocument().GetSong().GetTimeSigMap(), layout.FirstVisibleTick(),
                        layout.LastVisibleTick(), GetGridTicks(), m_pixelsPerTick, 5);
    const QColor barColor = Mix(base, dark, 0.55);
    const QColor beatColor = Mix(base, shadow, 0.75);
    const QColor snapColor = Mix(base, shadow, 0.35);
    for (const RollSnap::Line& l : lines) {
        const int x = ToInt(layout.TickToX(l.tick));
        const QColor& c = l.kind == RollSnap::Line::kBar    ? barColor
                          : l.kind == RollSnap::Line::kBeat ? beatColor
                                                            : snapColor;
        p.fillRect(x, g.top, 1, g.Height(), c);
    }
    // The keyboard cursor: a frame of one grid step at the cursor.
    const uint32_t grid = std::max<uint32_t>(1, GetGridTicks());
    const int cx = ToInt(layout.TickToX(m_cursorTick));
    const int cw = std::max(3, ToInt(layout.TickToX(uint64_t{m_cursorTick} + grid)) - cx);
    p.setPen(QPen(GetSysColor(SysColor::Highlight), 1, Qt::DashLine));
    p.setBrush(Qt::NoBrush);
    p.drawRect(cx, layout.KeyTop(m_cursorKey), cw - 1, layout.KeyHeight() - 1);
    p.restore();
}

void CPianoRollWnd::PaintNotes(QPainter& p, const CRollLayout& layout) {
    const RollRect g = layout.Grid();
    p.save();
    p.setClipRect(QRect(g.left, g.top, g.Width(), g.Height()), Qt::IntersectClip);
    const uint32_t from = layout.FirstVisibleTick();
    const uint32_t to = layout.LastVisibleTick();
    const QColor base = GetSysColor(SysColor::Window);
    const int firstKey = layout.YToKey(g.bottom - 1);
    const int lastKey = layout.YToKey(g.top);
    const auto inKeys = [&](int key) { return key >= firstKey && key <= lastKey; };

    if (m_showOthers) {
        // Stale notes of other tracks are read again only when they are about to be shown.
        if (m_othersStale)
            ReloadOthers();
        const QColor faint = Mix(base, GetSysColor(SysColor::GrayText), 0.35);
        const QColor faintEdge = Mix(base, GetSysColor(SysColor::GrayText), 0.6);
        std::vector<RollNotes::Note> others;
        // Notes are sorted by start, so the search starts at the first one that can still sound at
        // from. Example: from 1000, longest note 480, search from start 520. The loop stops at the
        // first start at or after to.
        const uint32_t back = from > m_othersMaxLength ? from - m_othersMaxLength : 0;
        auto it = std::partition_point(m_others.begin(), m_others.end(),
                                       [back](const RollNotes::Note& n) { return n.start < back; });
        for (; it != m_others.end() && it->start < to; ++it) {
            if (it->End() <= from || !inKeys(it->key))
                continue;
            const RollRect r = layout.NoteRect(*it);
            p.fillRect(r.left, r.top + 1, r.Width(), r.Height() - 2, faint);
            p.fillRect(r.left, r.top + 1, 1, r.Height() - 2, faintEdge);
        }
    }

    const auto events = Events();
    // m_visible is refreshed on each paint, and MousePress, EraseAt and the lanes hit-test against
    // it.
    RollNotes::Collect(events, from, to, m_maxLength, m_visible);
    const QColor noteColor = m_context.env.GetColor(CEnvironment::kRollNote);
    const QColor selectedColor = m_context.env.GetColor(CEnvironment::kRollSelected);
    // During these three drags, the selection is shown twice: faint where it is and solid where it
    // would go.
    const bool moving =
        m_drag == Drag::kMove || m_drag == Drag::kResizeStart || m_drag == Drag::kResizeEnd;
    const auto drawBar = [&](const RollRect& r, const QColor& fill) {
        if (r.right < g.left || r.left > g.right)
            return;
        const int h = r.Height();
        const int inset = h >= 6 ? 1 : 0;
        p.fillRect(r.left, r.top + inset, r.Width(), h - 2 * inset, fill);
        if (h >= 5 && r.Width() >= 3) {
            const QColor edge = RollColors::NoteEdge(fill);
            p.fillRect(r.left, r.top + inset, r.Width(), 1, edge);
            p.fillRect(r.left, r.bottom - inset - 1, r.Width(), 1, edge);
            p.fillRect(r.left, r.top + inset, 1, h - 2 * inset, edge);
            p.fillRect(r.right - 1, r.top + inset, 1, h - 2 * inset, edge);
        }
    };
    // With more visible notes than grid columns, and no drag preview to show, the dense painter
    // takes over.
    if (m_visible.size() > static_cast<std::size_t>(std::max(0, g.Width())) && !moving) {
        PaintDenseNotes(p, layout);
        p.restore();
        return;
    }
    for (const RollNotes::Note& n : m_visible) {
        if (!inKeys(n.key))
            continue;
        const bool selected = IsSelected(n.index);
        // Notes already in the eraser's stroke vanish from view until the release commits their
        // deletion.
        if (m_drag == Drag::kErase &&
            std::find(m_eraseStroke.begin(), m_eraseStroke.end(), n.index) != m_eraseStroke.end())
            continue;
        // A copy drag leaves the originals drawn normally, since they stay.
        if (selected && moving && !(m_drag == Drag::kMove && m_dragCopy)) {
            // Where it was, faintly, while it is dragged.
            drawBar(layout.NoteRect(n), Mix(base, noteColor, 0.2));
            continue;
        }
        drawBar(layout.NoteRect(n),
                selected ? selectedColor : RollColors::NoteFill(noteColor, base, n.velocity));
    }
    // Previews are rebuilt from the selection and the drag offsets, not from m_visible, so notes
    // dragged in from off-screen show too.
    if (moving) {
        // The dragged notes where they would go.
        for (std::size_t i : m_selection) {
            if (i >= events.size())
                continue;
            const CMidiEvent& e = events[i];
            RollNotes::Note n{i, e.time, e.value, e.data1, e.data2};
            if (m_drag == Drag::kMove) {
                // Example for a start drag of -240 on a note at 960, 480 long: start 720, length
                // 720. Every length is kept at least 1.
                n.start = static_cast<uint32_t>(int64_t{n.start} + m_dragTicks);
                n.key = static_cast<uint8_t>(n.key + m_dragKeys);
            } else if (m_drag == Drag::kResizeStart) {
                n.start = static_cast<uint32_t>(int64_t{n.start} + m_dragTicks);
                n.length =
                    static_cast<uint32_t>(std::max<int64_t>(1, int64_t{n.length} - m_dragTicks));
            } else {
                n.length =
                    static_cast<uint32_t>(std::max<int64_t>(1, int64_t{n.length} + m_dragTicks));
            }
            if (n.start >= to || n.End() <= from || !inKeys(n.key))
                continue;
            drawBar(layout.NoteRect(n), selectedColor);
        }
    }
    // The pencil preview runs from the press tick to the current end, in the last used velocity.
    if (m_drag == Drag::kPencil) {
        RollNotes::Note n{0, m_pressTick, m_pencilEnd - m_pressTick,
                          static_cast<uint8_t>(m_pressKey),
                          static_cast<uint8_t>(m_shared.lastVelocity)};
        drawBar(layout.NoteRect(n), selectedColor);
    }
    if (m_drag == Drag::kRubber) {
        p.setPen(QPen(GetSysColor(SysColor::Highlight), 1, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(m_rubber.normalized().adjusted(0, 0, -1, -1));
    }
    p.restore();
}

void CPianoRollWnd::PaintDenseNotes(QPainter& p, const CRollLayout& layout) {
    // More notes than pixel columns (a long stretch zoomed out): each column
    // of each key is drawn once, in the colour of its loudest note, so the
    // cost follows the window's size rather than the notes'.
    const RollRect g = layout.Grid();
    const int width = g.Width();
    const int firstKey = layout.YToKey(g.bottom - 1);
    const int lastKey = layout.YToKey(g.top);
    const int keys = lastKey - firstKey + 1;
    // One byte per visible key and grid column, holding the loudest velocity there. A selected
    // note writes 0x80 | 127, which beats any velocity.
    m_cells.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(keys), 0);
    constexpr uint8_t kSelected = 0x80;
    for (const RollNotes::Note& n : m_visible) {
        if (n.key < firstKey || n.key > lastKey)
            continue;
        // x0 stays within the grid and x1 is at least x0 + 1, so even a note thinner than a pixel
        // fills one column.
        const int64_t x0 = std::clamp<int64_t>(layout.TickToX(n.start) - g.left, 0, width - 1);
        const int64_t x1 = std::clamp<int64_t>(layout.TickToX(n.End()) - g.left, x0 + 1, width);
        const uint8_t value =
            IsSelected(n.index) ? uint8_t(kSelected | 127) : std::max<uint8_t>(1, n.velocity);
        uint8_t* row = &m_cells[static_cast<std::size_t>(n.key - firstKey) * width];
        for (int64_t x = x0; x < x1; ++x)
            row[x] = std::max(row[x], value);
    }
    const QColor base = GetSysColor(SysColor::Window);
    const QColor noteColor = m_context.env.GetColor(CEnvironment::kRollNote);
    const QColor selectedColor = m_context.env.GetColor(CEnvironment::kRollSelected);
    // Eight shades are plenty at a pixel a note.
    QColor shades[9];
    for (int i = 0; i < 8; ++i)
        shades[i + 1] = RollColors::NoteFill(noteColor, base, i * 16 + 15);
    // Bucket 0 is empty, 1 to 8 are velocity sixteenths and 9 is selected. Example: velocity 100
    // gives 1 + 99 / 16 = 7, drawn in the shade for velocity 111.
    const auto bucket = [](uint8_t v) {
        return v == 0 ? 0 : (v & kSelected) ? 9 : 1 + (v - 1) / 16;
    };
    const int h = layout.KeyHeight();
    const int inset = h >= 6 ? 1 : 0;
    for (int k = 0; k < keys; ++k) {
        const uint8_t* row = &m_cells[static_cast<std::size_t>(k) * width];
        const int top = layout.KeyTop(firstKey + k);
        // Neighbouring columns in the same bucket are drawn as one rectangle, so a long note costs
        // a single fill.
        for (int x = 0; x < width;) {
            const int b = bucket(row[x]);
            int end = x + 1;
            while (end < width && bucket(row[end]) == b)
                ++end;
            if (b != 0)
                p.fillRect(g.left + x, top + inset, end - x, h - 2 * inset,
                           b == 9 ? selectedColor : shades[b]);
            x = end;
        }
    }
}

void CPianoRollWnd::PaintVelocityLane(QPainter& p, const CRollLayout& layout) {
    const RollRect lane = layout.VelocityLane();
    const RollRect label = layout.VelocityLabel();
    // A lane with no height is not drawn.
    if (lane.Height() <= 0)
        return;
    p.save();
    p.fillRect(label.left, label.top, label.Width(), label.Height(),
               GetSysColor(SysColor::ButtonFace));
    p.setFont(m_context.env.GetFont());
    p.setPen(GetSysColor(SysColor::ButtonText));
    p.drawText(QRect(label.left + 2, label.top + 2, label.Width() - 4, label.Height() - 4),
               Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, tr("ベロシティ"));
    p.setClipRect(QRect(lane.left, lane.top, lane.Width(), lane.Height()), Qt::IntersectClip);
    const QColor base = GetSysColor(SysColor::Window);
    p.fillRect(lane.left, lane.top, lane.Width(), lane.Height(), base);
    const QColor guide = Mix(base, GetSysColor(SysColor::ButtonShadow), 0.35);
    // Guide lines at velocities 32, 64 and 96.
    for (int v : {32, 64, 96})
        p.fillRect(lane.left, CRollLayout::LaneY(lane, v, 0, 127), lane.Width(), 1, guide);
    const QColor laneColor = m_context.env.GetColor(CEnvironment::kRollLane);
    const QColor selectedColor = m_context.env.GetColor(CEnvironment::kRollSelected);
    // More notes than pixel columns: one bar per column, for the loudest note starting in it. A
    // column holding any selected note is drawn in the selection colour.
    if (m_visible.size() > static_cast<std::size_t>(std::max(0, lane.Width()))) {
        // One bar per pixel column: the loudest note starting there.
        std::vector<uint8_t> loudest(static_cast<std::size_t>(lane.Width()), 0);
        std::vector<bool> chosen(loudest.size(), false);
        for (const RollNotes::Note& n : m_visible) {
            const int64_t x = layout.TickToX(n.start) - lane.left;
            if (x < 0 || x >= lane.Width())
                continue;
            loudest[x] = std::max(loudest[x], n.velocity);
            if (IsSelected(n.index))
                chosen[x] = true;
        }
        for (int x = 0; x < lane.Width(); ++x) {
            if (loudest[x] == 0)
                continue;
            const int y = CRollLayout::LaneY(lane, loudest[x], 0, 127);
            p.fillRect(lane.left + x, y, 1, lane.bottom - y, chosen[x] ? selectedColor : laneColor);
        }
        p.restore();
        return;
    }
    for (const RollNotes::Note& n : m_visible) {
        // A note that began left of the view would draw its bar off the lane.
        if (n.start < layout.FirstVisibleTick())
            continue;
        // While the velocity lane is stroked, the stroke's values are shown in place of the stored
        // ones, kept within 1 to 127.
        int velocity = n.velocity;
        for (const auto& v : m_velocityStroke)
            if (v.index == n.index)
                velocity = std::clamp(v.velocity, 1, 127);
        const int x = ToInt(layout.TickToX(n.start));
        const int y = CRollLayout::LaneY(lane, velocity, 0, 127);
        const QColor& c = IsSelected(n.index) ? selectedColor : laneColor;
        // Three pixels wide, with a seven-pixel cap at the value.
        p.fillRect(x, y, 3, lane.bottom - y, c);
        p.fillRect(x, y, 7, 1, c);
    }
    p.restore();
}

void CPianoRollWnd::PaintControlLane(QPainter& p, const CRollLayout& layout) {
    const RollRect lane = layout.ControlLane();
    const RollRect label = layout.ControlLabel();
    if (lane.Height() <= 0)
        return;
    p.save();
    p.fillRect(label.left, label.top, label.Width(), label.Height(),
               GetSysColor(SysColor::ButtonFace));
    p.setFont(m_context.env.GetFont());
    p.setPen(GetSysColor(SysColor::ButtonText));
    p.drawText(QRect(label.left + 2, label.top + 2, label.Width() - 4, label.Height() - 4),
               Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, m_laneBox->currentText());
    p.setClipRect(QRect(lane.left, lane.top, lane.Width(), lane.Height()), Qt::IntersectClip);
    const QColor base = GetSysColor(SysColor::Window);
    p.fillRect(lane.left, lane.top, lane.Width(), lane.Height(), base);
    const int min = m_subject.MinValue();
    const int max = m_subject.MaxValue();
    // Values are filled from the subject's base value, so bend shows above and below its centre.
    const int baseY = CRollLayout::LaneY(lane, m_subject.BaseValue(), min, max);
    p.fillRect(lane.left, baseY, lane.Width(), 1,
               Mix(base, GetSysColor(SysColor::ButtonShadow), 0.5));
    const QColor laneColor = m_context.env.GetColor(CEnvironment::kRollLane);
    const QColor fill = Mix(base, laneColor, 0.3);
    std::vector<RollNotes::LanePoint> points;
    const uint32_t from = layout.FirstVisibleTick();
    const uint32_t to = layout.LastVisibleTick();
    // During a lane gesture, the points inside the gesture's span are swapped for the stroke,
    // showing the result before it is committed.
    if (m_drag == Drag::kLaneDraw || m_drag == Drag::kLaneLine || m_drag == Drag::kLaneErase) {
        // The stroke replaces what lies under it while it is drawn.
        RollNotes::CollectLane(Events(), m_subject, from, to, points);
        // A free stroke spans its first to its last point. A line or erase spans from the press to
        // the pointer's current tick.
        uint32_t a = m_laneStroke.empty() ? m_pressTick : m_laneStroke.front().tick;
        uint32_t b = m_laneStroke.empty() ? m_pressTick : m_laneStroke.back().tick;
        if (m_drag != Drag::kLaneDraw) {
            a = std::min(m_pressTick, GetLayout().XToTick(m_lastPos.x()));
            b = std::max(m_pressTick, GetLayout().XToTick(m_lastPos.x()));
        }
        std::erase_if(points,
                      [&](const RollNotes::LanePoint& pt) { return pt.tick >= a && pt.tick <= b; });
        for (const RollEdits::Point& pt : m_laneStroke)
            points.push_back({0, pt.tick, pt.value});
        std::stable_sort(points.begin(), points.end(),
                         [](const auto& x, const auto& y) { return x.tick < y.tick; });
        if (m_drag == Drag::kLaneErase) {
            const int x0 = ToInt(layout.TickToX(a));
            const int x1 = ToInt(layout.TickToX(b));
            p.fillRect(x0, lane.top, std::max(1, x1 - x0), lane.Height(),
                       Mix(base, GetSysColor(SysColor::Highlight), 0.25));
        }
    } else {
        RollNotes::CollectLane(Events(), m_subject, from, to, points);
    }
    // More points than columns: each column shows its value range in the lane colour, over a fill
    // from the baseline to the last value. Columns without points keep the value held from the
    // left.
    if (points.size() > static_cast<std::size_t>(std::max(0, lane.Width()))) {
        // Per pixel column: the span of the values there, and the last one
        // held on to the next column.
        struct Column {
            int low = INT_MAX;
            int high = INT_MIN;
            int last = 0;
        };
        std::vector<Column> columns(static_cast<std::size_t>(lane.Width()));
        // The first point's value is held until a column has its own.
        int held = points.front().value;
        for (const auto& pt : points) {
            const int64_t x =
                std::clamp<int64_t>(layout.TickToX(pt.tick) - lane.left, 0, lane.Width() - 1);
            Column& c = columns[x];
            c.low = std::min(c.low, pt.value);
            c.high = std::max(c.high, pt.value);
            c.last = pt.value;
        }
        for (int x = 0; x < lane.Width(); ++x) {
            Column& c = columns[x];
            if (c.low <= c.high)
                held = c.last;
            const int y = CRollLayout::LaneY(lane, held, min, max);
            p.fillRect(lane.left + x, std::min(y, baseY), 1, std::abs(baseY - y) + 1, fill);
            if (c.low <= c.high) {
                const int yHigh = CRollLayout::LaneY(lane, c.high, min, max);
                const int yLow = CRollLayout::LaneY(lane, c.low, min, max);
                p.fillRect(lane.left + x, yHigh, 1, yLow - yHigh + 1, laneColor);
            }
        }
        p.restore();
        return;
    }
    // Steps: each value holds until the next event.
    for (std::size_t k = 0; k < points.size(); ++k) {
        // Each value is held until the next point. A point before the view starts its step at the
        // lane's left edge.
        const int x0 = std::max(lane.left, ToInt(layout.TickToX(points[k].tick)));
        const int x1 =
            k + 1 < points.size() ? ToInt(layout.TickToX(points[k + 1].tick)) : lane.right;
        const int y = CRollLayout::LaneY(lane, points[k].value, min, max);
        const int top = std::min(y, baseY);
        p.fillRect(x0, top, std::max(1, x1 - x0), std::abs(baseY - y) + 1, fill);
        p.fillRect(x0, y, std::max(1, x1 - x0), 1, laneColor);
        // Points left of the view get no dot.
        if (points[k].tick >= from)
            p.fillRect(x0 - 1, y - 1, 3, 3, laneColor);
    }
    // The straight-line gesture draws its line from the pressed value to the pointer.
    if (m_drag == Drag::kLaneLine) {
        const CRollLayout now = GetLayout();
        const int v0 = CRollLayout::LaneValueAt(lane, m_pressPos.y(), min, max);
        const int v1 = CRollLayout::LaneValueAt(lane, m_lastPos.y(), min, max);
        p.setPen(QPen(GetSysColor(SysColor::Highlight), 1));
        p.drawLine(ToInt(now.TickToX(m_pressTick)), CRollLayout::LaneY(lane, v0, min, max),
                   m_lastPos.x(), CRollLayout::LaneY(lane, v1, min, max));
    }
    p.restore();
}

void CPianoRollWnd::PaintMarker(QPainter& p, const CRollLayout& layout) {
    const int64_t tick = MarkerTick();
    // The tick is recorded even when it is not drawn, so RepaintMarker knows what to clear next.
    m_paintedMarker = tick;
    if (tick < 0)
        return;
    const int64_t x = layout.TickToX(static_cast<uint64_t>(tick));
    if (x < layout.Grid().left || x >= layout.Grid().right)
        return;
    const QColor color = m_context.env.GetColor(CEnvironment::kTimeBar);
    p.save();
    // The line crosses the ruler and both lanes, so the region clips are lifted.
    p.setClipping(false);
    p.fillRect(ToInt(x), 0, 1, layout.Height(), color);
    // A small flag on the ruler.
    const RollRect r = layout.Ruler();
    QPolygon flag;
    flag << QPoint(ToInt(x) - 5, r.top) << QPoint(ToInt(x) + 6, r.top)
         << QPoint(ToInt(x), r.top + 7);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawPolygon(flag);
    p.restore();
}

// --- Mouse ---------------------------------------------------------------------------

uint32_t CPianoRollWnd::SnapNearest(uint32_t tick) const {
    return RollSnap::Nearest(tick, GetGridTicks(), GetDocument().GetSong().GetTimeSigMap());
}

uint32_t CPianoRollWnd::SnapFloor(uint32_t tick) const {
    return RollSnap::Floor(tick, GetGridTicks(), GetDocument().GetSong().GetTimeSigMap());
}

int64_t CPianoRollWnd::SnappedMoveTicks(int64_t rawTicks) const {
    const auto events = Events();
    // Without a valid grabbed note, the move is not snapped.
    if (m_grabbed >= events.size())
        return rawTicks;
    const int64_t start = events[m_grabbed].time;
    const int64_t target =
        std::clamp<int64_t>(start + rawTicks, 0, std::numeric_limits<uint32_t>::max());
    // The grabbed note's new start is snapped, and the others keep their distance from it. Example
    // with grid lines every 240 ticks: a note at 250 dragged by +100 targets 350, which snaps to
    // 240, so the move is -10.
    return int64_t{SnapNearest(static_cast<uint32_t>(target))} - start;
}

void CPianoRollWnd::MousePress(QMouseEvent* event) {
    m_canvas->setFocus();
    const QPoint pos = event->position().toPoint();
    const CRollLayout layout = GetLayout();
    const RollHit hit =
        layout.HitTest(pos.x(), pos.y(), m_subject.MinValue(), m_subject.MaxValue());
    const Qt::KeyboardModifiers mods = event->modifiers();
    // Press data is kept for every button, before the loaded and button checks.
    m_pressPos = m_lastPos = pos;
    m_pressMods = mods;
    m_pressTick = hit.tick;
    m_pressKey = hit.key;
    if (!m_guard.IsLoaded())
        return;
    // Hit tests must match what the view shows now, so the visible notes are collected again.
    RollNotes::Collect(Events(), layout.FirstVisibleTick(), layout.LastVisibleTick(), m_maxLength,
                       m_visible);
    const bool right = event->button() == Qt::RightButton;
    if (event->button() != Qt::LeftButton && !right)
        return;

    switch (hit.area) {
    case RollArea::kRuler:
        // A left click on the ruler sets the song marker to the measure under it, and dragging
        // keeps moving it.
        if (!right && m_shared.setMarker) {
            m_shared.setMarker(
                GetDocument().GetSong().GetTimeSigMap().TickToMeasureNumber(hit.tick));
            m_drag = Drag::kRuler;
            m_canvas->update();
        }
        return;
    case RollArea::kKeyboard:
        if (!right) {
            m_drag = Drag::kKey;
            m_heldKey = hit.key;
            // Sounds the key as a note-on (0x90 with the track's channel) at the last velocity.
            // EndKey sends the matching note-off.
            if (m_shared.sound)
                m_shared.sound(*m_guard, static_cast<uint8_t>(0x90 | TrackChannel()),
                               static_cast<uint8_t>(hit.key),
                               static_cast<uint8_t>(m_shared.lastVelocity));
            m_canvas->update();
        }
        return;
    case RollArea::kVelocityLane:
        if (!right) {
            m_drag = Drag::kVelocity;
            m_velocityStroke.clear();
            StrokeVelocity(pos);
        }
        return;
    case RollArea::kControlLane:
        // Right button erases a span, Shift draws a straight line from a snapped start, and a
        // plain press starts a free stroke.
        m_laneStroke.clear();
        if (right) {
            m_drag = Drag::kLaneErase;
        } else if (mods & Qt::ShiftModifier) {
            m_drag = Drag::kLaneLine;
            m_pressTick = SnapNearest(hit.tick);
        } else {
            m_drag = Drag::kLaneDraw;
            StrokeLane(pos);
        }
        m_canvas->update();
        return;
    case RollArea::kGrid:
        break;
    default:
        return;
    }

    const CRollLayout::NoteHit noteHit = layout.FindNote(m_visible, pos.x(), pos.y());
    // Any press on the grid moves the keyboard cursor to the snapped tick and key under it.
    m_cursorTick = SnapFloor(hit.tick);
    m_cursorKey = hit.key;
    // The right button erases with any tool.
    if (right || m_tool == Tool::kEraser) {
        m_eraseStroke.clear();
        m_drag = Drag::kErase;
        EraseAt(pos);
        return;
    }
    if (noteHit.note < 0) {
        if (m_tool == Tool::kPencil) {
            m_drag = Drag::kPencil;
            // A new note starts on the grid line at or before the press. It is one grid step long,
            // or a sixteenth (ticks per quarter / 4, 120 at 480) with snap off.
            m_pressTick = SnapFloor(hit.tick);
            const uint32_t grid = GetGridTicks();
            const uint32_t length =
                grid > 0 ? grid
                         : std::max<uint32_t>(1, GetDocument().GetSong().GetTicksPerQuarter() / 4);
            m_pencilEnd = static_cast<uint32_t>(std::min<uint64_t>(
                uint64_t{m_pressTick} + length, std::numeric_limits<uint32_t>::max()));
            m_canvas->update();
            return;
        }
        // Empty grid with the select tool starts a rubber band. Shift or Ctrl keeps the current
        // selection as the base it adds to.
        m_drag = Drag::kRubber;
        m_rubber = QRect(pos, pos);
        m_rubberBase = (mods & (Qt::ShiftModifier | Qt::ControlModifier))
                           ? m_selection
                           : std::vector<std::size_t>{};
        SetSelection(m_rubberBase);
        return;
    }
    const RollNotes::Note& note = m_visible[static_cast<std::size_t>(noteHit.note)];
    m_grabbed = note.index;
    // Shift always adds the note. Ctrl adds it only when it is not yet selected. A plain press on
    // an unselected note selects it alone. A press on a selected note keeps the whole selection,
    // so a group can be dragged, and FinishDrag narrows it if the pointer never moved.
    if (mods & Qt::ShiftModifier) {
        std::vector<std::size_t> s = m_selection;
        s.push_back(note.index);
        SetSelection(std::move(s));
    } else if (!IsSelected(note.index)) {
        if (mods & Qt::ControlModifier) {
            std::vector<std::size_t> s = m_selection;
            s.push_back(note.index);
            SetSelection(std::move(s));
        } else {
            SetSelection({note.index});
        }
    }
    m_dragTicks = 0;
    m_dragKeys = 0;
    m_dragCopy = false;
    // The part hit decides the gesture: the note's start edge, its end edge, or its body.
    m_drag = noteHit.part == CRollLayout::NotePart::kStart ? Drag::kResizeStart
             : noteHit.part == CRollLayout::NotePart::kEnd ? Drag::kResizeEnd
                                                           : Drag::kMove;
    // The next note written takes the grabbed note's velocity.
    m_shared.lastVelocity = note.velocity;
}

void CPianoRollWnd::MouseMove(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    if (m_drag == Drag::kNone) {
        UpdateCursorShape(pos, event->modifiers());
        return;
    }
    DragTo(pos, event->modifiers());
    m_lastPos = pos;
}

void CPianoRollWnd::MouseRelease(QMouseEvent* event) {
    if (m_drag == Drag::kNone)
        return;
    FinishDrag(event->position().toPoint(), event->modifiers());
}

void CPianoRollWnd::MouseDoubleClick(QMouseEvent* event) {
    // A double click on empty grid writes a note with the select tool too.
    const QPoint pos = event->position().toPoint();
    const CRollLayout layout = GetLayout();
    // Only a left double click on empty grid with the select tool writes a note. Qt sends a double
    // click in place of the second press, so any other double click is handled as that press.
    if (event->button() != Qt::LeftButton || !layout.Grid().Contains(pos.x(), pos.y()) ||
        m_tool != Tool::kSelect || layout.FindNote(m_visible, pos.x(), pos.y()).note >= 0) {
        MousePress(event);
        return;
    }
    // The press that came first may have started a rubber band, which is dropped here.
    m_drag = Drag::kNone;
    m_cursorTick = SnapFloor(layout.XToTick(pos.x()));
    m_cursorKey = layout.YToKey(pos.y());
    OnInsertNote();
}

// Cursor shape only: the eraser, a note's edges, its body, the pencil over empty grid, the lanes
// and the keyboard each have their own.
void CPianoRollWnd::UpdateCursorShape(const QPoint& pos, Qt::KeyboardModifiers) {
    const CRollLayout layout = GetLayout();
    Qt::CursorShape shape = Qt::ArrowCursor;
    if (layout.Grid().Contains(pos.x(), pos.y())) {
        const auto hit = layout.FindNote(m_visible, pos.x(), pos.y());
        if (m_tool == Tool::kEraser)
            shape = Qt::ForbiddenCursor;
        else if (hit.part == CRollLayout::NotePart::kStart ||
                 hit.part == CRollLayout::NotePart::kEnd)
            shape = Qt::SizeHorCursor;
        else if (hit.part == CRollLayout::NotePart::kBody)
            shape = Qt::SizeAllCursor;
        else if (m_tool == Tool::kPencil)
            shape = Qt::CrossCursor;
    } else if (layout.VelocityLane().Contains(pos.x(), pos.y()) ||
               layout.ControlLane().Contains(pos.x(), pos.y())) {
        shape = Qt::CrossCursor;
    } else if (layout.Keyboard().Contains(pos.x(), pos.y())) {
        shape = Qt::PointingHandCursor;
    }
    m_canvas->setCursor(shape);
}

void CPianoRollWnd::EndKey() {
    // Note-off (0x80 with the track's channel) for the held key. The key is cleared even when no
    // sound could be sent.
    if (m_heldKey >= 0 && m_shared.sound && m_guard.IsLoaded())
        m_shared.sound(*m_guard, static_cast<uint8_t>(0x80 | TrackChannel()),
                       static_cast<uint8_t>(m_heldKey), 0);
    m_heldKey = -1;
}

void CPianoRollWnd::DragTo(const QPoint& pos, Qt::KeyboardModifiers mods) {
    const CRollLayout layout = GetLayout();
    const uint32_t tick = layout.XToTick(pos.x());
    const auto events = Events();
    switch (m_drag) {
    case Drag::kPencil: {
        const uint32_t grid = GetGridTicks();
        const uint32_t snapped = SnapNearest(tick);
        // The note is at least one grid step long, or one tick with snap off, and ends no later
        // than the last 32-bit tick.
        const uint64_t least = uint64_t{m_pressTick} + std::max<uint32_t>(1, grid);
        m_pencilEnd = static_cast<uint32_t>(std::min<uint64_t>(
            std::max<uint64_t>(snapped, least), std::numeric_limits<uint32_t>::max()));
        break;
    }
    case Drag::kMove: {
        int64_t ticks = int64_t{tick} - m_pressTick;
        int keys = layout.YToKey(pos.y()) - m_pressKey;
        // With Shift, the move keeps only the axis along which the pointer has moved further since
        // the press.
        if (mods & Qt::ShiftModifier) {
            // One axis only: the one the pointer went further along.
            if (std::abs(pos.x() - m_pressPos.x()) >= std::abs(pos.y() - m_pressPos.y()))
                keys = 0;
            else
                ticks = 0;
        }
        if (ticks != 0)
            ticks = SnappedMoveTicks(ticks);
        // ClampMove reduces the offsets so every selected note stays within tick and key range.
        RollEdits::ClampMove(events, m_selection, ticks, keys);
        m_dragTicks = ticks;
        m_dragKeys = keys;
        // Ctrl held at the press makes this a copy, but only once something has moved.
        m_dragCopy = (m_pressMods & Qt::ControlModifier) != 0 && (ticks != 0 || keys != 0);
        break;
    }
    case Drag::kResizeStart:
    case Drag::kResizeEnd: {
        if (m_grabbed >= events.size())
            break;
        const CMidiEvent& e = events[m_grabbed];
        // The dragged edge of the grabbed note is snapped, and the rest of the selection follows
        // by the same amount. Example with grid lines every 240: an end at 1440 dragged by +100
        // targets 1540, which snaps back to 1440, so nothing changes.
        const int64_t raw = int64_t{tick} - m_pressTick;
        const int64_t edge = m_drag == Drag::kResizeEnd ? int64_t{e.time} + e.value : e.time;
        const int64_t target =
            std::clamp<int64_t>(edge + raw, 0, std::numeric_limits<uint32_t>::max());
        int64_t delta = int64_t{SnapNearest(static_cast<uint32_t>(target))} - edge;
        int64_t start = m_drag == Drag::kResizeStart ? delta : 0;
        int64_t end = m_drag == Drag::kResizeEnd ? delta : 0;
        // ClampResize shrinks the change so no selected note loses its whole length or leaves the
        // range.
        RollEdits::ClampResize(events, m_selection, start, end);
        m_dragTicks = m_drag == Drag::kResizeStart ? start : end;
        break;
    }
    // The selection is rebuilt from the base on each move, so notes the shrinking band leaves
    // become unselected again.
    case Drag::kRubber: {
        m_rubber = QRect(m_pressPos, pos);
        std::vector<std::size_t> s = m_rubberBase;
        const auto inside = NotesInRubber();
        s.insert(s.end(), inside.begin(), inside.end());
        SetSelection(std::move(s));
        break;
    }
    case Drag::kVelocity:
        StrokeVelocity(pos);
        break;
    case Drag::kLaneDraw:
        StrokeLane(pos);
        break;
    case Drag::kLaneLine:
    case Drag::kLaneErase:
        break;
    // Sliding over the keyboard ends the old key before sounding the new one.
    case Drag::kKey: {
        const int key = layout.YToKey(pos.y());
        if (key != m_heldKey && m_shared.sound) {
            EndKey();
            m_heldKey = key;
            m_shared.sound(*m_guard, static_cast<uint8_t>(0x90 | TrackChannel()),
                           static_cast<uint8_t>(key), static_cast<uint8_t>(m_shared.lastVelocity));
        }
        break;
    }
    // The marker follows the pointer's measure.
    case Drag::kRuler:
        if (m_shared.setMarker)
            m_shared.setMarker(GetDocument().GetSong().GetTimeSigMap().TickToMeasureNumber(tick));
        break;
    case Drag::kErase:
        EraseAt(pos);
        break;
    case Drag::kNone:
        break;
    }
    // StrokeVelocity used this as the previous position, so it is only moved on after the stroke.
    m_lastPos = pos;
    m_canvas->update();
}

std::vector<std::size_t> CPianoRollWnd::NotesInRubber() const {
    const CRollLayout layout = GetLayout();
    const QRect r = m_rubber.normalized();
    std::vector<std::size_t> out;
    for (const RollNotes::Note& n : m_visible) {
        const RollRect nr = layout.NoteRect(n);
        // A note touching the band counts. The band is inclusive and the note's right and bottom
        // edges are exclusive. Only visible notes are tested.
        if (nr.left <= r.right() && nr.right > r.left() && nr.top <= r.bottom() &&
            nr.bottom > r.top())
            out.push_back(n.index);
    }
    return out;
}

void CPianoRollWnd::EraseAt(const QPoint& pos) {
    const CRollLayout::NoteHit hit = GetLayout().FindNote(m_visible, pos.x(), pos.y());
    if (hit.note < 0)
        return;
    const std::size_t index = m_visible[static_cast<std::size_t>(hit.note)].index;
    // Each note enters the stroke once, however often the pointer passes over it.
    if (std::find(m_eraseStroke.begin(), m_eraseStroke.end(), index) == m_eraseStroke.end())
        m_eraseStroke.push_back(index);
    m_canvas->update();
}

void CPianoRollWnd::StrokeVelocity(const QPoint& pos) {
    const CRollLayout layout = GetLayout();
    const RollRect lane = layout.VelocityLane();
    const int value = CRollLayout::LaneValueAt(lane, pos.y(), 1, 127);
    // The span between the previous and the current pointer x, widened by 2 pixels, so a fast
    // sweep skips no notes between two events.
    const int x0 = std::min(pos.x(), m_lastPos.x()) - 2;
    const int x1 = std::max(pos.x(), m_lastPos.x()) + 2;
    // With a selection only its notes change, so a chord's voices can be
    // set apart.
    for (const RollNotes::Note& n : m_visible) {
        const int x = ToInt(layout.TickToX(n.start));
        // With a selection, unselected notes are left out.
        if (x + 2 < x0 || x > x1 || (!m_selection.empty() && !IsSelected(n.index)))
            continue;
        // A note swept again takes the newer value.
        auto it = std::find_if(m_velocityStroke.begin(), m_velocityStroke.end(),
                               [&](const RollEdits::Velocity& v) { return v.index == n.index; });
        if (it == m_velocityStroke.end())
            m_velocityStroke.push_back({n.index, value});
        else
            it->velocity = value;
    }
    m_canvas->update();
}

void CPianoRollWnd::StrokeLane(const QPoint& pos) {
    const CRollLayout layout = GetLayout();
    const RollRect lane = layout.ControlLane();
    const uint32_t grid = GetGridTicks();
    // With snap off, points are a sixty-fourth apart: 480 ticks per quarter / 16 = 30.
    const uint32_t step =
        grid > 0 ? grid : std::max<uint32_t>(1, GetDocument().GetSong().GetTicksPerQuarter() / 16);
    // A pointer left of the lane counts as its left edge.
    const uint32_t tick = SnapFloor(layout.XToTick(std::max(pos.x(), lane.left)));
    const int value =
        CRollLayout::LaneValueAt(lane, pos.y(), m_subject.MinValue(), m_subject.MaxValue());
    // The first point stands alone. Later ones are joined to the previous point by a line in grid
    // steps.
    std::vector<RollEdits::Point> add = {{tick, value}};
    if (!m_laneStroke.empty()) {
        // The pointer skips pixels: the steps between are filled in.
        add = RollEdits::Line(m_strokeLast.tick, m_strokeLast.value, tick, value, step);
    }
    for (const RollEdits::Point& pt : add) {
        // The stroke stays sorted by tick with one value per tick, so passing over a tick again
        // replaces its value.
        auto it =
            std::lower_bound(m_laneStroke.begin(), m_laneStroke.end(), pt.tick,
                             [](const RollEdits::Point& a, uint32_t t) { return a.tick < t; });
        if (it != m_laneStroke.end() && it->tick == pt.tick)
            it->value = pt.value;
        else
            m_laneStroke.insert(it, pt);
    }
    // The next segment starts from the pointer's own point, not from the last filled step.
    m_strokeLast = {tick, value};
    m_canvas->update();
}

void CPianoRollWnd::FinishDrag(const QPoint& pos, Qt::KeyboardModifiers mods) {
    // The final position is applied first. The drag is then cleared, so the next repaint drops the
    // preview, and the switch runs on the saved kind.
    const Drag drag = m_drag;
    DragTo(pos, mods);
    m_drag = Drag::kNone;
    const auto events = Events();
    const CRollLayout layout = GetLayout();
    switch (drag) {
    case Drag::kPencil: {
        const CMidiEvent note =
            RollEdits::MakeNote(m_pressTick, m_pressKey, m_pencilEnd - m_pressTick,
                                m_shared.lastVelocity, TrackChannel());
        // After a written note, the cursor moves to its end and key, so the next note follows it.
        if (Commit(RollEdits::Insert(events, TrackChannel(), note), tr("音符の入力"))) {
            m_cursorTick = m_pencilEnd;
            m_cursorKey = m_pressKey;
        }
        break;
    }
    case Drag::kMove:
        // No movement is a click. With Ctrl, a note that did not move at all is taken out of the
        // selection. A plain click narrows the selection to the clicked note.
        if (m_dragTicks == 0 && m_dragKeys == 0) {
            // A click: Ctrl takes the note out again, a plain click keeps it alone.
            if ((m_pressMods & Qt::ControlModifier) && IsSelected(m_grabbed) && pos == m_pressPos) {
                std::vector<std::size_t> s = m_selection;
                std::erase(s, m_grabbed);
                SetSelection(std::move(s));
            } else if (!(m_pressMods & (Qt::ControlModifier | Qt::ShiftModifier))) {
                SetSelection({m_grabbed});
            }
            break;
        }
        // Move and copy commit the offsets found by the last DragTo, already clamped.
        Commit(RollEdits::Move(events, TrackChannel(), m_selection, m_dragTicks, m_dragKeys,
                               m_dragCopy),
               m_dragCopy ? tr("音符の複製") : tr("音符の移動"));
        break;
    case Drag::kResizeStart:
    case Drag::kResizeEnd:
        // A resize that snapped back to nothing commits nothing.
        if (m_dragTicks != 0)
            Commit(RollEdits::Resize(events, TrackChannel(), m_selection,
                                     drag == Drag::kResizeStart ? m_dragTicks : 0,
                                     drag == Drag::kResizeEnd ? m_dragTicks : 0),
                   tr("音の長さの変更"));
        break;
    case Drag::kVelocity:
        if (!m_velocityStroke.empty()) {
            // The last stroked value becomes the velocity for new notes.
            m_shared.lastVelocity = std::clamp(m_velocityStroke.back().velocity, 1, 127);
            // Velocity changes keep the selection, mapped through the result.
            Commit(RollEdits::SetVelocities(events, m_velocityStroke), tr("ベロシティの変更"),
                   false);
        }
        m_velocityStroke.clear();
        break;
    case Drag::kLaneDraw:
        if (!m_laneStroke.empty()) {
            Commit(RollEdits::ReplaceLane(events, TrackChannel(), m_subject,
                                          m_laneStroke.front().tick, m_laneStroke.back().tick,
                                          m_laneStroke),
                   tr("コントロールの入力"), false);
        }
        m_laneStroke.clear();
        break;
    case Drag::kLaneLine: {
        const RollRect lane = layout.ControlLane();
        const int v0 = CRollLayout::LaneValueAt(lane, m_pressPos.y(), m_subject.MinValue(),
                                                m_subject.MaxValue());
        const int v1 =
            CRollLayout::LaneValueAt(lane, pos.y(), m_subject.MinValue(), m_subject.MaxValue());
        // The line ends on the snapped release tick and starts at the snapped press tick.
        const uint32_t t1 = SnapNearest(layout.XToTick(pos.x()));
        const uint32_t grid = GetGridTicks();
        const uint32_t step =
            grid > 0 ? grid
                     : std::max<uint32_t>(1, GetDocument().GetSong().GetTicksPerQuarter() / 16);
        const auto points = RollEdits::Line(m_pressTick, v0, t1, v1, step);
        // Points between the two ticks are replaced by the line, in either direction of drawing.
        Commit(RollEdits::ReplaceLane(events, TrackChannel(), m_subject, std::min(m_pressTick, t1),
                                      std::max(m_pressTick, t1), points),
               tr("コントロールの入力"), false);
        break;
    }
    case Drag::kLaneErase: {
        const uint32_t a = m_pressTick;
        const uint32_t b = layout.XToTick(pos.x());
        // An empty point list removes the subject's events between the ticks. kNothing means there
        // were none.
        const auto result = RollEdits::ReplaceLane(events, TrackChannel(), m_subject,
                                                   std::min(a, b), std::max(a, b), {});
        if (result.refusal == RollEdits::Refusal::kNothing)
            Say(tr("消すコントロールがありません"));
        else
            Commit(result, tr("コントロールの削除"), false);
        break;
    }
    case Drag::kErase:
        if (!m_eraseStroke.empty())
            Commit(RollEdits::Delete(events, m_eraseStroke), tr("音符の削除"));
        // The selection is cleared even when the deletion was refused, since indices may have
        // shifted.
        m_selection.clear();
        m_eraseStroke.clear();
        break;
    case Drag::kKey:
        EndKey();
        break;
    default:
        break;
    }
    m_context.router.ScheduleUpdate();
    m_canvas->update();
}

void CPianoRollWnd::Wheel(QWheelEvent* event) {
    const QPoint pos = event->position().toPoint();
    // Alt turns the wheel sideways on some desktops.
    const int delta =
        event->angleDelta().y() != 0 ? event->angleDelta().y() : event->angleDelta().x();
    if (delta == 0)
        return;
    // Only the sign counts: each wheel event is one notch, however large its delta.
    const int notches = delta > 0 ? 1 : -1;
    const Qt::KeyboardModifiers mods = event->modifiers();
    // Ctrl zooms around the pointer, by 1.25 in and 0.8 out, which undo each other.
    if (mods & Qt::ControlModifier) {
        ZoomHorizontal(notches > 0 ? 1.25 : 0.8, pos.x());
    } else if (mods & Qt::AltModifier) {
        // Velocity of the note under the pointer, or of the selection it is in.
        const CRollLayout layout = GetLayout();
        // Alt changes velocity by 4 a notch, for the note under the pointer, or for the whole
        // selection when that note is in it.
        const auto hit = layout.FindNote(m_visible, pos.x(), pos.y());
        if (hit.note < 0)
            return;
        const std::size_t index = m_visible[static_cast<std::size_t>(hit.note)].index;
        const std::vector<std::size_t> targets =
            IsSelected(index) ? m_selection : std::vector<std::size_t>{index};
        const auto events = Events();
        std::vector<RollEdits::Velocity> values;
        for (std::size_t i : targets)
            if (i < events.size())
                values.push_back({i, events[i].data2 + notches * 4});
        if (Commit(RollEdits::SetVelocities(events, values), tr("ベロシティの変更"), false))
            Say(tr("ベロシティ %1").arg(Events()[index].data2));
    } else if (mods & Qt::ShiftModifier) {
        // Shift scrolls sideways by two bar steps a notch. Without modifiers, the roll scrolls by
        // three keys a notch.
        m_hBar->setValue(m_hBar->value() - notches * m_hBar->singleStep() * 2);
    } else {
        m_vBar->setValue(m_vBar->value() - notches * 3 * m_keyHeight);
    }
    event->accept();
}

// --- Commands ---------------------------------------------------------------------------

const CCommandMap& CPianoRollWnd::GetCommandMap() const {
    // Entries with two ids cover every id between them, passing the id to the handler. The ids
    // must be consecutive in that order.
    static const CCommandMap map{{
        {ID_ROLL_TOOL_SELECT, ID_ROLL_TOOL_ERASER, &CPianoRollWnd::OnTool,
         &CPianoRollWnd::OnUpdateTool},
        {ID_ROLL_SELECT_ALL, &CPianoRollWnd::OnSelectAll},
        {ID_ROLL_SELECT_NONE, &CPianoRollWnd::OnSelectNone},
        {ID_ROLL_SELECT_NEXT, ID_ROLL_SELECT_PREV, &CPianoRollWnd::OnSelectStep},
        {ID_ROLL_DELETE, &CPianoRollWnd::OnDelete, &CPianoRollWnd::OnUpdateNeedsSelection},
        {ID_ROLL_COPY, &CPianoRollWnd::OnCopy, &CPianoRollWnd::OnUpdateNeedsSelection},
        {ID_ROLL_CUT, &CPianoRollWnd::OnCut, &CPianoRollWnd::OnUpdateNeedsSelection},
        {ID_ROLL_PASTE, &CPianoRollWnd::OnPaste, &CPianoRollWnd::OnUpdatePaste},
        {ID_ROLL_DUPLICATE, &CPianoRollWnd::OnDuplicate, &CPianoRollWnd::OnUpdateNeedsSelection},
        {ID_ROLL_QUANTIZE, &CPianoRollWnd::OnQuantize, &CPianoRollWnd::OnUpdateNeedsSelection},
        {ID_ROLL_INSERT_NOTE, &CPianoRollWnd::OnInsertNote},
        {ID_ROLL_LEFT, ID_ROLL_OCTAVE_DOWN, &CPianoRollWnd::OnArrow},
        {ID_ROLL_LONGER, ID_ROLL_START_LATER, &CPianoRollWnd::OnLength,
         &CPianoRollWnd::OnUpdateNeedsSelection},
        {ID_ROLL_VELOCITY_UP, ID_ROLL_VELOCITY_DOWN_FINE, &CPianoRollWnd::OnVelocityStep,
         &CPianoRollWnd::OnUpdateNeedsSelection},
        {ID_ROLL_LANE_UP, ID_ROLL_LANE_DOWN, &CPianoRollWnd::OnLaneStep},
        {ID_ROLL_LANE_ERASE, &CPianoRollWnd::OnLaneErase},
        {ID_ROLL_ZOOM_IN_H, ID_ROLL_ZOOM_ALL, &CPianoRollWnd::OnZoom},
        {ID_ROLL_SNAP_FINER, ID_ROLL_SNAP_COARSER, &CPianoRollWnd::OnSnapStep},
        {ID_ROLL_OTHERS, ID_ROLL_LANES, &CPianoRollWnd::OnToggle, &CPianoRollWnd::OnUpdateToggle},
        {ID_WINDOW_CLOSE, &CPianoRollWnd::OnClose},
    }};
    return map;
}

void CPianoRollWnd::OnTool(int id) {
    SetTool(id == ID_ROLL_TOOL_PENCIL   ? Tool::kPencil
            : id == ID_ROLL_TOOL_ERASER ? Tool::kEraser
                                        : Tool::kSelect);
}

void CPianoRollWnd::OnUpdateTool(CCmdUI& ui) {
    const Tool tool = ui.GetId() == ID_ROLL_TOOL_PENCIL   ? Tool::kPencil
                      : ui.GetId() == ID_ROLL_TOOL_ERASER ? Tool::kEraser
                                                          : Tool::kSelect;
    // The three tool commands act as a radio group, checked from m_tool.
    ui.SetCheck(m_tool == tool);
}

void CPianoRollWnd::OnUpdateNeedsSelection(CCmdUI& ui) {
    // Edits that need notes are disabled with a reason while nothing is selected.
    if (m_selection.empty())
        ui.Disable(tr("音符が選ばれていません"));
}

void CPianoRollWnd::OnUpdatePaste(CCmdUI& ui) {
    // Paste needs notes copied in some roll window, since the clipboard is shared.
    if (m_shared.clipboard.empty())
        ui.Disable(tr("コピーした音符がありません"));
}

void CPianoRollWnd::OnSelectAll() {
    std::vector<std::size_t> all;
    const auto events = Events();
    for (std::size_t i = 0; i < events.size(); ++i)
        if (RollNotes::IsNote(events[i]))
            all.push_back(i);
    SetSelection(std::move(all));
    // The count is read after SetSelection, which drops anything that is not a note.
    Say(tr("%n 個の音符を選びました", nullptr, static_cast<int>(m_selection.size())));
}

void CPianoRollWnd::OnSelectNone() {
    // While a gesture is in progress, Escape only cancels it. Nothing is committed, and the
    // selection stays.
    if (m_drag != Drag::kNone) {
        // Escape during a gesture drops it.
        EndKey();
        m_drag = Drag::kNone;
        m_velocityStroke.clear();
        m_laneStroke.clear();
        m_eraseStroke.clear();
        m_canvas->update();
        return;
    }
    SetSelection({});
}

void CPianoRollWnd::OnSelectStep(int id) {
    // The next note after the selection (or the cursor), by time, then key.
    const auto events = Events();
    const bool forward = id == ID_ROLL_SELECT_NEXT;
    std::size_t from;
    if (!m_selection.empty()) {
        // The search starts right after the last selected note, or going back, just below the
        // first. With no selection, it starts at the first event at or after the cursor.
        from = forward ? m_selection.back() + 1 : m_selection.front();
    } else {
        from = RollNotes::LowerBound(events, m_cursorTick);
    }
    std::optional<std::size_t> found;
    if (forward) {
        for (std::size_t i = from; i < events.size(); ++i)
            if (RollNotes::IsNote(events[i])) {
                found = i;
                break;
            }
    } else {
        // Counts down from just below the start, and stops before 0 wraps.
        for (std::size_t i = std::min(from, events.size()); i-- > 0;)
            if (RollNotes::IsNote(events[i])) {
                found = i;
                break;
            }
    }
    if (!found) {
        Say(forward ? tr("後に音符はありません") : tr("前に音符はありません"));
        return;
    }
    SetSelection({*found});
    // The cursor and the velocity for new notes follow the note found.
    m_cursorTick = events[*found].time;
    m_cursorKey = events[*found].data1;
    m_shared.lastVelocity = events[*found].data2;
    KeepCursorInView();
}

void CPianoRollWnd::OnDelete() {
    // The selection is dropped only after a successful deletion.
    if (Commit(RollEdits::Delete(Events(), m_selection), tr("音符の削除")))
        m_selection.clear();
}

void CPianoRollWnd::OnCopy() {
    // Copying changes no event, so nothing is committed. The router re-checks paste.
    m_shared.clipboard = RollEdits::CopyNotes(Events(), m_selection);
    Say(tr("%n 個の音符をコピーしました", nullptr, static_cast<int>(m_shared.clipboard.size())));
    m_context.router.ScheduleUpdate();
}

void CPianoRollWnd::OnCut() {
    // The notes are copied before they are deleted. A refused deletion still leaves them on the
    // clipboard.
    m_shared.clipboard = RollEdits::CopyNotes(Events(), m_selection);
    if (Commit(RollEdits::Delete(Events(), m_selection), tr("音符の切り取り")))
        m_selection.clear();
}

void CPianoRollWnd::OnPaste() {
    // At the play marker, as the sheet pastes; without one at the cursor.
    const int64_t marker = MarkerTick();
    // Without a marker or a play position, the notes go to the keyboard cursor.
    const uint32_t at = marker >= 0 ? static_cast<uint32_t>(marker) : m_cursorTick;
    if (Commit(RollEdits::Paste(Events(), TrackChannel(), m_shared.clipboard, at),
               tr("音符の貼り付け")))
        ScrollToTick(at);
}

CEditRange CPianoRollWnd::GetEditRange() const {
    const CSong& song = GetDocument().GetSong();
    const int track = song.GetTrackIndex(GetTrack());
    // The whole track, from measure 0 to the song's last measure.
    return CEditRange::FromMeasures(song, track, track, 0, song.GetLastMeasure());
}

bool CPianoRollWnd::GetNoteSelection(int& track, std::vector<std::size_t>& notes) const {
    track = GetDocument().GetSong().GetTrackIndex(GetTrack());
    notes = m_selection;
    // False when the track is no longer in the song.
    return track >= 0;
}

void CPianoRollWnd::OnQuantize() {
    m_tools.Toggle(ID_TOOL_QUANTIZE);
}

void CPianoRollWnd::OnDuplicate() {
    // The copies follow the selection's end, snapped to the grid.
    const auto events = Events();
    // The selection's earliest start and latest end, found in 64 bits so an end past the last tick
    // does not wrap.
    uint32_t first = std::numeric_limits<uint32_t>::max();
    uint64_t end = 0;
    for (std::size_t i : m_selection) {
        first = std::min(first, events[i].time);
        end = std::max<uint64_t>(end, uint64_t{events[i].time} + events[i].value);
    }
    const uint32_t grid = GetGridTicks();
    uint64_t target = end;
    if (grid > 0) {
        const uint32_t snapped =
            SnapNearest(static_cast<uint32_t>(std::min<uint64_t>(end, UINT32_MAX)));
        // Snapping goes forward only, so copies never overlap the originals. Example with grid
        // 480: an end at 1500 snaps to 1440, which is earlier, so the copies start at the next
        // line, 1920. An end at 1440 stays at 1440.
        target = snapped < end
                     ? RollSnap::Next(snapped, grid, GetDocument().GetSong().GetTimeSigMap())
                     : snapped;
    }
    // A move with copy set puts the earliest note at the target and keeps the rest at their
    // offsets.
    Commit(RollEdits::Move(events, TrackChannel(), m_selection, int64_t(target) - first, 0, true),
           tr("音符の複製"));
}

void CPianoRollWnd::OnInsertNote() {
    const uint32_t grid = GetGridTicks();
    // One grid step long, or a sixteenth with snap off.
    const uint32_t length =
        grid > 0 ? grid : std::max<uint32_t>(1, GetDocument().GetSong().GetTicksPerQuarter() / 4);
    const CMidiEvent note = RollEdits::MakeNote(m_cursorTick, m_cursorKey, length,
                                                m_shared.lastVelocity, TrackChannel());
    // Refused when it would overlap a note of the same key.
    if (Commit(RollEdits::Insert(Events(), TrackChannel(), note), tr("音符の入力"))) {
        // The next note goes after this one.
        m_cursorTick = static_cast<uint32_t>(
            std::min<uint64_t>(uint64_t{m_cursorTick} + note.value, UINT32_MAX));
        KeepCursorInView();
    }
}

void CPianoRollWnd::MoveSelection(int64_t ticks, int keys) {
    int64_t t = ticks;
    int k = keys;
    // ClampMove shrinks the step to what keeps every note in range. A step reduced to nothing is
    // reported as out of range.
    RollEdits::ClampMove(Events(), m_selection, t, k);
    if (t == 0 && k == 0) {
        SayRefusal(RollEdits::Refusal::kOutOfRange);
        return;
    }
    if (Commit(RollEdits::Move(Events(), TrackChannel(), m_selection, t, k, false),
               tr("音符の移動"))) {
        // The cursor goes along, so the next note is written after the moved one.
        m_cursorKey = std::clamp(m_cursorKey + k, 0, 127);
        // The cursor moves by the same amount, held within the tick range.
        m_cursorTick = static_cast<uint32_t>(std::clamp<int64_t>(
            int64_t{m_cursorTick} + t, 0, std::numeric_limits<uint32_t>::max()));
        if (!m_selection.empty()) {
            const CMidiEvent& e = Events()[m_selection.front()];
            // Hear where it went.
            if (m_shared.sound && k != 0) {
                // A note-on and an immediate note-off let the new pitch of the first selected note
                // be heard, only when the key changed.
                m_shared.sound(*m_guard, static_cast<uint8_t>(0x90 | TrackChannel()), e.data1,
                               e.data2);
                m_shared.sound(*m_guard, static_cast<uint8_t>(0x80 | TrackChannel()), e.data1, 0);
            }
        }
        KeepCursorInView();
    }
}

void CPianoRollWnd::OnArrow(int id) {
    const CTimeSigMap& map = GetDocument().GetSong().GetTimeSigMap();
    const uint32_t grid = GetGridTicks();
    const int keys = id == ID_ROLL_UP            ? 1
                     : id == ID_ROLL_DOWN        ? -1
                     : id == ID_ROLL_OCTAVE_UP   ? 12
                     : id == ID_ROLL_OCTAVE_DOWN ? -12
                                                 : 0;
    if (!m_selection.empty()) {
        int64_t ticks = 0;
        if (id == ID_ROLL_LEFT || id == ID_ROLL_RIGHT) {
            // The first selected note steps from grid line to grid line.
            const uint32_t start = Events()[m_selection.front()].time;
            // Moves by the distance that takes the first selected note to the next or previous
            // grid line, so notes off the grid land on it.
            const uint32_t to = id == ID_ROLL_RIGHT ? RollSnap::Next(start, grid, map)
                                                    : RollSnap::Previous(start, grid, map);
            ticks = int64_t{to} - start;
        }
        MoveSelection(ticks, keys);
        return;
    }
    // Without a selection, the arrows move the keyboard cursor.
    if (id == ID_ROLL_LEFT)
        m_cursorTick = RollSnap::Previous(m_cursorTick, grid, map);
    else if (id == ID_ROLL_RIGHT)
        m_cursorTick = RollSnap::Next(m_cursorTick, grid, map);
    m_cursorKey = std::clamp(m_cursorKey + keys, 0, 127);
    KeepCursorInView();
    m_canvas->update();
}

void CPianoRollWnd::OnLength(int id) {
    // One grid step, or ticks per quarter / 16 with snap off, and never less than one tick.
    const uint32_t step = std::max<uint32_t>(
        1, GetGridTicks() > 0 ? GetGridTicks() : GetDocument().GetSong().GetTicksPerQuarter() / 16);
    int64_t start = 0;
    int64_t end = 0;
    switch (id) {
    case ID_ROLL_LONGER:
        end = step;
        break;
    case ID_ROLL_SHORTER:
        end = -int64_t{step};
        break;
    case ID_ROLL_START_EARLIER:
        start = -int64_t{step};
        break;
    default:
        start = step;
        break;
    }
    int64_t s = start;
    int64_t e = end;
    RollEdits::ClampResize(Events(), m_selection, s, e);
    // Nothing left after clamping: each selected note is already as short as allowed, or at the
    // range's edge.
    if (s == 0 && e == 0) {
        Say(tr("これ以上短くできません"));
        return;
    }
    Commit(RollEdits::Resize(Events(), TrackChannel(), m_selection, s, e), tr("音の長さの変更"));
}

void CPianoRollWnd::OnVelocityStep(int id) {
    // Steps of 8, or 1 with Shift.
    const int step = id == ID_ROLL_VELOCITY_UP        ? 8
                     : id == ID_ROLL_VELOCITY_DOWN    ? -8
                     : id == ID_ROLL_VELOCITY_UP_FINE ? 1
                                                      : -1;
    const auto events = Events();
    std::vector<RollEdits::Velocity> values;
    for (std::size_t i : m_selection)
        values.push_back({i, events[i].data2 + step});
    const auto result = RollEdits::SetVelocities(events, values);
    // kNothing means every selected note was already at the limit.
    if (result.refusal == RollEdits::Refusal::kNothing) {
        Say(step > 0 ? tr("ベロシティはこれ以上上げられません")
                     : tr("ベロシティはこれ以上下げられません"));
        return;
    }
    if (Commit(result, tr("ベロシティの変更"), false) && !m_selection.empty()) {
        // New notes take the first selected note's new velocity, which is shown too.
        m_shared.lastVelocity = Events()[m_selection.front()].data2;
        Say(tr("ベロシティ %1").arg(m_shared.lastVelocity));
    }
}

void CPianoRollWnd::OnLaneStep(int id) {
    const auto events = Events();
    // Bend steps by 128 a key press. Other subjects step by 1.
    const int step =
        (id == ID_ROLL_LANE_UP ? 1 : -1) * (m_subject.kind == LaneSubject::kBend ? 128 : 1);
    std::vector<RollNotes::LanePoint> points;
    // The value in force at the cursor is the last point collected there, or the subject's base
    // value when there is none.
    RollNotes::CollectLane(events, m_subject, m_cursorTick, m_cursorTick + 1, points);
    const int current = points.empty() ? m_subject.BaseValue() : points.back().value;
    const int value = std::clamp(current + step, m_subject.MinValue(), m_subject.MaxValue());
    const RollEdits::Point point{m_cursorTick, value};
    // The new point replaces whatever the subject had at the cursor tick.
    if (Commit(RollEdits::ReplaceLane(events, TrackChannel(), m_subject, m_cursorTick, m_cursorTick,
                                      std::span<const RollEdits::Point>(&point, 1)),
               tr("コントロールの入力"), false))
        Say(QStringLiteral("%1: %2").arg(m_laneBox->currentText()).arg(value));
}

void CPianoRollWnd::OnLaneErase() {
    const uint32_t grid = std::max<uint32_t>(1, GetGridTicks());
    // Erases one grid step from the cursor, inclusive. Example: cursor 960, grid 240 gives 960 to
    // 1199. With snap off it covers only the cursor tick.
    const uint32_t end =
        static_cast<uint32_t>(std::min<uint64_t>(uint64_t{m_cursorTick} + grid - 1, UINT32_MAX));
    const auto result =
        RollEdits::ReplaceLane(Events(), TrackChannel(), m_subject, m_cursorTick, end, {});
    if (result.refusal == RollEdits::Refusal::kNothing) {
        Say(tr("カーソル位置に消すコントロールがありません"));
        return;
    }
    Commit(result, tr("コントロールの削除"), false);
}

void CPianoRollWnd::OnZoom(int id) {
    const CRollLayout layout = GetLayout();
    // Keyboard zoom keeps the tick at the grid's left edge in place.
    const int anchor = layout.Grid().left;
    switch (id) {
    case ID_ROLL_ZOOM_IN_H:
        ZoomHorizontal(1.5, anchor);
        break;
    case ID_ROLL_ZOOM_OUT_H:
        ZoomHorizontal(1 / 1.5, anchor);
        break;
    case ID_ROLL_ZOOM_IN_V:
        ZoomVertical(2);
        break;
    case ID_ROLL_ZOOM_OUT_V:
        ZoomVertical(-2);
        break;
    default:
        ZoomToSong();
        break;
    }
}

void CPianoRollWnd::OnSnapStep(int id) {
    // The table runs from coarse to fine within each family; off stays last.
    const int choice = GetSnapChoice();
    // Finer moves down the table and coarser moves up. A step that would reach off, or pass either
    // end, does nothing.
    const int next = id == ID_ROLL_SNAP_FINER ? choice + 1 : choice - 1;
    if (next >= 0 && next < RollSnap::OffChoice())
        SetSnapChoice(next);
}

void CPianoRollWnd::OnToggle(int id) {
    switch (id) {
    case ID_ROLL_OTHERS:
        SetShowOthers(!m_showOthers);
        break;
    case ID_ROLL_FOLLOW:
        m_follow = !m_follow;
        break;
    default:
        // Showing or hiding the lanes changes the grid's height, so the scroll bars are
        // recomputed.
        m_showLanes = !m_showLanes;
        UpdateScrollBars();
        break;
    }
    m_context.router.ScheduleUpdate();
}

void CPianoRollWnd::OnUpdateToggle(CCmdUI& ui) {
    switch (ui.GetId()) {
    case ID_ROLL_OTHERS:
        ui.SetCheck(m_showOthers);
        break;
    case ID_ROLL_FOLLOW:
        ui.SetCheck(m_follow);
        break;
    default:
        ui.SetCheck(m_showLanes);
        break;
    }
}

void CPianoRollWnd::OnClose() {
    // Goes through closeEvent, so a held key is ended first.
    close();
}
