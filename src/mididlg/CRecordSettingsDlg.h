#pragma once

#include "midi/RecordSettings.h"

#include <QDialog>

#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QSpinBox;

// "録音設定": where a real-time recording goes and how (target track, merge
// or replace, count-in, input channel) and the metronome's sound. Works on a
// copy; GetSettings after OK.
class CRecordSettingsDlg : public QDialog {
    Q_OBJECT
public:
    // `outputs`: the output names the metronome may use besides ZAV Synth.
    CRecordSettingsDlg(QWidget* parent, const RecordSettings& settings,
                       const std::vector<std::string>& outputs);
    RecordSettings GetSettings() const;

private:
    RecordSettings m_settings;
    QComboBox* m_target = nullptr;
    QComboBox* m_mode = nullptr;
    QSpinBox* m_countIn = nullptr;
    QComboBox* m_channel = nullptr;
    QComboBox* m_device = nullptr;
    QSpinBox* m_clickChannel = nullptr;
    QSpinBox* m_accentNote = nullptr;
    QSpinBox* m_accentVelocity = nullptr;
    QSpinBox* m_normalNote = nullptr;
    QSpinBox* m_normalVelocity = nullptr;
    QCheckBox* m_clickOnPlay = nullptr;
};
