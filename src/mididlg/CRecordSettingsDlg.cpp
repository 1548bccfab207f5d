/*
 * Shows a copy of RecordSettings in two form groups, recording and metronome, and turns the
 * widgets back into settings in GetSettings. Combo indices and item data carry the values. For
 * target and mode, index 1 means new track or replace. The channel combo's data is -1 for all
 * channels or 0..15, and the device combo's data is the output name, empty for ZAV Synth. Fields
 * the dialog does not show pass through unchanged from the copy. The label columns of both groups
 * are forced to one width so that all fields line up.
 */
#include "mididlg/CRecordSettingsDlg.h"

#include "midi/synth/SynthSettings.h"
#include "ui/DialogWidgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

CRecordSettingsDlg::CRecordSettingsDlg(QWidget* parent, const RecordSettings& settings,
                                       const std::vector<std::string>& outputs)
    : QDialog(parent), m_settings(settings) {
    setObjectName(QStringLiteral("RecordSettingsDlg"));
    setWindowTitle(tr("ZAV:録音設定"));

    m_target = new QComboBox(this);
    m_target->setObjectName(QStringLiteral("target"));
    m_target->addItems({tr("現在のトラック"), tr("新しいトラック")});
    // Index 0 is the current track and 1 a new track; GetSettings reads it back by comparing with
    // 1.
    m_target->setCurrentIndex(settings.newTrack ? 1 : 0);
    m_mode = new QComboBox(this);
    m_mode->setObjectName(QStringLiteral("mode"));
    m_mode->addItems({tr("追加"), tr("置換")});
    m_mode->setCurrentIndex(settings.replace ? 1 : 0);
    m_countIn = DialogWidgets::MakeSpin(this, "countIn", 0, 2, settings.countIn);
    m_countIn->setSuffix(tr(" 小節"));
    m_channel = new QComboBox(this);
    m_channel->setObjectName(QStringLiteral("channel"));
    // Data -1 stands for all channels, so a stored channel of -1..15 maps to index 0..16; for
    // example, channel 3 selects index 4, shown as "4".
    m_channel->addItem(tr("すべて"), -1);
    for (int c = 0; c < 16; ++c)
        m_channel->addItem(QString::number(c + 1), c);
    m_channel->setCurrentIndex(settings.channel + 1);

    m_device = new QComboBox(this);
    m_device->setObjectName(QStringLiteral("device"));
    // Empty data marks the built-in synth: an empty stored device keeps this first item selected,
    // and GetSettings writes the empty name back.
    m_device->addItem(tr("ZAV Synth (既定)"), QString());
    // The synth's own name is skipped so that it is not listed a second time after the default
    // item.
    for (const std::string& name : outputs)
        if (name != SynthSettings::kDeviceName)
            m_device->addItem(QString::fromStdString(name), QString::fromStdString(name));
    if (!settings.sound.device.empty()) {
        const QString current = QString::fromStdString(settings.sound.device);
        int index = m_device->findData(current);
        if (index < 0) {
            // Unplugged now: still chosen, shown as missing.
            m_device->addItem(tr("%1 (未接続)").arg(current), current);
            index = m_device->count() - 1;
        }
        m_device->setCurrentIndex(index);
    }
    // Shown as 1..16 and stored as 0..15; GetSettings subtracts 1 again.
    m_clickChannel =
        DialogWidgets::MakeSpin(this, "clickChannel", 1, 16, settings.sound.channel + 1);
    m_accentNote = DialogWidgets::MakeSpin(this, "accentNote", 0, 127, settings.sound.accentNote);
    m_accentVelocity =
        DialogWidgets::MakeSpin(this, "accentVelocity", 1, 127, settings.sound.accentVelocity);
    m_normalNote = DialogWidgets::MakeSpin(this, "normalNote", 0, 127, settings.sound.normalNote);
    m_normalVelocity =
        DialogWidgets::MakeSpin(this, "normalVelocity", 1, 127, settings.sound.normalVelocity);
    m_clickOnPlay = new QCheckBox(tr("通常の演奏中も鳴らす"), this);
    m_clickOnPlay->setObjectName(QStringLiteral("clickOnPlay"));
    m_clickOnPlay->setChecked(settings.clickOnPlay);

    auto* recording = new QGroupBox(tr("録音"), this);
    auto* rf = new QFormLayout(recording);
    rf->addRow(tr("録音先"), m_target);
    rf->addRow(tr("方法"), m_mode);
    rf->addRow(tr("カウントイン"), m_countIn);
    rf->addRow(tr("入力チャンネル"), m_channel);
    auto* metronome = new QGroupBox(tr("メトロノーム"), this);
    auto* mf = new QFormLayout(metronome);
    mf->addRow(tr("出力"), m_device);
    mf->addRow(tr("チャンネル"), m_clickChannel);
    mf->addRow(tr("強拍のノート"), m_accentNote);
    mf->addRow(tr("強拍のベロシティ"), m_accentVelocity);
    mf->addRow(tr("弱拍のノート"), m_normalNote);
    mf->addRow(tr("弱拍のベロシティ"), m_normalVelocity);
    mf->addRow(QString(), m_clickOnPlay);
    // The two groups' fields in one column.
    std::vector<QWidget*> labels;
    // Each QFormLayout sizes its own label column. Without this pass, the fields of the two groups
    // would start at different positions. Rows without a label widget are skipped.
    for (QFormLayout* form : {rf, mf})
        for (int row = 0; row < form->rowCount(); ++row)
            if (QLayoutItem* item = form->itemAt(row, QFormLayout::LabelRole);
                item && item->widget())
                labels.push_back(item->widget());
    // Every label gets the widest preferred width as its minimum; for example, labels of 60 and 90
    // pixels both become at least 90.
    int labelWidth = 0;
    for (QWidget* label : labels)
        labelWidth = std::max(labelWidth, label->sizeHint().width());
    for (QWidget* label : labels)
        label->setMinimumWidth(labelWidth);
    QDialogButtonBox* buttons = DialogWidgets::MakeOkCancel(this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(recording);
    layout->addWidget(metronome);
    layout->addWidget(buttons);
}

RecordSettings CRecordSettingsDlg::GetSettings() const {
    // Starts from the stored copy so that settings this dialog does not edit keep their values.
    RecordSettings s = m_settings;
    s.newTrack = m_target->currentIndex() == 1;
    s.replace = m_mode->currentIndex() == 1;
    s.countIn = m_countIn->value();
    // -1 for all channels, otherwise the channel 0..15 from the item data.
    s.channel = m_channel->currentData().toInt();
    // An empty string selects ZAV Synth; otherwise this is the chosen name, including one shown as
    // not connected.
    s.sound.device = m_device->currentData().toString().toStdString();
    s.sound.channel = m_clickChannel->value() - 1;
    s.sound.accentNote = m_accentNote->value();
    s.sound.accentVelocity = m_accentVelocity->value();
    s.sound.normalNote = m_normalNote->value();
    s.sound.normalVelocity = m_normalVelocity->value();
    s.clickOnPlay = m_clickOnPlay->isChecked();
    return s;
}
