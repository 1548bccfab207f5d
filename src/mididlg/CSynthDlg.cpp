/*
 * Edits a copy of the built-in synthesizer's settings. The constructor loads the widgets from the
 * settings and clamps gain and period into their spin ranges. OnBrowse only puts a chosen file
 * into the text field. accept resolves the field to a path through FieldPath, checks it with
 * CSynthEngine::CheckSoundFont, and only after that copies every widget into m_work and closes. A
 * refused OK or a Cancel leaves m_work as it was built. m_loadedSoundFont and m_loadedText keep
 * the stored path in byte form and display form, so that FieldPath can return the original bytes
 * while the field shows it unchanged.
 */
#include "mididlg/CSynthDlg.h"

#include "midi/synth/CSynthEngine.h"
#include "ui/CAsker.h"
#include "ui/FileName.h"
#include "ui/QTr.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include <algorithm>

namespace {

// Sets the field as the label's buddy, linking the label to the field it names.
QLabel* MakeLabel(const QString& text, QWidget* buddy, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setBuddy(buddy);
    return label;
}

} // namespace

// m_loadedText is the display form that FieldPath compares against the field's text to decide
// whether the stored path was touched.
CSynthDlg::CSynthDlg(QWidget* parent, const SynthSettings& settings, CAsker& asker)
    : QDialog(parent), m_asker(asker), m_work(settings), m_loadedSoundFont(settings.soundFont),
      m_loadedText(FileName::ToDisplay(settings.soundFont)) {
    setObjectName(QStringLiteral("SynthDlg"));
    setWindowTitle(QTr("CSynthDlg", "ZAV Synth 設定"));

    m_soundFont = new QLineEdit(m_loadedText, this);
    m_soundFont->setObjectName(QStringLiteral("soundFontEdit"));
    m_soundFont->setPlaceholderText(QTr("CSynthDlg", "空欄: 既定の SoundFont"));
    m_soundFont->setMinimumWidth(fontMetrics().averageCharWidth() * 48);
    auto* browse = new QPushButton(QTr("CSynthDlg", "参照..."), this);
    browse->setObjectName(QStringLiteral("browseButton"));
    browse->setAutoDefault(false);

    // An empty result means no system SoundFont was found, and the label says so instead of
    // showing a path.
    const std::string system = SynthSettings::FindSystemSoundFont();
    m_default =
        new QLabel(system.empty() ? QTr("CSynthDlg", "既定の SoundFont が見つかりません")
                                  : QTr("CSynthDlg", "既定: %1").arg(FileName::ToDisplay(system)),
                   this);
    m_default->setObjectName(QStringLiteral("defaultLabel"));
    m_default->setTextInteractionFlags(Qt::TextSelectableByMouse);

    m_gain = new QSpinBox(this);
    m_gain->setObjectName(QStringLiteral("gainEdit"));
    m_gain->setRange(0, 1000);
    m_gain->setSuffix(QStringLiteral(" %"));
    // A stored gain outside the range is clamped; for example, 1500 shows as 1000, and OK saves
    // 1000.
    m_gain->setValue(std::clamp(settings.gainPercent, 0, 1000));
    auto* gainDefault =
        new QLabel(QTr("CSynthDlg", "既定: %1 %").arg(SynthSettings::kDefaultGain), this);
    gainDefault->setObjectName(QStringLiteral("gainDefaultLabel"));

    m_reverb = new QCheckBox(QTr("CSynthDlg", "リバーブ"), this);
    m_reverb->setObjectName(QStringLiteral("reverbCheck"));
    m_reverb->setChecked(settings.reverb);
    m_chorus = new QCheckBox(QTr("CSynthDlg", "コーラス"), this);
    m_chorus->setObjectName(QStringLiteral("chorusCheck"));
    m_chorus->setChecked(settings.chorus);

    m_driver = new QComboBox(this);
    m_driver->setObjectName(QStringLiteral("driverCombo"));
    // Empty data means automatic driver choice; an empty stored driver finds this item through
    // findData below.
    m_driver->addItem(QTr("CSynthDlg", "自動"), QString());
    for (const std::string& name : CSynthEngine::ListAudioDrivers())
        m_driver->addItem(QString::fromStdString(name), QString::fromStdString(name));
    const QString driver = QString::fromStdString(settings.audioDriver);
    // A stored name not in ListAudioDrivers gets its own extra item and is selected, so OK writes
    // the same name back.
    int selected = m_driver->findData(driver);
    if (selected < 0) {
        // Kept, so that OK does not drop a driver this build lacks.
        m_driver->addItem(QTr("CSynthDlg", "%1 (この環境にはありません)").arg(driver), driver);
        selected = m_driver->count() - 1;
    }
    m_driver->setCurrentIndex(selected);

    m_period = new QSpinBox(this);
    m_period->setObjectName(QStringLiteral("periodEdit"));
    m_period->setRange(64, 8192);
    m_period->setSingleStep(64);
    m_period->setSuffix(QTr("CSynthDlg", " フレーム"));
    // Stored values are clamped, for example 32 becomes 64; the step of 64 does not round a stored
    // value such as 100.
    m_period->setValue(std::clamp(settings.period, 64, 8192));

    // The three short fields line up at one width.
    const int fieldWidth = std::max(
        {m_gain->sizeHint().width(), m_driver->sizeHint().width(), m_period->sizeHint().width()});
    // Each of the three fields gets the largest of their preferred widths as its minimum.
    for (QWidget* w : {static_cast<QWidget*>(m_gain), static_cast<QWidget*>(m_driver),
                       static_cast<QWidget*>(m_period)})
        w->setMinimumWidth(fieldWidth);

    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole)
        ->setObjectName(QStringLiteral("okButton"));
    buttons->addButton(QTr("CSynthDlg", "ｷｬﾝｾﾙ"), QDialogButtonBox::RejectRole)
        ->setObjectName(QStringLiteral("cancelButton"));

    // The hint labels take the disabled text colour so they read as secondary while staying
    // enabled and selectable.
    QPalette grey = m_default->palette();
    grey.setColor(QPalette::WindowText, grey.color(QPalette::Disabled, QPalette::WindowText));
    m_default->setPalette(grey);
    gainDefault->setPalette(grey);

    auto* gainRow = new QHBoxLayout;
    gainRow->addWidget(m_gain);
    gainRow->addWidget(gainDefault);
    gainRow->addStretch(1);

    auto* effects = new QHBoxLayout;
    effects->addWidget(m_reverb);
    effects->addWidget(m_chorus);
    effects->addStretch(1);

    auto* grid = new QGridLayout(this);
    grid->addWidget(MakeLabel(QStringLiteral("SoundFont"), m_soundFont, this), 0, 0);
    grid->addWidget(m_soundFont, 0, 1);
    grid->addWidget(browse, 0, 2);
    grid->addWidget(m_default, 1, 1, 1, 2);
    grid->addWidget(MakeLabel(QTr("CSynthDlg", "音量"), m_gain, this), 2, 0);
    grid->addLayout(gainRow, 2, 1, 1, 2);
    grid->addWidget(new QLabel(QTr("CSynthDlg", "エフェクト"), this), 3, 0);
    grid->addLayout(effects, 3, 1, 1, 2);
    grid->addWidget(MakeLabel(QTr("CSynthDlg", "オーディオ ドライバ"), m_driver, this), 4, 0);
    grid->addWidget(m_driver, 4, 1, Qt::AlignLeft);
    grid->addWidget(MakeLabel(QTr("CSynthDlg", "周期"), m_period, this), 5, 0);
    grid->addWidget(m_period, 5, 1, Qt::AlignLeft);
    // An empty row, half a text line high, separates the buttons from the fields.
    grid->setRowMinimumHeight(6, fontMetrics().height() / 2);
    grid->addWidget(buttons, 7, 0, 1, 3);
    grid->setColumnStretch(1, 1);

    connect(browse, &QPushButton::clicked, this, &CSynthDlg::OnBrowse);
    // OK goes through the overridden accept for validation; Cancel goes straight to
    // QDialog::reject.
    connect(buttons, &QDialogButtonBox::accepted, this, &CSynthDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

std::string CSynthDlg::FieldPath() const {
    const QString text = m_soundFont->text();
    // An untouched field returns the stored bytes as they are; for example, a stored relative path
    // stays relative rather than being made absolute.
    if (text == m_loadedText)
        return m_loadedSoundFont;
    // A cleared field yields an empty path, which selects the default SoundFont.
    if (text.isEmpty())
        return {};
    // Absolute, so that the editor's working folder does not matter later.
    return FileName::Absolute(FileName::FromQt(text)).native();
}

void CSynthDlg::OnBrowse() {
    QString start = m_soundFont->text();
    // With an empty field, browsing starts at the system SoundFont.
    if (start.isEmpty())
        start = FileName::ToDisplay(SynthSettings::FindSystemSoundFont());
    const QString path = m_asker.PromptFileName(
        this,
        {CAsker::FileDialog::Open, QTr("CSynthDlg", "SoundFont の選択"), start,
         QTr("CSynthDlg", "SoundFont (*.sf2 *.sf3);;すべてのﾌｧｲﾙ (*)"), QStringLiteral("sf2")});
    // An empty result from the file dialog leaves the field unchanged.
    if (!path.isEmpty())
        m_soundFont->setText(path);
}

void CSynthDlg::accept() {
    const std::string path = FieldPath();
    std::string error;
    // An empty path skips the check because it selects the default. On failure, the engine's error
    // text is shown with a hint, and the dialog stays open with the field focused and selected for
    // retyping.
    if (!path.empty() && !CSynthEngine::CheckSoundFont(path, error)) {
        m_asker.MessageBox(this,
                           QTr("CSynthDlg", "%1\n\nSoundFont のファイル (.sf2、.sf3) を指定するか、"
                                            "空欄にして既定の SoundFont を使ってください。")
                               .arg(QString::fromStdString(error)),
                           QTr("CSynthDlg", kCaption), QMessageBox::Ok, QMessageBox::Warning);
        m_soundFont->setFocus();
        m_soundFont->selectAll();
        return;
    }
    // Values are copied only after the check passes, so a refused OK leaves m_work untouched.
    m_work.soundFont = path;
    m_work.gainPercent = m_gain->value();
    m_work.reverb = m_reverb->isChecked();
    m_work.chorus = m_chorus->isChecked();
    m_work.audioDriver = m_driver->currentData().toString().toStdString();
    m_work.period = m_period->value();
    QDialog::accept();
}
