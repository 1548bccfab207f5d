/*
 * Shows a byte string as text in a one-line edit and turns the edited text back into bytes on OK.
 * SetData decodes the bytes with the chosen encoding and remembers the text it showed. accept
 * compares the edit with that text, so untouched text gives back the original bytes; changed text
 * is encoded, and a character the encoding cannot hold keeps the dialog open.
 */
#include "ui/CEditDataDlg.h"

#include "ui/CAsker.h"
#include "ui/DialogWidgets.h"
#include "ui/QTr.h"
#include "util/TextCodec.h"

#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

CEditDataDlg::CEditDataDlg(QWidget* parent, CAsker& asker, Mode mode, const QString& caption)
    : QDialog(parent), m_asker(asker), m_mode(mode), m_edit(new QLineEdit(this)) {
    setObjectName(QStringLiteral("EditDataDlg"));
    setWindowTitle(caption);
    m_edit->setObjectName(QStringLiteral("dataEdit"));
    // Wide enough for 48 digit-width characters in the edit's own font.
    m_edit->setMinimumWidth(QFontMetrics(m_edit->font()).horizontalAdvance(QLatin1Char('0')) * 48);
    QDialogButtonBox* buttons = DialogWidgets::MakeOkCancel(this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_edit);
    layout->addWidget(buttons);
    // The dialog takes the size its layout asks for and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void CEditDataDlg::SetData(const std::string& bytes) {
    m_data = bytes;
    // The encoding must be set before this call, because the text is decoded here only once.
    m_shown = QString::fromStdString(TextCodec::Decode(m_encoding, bytes));
    m_edit->setText(m_shown);
    m_edit->selectAll();
}

void CEditDataDlg::accept() {
    const QString text = m_edit->text();
    // An unchanged text skips encoding, so bytes that decoding could not carry through come back
    // as they were.
    if (text == m_shown) {
        QDialog::accept(); // unchanged: the bytes stay as they were
        return;
    }
    const std::optional<std::string> bytes = TextCodec::Encode(m_encoding, text.toStdString());
    if (!bytes) {
        // Name the first character that cannot be stored.
        QString bad;
        for (int i = 0; i < text.size(); ++i) {
            // A surrogate pair is tested as one character, so a character outside the basic plane
            // is never split into halves that fail on their own.
            const int n = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
            if (!TextCodec::Encode(m_encoding, text.mid(i, n).toStdString())) {
                bad = text.mid(i, n);
                break;
            }
            // Together with the loop's ++i this steps past both units of a pair: with n = 2 the
            // index moves on by 2.
            i += n - 1;
        }
        const QString message =
            QTr("CEditDataDlg", "「%1」はSMFのテキストに使えない文字です。").arg(bad);
        m_asker.MessageBox(this, message, windowTitle(), QMessageBox::Ok, QMessageBox::Warning);
        // The edit keeps its text and gets the focus back, so the user can correct the character
        // named in the message.
        m_edit->setFocus();
        return;
    }
    m_data = *bytes;
    QDialog::accept();
}
