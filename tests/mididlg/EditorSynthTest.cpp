// The editor and ZAV Synth: the profile's "ZAV Synth" section is what the
// synthesizer plays with, from start-up on, as in zavtool.
#include "app/AppFixture.h"

#include "doc/CZAVDoc.h"
#include "midi/backend/CSynthBackend.h"
#include "mididlg/CMidiController.h"
#include "mididlg/CSynthDlg.h"
#include "model/CSong.h"
#include "model/ModelTestUtil.h"
#include "ui/CCommandRouter.h"
#include "ui/CommandIds.h"
#include "util/CIniProfile.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include <cstdlib>
#include <fstream>
#include <string>

#include <unistd.h>

namespace {

// Checks that the profile's synthesizer section drives the editor from start-up on, with no JACK
// server reachable. The fixture selects the JACK MIDI backend and names a server that nothing
// runs, so the synthesizer is the only output and opening its JACK audio fails. Each test writes
// zav.ini, starts the editor, fills track 1 and plays through the command router. It then reads
// the recorded message boxes, the settings dialog's widgets and the saved profile. Tests that need
// a real SoundFont skip when this path is not readable.
constexpr const char* kSoundFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";

// ZAV Synth and JACK, with no JACK server: ZAV Synth is the only output.
class EditorSynth : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        setenv("ZAV_MIDI_BACKEND", "jack", 1);
        // The process ID makes a server name that no running server has, so every connection to it
        // fails.
        setenv("JACK_DEFAULT_SERVER", ("zav-none-" + std::to_string(getpid())).c_str(), 1);
    }
    void TearDown() override {
        AppFixture::TearDown();
        unsetenv("ZAV_MIDI_BACKEND");
        unsetenv("JACK_DEFAULT_SERVER");
        // The synth backend is one instance for the whole process, so its settings are reset here
        // or the next test would start with this test's SoundFont and gain.
        CSynthBackend::Instance().SetSettings({});
    }
    // Plays once expecting failure. The text is returned only when exactly one message box came
    // up, so an extra or missing box makes the caller's comparison fail against an empty string.
    QString PlayFailure() {
        m_messages.clear();
        EXPECT_TRUE(m_app->GetRouter().Execute(ID_MIDI_PLAY));
        EXPECT_FALSE(m_app->GetMidi()->IsPlaying());
        return m_messages.size() == 1 ? m_messages[0].text : QString();
    }
};

TEST_F(EditorSynth, AFirstStartProposesZavSynthOnlyWhenItsSoundFontCanPlay) {
    const std::string missing = TempPath("missing.sf2").string();
    // Gain=55 is loaded even though the SoundFont file does not exist: the file decides only
    // whether the synthesizer is proposed as output.
    WriteConfig("zav.ini", "[ZAV Synth]\nSoundFont=" + missing + "\nGain=55\n");
    Start();
    const SynthSettings loaded = CSynthBackend::Instance().GetSettings();
    EXPECT_EQ(loaded.soundFont, missing);
    EXPECT_EQ(loaded.gainPercent, 55);
    // Listed but unusable: not proposed, and playing says there is no output.
    EXPECT_EQ(m_app->GetMidiSettings().nameOut, "");
    testutil::Fill(m_app->GetDocument()->GetSong().GetTrack(1), {testutil::Note(0, 60, 480)});
    ASSERT_TRUE(m_app->GetRouter().Execute(ID_MIDI_PLAY));
    EXPECT_FALSE(m_app->GetMidi()->IsPlaying());
    ASSERT_EQ(m_messages.size(), 1u);
    // Only the text before the first line break is compared.
    EXPECT_EQ(m_messages[0].text.section(QLatin1Char('\n'), 0, 0),
              QString::fromUtf8(CMidiController::kNoDeviceText));
    // The editor is quit before the profile is rewritten, so the second Start reads the new file
    // as a fresh start.
    Quit();

    if (access(kSoundFont, R_OK) != 0)
        GTEST_SKIP() << "timgm6mb-soundfont is not installed";
    WriteConfig("zav.ini", std::string("[ZAV Synth]\nSoundFont=") + kSoundFont + "\n");
    Start();
    EXPECT_EQ(m_app->GetMidiSettings().nameOut, "ZAV Synth");
}

TEST_F(EditorSynth, PlayingSaysWhyZavSynthCannotOpenAndTheDialogChangesItWithoutARestart) {
    const std::string missing = TempPath("missing.sf2").string();
    // This profile already names the synthesizer as output, so playing tries to open it and
    // reports why it cannot.
    WriteConfig("zav.ini", "[Midi Device]\nNameOut=ZAV Synth\nOutCount=0\n"
                           "[ZAV Synth]\nSoundFont=" +
                               missing + "\nGain=55\nReverb=0\nChorus=1\nPeriod=512\n");
    Start();
    testutil::Fill(m_app->GetDocument()->GetSong().GetTrack(1), {testutil::Note(0, 60, 480)});
    EXPECT_EQ(PlayFailure(),
              QString::fromUtf8(CMidiController::kNoDeviceText) +
                  QStringLiteral("\n\nZAV Synth を開けません: SoundFont がありません: ") +
                  QString::fromStdString(missing));

    // A SoundFont header (the quick check passes) and a driver that cannot
    // start here: JACK, with no server running.
    const std::string header = TempPath("header.sf2").string();
    // Only these 12 bytes are written, enough for the quick SoundFont check to pass, so the next
    // failure comes from the audio driver.
    std::ofstream(header, std::ios::binary).write("RIFF\x04\x00\x00\x00sfbk", 12);
    m_messages.clear();
    m_app->SetSynthDialogHook([&](CSynthDlg& dlg) {
        auto* soundFont = dlg.findChild<QLineEdit*>(QStringLiteral("soundFontEdit"));
        auto* driver = dlg.findChild<QComboBox*>(QStringLiteral("driverCombo"));
        auto* ok = dlg.findChild<QPushButton*>(QStringLiteral("okButton"));
        EXPECT_EQ(soundFont->text(), QString::fromStdString(missing));
        EXPECT_EQ(dlg.findChild<QSpinBox*>(QStringLiteral("gainEdit"))->value(), 55);
        EXPECT_EQ(dlg.findChild<QSpinBox*>(QStringLiteral("periodEdit"))->value(), 512);
        EXPECT_EQ(driver->currentText(), QStringLiteral("自動"));
        // Shown so that isVisible after the rejected OK tells whether OK closed the dialog.
        dlg.show();
        ok->click(); // the profile's missing SoundFont is not accepted as it is
        EXPECT_TRUE(dlg.isVisible());
        soundFont->setText(QString::fromStdString(header));
        const int jack = driver->findData(QStringLiteral("jack"));
        // Without a JACK entry the hook cancels, and the driver check after the command then skips
        // the test.
        if (jack < 0)
            return false;
        driver->setCurrentIndex(jack);
        dlg.findChild<QSpinBox*>(QStringLiteral("gainEdit"))->setValue(70);
        ok->click();
        return dlg.result() == QDialog::Accepted;
    });
    ASSERT_TRUE(m_app->GetRouter().Execute(ID_SET_SYNTH));
    ASSERT_EQ(m_messages.size(), 1u);
    // The one message recorded while the dialog ran names the missing SoundFont, from the first OK
    // click.
    EXPECT_TRUE(m_messages[0].text.contains(QStringLiteral("SoundFont がありません")));
    if (CSynthBackend::Instance().GetSettings().audioDriver != "jack")
        GTEST_SKIP() << "this libfluidsynth has no JACK driver";

    // Each default passed to GetInt differs from the expected value, so each check proves the key
    // was written: Reverb and Period keep the profile's 0 and 512, Gain takes the dialog's 70.
    const CIniProfile saved(ConfigPath("zav.ini"));
    EXPECT_EQ(saved.GetString("ZAV Synth", "SoundFont"), header);
    EXPECT_EQ(saved.GetInt("ZAV Synth", "Gain", 0), 70);
    EXPECT_EQ(saved.GetString("ZAV Synth", "AudioDriver"), "jack");
    EXPECT_EQ(saved.GetInt("ZAV Synth", "Reverb", 1), 0);
    EXPECT_EQ(saved.GetInt("ZAV Synth", "Period", 0), 512);
    // Loading the saved file into fresh settings and comparing them with the backend's shows that
    // memory and profile agree after OK.
    SynthSettings reloaded;
    reloaded.Load(saved);
    EXPECT_EQ(CSynthBackend::Instance().GetSettings(), reloaded);
    // The next play already opens with them.
    EXPECT_TRUE(PlayFailure().endsWith(
        QStringLiteral("ZAV Synth を開けません: 音声を出力できません (オーディオ ドライバ jack)")));
}

TEST_F(EditorSynth, AMissingOutputOffersZavSynthAndNoPlaysNothing) {
    if (access(kSoundFont, R_OK) != 0)
        GTEST_SKIP() << "timgm6mb-soundfont is not installed";
    // ZAV Synth's audio goes to a JACK server that is not there.
    WriteConfig("zav.ini", std::string("[Midi Device]\nNameOut=ALSA: USB MIDI:port 1\n"
                                       "OutCount=0\n[ZAV Synth]\nSoundFont=") +
                               kSoundFont + "\nAudioDriver=jack\n");
    Start();
    testutil::Fill(m_app->GetDocument()->GetSong().GetTrack(1), {testutil::Note(0, 60, 480)});
    // No declines the offer, so this single box, naming the missing device and offering the
    // synthesizer, is the whole outcome.
    m_answer = QMessageBox::No;
    EXPECT_EQ(PlayFailure(),
              QString::fromUtf8(CMidiController::kNoDeviceText) +
                  QStringLiteral("\n\nMIDI 出力デバイス「ALSA: USB MIDI:port 1」が見つかりません。"
                                 "\n\n今回は ZAV Synth で演奏しますか？"
                                 "（MIDI I/F の設定は変わりません）"));
    EXPECT_EQ(m_messages[0].buttons, QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(m_messages[0].defaultButton, QMessageBox::Yes);

    // Yes tries ZAV Synth, which says why it cannot play either; nothing more
    // is offered.
    m_answer = QMessageBox::Yes;
    m_messages.clear();
    ASSERT_TRUE(m_app->GetRouter().Execute(ID_MIDI_PLAY));
    EXPECT_FALSE(m_app->GetMidi()->IsPlaying());
    // Two boxes: the offer, answered Yes, then the synthesizer's own failure with only OK, so no
    // second offer follows.
    ASSERT_EQ(m_messages.size(), 2u);
    EXPECT_TRUE(m_messages[1].text.contains(QStringLiteral("ZAV Synth を開けません")))
        << m_messages[1].text.toStdString();
    EXPECT_EQ(m_messages[1].buttons, QMessageBox::Ok);
    EXPECT_EQ(m_app->GetMidiSettings().nameOut, "ALSA: USB MIDI:port 1");
}

} // namespace
