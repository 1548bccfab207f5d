// The editor and ZAV Synth: the profile's "ZAV Synth" section is what the
// synthesizer plays with, from start-up on, as in zavtool.
#include "app/AppFixture.h"

#include "doc/CZAVDoc.h"
#include "midi/backend/CSynthBackend.h"
#include "mididlg/CMidiController.h"
#include "model/CSong.h"
#include "model/ModelTestUtil.h"
#include "ui/CCommandRouter.h"
#include "ui/CommandIds.h"

#include <cstdlib>
#include <string>

#include <unistd.h>

namespace {

constexpr const char* kSoundFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";

// ZAV Synth and JACK, with no JACK server: ZAV Synth is the only output.
class EditorSynth : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        setenv("ZAV_MIDI_BACKEND", "jack", 1);
        setenv("JACK_DEFAULT_SERVER", ("zav-none-" + std::to_string(getpid())).c_str(), 1);
    }
    void TearDown() override {
        AppFixture::TearDown();
        unsetenv("ZAV_MIDI_BACKEND");
        unsetenv("JACK_DEFAULT_SERVER");
        CSynthBackend::Instance().SetSettings({});
    }
};

TEST_F(EditorSynth, AFirstStartProposesZavSynthOnlyWhenItsSoundFontCanPlay) {
    const std::string missing = TempPath("missing.sf2").string();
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
    EXPECT_EQ(m_messages[0].text.section(QLatin1Char('\n'), 0, 0),
              QString::fromUtf8(CMidiController::kNoDeviceText));
    Quit();

    if (access(kSoundFont, R_OK) != 0)
        GTEST_SKIP() << "timgm6mb-soundfont is not installed";
    WriteConfig("zav.ini", std::string("[ZAV Synth]\nSoundFont=") + kSoundFont + "\n");
    Start();
    EXPECT_EQ(m_app->GetMidiSettings().nameOut, "ZAV Synth");
}

} // namespace
