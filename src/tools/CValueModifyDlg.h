#pragma once

#include "edit/ValueTools.h"
#include "tools/CToolDlg.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QSpinBox;

// Dialog 144 "ZAV:一括設定": shifts, sets, fades or randomises velocities,
// note numbers or controller values over the edit range. `random` is the
// program's one generator.
class CValueModifyDlg : public CToolDlg {
    Q_OBJECT
public:
    CValueModifyDlg(CToolOwner& owner, CWindowContext& context, ValueTarget target,
                    ToolRandom random);

    // The values the controls hold now.
    ValueModify GetValues() const;

protected:
    CZAVDoc::TrackEditMaker MakeEdit(CEditRange& range, QString& why) override;

private:
    void UpdateControls();

    ToolRandom m_random;
    QComboBox* m_target;
    QSpinBox* m_controller;
    QCheckBox* m_note;
    QCheckBox* m_keyPressure;
    QCheckBox* m_channelPressure;
    QComboBox* m_operation;
    QSpinBox* m_shift;
    QSpinBox* m_first;
    QSpinBox* m_second;
    QLabel* m_symbol;
    QLabel* m_preview;
};
