/*
 * Shows the notes of the owner's track on a grand staff, in a separate window beside the owner,
 * starting at the measure that holds the current position. The owner supplies the track and its
 * window, and is told when this view is destroyed. SetPosition picks the first measure and the key
 * signature. Paint, called from the Canvas child, draws the background, clefs, key, measure grid
 * and note-ons of the visible measures. The vertical scroll bar moves the staff centre. Key
 * presses and canvas clicks bring the owner window forward, and wheel turns on the canvas go to
 * the scroll bar.
 */
#include "views/CNoteView.h"

#include "model/CSong.h"
#include "model/CTrack.h"
#include "model/CTrackGuard.h"
#include "ui/CEnvironment.h"
#include "ui/CScorePainter.h"
#include "ui/SysColors.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>

using namespace ScoreLayout;

// A plain child that draws through CNoteView::Paint. It covers its whole area itself, so Qt skips
// erasing it, and it takes no focus, so keys reach CNoteView.
class CNoteView::Canvas : public QWidget {
public:
    explicit Canvas(CNoteView& view) : QWidget(&view), m_view(view) {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        m_view.Paint(p, rect());
    }

private:
    CNoteView& m_view;
};

// Parented to the owner's window, but made a top-level window of its own with Qt::Window.
CNoteView::CNoteView(CNoteViewOwner& owner, CEnvironment& env)
    : QWidget(owner.GetNoteViewOwnerWindow(), Qt::Window), m_owner(owner), m_env(env),
      m_canvas(new Canvas(*this)), m_scrollBar(new QScrollBar(Qt::Vertical, this)) {
    // Closing the window deletes it, and the destructor then tells the owner.
    setAttribute(Qt::WA_DeleteOnClose);
    QWidget* ownerWindow = owner.GetNoteViewOwnerWindow();
    setWindowTitle(MakeCaption(ownerWindow ? ownerWindow->windowTitle() : QString()));
    // The owner's caption carries its track number, which changes as tracks
    // are inserted or deleted before it.
    if (ownerWindow)
        connect(ownerWindow, &QWidget::windowTitleChanged, this,
                [this](const QString& caption) { setWindowTitle(MakeCaption(caption)); });

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_canvas, 1);
    layout->addWidget(m_scrollBar);
    // Both children report to eventFilter, which acts only on canvas events; the scroll bar's
    // events pass through.
    m_canvas->installEventFilter(this);
    m_scrollBar->installEventFilter(this);

    setFocusPolicy(Qt::StrongFocus);
    m_scrollBar->setFocusPolicy(Qt::NoFocus);
    m_scrollBar->setSingleStep(1);
    m_scrollBar->setMinimum(kScrollMin);
    m_scrollBar->setMaximum(kScrollMax);
    m_scrollBar->setValue(kScrollStart);
    // Scrolling only repaints; Paint reads the scroll bar's value itself.
    connect(m_scrollBar, &QScrollBar::valueChanged, m_canvas, qOverload<>(&QWidget::update));

    // The client area holds four quarters either side of the key signature
    // and the whole grand staff; it may become lower, never taller.
    setMaximumHeight(kClientHeight);
    resize(kClientWidth, kClientHeight);
    if (ownerWindow) {
        const QRect frame = ownerWindow->frameGeometry();
        // Places the view against the right edge of the owner's frame.
        move(frame.topLeft() + QPoint(frame.width(), 0));
    }
    UpdateScrollRange();
    show();
}

CNoteView::~CNoteView() {
    m_owner.OnNoteViewDestroyed(this);
}

QString CNoteView::MakeCaption(const QString& ownerCaption) {
    return QStringLiteral("Note View (") + ownerCaption + QLatin1Char(')');
}

// Without a track, the first measure and tick keep their last values; the position tick and key
// are still updated.
void CNoteView::SetPosition(uint32_t tick) {
    const CTrack* track = m_owner.GetNoteViewTrack();
    m_positionTick = tick;
    if (track) {
        const CTimeSigMap& map = track->GetSong().GetTimeSigMap();
        m_firstMeasure = map.TickToMeasureNumber(tick);
        m_firstTick = map.MeasureToTick(m_firstMeasure);
    }
    // The key signature stands at the left edge: the one in effect there.
    m_key = FindKey(m_firstTick);
    m_canvas->update();
}

// Looks in the track first, then in track 0 when that is a different track; each track is guarded
// only while it is searched. When no key signature is found, 0 is used, and ShownKey adjusts it by
// the track's key shift.
int CNoteView::FindKey(uint32_t tick) const {
    CTrack* track = m_owner.GetNoteViewTrack();
    if (!track)
        return 0;
    int sharps = 0;
    bool found = false;
    {
        CTrackGuard guard(track);
        found = guard.IsLoaded() && FindKeySignature(*track, tick, sharps);
    }
    CSong& song = track->GetSong();
    CTrack* conductor = song.GetTrack(0);
    if (!found && conductor && conductor != track) {
        CTrackGuard guard(conductor);
        found = guard.IsLoaded() && FindKeySignature(*conductor, tick, sharps);
    }
    return ShownKey(found ? sharps : 0, track->GetKeyShift());
}

void CNoteView::UpdateScrollRange() {
    // The page is the client height in staff steps; the range's top end is
    // where the last page ends, as a page-sized scroll bar would clamp it.
    const int page = std::max(1, m_canvas->height() / kStepPixels);
    m_scrollBar->setPageStep(page);
    // With a page of 10 steps the maximum is kScrollMax - 9, so the last page ends at kScrollMax.
    m_scrollBar->setMaximum(std::max(kScrollMin, kScrollMax - page + 1));
}

void CNoteView::Paint(QPainter& p, const QRect& client) {
    const CScorePainter::Colors colors{
        GetSysColor(SysColor::ButtonFace), GetSysColor(SysColor::ButtonText),
        GetSysColor(SysColor::GrayText), m_env.GetColor(CEnvironment::kTimeBar)};
    // The centre moves with the scroll value, which shifts the whole staff.
    const int centre = StaffCentre(client.top(), client.bottom() + 1, m_scrollBar->value());
    CScorePainter painter(p, client, centre, colors);
    painter.FillBackground();
    // Counts the notes drawn in this paint; it is reset first so that a paint without a track
    // leaves 0.
    m_paintedNotes = 0;

    CTrack* track = m_owner.GetNoteViewTrack();
    // Without a track, only the background and an empty staff are shown.
    if (!track) {
        painter.DrawStaff();
        return;
    }
    const CSong& song = track->GetSong();
    const CTimeSigMap& map = song.GetTimeSigMap();
    const uint16_t tpq = song.GetTicksPerQuarter();

    painter.DrawPosition(TickToX(m_positionTick, m_firstTick, tpq, client.left() + kPositionLeft));
    painter.DrawClefs();
    painter.DrawKeySignature(m_key);
    m_grid.clear();
    // Measures are laid out from the first measure to the right edge; the last one bounds the
    // events searched below.
    const int32_t lastMeasure =
        LayOutGrid(map, m_firstMeasure, client.left(), client.right() + 1, m_grid);
    painter.DrawGrid(m_grid);

    CTrackGuard guard(track);
    if (guard.IsLoaded()) {
        std::size_t first = 0;
        std::size_t last = 0;
        track->FindRangeByMeasure(m_firstMeasure, lastMeasure, first, last);
        const NotationTable& table = GetNotationTable(m_key);
        // Accidentals carry over from note to note in event order, starting from the key.
        CAccidentalState accidentals(m_key);
        const int keyShift = track->GetKeyShift();
        for (std::size_t i = first; i < last; ++i) {
            const CMidiEvent& e = track->GetEvent(i);
            // Only note-on events are drawn; e.value gives the length passed to DurationPixels.
            if ((e.status & 0xF0) != 0x90)
                continue;
            const NotePlace place = PlaceNote(e.data1, keyShift, table);
            painter.DrawNote(place, TickToX(e.time, m_firstTick, tpq, client.left() + kGridLeft),
                             DurationPixels(e.value, tpq), accidentals.Apply(place));
            ++m_paintedNotes;
        }
    }
    // Drawn last, over everything painted before it.
    painter.DrawStaff();
}

void CNoteView::ActivateOwner() {
    if (QWidget* owner = m_owner.GetNoteViewOwnerWindow()) {
        owner->raise();
        owner->activateWindow();
    }
}

// The view takes no keys: each press is consumed and the owner window is brought forward instead.
void CNoteView::keyPressEvent(QKeyEvent* event) {
    event->accept();
    ActivateOwner();
}

void CNoteView::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    ActivateOwner();
}

bool CNoteView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_canvas && event->type() == QEvent::MouseButtonRelease) {
        ActivateOwner();
        return true;
    }
    // Wheel turns over the canvas scroll the staff through the scroll bar; returning true keeps
    // the canvas from handling them as well.
    if (watched == m_canvas && event->type() == QEvent::Wheel) {
        QCoreApplication::sendEvent(m_scrollBar, event);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// The page size depends on the canvas height, so the range is recomputed on every resize.
void CNoteView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    UpdateScrollRange();
    m_canvas->update();
}

QWidget* CNoteView::GetCanvas() const {
    return m_canvas;
}
