#pragma once

#include "midi/synth/SynthSettings.h"
#include "util/Tr.h"

#include <QDialog>
#include <QString>

#include <string>

class CAsker;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;

// "ZAV Synth 設定": the SoundFont (empty: the system's GM SoundFont, whose
// path the dialog shows), gain (its default shown beside it), reverb,
// chorus, audio driver and period of the built-in synthesizer, edited on a
// copy of the settings. OK refuses a SoundFont that is set but missing or no
// SoundFont, says why through `asker` and stays open. Nothing reaches the
// profile or the synthesizer unless the caller takes GetSettings() after OK.
class CSynthDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr const char* kCaption = TR_NOOP("CSynthDlg", "ZAV:ZAV Synth 設定");

    CSynthDlg(QWidget* parent, const SynthSettings& settings, CAsker& asker);

    const SynthSettings& GetSettings() const { return m_work; }

    // "参照...": the SoundFont through the asker's file dialog.
    void OnBrowse();
    void accept() override;

private:
    // The path the field names, as bytes; the loaded one unchanged when the
    // field still shows it (a name that is not UTF-8 keeps its bytes).
    std::string FieldPath() const;

    CAsker& m_asker;
    SynthSettings m_work;
    std::string m_loadedSoundFont;
    QString m_loadedText;
    QLineEdit* m_soundFont = nullptr;
    QLabel* m_default = nullptr;
    QSpinBox* m_gain = nullptr;
    QCheckBox* m_reverb = nullptr;
    QCheckBox* m_chorus = nullptr;
    QComboBox* m_driver = nullptr;
    QSpinBox* m_period = nullptr;
};
