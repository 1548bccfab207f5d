#pragma once

#include "edit/RunInsertTool.h"
#include "tools/CToolDlg.h"

class QComboBox;
class QLabel;
class QSpinBox;

// Dialogs 145 "ZAV:CTRL一括挿入" and 148 "ZAV:PITCH BEND 一括挿入": a run of
// controller or pitch-bend events every step ticks across the edit range,
// replacing the old ones there.
class CRunInsertDlg : public CToolDlg {
    Q_OBJECT
public:
    CRunInsertDlg(CToolOwner& owner, CWindowContext& context, bool bend, ToolRandom random);

    RunInsert GetValues() const;

protected:
    CZAVDoc::TrackEditMaker MakeEdit(CEditRange& range, QString& why) override;

private:
    void UpdateControls();
    void OnInputChanged();

    bool m_bend;
    ToolRandom m_random;
    QSpinBox* m_controller = nullptr;
    QComboBox* m_input = nullptr;
    RunInsert::BendInput m_shownInput = RunInsert::BendInput::kDirect;
    QLabel* m_limits = nullptr;
    QComboBox* m_method;
    QSpinBox* m_first;
    QSpinBox* m_second;
    QLabel* m_symbol;
    QSpinBox* m_step;
};
