/*
 * Shows the event filter as nine check boxes plus a spin box for the controller number. kBoxes
 * pairs each filter bit with its label, and box i in m_boxes is made from kBoxes[i], so
 * GetCheckBox and GetFilter rely on both arrays keeping the same order. The set-all and clear-all
 * buttons change only the check boxes. GetFilter builds a new mask from the checked boxes alone.
 */
#include "eventlist/CFilterDlg.h"
#include "ui/DialogWidgets.h"
#include "ui/QTr.h"
#include "util/Tr.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// One check box: the filter bit it stands for and its label, which may carry a translation
// context.
struct Box {
    int32_t bit;
    const char* text;
};

// In the order of their mnemonics.
constexpr Box kBoxes[9] = {
    {EventFilter::kNote, "NOTE(&1)"},
    {EventFilter::kProgram, "ProgramChange(&2)"},
    {EventFilter::kCtrlNumber, "No.(&3)"},
    {EventFilter::kCtrlOther, TR_NOOP("CFilterDlg", "その他(&4)")},
    {EventFilter::kKeyPressure, "KeyAfterTouch(&5)"},
    {EventFilter::kChPressure, "Ch.AfterTouch(&6)"},
    {EventFilter::kBend, "PitchBend(&7)"},
    {EventFilter::kSysEx, "SystemExclusive(&8)"},
    {EventFilter::kMeta, "MetaEvent(&9)"},
};

} // namespace

CFilterDlg::CFilterDlg(QWidget* parent, const EventFilter& filter) : QDialog(parent) {
    setObjectName(QStringLiteral("FilterDlg"));
    setWindowTitle(QTr("CFilterDlg", "ZAV:MTrk表示設定"));
    auto* grid = new QGridLayout;
    m_controller = new QSpinBox(this);
    m_controller->setObjectName(QStringLiteral("controller"));
    m_controller->setRange(0, 127);
    // A controller number outside 0..127 stored in the filter is shown as the nearest bound.
    m_controller->setValue(std::clamp(filter.controller, 0, 127));
    int row = 0;
    // m_boxes has room for the nine entries of kBoxes, so index i means the same filter bit in
    // both arrays.
    for (std::size_t i = 0; i < m_boxes.size(); ++i) {
        auto* box = new QCheckBox(QTr("CFilterDlg", kBoxes[i].text), this);
        // Each box's object name ends in its bit value, so the box can be found by name.
        box->setObjectName(QStringLiteral("filter%1").arg(kBoxes[i].bit));
        box->setChecked((filter.mask & kBoxes[i].bit) != 0);
        m_boxes[i] = box;
        grid->addWidget(box, row, 0);
        // The controller spin box sits in column 1 beside the controller-number box.
        if (kBoxes[i].bit == EventFilter::kCtrlNumber)
            grid->addWidget(m_controller, row, 1);
        ++row;
    }
    auto* setAll = new QPushButton(QTr("CFilterDlg", "全て設定(&A)"), this);
    setAll->setObjectName(QStringLiteral("setAll"));
    auto* clearAll = new QPushButton(QTr("CFilterDlg", "全て解除(&R)"), this);
    clearAll->setObjectName(QStringLiteral("clearAll"));
    // Without autoDefault, Enter does not press these buttons when they have focus.
    setAll->setAutoDefault(false);
    clearAll->setAutoDefault(false);
    connect(setAll, &QPushButton::clicked, this, [this] { SetAll(true); });
    connect(clearAll, &QPushButton::clicked, this, [this] { SetAll(false); });
    // Both buttons sit in column 2, in rows 0 and 1 beside the first two boxes.
    grid->addWidget(setAll, 0, 2);
    grid->addWidget(clearAll, 1, 2);
    QDialogButtonBox* buttons = DialogWidgets::MakeOkCancel(this);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(buttons);
    // The dialog keeps the size of its layout and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void CFilterDlg::SetAll(bool on) {
    // Only the check boxes change. The controller number keeps its value.
    for (QCheckBox* box : m_boxes)
        box->setChecked(on);
}

QCheckBox* CFilterDlg::GetCheckBox(int32_t bit) const {
    // Returns nullptr for a value that is not a single bit of kBoxes, such as two bits combined.
    for (std::size_t i = 0; i < m_boxes.size(); ++i)
        if (kBoxes[i].bit == bit)
            return m_boxes[i];
    return nullptr;
}

EventFilter CFilterDlg::GetFilter() const {
    EventFilter filter;
    // The mask starts empty, so only the checked boxes set bits. The other fields keep their
    // EventFilter defaults until the controller is read.
    filter.mask = 0;
    for (std::size_t i = 0; i < m_boxes.size(); ++i)
        if (m_boxes[i]->isChecked())
            filter.mask |= kBoxes[i].bit;
    filter.controller = m_controller->value();
    return filter;
}
