#pragma once

#include "edit/CMTrkList.h"

#include <QDialog>

#include <array>

class QCheckBox;
class QSpinBox;

// Dialog 143 "ZAV:MTrk表示設定": the display filter of an event list window
// as nine check boxes and the controller number.
class CFilterDlg : public QDialog {
    Q_OBJECT
public:
    CFilterDlg(QWidget* parent, const EventFilter& filter);
    EventFilter GetFilter() const;
    QCheckBox* GetCheckBox(int32_t bit) const;

private:
    void SetAll(bool on);

    std::array<QCheckBox*, 9> m_boxes{};
    QSpinBox* m_controller;
};
