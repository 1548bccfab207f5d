#pragma once

#include <QDialog>
#include <QString>

#include <cstdint>
#include <string>

class CAsker;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;

// The song attributes written into the file header and the conductor track.
// Texts are the CP932 bytes as stored.
struct SongProperties {
    uint16_t format = 1;
    uint16_t ticksPerQuarter = 480;
    std::string title;
    std::string copyright;
    bool parameterFlag = false;
};

// The modal "MIDIファイルのプロパティ" dialog. It edits a copy of the
// properties and checks them on OK (questions and refusals through the
// asker); it never touches a song, so the caller stores the result through
// the document. A text the user did not change keeps its bytes, even bytes
// that CP932 cannot show.
class CSmfPropDlg : public QDialog {
    Q_OBJECT
public:
    CSmfPropDlg(QWidget* parent, CAsker& asker, const SongProperties& properties);

    // The accepted values (the opening values until OK succeeds).
    const SongProperties& GetProperties() const { return m_properties; }

    void accept() override;

private:
    void Refuse(QWidget* focus, const QString& text);
    bool Ask(const QString& text);
    // The CP932 bytes of a text field, or nothing when it cannot be stored
    // (the user has been told).
    bool TakeText(QLineEdit* edit, const std::string& original, const QString& shown,
                  const QString& name, std::string& bytes);

    CAsker& m_asker;
    SongProperties m_properties;
    QString m_shownTitle;
    QString m_shownCopyright;
    QRadioButton* m_format[3];
    QComboBox* m_resolution;
    QLineEdit* m_title;
    QLineEdit* m_copyright;
    QCheckBox* m_parameter;
};
