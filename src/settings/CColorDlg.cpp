/*
 * Runs the colour dialog. It records every colour when it opens, writes each new choice into the
 * environment at once, repaints the preview and the other windows, and restores the recorded
 * colours on cancel. Each button calls ChooseColor with its key. ChooseColor asks the shared
 * chooser for a colour, sets it and calls Apply. The preview holds no colours of its own: each
 * time it paints, it reads them from the environment, so update() is enough to show a change. The
 * chooser is a function-local static, so a replacement set through SetColorChooser stays in effect
 * for every dialog created afterwards.
 */
#include "settings/CColorDlg.h"

#include "ui/CScorePainter.h"
#include "ui/ListDraw.h"
#include "ui/QTr.h"
#include "ui/RollColors.h"
#include "ui/SysColors.h"

#include <QApplication>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The chooser starts out as a wrapper around QColorDialog, and SetColorChooser assigns through the
// reference returned here.
CColorDlg::ColorChooser& Chooser() {
    static CColorDlg::ColorChooser chooser = [](QWidget* parent, QColor& color) {
        const QColor chosen = QColorDialog::getColor(color, parent, QTr("CColorDlg", "ZAV:色設定"));
        // QColorDialog returns an invalid colour when the user cancels. In that case `color` is
        // left as it was and the result is false.
        if (!chosen.isValid())
            return false;
        color = chosen;
        return true;
    };
    return chooser;
}

} // namespace

// The owner-drawn preview: a miniature track sheet (left) and score (right),
// drawn with the same routines as the real windows.
class CColorDlg::Preview : public QWidget {
public:
    explicit Preview(CEnvironment& env, QWidget* parent) : QWidget(parent), m_env(env) {
        setObjectName(QStringLiteral("preview"));
        // The height is the roll strip plus 110 pixels for the sheet and score above it.
        setMinimumSize(360, 110 + kRollHeight);
        // paintEvent fills the whole rectangle first, so Qt need not erase the widget before
        // painting.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const QRect all = rect();
        p.fillRect(all, GetSysColor(SysColor::ButtonFace));
        const int w = m_env.GetCharWidth();
        const int h = m_env.GetCharHeight();
        // The four left columns of the track sheet, or half the preview; the
        // score, with its clefs and key before the first beat, takes the rest.
        const int upper = all.height() - kRollHeight - kScoreGap;
        // The first four columns end at 12w + 16, plus 2 for the frame. Example: with w = 8 and a
        // 360-pixel preview, the width is min(179, 114) = 114.
        const int sheetWidth = std::min(all.width() / 2 - 1, 12 * w + 16 + 2);
        PaintSheet(p, QRect(all.left(), all.top(), sheetWidth, upper), w, h);
        const int scoreLeft = all.left() + sheetWidth + kScoreGap;
        // QRect::right() is left + width - 1, so the +1 gives the exclusive right edge. The roll
        // strip below uses bottom() + 1 the same way.
        PaintScore(p, QRect(scoreLeft, all.top(), all.right() + 1 - scoreLeft, upper));
        PaintRoll(p, QRect(all.left(), all.bottom() + 1 - kRollHeight, all.width(), kRollHeight));
    }

private:
    void PaintSheet(QPainter& p, const QRect& frame, int w, int h) {
        using ListDraw::FrameStyle;
        ListDraw::Draw3DFrame(p, frame, FrameStyle::Pressed, false);
        const QRect inside = frame.adjusted(2, 2, -2, -2);
        p.save();
        // The clip keeps columns that reach past the narrowed frame, such as KEY and Track Name,
        // inside it. save and restore undo the clip, font and pen.
        p.setClipRect(inside);
        p.setFont(m_env.GetFont());
        // Each row is the character height plus 4. Each column's left edge is the sum of the
        // widths before it, including the 4-pixel padding of each.
        const int r = h + 4;
        const int x0 = inside.left();
        int y = inside.top();
        struct Column {
            int left, width;
            const char* header;
        };
        const Column columns[] = {
            {0, 3 * w + 4, "DEV"},           {3 * w + 4, 3 * w + 4, "No."},
            {6 * w + 8, 2 * w + 4, "Ch"},    {8 * w + 12, 4 * w + 4, "PLAY"},
            {12 * w + 16, 3 * w + 4, "KEY"}, {15 * w + 20, 12 * w + 4, "Track Name"}};
        for (const auto& c : columns)
            ListDraw::DrawTextCell(p, QRect(x0 + c.left, y, c.width, r), FrameStyle::ThinRaised,
                                   QString::fromLatin1(c.header));
        y += r;
        // Row i shows play mode i in that mode's environment colour, so the three rows preview
        // what the PLAY group's buttons change.
        static const CEnvironment::ColorKey kModes[3] = {
            CEnvironment::kPlayOk, CEnvironment::kPlaySolo, CEnvironment::kPlayMute};
        static const char* const kModeText[3] = {" \xE2\x97\x8B ", "SOLO", "MUTE"};
        for (int i = 0; i < 3; ++i, y += r) {
            const auto cell = [&](int c) {
                return QRect(x0 + columns[c].left, y, columns[c].width, r);
            };
            ListDraw::DrawTextCell(p, cell(0), FrameStyle::Raised,
                                   QString::asprintf("%03d", i + 1));
            ListDraw::DrawTextCell(p, cell(1), FrameStyle::Field, QStringLiteral("  -"));
            ListDraw::DrawTextCell(p, cell(2), FrameStyle::Field, QString::asprintf("%02d", i + 1));
            ListDraw::Draw3DFrame(p, cell(3), FrameStyle::Field, true);
            p.setPen(m_env.GetColor(kModes[i]));
            p.drawText(cell(3).adjusted(2, 2, -2, -2), Qt::AlignCenter | Qt::TextSingleLine,
                       QString::fromUtf8(kModeText[i]));
            ListDraw::DrawTextCell(p, cell(4), FrameStyle::Field, QStringLiteral(" +0"));
            ListDraw::Draw3DFrame(p, cell(5), FrameStyle::Raised, true);
            p.setPen(GetSysColor(SysColor::GrayText));
            p.drawText(cell(5).adjusted(2, 2, -2, -2), Qt::AlignLeft | Qt::AlignVCenter,
                       QStringLiteral("(Trk%1)").arg(i + 1));
        }
        // The closing line under the last track, as on the sheet.
        p.fillRect(inside.left(), y, inside.width(), 1, GetSysColor(SysColor::ButtonHighlight));
        p.fillRect(inside.left(), y + 1, inside.width(), 1, GetSysColor(SysColor::Light3D));
        p.restore();
    }

    // A strip of piano roll: notes soft to loud, one selected, and the
    // velocity bars under them.
    void PaintRoll(QPainter& p, const QRect& frame) {
        ListDraw::Draw3DFrame(p, frame, ListDraw::FrameStyle::Pressed, false);
        const QRect inside = frame.adjusted(2, 2, -2, -2);
        p.save();
        p.setClipRect(inside);
        const QColor background = GetSysColor(SysColor::Window);
        p.fillRect(inside, background);
        const QColor note = m_env.GetColor(CEnvironment::kRollNote);
        const QColor selected = m_env.GetColor(CEnvironment::kRollSelected);
        const QColor lane = m_env.GetColor(CEnvironment::kRollLane);
        // The lower half, below a one-pixel separator 2 pixels above laneTop, is the velocity
        // lane. The notes sit in the upper half.
        const int laneTop = inside.top() + inside.height() / 2 + 2;
        p.fillRect(inside.left(), laneTop - 2, inside.width(), 1,
                   GetSysColor(SysColor::ButtonShadow));
        static const int kVelocities[] = {20, 50, 80, 110, 127, 96};
        for (int i = 0; i < 6; ++i) {
            // Notes are 48 pixels wide on a 56-pixel pitch and stagger down in 6-pixel steps over
            // three rows. Index 4, velocity 127, is drawn in the selected colour.
            const int x = inside.left() + 8 + i * 56;
            const int y = inside.top() + 3 + (i % 3) * 6;
            const QColor fill =
                i == 4 ? selected : RollColors::NoteFill(note, background, kVelocities[i]);
            p.fillRect(x, y, 48, 6, fill);
            p.fillRect(x, y + 5, 48, 1, RollColors::NoteEdge(fill));
            // The bar height scales the lane by velocity / 127 using integer division. Example: a
            // 17-pixel lane gives 17 for 127 and 340 / 127 = 2 for 20.
            const int barHeight = (inside.bottom() - laneTop) * kVelocities[i] / 127;
            p.fillRect(x, inside.bottom() + 1 - barHeight, 3, barHeight, i == 4 ? selected : lane);
        }
        p.restore();
    }

    void PaintScore(QPainter& p, const QRect& frame) {
        ListDraw::Draw3DFrame(p, frame, ListDraw::FrameStyle::Pressed, false);
        const QRect inside = frame.adjusted(2, 2, -2, -2);
        p.save();
        p.setClipRect(inside);
        const CScorePainter::Colors colors{
            GetSysColor(SysColor::ButtonFace), GetSysColor(SysColor::ButtonText),
            GetSysColor(SysColor::GrayText), m_env.GetColor(CEnvironment::kTimeBar)};
        // The middle of the staff is the vertical centre of the frame. The play-position line
        // takes the environment's kTimeBar colour through `colors`, which is what the score
        // group's button edits.
        CScorePainter painter(p, inside, inside.top() + inside.height() / 2, colors);
        painter.FillBackground();
        painter.DrawPosition(inside.left() + ScoreLayout::kPositionLeft);
        painter.DrawClefs();
        painter.DrawKeySignature(2);
        painter.DrawGrid({{inside.left() + ScoreLayout::kGridLeft, false}});
        painter.DrawStaff();
        p.restore();
    }

    // The environment must outlive the preview, since every paint reads colours from it.
    CEnvironment& m_env;
};

CColorDlg::CColorDlg(CEnvironment& env, QWidget* parent, Applied applied)
    : QDialog(parent), m_env(env), m_applied(std::move(applied)),
      m_preview(new Preview(env, this)) {
    setWindowTitle(QTr("CColorDlg", "色設定"));
    // Records each colour before anything can change it. reject puts these values back.
    for (int k = 0; k < CEnvironment::kColorCount; ++k)
        m_original[static_cast<std::size_t>(k)] =
            env.GetColorRef(static_cast<CEnvironment::ColorKey>(k));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QTr("CColorDlg", "表示例"), this));
    layout->addWidget(m_preview, 1);

    // Each button is stored under its key, so GetColorButton finds it. Keys without a button stay
    // null in m_buttons. With setAutoDefault off, Enter reaches OK and not the colour button that
    // last had focus.
    auto makeButton = [this](CEnvironment::ColorKey key, const QString& text, const char* name) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [this, key] { ChooseColor(key); });
        m_buttons[static_cast<std::size_t>(key)] = b;
        return b;
    };
    auto* groups = new QHBoxLayout;
    auto* play = new QGroupBox(QTr("CColorDlg", "PLAYモードの色"), this);
    auto* playRow = new QHBoxLayout(play);
    playRow->addWidget(makeButton(CEnvironment::kPlayOk, QStringLiteral("○"), "playOk"));
    playRow->addWidget(makeButton(CEnvironment::kPlaySolo, QStringLiteral("SOLO"), "playSolo"));
    playRow->addWidget(makeButton(CEnvironment::kPlayMute, QStringLiteral("MUTE"), "playMute"));
    auto* score = new QGroupBox(QTr("CColorDlg", "簡易楽譜画面"), this);
    auto* scoreRow = new QHBoxLayout(score);
    scoreRow->addWidget(
        makeButton(CEnvironment::kTimeBar, QTr("CColorDlg", "演奏箇所(縦線)"), "timeBar"));
    groups->addWidget(play);
    groups->addWidget(score);
    layout->addLayout(groups);
    auto* roll = new QGroupBox(QTr("CColorDlg", "ピアノロール"), this);
    auto* rollRow = new QHBoxLayout(roll);
    rollRow->addWidget(makeButton(CEnvironment::kRollNote, QTr("CColorDlg", "音符"), "rollNote"));
    rollRow->addWidget(
        makeButton(CEnvironment::kRollSelected, QTr("CColorDlg", "選択した音符"), "rollSelected"));
    rollRow->addWidget(makeButton(CEnvironment::kRollLane,
                                  QTr("CColorDlg", "ベロシティ・コントロール"), "rollLane"));
    layout->addWidget(roll);

    auto* box = new QDialogButtonBox(this);
    QPushButton* ok = box->addButton(QDialogButtonBox::Ok);
    ok->setDefault(true);
    // The Cancel button has its own text, and RejectRole still routes it through rejected to the
    // reject override below.
    box->addButton(QTr("CColorDlg", "ｷｬﾝｾﾙ"), QDialogButtonBox::RejectRole);
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(box);
}

void CColorDlg::SetColorChooser(ColorChooser chooser) {
    // An empty chooser makes ChooseColor do nothing.
    Chooser() = std::move(chooser);
}

void CColorDlg::ChooseColor(CEnvironment::ColorKey key) {
    // The chooser starts from the colour in the environment, not from the recorded original.
    QColor color = m_env.GetColor(key);
    // With no chooser, or when the user cancels, nothing is written and nothing repaints.
    if (!Chooser() || !Chooser()(this, color))
        return;
    m_env.SetColor(key, CEnvironment::RefFromColor(color));
    m_preview->update();
    Apply();
}

void CColorDlg::reject() {
    bool changed = false;
    for (int k = 0; k < CEnvironment::kColorCount; ++k) {
        const auto key = static_cast<CEnvironment::ColorKey>(k);
        // Whether anything differs is worked out before each key is overwritten. Every key is
        // restored either way, but Apply and the repaint run only when at least one colour had
        // changed.
        changed = changed || m_env.GetColorRef(key) != m_original[static_cast<std::size_t>(k)];
        m_env.SetColor(key, m_original[static_cast<std::size_t>(k)]);
    }
    if (changed)
        Apply();
    QDialog::reject();
}

// The optional callback runs first. Then every visible top-level window other than this dialog is
// marked for repaint.
void CColorDlg::Apply() {
    if (m_applied)
        m_applied();
    // Windows that paint with the colours but are not the document's (the
    // score views) repaint too.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != this && w->isVisible())
            w->update();
}

QWidget* CColorDlg::GetPreview() const {
    return m_preview;
}
