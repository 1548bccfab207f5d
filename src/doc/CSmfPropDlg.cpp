#include "doc/CSmfPropDlg.h"

#include "ui/CAsker.h"
#include "ui/DialogWidgets.h"
#include "ui/EncodingNames.h"
#include "ui/QTr.h"
#include "util/TextCodec.h"
#include "util/Tr.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <tuple>

namespace {

// Marked for translation only; it is translated where it is used, through QTr.
const char* const kCaption = TR_NOOP("CSmfPropDlg", "ZAV:SMFのプロパティ");
// The same 127 limits the characters in the line edits and, in TakeText, the encoded bytes.
constexpr int kTextLimit = 127;
// Combo index i corresponds to kEncodings[i], for both setting the selection and reading it in
// ChosenEncoding.
constexpr TextEncoding kEncodings[] = {TextEncoding::kCp932, TextEncoding::kUtf8,
                                       TextEncoding::kLatin1};

QString Shown(TextEncoding encoding, const std::string& bytes) {
    return QString::fromStdString(TextCodec::Decode(encoding, bytes));
}

} // namespace

CSmfPropDlg::CSmfPropDlg(QWidget* parent, CAsker& asker, const SongProperties& properties)
    : QDialog(parent), m_asker(asker), m_properties(properties) {
    setObjectName(QStringLiteral("SmfPropDlg"));
    setWindowTitle(QTr("CSmfPropDlg", "ZAV:MIDIファイルのプロパティ"));

    auto* group = new QGroupBox(QTr("CSmfPropDlg", "フォーマット"), this);
    auto* groupLayout = new QHBoxLayout(group);
    for (int i = 0; i < 3; ++i) {
        m_format[i] = new QRadioButton(QStringLiteral("Type.&%1").arg(i), group);
        m_format[i]->setObjectName(QStringLiteral("format%1").arg(i));
        groupLayout->addWidget(m_format[i]);
    }
    // A format above 2 calls setChecked(false) on button 0, so no button starts checked, and
    // accept then keeps the original format. For example, format 5 leaves all three buttons
    // unchecked.
    m_format[properties.format <= 2 ? properties.format : 0]->setChecked(properties.format <= 2);

    m_resolution = new QComboBox(this);
    m_resolution->setObjectName(QStringLiteral("resolution"));
    m_resolution->setEditable(true);
    m_resolution->setInsertPolicy(QComboBox::NoInsert);
    for (const char* entry :
         {"24", "30", "48", "60", "96", "120", "192", "240", "384", "480", "960"})
        m_resolution->addItem(QString::fromLatin1(entry));
    // Four characters bound the typed resolution to 9999 at most, once accept has checked that
    // every character is a digit.
    m_resolution->lineEdit()->setMaxLength(4);
    m_resolution->setEditText(QString::number(properties.ticksPerQuarter));

    // Both text fields are made at least 48 widths of the digit '0' wide in the dialog's font.
    const int wide = QFontMetrics(font()).horizontalAdvance(QLatin1Char('0')) * 48;
    // The decoded text is kept so that Redecode and TakeText can tell whether the user edited the
    // field.
    m_shownTitle = Shown(properties.encoding, properties.title);
    m_title = new QLineEdit(m_shownTitle, this);
    m_title->setObjectName(QStringLiteral("title"));
    m_title->setMaxLength(kTextLimit);
    m_title->setMinimumWidth(wide);
    m_shownCopyright = Shown(properties.encoding, properties.copyright);
    m_copyright = new QLineEdit(m_shownCopyright, this);
    m_copyright->setObjectName(QStringLiteral("copyright"));
    m_copyright->setMaxLength(kTextLimit);
    m_copyright->setMinimumWidth(wide);

    m_parameter = new QCheckBox(QTr("CSmfPropDlg", "ZAV 固有の情報を保存する(&M)"), this);
    m_parameter->setObjectName(QStringLiteral("parameterFlag"));
    m_parameter->setChecked(properties.parameterFlag);
    // ZAV's own information can only be saved with format 1, so the checkbox follows the clicked
    // format button.
    m_parameter->setEnabled(properties.format == 1);
    for (int i = 0; i < 3; ++i)
        connect(m_format[i], &QRadioButton::clicked, this,
                [this, i] { m_parameter->setEnabled(i == 1); });

    m_encoding = new QComboBox(this);
    m_encoding->setObjectName(QStringLiteral("textEncoding"));
    for (const TextEncoding encoding : kEncodings)
        m_encoding->addItem(EncodingNames::Label(encoding));
    m_encoding->setToolTip(tr("題名、トラック名、歌詞などのテキストの文字コード。\n"
                              "表示と入力にだけ使い、ファイルのバイトは変わりません。"));
    for (int i = 0; i < 3; ++i)
        if (kEncodings[i] == properties.encoding)
            m_encoding->setCurrentIndex(i);
    connect(m_encoding, &QComboBox::currentIndexChanged, this, &CSmfPropDlg::Redecode);

    auto* form = new QFormLayout;
    form->addRow(QTr("CSmfPropDlg", "分解能(&D)"), m_resolution);
    form->addRow(QTr("CSmfPropDlg", "題名(&T)"), m_title);
    form->addRow(QTr("CSmfPropDlg", "著作権(&C)"), m_copyright);
    form->addRow(tr("文字コード(&E)"), m_encoding);

    QDialogButtonBox* buttons = DialogWidgets::MakeOkCancel(this);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(form);
    layout->addWidget(m_parameter);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void CSmfPropDlg::Refuse(QWidget* focus, const QString& text) {
    m_asker.MessageBox(this, text, QTr("CSmfPropDlg", kCaption), QMessageBox::Ok,
                       QMessageBox::Warning);
    focus->setFocus();
}

bool CSmfPropDlg::Ask(const QString& text) {
    return m_asker.MessageBox(this, text, QTr("CSmfPropDlg", kCaption),
                              QMessageBox::Yes | QMessageBox::No,
                              QMessageBox::Warning) == QMessageBox::Yes;
}

// Any index outside the three entries falls back to the encoding the properties came with.
TextEncoding CSmfPropDlg::ChosenEncoding() const {
    const int i = m_encoding->currentIndex();
    return i >= 0 && i < 3 ? kEncodings[i] : m_properties.encoding;
}

// Switching from cp932 to utf-8 redecodes the original bytes of untouched fields and updates their
// saved shown text. The comparison against the shown text is what keeps the user's typing.
void CSmfPropDlg::Redecode() {
    const TextEncoding encoding = ChosenEncoding();
    for (auto [edit, shown, bytes] :
         {std::tuple{m_title, &m_shownTitle, &m_properties.title},
          std::tuple{m_copyright, &m_shownCopyright, &m_properties.copyright}}) {
        // A field the user typed into keeps what was typed.
        if (edit->text() != *shown)
            continue;
        *shown = Shown(encoding, *bytes);
        edit->setText(*shown);
    }
}

// An unchanged field returns the original bytes untouched, so text that would not survive decoding
// and encoding again keeps its bytes. Otherwise the text is encoded, refused if a character cannot
// be encoded, and refused if it comes to more than 127 bytes.
bool CSmfPropDlg::TakeText(QLineEdit* edit, const std::string& original, const QString& shown,
                           const QString& name, std::string& bytes) {
    const QString text = edit->text();
    if (text == shown) {
        bytes = original;
        return true;
    }
    const std::optional<std::string> encoded =
        TextCodec::Encode(ChosenEncoding(), text.toStdString());
    if (!encoded) {
        Refuse(edit, QTr("CSmfPropDlg", "%1にSMFのテキストに使えない文字があります。").arg(name));
        return false;
    }
    // The byte count can pass 127 even within the 127-character edit limit: 50 kana in UTF-8 take
    // 150 bytes and are refused.
    if (encoded->size() > static_cast<std::size_t>(kTextLimit)) {
        // UTF-8 takes two to four bytes for anything but ASCII.
        Refuse(edit,
               ChosenEncoding() == TextEncoding::kUtf8
                   ? tr("%1はUTF-8で%2バイト以内で入力してください。").arg(name).arg(kTextLimit)
                   : tr("%1は半角%2文字以内で入力してください。").arg(name).arg(kTextLimit));
        return false;
    }
    bytes = *encoded;
    return true;
}

// Texts are checked first, then resolution, then format. An early return keeps the dialog open and
// leaves m_properties unchanged.
void CSmfPropDlg::accept() {
    std::string title;
    std::string copyright;
    if (!TakeText(m_title, m_properties.title, m_shownTitle, QTr("CSmfPropDlg", "題名"), title) ||
        !TakeText(m_copyright, m_properties.copyright, m_shownCopyright,
                  QTr("CSmfPropDlg", "著作権"), copyright))
        return;

    const QString resolution = m_resolution->currentText();
    const QString badResolution = QTr("CSmfPropDlg", "分解能の指定に誤りがあります");
    if (resolution.isEmpty()) {
        Refuse(m_resolution, badResolution);
        return;
    }
    // Only ASCII digits pass, so signs, spaces and full-width digits are rejected before toInt.
    for (const QChar c : resolution)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            Refuse(m_resolution, QTr("CSmfPropDlg", "分解能に数字以外の文字が入力されています"));
            return;
        }
    // At most four digits, so the value fits the header's 15 bits.
    const int ticks = resolution.toInt();
    // A string of zeros such as "0000" passes the digit check but is refused here.
    if (ticks == 0) {
        Refuse(m_resolution, badResolution);
        return;
    }
    // The warning comes only when the resolution differs from the current one; answering No
    // returns focus to the resolution field.
    if (ticks != m_properties.ticksPerQuarter &&
        !Ask(QTr("CSmfPropDlg", "分解能の変更は各EVENTのTimeStampに反映されません\n"
                                "新規作成時以外は分解能を変更しないでください\n"
                                "この設定はファイルの属性としてのみ保存されます\n続けますか？"))) {
        m_resolution->setFocus();
        return;
    }
    // With no button checked, the original format is kept.
    int format = m_properties.format;
    for (int i = 0; i < 3; ++i)
        if (m_format[i]->isChecked())
            format = i;
    if (format == 2 &&
        !Ask(QTr("CSmfPropDlg", "ZAV は フォーマット２のSMFをサポートしません\n"
                                "この設定はファイルの属性としてのみ保存されます\n続けますか？"))) {
        m_format[2]->setFocus();
        return;
    }
    // The values are stored only at this point, after every check and confirmation has passed.
    m_properties.format = static_cast<uint16_t>(format);
    m_properties.ticksPerQuarter = static_cast<uint16_t>(ticks);
    m_properties.title = std::move(title);
    m_properties.copyright = std::move(copyright);
    m_properties.parameterFlag = m_parameter->isChecked();
    m_properties.encoding = ChosenEncoding();
    QDialog::accept();
}
