// "ZAV Synth 設定" on its own: what it shows, what OK refuses and what it
// gives back. The asker's hooks answer every box and file dialog.
#include "midi/synth/CSynthEngine.h"
#include "mididlg/CSynthDlg.h"
#include "ui/CAsker.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <stdlib.h>

namespace fs = std::filesystem;

namespace {

// The header of a SoundFont 2 file and nothing else: enough for the quick
// check (the load would fail, which the dialog does not try).
void WriteSoundFontHeader(const fs::path& path) {
    static constexpr char kHeader[] = "RIFF\x04\x00\x00\x00sfbk";
    // sizeof kHeader - 1 writes every byte of the literal except its terminating NUL.
    std::ofstream(path, std::ios::binary).write(kHeader, sizeof kHeader - 1);
}

class SynthDlg : public ::testing::Test {
protected:
    void SetUp() override {
        // Not a QTemporaryDir: it cannot remove a name that is not UTF-8.
        std::string pattern = (fs::temp_directory_path() / "zav-synthdlg-XXXXXX").string();
        // mkdtemp fills in the XXXXXX in place, so pattern then holds the created directory's
        // path.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        // Every box is logged and answered Ok, so a test counts and reads the boxes afterwards.
        asker.SetMessageHook([this](const CAsker::MessageRequest& r) {
            messages.push_back(r);
            return QMessageBox::Ok;
        });
        // The file dialog returns fileAnswer; an empty one stands for Cancel.
        asker.SetFileHook([this](const CAsker::FileRequest& r) {
            fileRequests.push_back(r);
            return fileAnswer;
        });
    }

    void TearDown() override {
        std::error_code ec;
        // The error_code overload keeps a failed removal from throwing out of TearDown.
        fs::remove_all(dir, ec);
    }

    template <class T> static T* Find(QWidget& w, const char* name) {
        T* child = w.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(child, nullptr) << name;
        return child;
    }
    static void ClickOk(CSynthDlg& dlg) { Find<QPushButton>(dlg, "okButton")->click(); }

    fs::path dir;
    CAsker asker;
    std::vector<CAsker::MessageRequest> messages;
    std::vector<CAsker::FileRequest> fileRequests;
    QString fileAnswer;
};

TEST_F(SynthDlg, AnEmptySoundFontShowsWhichOneIsUsedInstead) {
    // Default settings have an empty SoundFont; the label then names the system SoundFont if one
    // is found, or says none was found.
    CSynthDlg dlg(nullptr, SynthSettings{}, asker);
    EXPECT_EQ(Find<QLineEdit>(dlg, "soundFontEdit")->text(), QString());
    const std::string system = SynthSettings::FindSystemSoundFont();
    EXPECT_EQ(Find<QLabel>(dlg, "defaultLabel")->text(),
              system.empty() ? QStringLiteral("既定の SoundFont が見つかりません")
                             : QStringLiteral("既定: ") + QString::fromStdString(system));
    // Empty is a valid choice: the system's SoundFont, found at each open.
    dlg.show();
    // The dialog was shown first so that OK can close it and set its result.
    ClickOk(dlg);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    // The settings come back equal to the defaults, with no box shown.
    EXPECT_EQ(dlg.GetSettings(), SynthSettings{});
    EXPECT_TRUE(messages.empty());
}

TEST_F(SynthDlg, AnUnusableSoundFontKeepsTheDialogOpenAndSaysWhy) {
    const fs::path text = dir / "text.sf2";
    std::ofstream(text) << "not a SoundFont at all";
    // A missing file, a directory and a file without the SoundFont header each give one Warning
    // box naming the reason and the path, and the dialog stays open without being accepted.
    const struct Case {
        fs::path path;
        const char* reason;
    } cases[] = {
        {dir / "missing.sf2", "SoundFont がありません"},
        {dir, "フォルダ"},
        {text, "SoundFont (SF2) のファイルではありません"},
    };
    for (const Case& c : cases) {
        messages.clear();
        SynthSettings settings;
        settings.soundFont = c.path.string();
        CSynthDlg dlg(nullptr, settings, asker);
        dlg.show();
        ClickOk(dlg);
        EXPECT_TRUE(dlg.isVisible()) << c.reason;
        EXPECT_NE(dlg.result(), QDialog::Accepted);
        ASSERT_EQ(messages.size(), 1u) << c.reason;
        EXPECT_EQ(messages[0].caption, QStringLiteral("ZAV:ZAV Synth 設定"));
        EXPECT_EQ(messages[0].icon, QMessageBox::Warning);
        EXPECT_TRUE(messages[0].text.contains(QString::fromUtf8(c.reason)))
            << messages[0].text.toStdString();
        EXPECT_TRUE(messages[0].text.contains(QString::fromStdString(c.path.string())));
    }
}

TEST_F(SynthDlg, ShowsTheSettingsAndGivesTheEditedOnesBackOnOk) {
    const fs::path chosen = dir / "chosen.sf2";
    // The header-only file passes the dialog's check, which never loads the SoundFont.
    WriteSoundFontHeader(chosen);
    SynthSettings settings;
    settings.gainPercent = 55;
    settings.reverb = false;
    settings.chorus = true;
    settings.audioDriver = "alsa";
    settings.period = 512;
    CSynthDlg dlg(nullptr, settings, asker);
    auto* gain = Find<QSpinBox>(dlg, "gainEdit");
    auto* reverb = Find<QCheckBox>(dlg, "reverbCheck");
    auto* chorus = Find<QCheckBox>(dlg, "chorusCheck");
    auto* driver = Find<QComboBox>(dlg, "driverCombo");
    auto* period = Find<QSpinBox>(dlg, "periodEdit");
    EXPECT_EQ(gain->value(), 55);
    EXPECT_FALSE(reverb->isChecked());
    EXPECT_TRUE(chorus->isChecked());
    EXPECT_EQ(driver->currentData().toString(), QStringLiteral("alsa"));
    EXPECT_EQ(period->value(), 512);
    // Gain runs from 0 to 1000 percent and period from 64 to 8192; the test later sets the upper
    // gain and lower period ends.
    EXPECT_EQ(gain->minimum(), 0);
    EXPECT_EQ(gain->maximum(), 1000);
    EXPECT_EQ(period->minimum(), 64);
    EXPECT_EQ(period->maximum(), 8192);
    EXPECT_EQ(Find<QLabel>(dlg, "gainDefaultLabel")->text(),
              QStringLiteral("既定: %1 %").arg(SynthSettings::kDefaultGain));

    // "参照..." fills the field from the file dialog; cancel leaves it alone.
    fileAnswer = QString::fromStdString(chosen.string());
    // The request asks for an Open dialog filtered to .sf2 and .sf3; the second, cancelled request
    // leaves the field at the first answer.
    Find<QPushButton>(dlg, "browseButton")->click();
    ASSERT_EQ(fileRequests.size(), 1u);
    EXPECT_EQ(fileRequests[0].kind, CAsker::FileDialog::Open);
    EXPECT_TRUE(fileRequests[0].filter.startsWith(QStringLiteral("SoundFont (*.sf2 *.sf3)")));
    fileAnswer.clear();
    Find<QPushButton>(dlg, "browseButton")->click();
    EXPECT_EQ(Find<QLineEdit>(dlg, "soundFontEdit")->text(),
              QString::fromStdString(chosen.string()));

    gain->setValue(1000);
    reverb->setChecked(true);
    chorus->setChecked(false);
    // Index 0 is the automatic driver, whose data is empty, so audioDriver comes back as an empty
    // string.
    driver->setCurrentIndex(0);
    period->setValue(64);
    dlg.show();
    ClickOk(dlg);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_TRUE(messages.empty());
    const SynthSettings& got = dlg.GetSettings();
    EXPECT_EQ(got.soundFont, chosen.string());
    EXPECT_EQ(got.gainPercent, 1000);
    EXPECT_TRUE(got.reverb);
    EXPECT_FALSE(got.chorus);
    EXPECT_EQ(got.audioDriver, "");
    EXPECT_EQ(got.period, 64);
}

TEST_F(SynthDlg, DriversAreAutomaticThenWhatLibfluidsynthHasAndAnUnknownOneIsKept) {
    SynthSettings settings;
    settings.audioDriver = "coreaudio"; // from another machine's profile
    CSynthDlg dlg(nullptr, settings, asker);
    auto* driver = Find<QComboBox>(dlg, "driverCombo");
    QStringList data;
    for (int i = 0; i < driver->count(); ++i)
        data << driver->itemData(i).toString();
    // Expected order: the automatic entry with empty data, the engine's drivers, then the
    // profile's unknown driver last, selected and marked as absent.
    QStringList expected{QString()};
    for (const std::string& name : CSynthEngine::ListAudioDrivers())
        expected << QString::fromStdString(name);
    expected << QStringLiteral("coreaudio");
    EXPECT_EQ(data, expected);
    EXPECT_EQ(driver->itemText(0), QStringLiteral("自動"));
    EXPECT_EQ(driver->currentText(), QStringLiteral("coreaudio (この環境にはありません)"));
    dlg.show();
    ClickOk(dlg);
    // OK keeps the unknown driver's name instead of falling back to automatic.
    EXPECT_EQ(dlg.GetSettings().audioDriver, "coreaudio");
}

TEST_F(SynthDlg, AnUntouchedSoundFontKeepsTheBytesOfItsName) {
    // Not UTF-8: the field can only show U+FFFD for it.
    const fs::path odd = dir / "gm\xff.sf2";
    WriteSoundFontHeader(odd);
    SynthSettings settings;
    settings.soundFont = odd.string();
    // The field shows a replacement character, but since it was never edited GetSettings returns
    // the original bytes, not the text read back from the field.
    CSynthDlg dlg(nullptr, settings, asker);
    dlg.show();
    ClickOk(dlg);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.GetSettings().soundFont, odd.string());
}

} // namespace
