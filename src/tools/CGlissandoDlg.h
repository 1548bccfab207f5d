#pragma once

#include "edit/GlissandoTool.h"
#include "tools/CToolDlg.h"

#include <array>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QSpinBox;

// Dialog 151 "AutoGlissand": a run of notes from a start note to an end note
// between two times of one track, chromatic or along a scale. The track and
// the times follow the owner's edit range while the dialog is open; "追加"
// adds a run and keeps the dialog open.
class CGlissandoDlg : public CToolDlg {
    Q_OBJECT
public:
    CGlissandoDlg(CToolOwner& owner, CWindowContext& context);

    // The values of the controls; false when a time text does not parse.
    bool GetValues(Glissando& values) const;

public slots:
    // The owner's selection changed: track and times are filled from it.
    void OnEditRangeChanged();

protected:
    CZAVDoc::TrackEditMaker MakeEdit(CEditRange& range, QString& why) override;

private:
    void UpdateChromatic();

    QSpinBox* m_track;
    QSpinBox* m_velocity;
    QLineEdit* m_startTime;
    QComboBox* m_startLetter;
    QSpinBox* m_startOctave;
    QCheckBox* m_startSharp;
    QLineEdit* m_endTime;
    QComboBox* m_endLetter;
    QSpinBox* m_endOctave;
    QCheckBox* m_endSharp;
    QComboBox* m_placement;
    std::array<QButtonGroup*, 7> m_key{};
    QCheckBox* m_chromatic;
    QCheckBox* m_clear;
};
