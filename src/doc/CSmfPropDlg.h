#pragma once

#include "util/TextEncoding.h"

#include <QDialog>
#include <QString>

#include <cstdint>
#include <string>

class CAsker;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;

// The song attributes written into the file header and the conductor track,
// and the encoding the song's texts are shown in. Texts are the bytes as
// stored.
struct SongProperties {
    uint16_t format = 1;
    uint16_t ticksPerQuarter = 480;
    std::string title;
    std::string copyright;
    bool parameterFlag = false;
    TextEncoding encoding = TextEncoding::kCp932;
};

// The modal "MIDIファイルのプロパティ" dialog. It edits a copy of the
// properties and checks them on OK (questions and refusals through the
// asker); it never touches a song, so the caller stores the result through
// the document. A text the user did not change keeps its bytes, even bytes
// that the encoding cannot show; choosing another encoding shows the same
// bytes decoded in it.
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
    // The bytes of a text field in the chosen encoding, or nothing when it
    // cannot be stored (the user has been told).
    bool TakeText(QLineEdit* edit, const std::string& original, const QString& shown,
                  const QString& name, std::string& bytes);
    TextEncoding ChosenEncoding() const;
    // Shows the texts the user has not changed decoded in the chosen encoding.
    void Redecode();

    CAsker& m_asker;
    SongProperties m_properties;
    QString m_shownTitle;
    QString m_shownCopyright;
    QRadioButton* m_format[3];
    QComboBox* m_resolution;
    QLineEdit* m_title;
    QLineEdit* m_copyright;
    QCheckBox* m_parameter;
    QComboBox* m_encoding;
};
