#pragma once

#include "edit/ValueTools.h"
#include "tools/CToolDlg.h"

class QCheckBox;
class QComboBox;
class QSpinBox;

// Dialog 147 "ZAV:拡大/縮小": scales the distances of the chosen values from
// a threshold, by one percentage above it and one below.
class CExpandDlg : public CToolDlg {
    Q_OBJECT
public:
    CExpandDlg(CToolOwner& owner, CWindowContext& context);

    ValueExpand GetValues() const;

protected:
    CZAVDoc::TrackEditMaker MakeEdit(CEditRange& range, QString& why) override;

private:
    QComboBox* m_target;
    QSpinBox* m_controller;
    QCheckBox* m_note;
    QCheckBox* m_keyPressure;
    QCheckBox* m_channelPressure;
    QSpinBox* m_threshold;
    QSpinBox* m_above;
    QSpinBox* m_below;
};
