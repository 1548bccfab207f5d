/*
 * Provides a floating tool window for rectangular copy, erase, cut, mix, paste and insert over a
 * track span and a time span. All six buttons go through Copy or Paste. Each of these parses the
 * two time fields into an edit range with GetPaletteRange and passes it, with clip flags, to the
 * document's CopyRange or PasteRange. RefreshFromSelection loads an owner's selection into the
 * fields. The three paste buttons follow ZavClipboard::HasData and are rechecked whenever the
 * system clipboard changes.
 */
#include "tools/CRectPalette.h"

#include "doc/CToolOwner.h"
#include "doc/CWindowContext.h"
#include "doc/CZAVDoc.h"
#include "doc/ZavClipboard.h"
#include "model/CSong.h"
#include "smf/CClipRange.h"
#include "tools/ToolWidgets.h"
#include "ui/CAsker.h"
#include "ui/DialogWidgets.h"
#include "ui/QTr.h"
#include "util/Tr.h"

#include <QClipboard>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

CRectPalette::CRectPalette(CToolOwner& owner, CWindowContext& context)
    : QDialog(owner.GetToolOwnerWindow(), Qt::Tool), m_owner(owner), m_context(context) {
    // The window deletes itself when closed, so no pointer to it may be used after it closes.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("RectPalette"));
    setWindowTitle(QTr("CRectPalette", "ZAV:矩形編集"));
    m_firstTrack = DialogWidgets::MakeSpin(this, "firstTrack", 1, 999, 1);
    m_lastTrack = DialogWidgets::MakeSpin(this, "lastTrack", 1, 999, 1);
    m_startTime = new QLineEdit(QStringLiteral("0/1/0"), this);
    m_startTime->setObjectName(QStringLiteral("startTime"));
    m_startTime->setMaxLength(12);
    m_endTime = new QLineEdit(QStringLiteral("1/1/0"), this);
    m_endTime->setObjectName(QStringLiteral("endTime"));
    m_endTime->setMaxLength(12);
    m_message = new QLabel(this);
    m_message->setObjectName(QStringLiteral("message"));

    auto* grid = new QGridLayout;
    grid->addWidget(m_startTime, 0, 1);
    grid->addWidget(m_endTime, 0, 2);
    grid->addWidget(m_firstTrack, 1, 0);
    grid->addWidget(m_lastTrack, 2, 0);
    auto button = [this](const char* text, const char* name) {
        auto* b = new QPushButton(QString::fromUtf8(text), this);
        b->setObjectName(QString::fromLatin1(name));
        // With autoDefault off, Enter in a time field does not press one of the edit buttons.
        b->setAutoDefault(false);
        return b;
    };
    QPushButton* copy = button("COPY", "copy");
    QPushButton* erase = button("ERASE", "erase");
    QPushButton* cut = button("CUT", "cut");
    m_mix = button("MIX", "mix");
    m_paste = button("PASTE", "paste");
    m_insert = button("INS", "insert");
    QPushButton* close = button(Tr("CRectPalette", "閉じる"), "close");
    grid->addWidget(copy, 1, 1);
    grid->addWidget(erase, 1, 2);
    grid->addWidget(cut, 1, 3);
    grid->addWidget(m_mix, 2, 1);
    grid->addWidget(m_paste, 2, 2);
    grid->addWidget(m_insert, 2, 3);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(m_message);
    layout->addWidget(close);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(copy, &QPushButton::clicked, this, [this] { Copy(0); });
    // Copy passes no flags, erase passes kDelete, and cut adds kCloseGap to it.
    connect(erase, &QPushButton::clicked, this, [this] { Copy(CClipRange::kDelete); });
    connect(cut, &QPushButton::clicked, this,
            [this] { Copy(CClipRange::kDelete | CClipRange::kCloseGap); });
    // Mix pastes with no flags, paste uses kReplace and insert uses kInsert.
    connect(m_mix, &QPushButton::clicked, this, [this] { Paste(0); });
    connect(m_paste, &QPushButton::clicked, this, [this] { Paste(CClipRange::kReplace); });
    connect(m_insert, &QPushButton::clicked, this, [this] { Paste(CClipRange::kInsert); });
    connect(close, &QPushButton::clicked, this, &CRectPalette::close);
    // When a clipboard is available, its changes re-run UpdatePasteButtons; in either case the
    // state is set once below.
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        connect(clipboard, &QClipboard::dataChanged, this, &CRectPalette::UpdatePasteButtons);
    UpdatePasteButtons();
}

void CRectPalette::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Placement happens only on the first show, so a later move by the user survives hiding and
    // showing.
    if (m_placed)
        return;
    m_placed = true;
    if (const QWidget* window = m_owner.GetToolOwnerWindow()) {
        const QRect frame = window->frameGeometry();
        // Aligns the palette's left edge and bottom with the owner's frame. An owner at y 100 with
        // height 600 and a palette 200 high puts the palette's top at 500.
        move(frame.x(), frame.y() + frame.height() - frameGeometry().height());
    }
}

void CRectPalette::UpdatePasteButtons() {
    const bool has = ZavClipboard::HasData();
    m_mix->setEnabled(has);
    m_paste->setEnabled(has);
    m_insert->setEnabled(has);
}

bool CRectPalette::GetPaletteRange(CEditRange& range) const {
    const CTimeSigMap& map = m_context.doc.GetSong().GetTimeSigMap();
    uint32_t start = 0, end = 0;
    // If either time fails to parse, range is left untouched and false is returned. The tracks
    // come straight from the spin boxes, already within 1..999.
    if (!map.ParseTime(m_startTime->text().toStdString(), start) ||
        !map.ParseTime(m_endTime->text().toStdString(), end))
        return false;
    range = {m_firstTrack->value(), m_lastTrack->value(), start, end};
    return true;
}

void CRectPalette::RefreshFromSelection(int track1, int track2, int32_t measure1,
                                        int32_t measure2) {
    // The arguments may arrive in either order, so they are sorted and the first fields get the
    // smaller values.
    m_firstTrack->setValue(std::min(track1, track2));
    m_lastTrack->setValue(std::max(track1, track2));
    m_startTime->setText(QStringLiteral("%1/1/0").arg(std::min(measure1, measure2)));
    // The end is the measure after the larger one, widened to 64 bits so that INT32_MAX + 1 cannot
    // overflow. Measures 3 and 5 give 3/1/0 to 6/1/0.
    m_endTime->setText(QStringLiteral("%1/1/0").arg(int64_t{std::max(measure1, measure2)} + 1));
}

void CRectPalette::Report(const QString& why) {
    // An empty reason shows nothing, so a call without a problem stays silent.
    if (!why.isEmpty())
        m_context.asker.MessageBox(this, why, windowTitle(), QMessageBox::Ok, QMessageBox::Warning);
}

bool CRectPalette::Copy(int flags) {
    CEditRange range;
    if (!GetPaletteRange(range))
        return false;
    QString why;
    const bool changed = m_context.doc.CopyRange(range, flags, why);
    Report(why);
    // A plain copy with no reason counts as success even though the document reports no change.
    // Erase and cut count only when CopyRange reports a change.
    return changed || (why.isEmpty() && flags == 0);
}

bool CRectPalette::Paste(int flags) {
    CEditRange range;
    // An unparsable time returns false before any message is shown.
    if (!GetPaletteRange(range))
        return false;
    QString why;
    const bool changed = m_context.doc.PasteRange(range, flags, why);
    Report(why);
    return changed;
}
