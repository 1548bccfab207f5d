/*
 * Builds the measure insert dialog from three spin boxes and a denominator combo box in a
 * fixed-size form. GetValues and SetValues copy those widgets to and from a MeasureInsertValues.
 */
#include "doc/CMeasureInsDlg.h"
#include "ui/DialogWidgets.h"
#include "ui/QTr.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

CMeasureInsDlg::CMeasureInsDlg(QWidget* parent, int32_t currentMeasure) : QDialog(parent) {
    setObjectName(QStringLiteral("MeasureInsDlg"));
    setWindowTitle(QTr("CMeasureInsDlg", "ZAV:小節挿入"));
    // The spin ranges are the only limits the dialog places on the input. A count of 0 or a
    // numerator of 0 is accepted here.
    m_position = DialogWidgets::MakeSpin(this, "position", 0, 9999, currentMeasure);
    m_count = DialogWidgets::MakeSpin(this, "count", 0, 9999, 1);
    m_numerator = DialogWidgets::MakeSpin(this, "numerator", 0, 127, 4);
    m_denominator = new QComboBox(this);
    m_denominator->setObjectName(QStringLiteral("denominator"));
    // The item at index i stands for the note value 2^i, so index 3 ("  8") means eighths.
    for (const char* unit : {"  1", "  2", "  4", "  8", " 16", " 32", " 64", "128"})
        m_denominator->addItem(QString::fromLatin1(unit));
    // Index 2 is "  4", which makes the starting time signature 4/4 together with numerator 4.
    m_denominator->setCurrentIndex(2);

    auto* beat = new QHBoxLayout;
    beat->addWidget(m_numerator);
    beat->addWidget(m_denominator);
    auto* form = new QFormLayout;
    form->addRow(QTr("CMeasureInsDlg", "挿入位置"), m_position);
    form->addRow(QTr("CMeasureInsDlg", "小節数"), m_count);
    form->addRow(QTr("CMeasureInsDlg", "拍子"), beat);

    QDialogButtonBox* buttons = DialogWidgets::MakeOkCancel(this);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

// The denominator is returned as its combo index, not its value: 8ths give 3.
MeasureInsertValues CMeasureInsDlg::GetValues() const {
    return {m_position->value(), m_count->value(), m_numerator->value(),
            m_denominator->currentIndex()};
}

void CMeasureInsDlg::SetValues(const MeasureInsertValues& values) {
    m_position->setValue(values.position);
    m_count->setValue(values.count);
    m_numerator->setValue(values.numerator);
    m_denominator->setCurrentIndex(values.denominatorIndex);
}
