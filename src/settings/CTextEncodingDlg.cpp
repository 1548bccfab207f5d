/*
 * Offers automatic detection or one of three fixed encodings as radio buttons, preselects the one
 * passed in, and reports the checked one through GetChoice.
 */
#include "settings/CTextEncodingDlg.h"

#include "ui/DialogWidgets.h"
#include "ui/EncodingNames.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// This order matches kObjectNames and the m_forced buttons, and both loops index all three with
// the same i.
constexpr TextEncoding kEncodings[] = {TextEncoding::kCp932, TextEncoding::kUtf8,
                                       TextEncoding::kLatin1};
constexpr const char* kObjectNames[] = {"cp932", "utf8", "latin1"};

} // namespace

CTextEncodingDlg::CTextEncodingDlg(QWidget* parent, std::optional<TextEncoding> forced)
    : QDialog(parent) {
    setObjectName(QStringLiteral("TextEncodingDlg"));
    setWindowTitle(tr(kCaption));

    auto* group = new QGroupBox(tr("ファイルを開くときのテキストの文字コード"), this);
    auto* groupLayout = new QVBoxLayout(group);
    m_auto = new QRadioButton(tr("自動判定(&A)"), group);
    m_auto->setObjectName(QStringLiteral("auto"));
    // An empty optional checks the automatic button. Comparing an empty optional with an encoding
    // is false, so none of the forced buttons is then checked.
    m_auto->setChecked(!forced);
    groupLayout->addWidget(m_auto);
    for (int i = 0; i < 3; ++i) {
        m_forced[i] = new QRadioButton(EncodingNames::Label(kEncodings[i]), group);
        m_forced[i]->setObjectName(QString::fromLatin1(kObjectNames[i]));
        m_forced[i]->setChecked(forced == kEncodings[i]);
        groupLayout->addWidget(m_forced[i]);
    }

    auto* note =
        new QLabel(tr("自動判定: すべてのテキストが UTF-8 として正しく、ASCII 以外の文字を\n"
                      "含めば UTF-8、Shift_JIS として正しければ Shift_JIS、どちらでもなければ\n"
                      "Latin-1 として読みます。\n"
                      "次に開くファイルと新規作成から有効です。開いている曲の文字コードは\n"
                      "[SMFのプロパティ] で変えられます。ファイルのバイトは変わりません。"),
                   this);

    QDialogButtonBox* buttons = DialogWidgets::MakeOkCancel(this);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(note);
    layout->addWidget(buttons);
    // The fixed-size constraint keeps the dialog at its layout's size hint, so the multi-line note
    // sets its width.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

std::optional<TextEncoding> CTextEncodingDlg::GetChoice() const {
    for (int i = 0; i < 3; ++i)
        if (m_forced[i]->isChecked())
            return kEncodings[i];
    // When no forced button is checked, the automatic button is the checked one, and nullopt
    // stands for it.
    return std::nullopt;
}
