// A first "MIDI演奏" of the editor plays through ZAV Synth with the profile's
// settings: its audio reaches a JACK port of the test (a server of its own).
// Settings changed in the dialog meanwhile wait for the next play.
#include "app/AppFixture.h"
#include "midi/JackAudioProbe.h"

#include "app/CMainFrame.h"
#include "midi/backend/CSynthBackend.h"

#include "doc/CZAVDoc.h"
#include "mididlg/CMidiController.h"
#include "mididlg/CSynthDlg.h"
#include "model/CSong.h"
#include "model/ModelTestUtil.h"
#include "ui/CCommandRouter.h"
#include "ui/CommandIds.h"
#include "util/CIniProfile.h"

#include <jack/jack.h>

#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>

using namespace std::chrono_literals;

namespace {

class EditorSynthJack : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        if (const std::string missing = miditest::SynthJackRig::Missing(); !missing.empty())
            GTEST_SKIP() << missing;
        const std::string why = m_rig.Start("zav-editor-synth");
        ASSERT_TRUE(why.empty()) << why;
    }
    void TearDown() override {
        AppFixture::TearDown(); // the editor (and its synth client) first
        m_rig.Stop(HasFailure());
        CSynthBackend::Instance().SetSettings({});
    }

    miditest::SynthJackRig m_rig;
};

TEST_F(EditorSynthJack, AFirstPlayWithNoDevicesChosenSoundsThroughZavSynth) {
    // No "Midi Device" section: nothing chosen yet. The synth's section
    // sends its audio to JACK (the test's server) without reverb tails.
    WriteConfig("zav.ini", std::string("[ZAV Synth]\nSoundFont=") +
                               miditest::SynthJackRig::kSoundFont +
                               "\nAudioDriver=jack\nReverb=0\nChorus=0\n");
    Start();
    ASSERT_EQ(m_app->GetMidiSettings().nameOut, "ZAV Synth");
    testutil::Fill(m_app->GetDocument()->GetSong().GetTrack(1),
                   {testutil::Note(0, 60, 9600, 110), testutil::Note(0, 67, 9600, 110)});
    ASSERT_TRUE(m_app->GetRouter().Execute(ID_MIDI_PLAY));
    ASSERT_TRUE(m_app->GetMidi()->IsPlaying())
        << (m_messages.empty() ? std::string() : m_messages[0].text.toStdString());

    const std::string connect = m_rig.Probe().ConnectFrom("^ZAV:Synth L");
    ASSERT_TRUE(connect.empty()) << connect;
    EXPECT_GT(m_rig.Probe().PeakOver(40), 0.01f) << "no sound while the song plays";

    // New settings while it plays: taken for the next play, the song goes on.
    m_app->SetSynthDialogHook([](CSynthDlg& dlg) {
        dlg.findChild<QSpinBox*>(QStringLiteral("gainEdit"))->setValue(20);
        dlg.findChild<QPushButton*>(QStringLiteral("okButton"))->click();
        return dlg.result() == QDialog::Accepted;
    });
    ASSERT_TRUE(m_app->GetRouter().Execute(ID_SET_SYNTH));
    EXPECT_EQ(CSynthBackend::Instance().GetSettings().gainPercent, 20);
    EXPECT_TRUE(m_app->GetMidi()->IsPlaying());
    EXPECT_EQ(m_app->GetMainFrame()->statusBar()->currentMessage(),
              QStringLiteral("ZAV Synth の新しい設定は次の演奏から有効になります"));
    EXPECT_GT(m_rig.Probe().PeakOver(40), 0.01f) << "silent after the settings changed";

    ASSERT_TRUE(m_app->GetRouter().Execute(ID_MIDI_STOP));
    EXPECT_FALSE(m_app->GetMidi()->IsPlaying());
}

TEST_F(EditorSynthJack, AMissingOutputPlaysThroughZavSynthThisTimeWhenTheUserSaysSo) {
    WriteConfig("zav.ini", std::string("[Midi Device]\nNameOut=ALSA: USB MIDI:port 1\n"
                                       "OutCount=0\n[ZAV Synth]\nSoundFont=") +
                               miditest::SynthJackRig::kSoundFont +
                               "\nAudioDriver=jack\nReverb=0\nChorus=0\n");
    Start();
    testutil::Fill(m_app->GetDocument()->GetSong().GetTrack(1),
                   {testutil::Note(0, 60, 9600, 110), testutil::Note(0, 67, 9600, 110)});
    m_answer = QMessageBox::Yes;
    ASSERT_TRUE(m_app->GetRouter().Execute(ID_MIDI_PLAY));
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0].buttons, QMessageBox::Yes | QMessageBox::No);
    ASSERT_TRUE(m_app->GetMidi()->IsPlaying());
    EXPECT_TRUE(m_app->GetMidi()->IsSynthPlaying());
    const std::string connect = m_rig.Probe().ConnectFrom("^ZAV:Synth L");
    ASSERT_TRUE(connect.empty()) << connect;
    EXPECT_GT(m_rig.Probe().PeakOver(40), 0.01f) << "no sound through ZAV Synth";

    // Only this time: the chosen device stays, in memory and in the profile.
    EXPECT_EQ(m_app->GetMidiSettings().nameOut, "ALSA: USB MIDI:port 1");
    ASSERT_TRUE(m_app->GetRouter().Execute(ID_MIDI_STOP));
    Quit();
    EXPECT_EQ(CIniProfile(ConfigPath("zav.ini")).GetString("Midi Device", "NameOut"),
              "ALSA: USB MIDI:port 1");
}

} // namespace
