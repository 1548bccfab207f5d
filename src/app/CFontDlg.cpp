/*
 * Lets the user pick a font from families that are fixed pitch, or Japanese families whose
 * half-width glyphs all advance alike. Choosing a family refills the style list and then redraws
 * the sample. Choosing a style or size only redraws it. GetSelectedFont builds the result from the
 * three current items.
 */
#include "app/CFontDlg.h"
#include "ui/DialogWidgets.h"
#include "ui/QTr.h"
#include "util/Tr.h"

#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

namespace {

// The sizes offered in the list are in pixels, since GetSelectedFont sets a pixel size.
constexpr int kSizes[] = {8, 9, 10, 11, 12, 13, 14, 15, 16, 18, 20, 22, 24, 28, 32, 36, 48};

// Selects the first item that matches the text without regard to case. With no match it keeps the
// current item, or picks the first row when none is current.
void SelectText(QListWidget* list, const QString& text) {
    const QList<QListWidgetItem*> found = list->findItems(text, Qt::MatchFixedString);
    if (!found.isEmpty())
        list->setCurrentItem(found.front());
    else if (list->count() > 0 && !list->currentItem())
        list->setCurrentRow(0);
}

} // namespace

// Measured at 16 pixels with full hinting, this is true only when 'i', 'M', 'W', '.', 'l', '_' and
// space each advance exactly as far as '0', and that width is above zero.
bool CFontDlg::IsHalfWidthFixed(const QString& family) {
    QFont font(family);
    font.setPixelSize(16);
    font.setHintingPreference(QFont::PreferFullHinting);
    const QFontMetrics fm(font);
    const int w = fm.horizontalAdvance(QLatin1Char('0'));
    for (const QChar c : QStringLiteral("iMW.l_ "))
        if (fm.horizontalAdvance(c) != w)
            return false;
    return w > 0;
}

QStringList CFontDlg::FixedPitchFamilies() {
    QStringList out;
    const QStringList japanese = QFontDatabase::families(QFontDatabase::Japanese);
    for (const QString& family : QFontDatabase::families()) {
        if (QFontDatabase::isPrivateFamily(family))
            continue;
        // Only the Japanese families can be dual-width; measuring every family
        // would make the dialog slow to open on a desktop with many fonts.
        if (QFontDatabase::isFixedPitch(family) ||
            (japanese.contains(family) && IsHalfWidthFixed(family)))
            out << family;
    }
    return out;
}

CFontDlg::CFontDlg(QWidget* parent, const QFont& font, const QString& styleName)
    : QDialog(parent), m_families(new QListWidget(this)), m_styles(new QListWidget(this)),
      m_sizes(new QListWidget(this)), m_sample(new QLabel(this)) {
    setObjectName(QStringLiteral("FontDlg"));
    setWindowTitle(QTr("CFontDlg", "フォント"));
    m_families->setObjectName(QStringLiteral("familyList"));
    m_styles->setObjectName(QStringLiteral("styleList"));
    m_sizes->setObjectName(QStringLiteral("sizeList"));
    m_sample->setObjectName(QStringLiteral("sampleLabel"));
    m_sample->setText(QTr("CFontDlg", "AaBbYyZz 0123 あぁアァ亜"));
    m_sample->setFrameShape(QFrame::StyledPanel);
    m_sample->setAlignment(Qt::AlignCenter);
    m_sample->setMinimumHeight(64);

    m_families->addItems(FixedPitchFamilies());
    for (int size : kSizes)
        m_sizes->addItem(QString::number(size));
    m_sizes->setMaximumWidth(m_sizes->fontMetrics().horizontalAdvance(QStringLiteral("00000")) +
                             40);

    QDialogButtonBox* buttons = DialogWidgets::MakeOkCancel(this);

    auto* layout = new QGridLayout(this);
    const auto label = [this](const char* text, QWidget* buddy) {
        auto* l = new QLabel(QString::fromUtf8(text), this);
        l->setBuddy(buddy);
        return l;
    };
    layout->addWidget(label(Tr("CFontDlg", "フォント名(&F):"), m_families), 0, 0);
    layout->addWidget(label(Tr("CFontDlg", "スタイル(&Y):"), m_styles), 0, 1);
    layout->addWidget(label(Tr("CFontDlg", "サイズ(&S):"), m_sizes), 0, 2);
    layout->addWidget(m_families, 1, 0);
    layout->addWidget(m_styles, 1, 1);
    layout->addWidget(m_sizes, 1, 2);
    layout->addWidget(m_sample, 2, 0, 1, 3);
    layout->addWidget(buttons, 3, 0, 1, 3);
    layout->setColumnStretch(0, 3);
    layout->setColumnStretch(1, 2);

    connect(m_families, &QListWidget::currentRowChanged, this, [this] {
        FillStyles();
        UpdateSample();
    });
    connect(m_styles, &QListWidget::currentRowChanged, this, &CFontDlg::UpdateSample);
    connect(m_sizes, &QListWidget::currentRowChanged, this, &CFontDlg::UpdateSample);

    // Selecting the family emits currentRowChanged and so refills the styles. FillStyles runs
    // again in case the selection did not change the row.
    SelectText(m_families, QFontInfo(font).family());
    FillStyles();
    SelectText(m_styles, styleName);
    // pixelSize is -1 for a font sized in points, so the size that QFontInfo resolves is used
    // instead. For example, a 9-point font at 96 dpi gives 12 pixels.
    const int pixels = font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(font).pixelSize();
    // A size that is not in kSizes is appended at the end, so it can still be selected.
    if (m_sizes->findItems(QString::number(pixels), Qt::MatchFixedString).isEmpty())
        m_sizes->addItem(QString::number(pixels));
    SelectText(m_sizes, QString::number(pixels));
    // Called directly, since the selections above may not all emit a row change.
    UpdateSample();
    resize(560, 400);
}

void CFontDlg::FillStyles() {
    const QString previous = m_styles->currentItem() ? m_styles->currentItem()->text() : QString();
    // Signals are blocked while the list is cleared and refilled, so the sample is not redrawn for
    // the empty list in between. SelectText afterwards keeps the previous style when the new
    // family has one of that name, and otherwise takes the first row.
    m_styles->blockSignals(true);
    m_styles->clear();
    if (QListWidgetItem* item = m_families->currentItem())
        m_styles->addItems(QFontDatabase::styles(item->text()));
    m_styles->blockSignals(false);
    SelectText(m_styles, previous);
}

QFont CFontDlg::GetSelectedFont() const {
    const QString family =
        m_families->currentItem() ? m_families->currentItem()->text() : QString();
    const int pixels = m_sizes->currentItem() ? m_sizes->currentItem()->text().toInt() : 12;
    // The point size 12 is only a placeholder that the pixel size replaces. A size text of 0, or
    // one that does not parse, becomes 1 pixel, and with no size selected 12 pixels is used.
    QFont font = QFontDatabase::font(family, GetSelectedStyle(), 12);
    font.setPixelSize(std::max(pixels, 1));
    return font;
}

QString CFontDlg::GetSelectedStyle() const {
    return m_styles->currentItem() ? m_styles->currentItem()->text() : QString();
}

void CFontDlg::UpdateSample() {
    m_sample->setFont(GetSelectedFont());
}
