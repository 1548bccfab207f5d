#pragma once

#include "edit/ValueTools.h"
#include "tools/CToolDlg.h"

class QComboBox;
class QLabel;
class QSpinBox;

// Dialog 146 "ZAV:音長調節": adds ticks to, or scales, the durations of the
// notes in the edit range. Each method keeps its own amount.
class CDurationDlg : public CToolDlg {
    Q_OBJECT
public:
    CDurationDlg(CToolOwner& owner, CWindowContext& context);

    DurationAdjust GetValues() const;

protected:
    CZAVDoc::TrackEditMaker MakeEdit(CEditRange& range, QString& why) override;

private:
    void OnMethodChanged(int method);

    QComboBox* m_method;
    QSpinBox* m_amount;
    QLabel* m_limits;
    int m_amounts[2] = {0, 100};
    int m_shownMethod = 0;
};
