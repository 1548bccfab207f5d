// Offline rendering through ZAV Synth with the small GM SoundFont: onsets at
// the samples the player's timing gives, solo/mute/key shift as playback
// applies them, the release tail, and failures that leave no file behind.
#include "MidiTestUtil.h"

#include "FileNodes.h"
#include "TestFiles.h"
#include "model/ModelTestUtil.h"

#include "midi/CPlayer.h"
#include "midi/synth/CExactSynth.h"
#include "midi/synth/CSynthEngine.h"
#include "midi/synth/CSynthRenderer.h"
#include "midi/synth/CWavWriter.h"
#include "util/CIniProfile.h"

#include <fluidsynth.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sched.h>
#include <unistd.h>

using namespace miditest;
using namespace testutil;
namespace fs = std::filesystem;

namespace {

// A system path; SetUp skips every test of the SynthRenderer fixture when this file can't be read,
// while the plain TEST cases below run without it.
constexpr const char* kSoundFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";
// Sample rate of every fixture render and of the expected frames. At 500000 µs per quarter and the
// 480 ticks per quarter passed to DueMicros, one tick lasts about 1041.7 µs, or about 45.9 frames.
constexpr int kRate = 44100;

// One render's outcome: the interleaved output split into left and right, sample for sample, with
// the result the renderer reported.
struct Audio {
    std::vector<float> left, right;
    CSynthRenderer::Result result;
};

// The fixture holds the settings, song and group count that Render reads at each call, so a test
// can change any of them between two renders.
class SynthRenderer : public ::testing::Test {
protected:
    // Runs before each fixture test: skips without the SoundFont, then starts from dry settings
    // and a new song that the test fills.
    void SetUp() override {
        if (::access(kSoundFont, R_OK) != 0)
            GTEST_SKIP() << "timgm6mb-soundfont is not installed (scripts/install-deps.sh)";
        settings.soundFont = kSoundFont;
        // Dry: effects would only blur the onsets.
        settings.reverb = false;
        settings.chorus = false;
        song.New();
    }

    // Renders the whole song in memory from startTick, using the fixture's current settings and
    // groups. Nothing is written to disk, so the tests can compare samples directly.
    Audio Render(uint32_t startTick = 0) {
        Audio a;
        CSynthRenderer::Options options;
        options.sampleRate = kRate;
        options.startTick = startTick;
        options.groups = groups;
        a.result = CSynthRenderer::Render(song, settings, options,
                                          [&a](const float* frames, std::size_t n) {
                                              for (std::size_t i = 0; i < n; ++i) {
                                                  a.left.push_back(frames[2 * i]);
                                                  a.right.push_back(frames[2 * i + 1]);
                                              }
                                              // Returns true after every block.
                                              return true;
                                          });
        return a;
    }

    SynthSettings settings;
    CSong song;
    // Passed to Options::groups unchanged; the tests that set a count check that result.groups
    // reports it back.
    int groups = 0;
};

// Sum of squares over [from, min(to, size)). A window that runs past the end is cut short, and an
// empty window gives 0.
double Energy(const std::vector<float>& s, std::size_t from, std::size_t to) {
    double e = 0;
    for (std::size_t i = from; i < std::min(to, s.size()); ++i)
        e += double(s[i]) * s[i];
    return e;
}

// Where `ref` best matches `s` within `from`..`to` (normalised correlation).
std::size_t BestMatch(const std::vector<float>& s, const std::vector<float>& ref, std::size_t from,
                      std::size_t to) {
    // Correlations lie between -1 and 1, so starting at -2 means the first lag tried always
    // becomes the best so far.
    double best = -2;
    std::size_t at = from;
    // The template's norm does not depend on the lag, so it is computed once.
    const double refNorm = std::sqrt(Energy(ref, 0, ref.size()));
    // Only lags where the whole template fits inside s are tried; if none fits, `from` is
    // returned.
    for (std::size_t lag = from; lag <= to && lag + ref.size() <= s.size(); ++lag) {
        double dot = 0;
        for (std::size_t i = 0; i < ref.size(); ++i)
            dot += double(s[lag + i]) * ref[i];
        // Cosine similarity between the window and the template. The 1e-30 keeps a silent window
        // from dividing by zero, and such a window then scores 0.
        const double c = dot / (refNorm * std::sqrt(Energy(s, lag, lag + ref.size())) + 1e-30);
        if (c > best) {
            best = c;
            at = lag;
        }
    }
    return at;
}

TEST_F(SynthRenderer, OnsetsSitAtTheSamplesOfTheirTicksAcrossATempoChange) {
    // The waveform of the note alone, from its first sample.
    Fill(song.GetTrack(1), {Short(0, 0xC0, 0), Note(0, 72, 120, 100)});
    // A note alone at tick 0 gives the template, and also the synthesizer's start delay.
    const Audio alone = Render();
    ASSERT_TRUE(alone.result.ok) << alone.result.error;
    // `first` is the index of the first non-zero sample. Each expected frame adds it, so the test
    // compares only where the notes are placed, not the synthesizer's fixed delay.
    std::size_t first = 0;
    while (first < alone.left.size() && alone.left[first] == 0.0f)
        ++first;
    ASSERT_LT(first, 64u) << "the note at tick 0 starts late";
    // 1024 samples from the note's start serve as the template. This needs at least first + 1024
    // samples in the render.
    const std::vector<float> ref(alone.left.begin() + first, alone.left.begin() + first + 1024);

    CSong& s = song;
    s.New();
    // 500000 µs per quarter, then 437500 from tick 1440: the second segment
    // starts when the tempo event falls due. The notes take turns on two
    // channels, so that two channel groups both have some.
    Fill(s.GetTrack(0), {Tempo(s, 0, 500'000), Tempo(s, 1440, 437'500)});
    // Ticks off any grid; 1447 falls seven ticks after the tempo change, so it checks the start of
    // the second segment.
    const uint32_t ticks[] = {7, 481, 1000, 1447, 1999, 2890, 3333};
    Fill(s.GetTrack(1), {Short(0, 0xC0, 0), Note(ticks[0], 72, 120), Note(ticks[2], 72, 120),
                         Note(ticks[4], 72, 120), Note(ticks[6], 72, 120)});
    // Track 2 is put on channel 1, and its program change uses status 0xC1 to match.
    s.GetTrack(2)->SetChannel(1);
    Fill(s.GetTrack(2), {Short(0, 0xC1, 0), Note(ticks[1], 72, 120, 100, 1),
                         Note(ticks[3], 72, 120, 100, 1), Note(ticks[5], 72, 120, 100, 1)});
    // The same song is rendered with one group and then two; every onset must land on the same
    // frame either way.
    for (const int g : {1, 2}) {
        groups = g;
        const Audio a = Render();
        ASSERT_TRUE(a.result.ok) << a.result.error;
        EXPECT_EQ(a.result.groups, g);
        for (uint32_t t : ticks) {
            // Worked example: tick 1440 at 500000 µs per 480 ticks is 1,500,000 µs, where the
            // second segment begins. Tick 1447 is then 1,500,000 + 7 × 437500 / 480 ≈ 1,506,380
            // µs, about 66431 frames at 44100.
            const int64_t due = t < 1440 ? CPlayer::DueMicros(t, 0, 0, 500'000, 480)
                                         : CPlayer::DueMicros(t, 1440, 1'500'000, 437'500, 480);
            const std::size_t expected = CSynthRenderer::FrameAt(due, kRate) + first;
            // The search spans 200 frames on each side, and the match must be within one frame of
            // the expected one.
            const std::size_t found = BestMatch(a.left, ref, expected - 200, expected + 200);
            EXPECT_NEAR(double(found), double(expected), 1.0)
                << "note at tick " << t << ", " << g << " groups";
        }
    }
}

TEST_F(SynthRenderer, ChannelGroupsSoundAsOneSynthesizerWithTheEffects) {
    // Reverb and chorus are turned on so that the effects run in every group as well.
    settings.reverb = settings.chorus = true;
    // Five channels with their own sounds, the drums among them, and more
    // effect send on some; notes off the 64-sample grid.
    const int programs[] = {0, 24, 48, 0, 73};
    // Channel 9 is the drum channel, so its notes use drum keys instead of the pitch pattern.
    const int channels[] = {0, 1, 2, 9, 4};
    for (std::size_t i = 0; i < 5; ++i) {
        const int ch = channels[i];
        CTrack* track = song.GetTrack(i + 1);
        track->SetChannel(ch);
        const auto st = [ch](int status) { return status | ch; };
        // Controllers 91 and 93 are set as 30 + 20i and 90 − 20i: for i = 0..4 that is 30, 50, 70,
        // 90, 110 and 90, 70, 50, 30, 10, so each channel sends a different amount to each effect.
        Fill(track, {Short(0, st(0xC0), programs[i]), Short(0, st(0xB0), 91, 30 + 20 * int(i)),
                     Short(0, st(0xB0), 93, 90 - 20 * int(i)),
                     Note(13 + 37 * uint32_t(i), ch == 9 ? 38 : 55 + 3 * int(i), 300, 100, ch),
                     Note(500 + 11 * uint32_t(i), ch == 9 ? 42 : 62 + 2 * int(i), 700, 90, ch),
                     Short(600, st(0xB0), 7, 70),
                     Note(1201 + 5 * uint32_t(i), ch == 9 ? 46 : 50 + int(i), 480, 110, ch)});
    }
    // The one-group render is the reference for the split renders.
    groups = 1;
    const Audio one = Render();
    ASSERT_TRUE(one.result.ok) << one.result.error;
    const double signal =
        Energy(one.left, 0, one.left.size()) + Energy(one.right, 0, one.right.size());
    // A silent reference would make any SNR meaningless, so some energy is required first.
    ASSERT_GT(signal, 1.0);
    // Not bit for bit: a libfluidsynth voice sounds a little different
    // depending on what its slot played before (70 to 100 dB down here; the
    // effects add nothing measurable), and the groups' engines have other
    // pasts. A channel's message missed by a group would be heard far above.
    for (const int g : {2, 3}) {
        groups = g;
        const Audio split = Render();
        ASSERT_TRUE(split.result.ok) << split.result.error;
        EXPECT_EQ(split.result.groups, g);
        // The split render must have exactly as many frames as the reference before they are
        // compared frame by frame.
        ASSERT_EQ(split.left.size(), one.left.size());
        double worst = 0, noise = 0;
        for (std::size_t i = 0; i < one.left.size(); ++i)
            for (const double d :
                 {double(split.left[i]) - one.left[i], double(split.right[i]) - one.right[i]}) {
                worst = std::max(worst, std::fabs(d));
                noise += d * d;
            }
        // SNR in dB: noise that is a millionth of the signal gives 60 dB, the threshold. The max()
        // keeps log10 finite when the two renders are identical.
        const double snr = 10 * std::log10(signal / std::max(noise, 1e-30));
        std::printf("%d groups: max |difference| %.3g, SNR %.1f dB\n", g, worst, snr);
        EXPECT_GT(snr, 60.0) << g << " groups";
    }
}

TEST_F(SynthRenderer, SoloMuteAndKeyShiftSoundAsInPlayback) {
    // Builds the two-track song and then applies the play modes and key shift that are under test.
    const auto build = [](CSong& s, int mode1, int mode2, int shift2) {
        s.New();
        Fill(s.GetTrack(0), {Tempo(s, 0, 400'000)});
        Fill(s.GetTrack(1), {Short(0, 0xC0, 0), Note(0, 60, 240), Note(480, 64, 240)});
        s.GetTrack(2)->SetChannel(1);
        Fill(s.GetTrack(2), {Short(0, 0xC1, 40), Note(240, 67, 240, 90, 1)});
        s.GetTrack(1)->SetPlayMode(mode1);
        s.GetTrack(2)->SetPlayMode(mode2);
        s.GetTrack(2)->SetKeyShift(shift2);
    };
    // What sounds: a song that holds only those tracks' events.
    const auto only = [](CSong& s, bool with1, bool with2) {
        s.New();
        Fill(s.GetTrack(0), {Tempo(s, 0, 400'000)});
        if (with1)
            Fill(s.GetTrack(1), {Short(0, 0xC0, 0), Note(0, 60, 240), Note(480, 64, 240)});
        s.GetTrack(2)->SetChannel(1);
        if (with2)
            Fill(s.GetTrack(2), {Short(0, 0xC1, 40), Note(240, 67, 240, 90, 1)});
    };
    // sounds1 and sounds2 name the tracks whose events must be heard: a solo on one track silences
    // the other, and a mute silences its own track.
    struct Case {
        const char* name;
        int mode1, mode2, shift2;
        bool sounds1, sounds2;
    } const cases[] = {
        {"both play", CTrack::kPlay, CTrack::kPlay, 0, true, true},
        {"track 2 muted", CTrack::kPlay, CTrack::kMute, 0, true, false},
        {"track 2 solo", CTrack::kPlay, CTrack::kSolo, 0, false, true},
        {"track 1 solo, 2 muted", CTrack::kSolo, CTrack::kMute, 0, true, false},
        // Key shift moves note names only; playback sends the stored notes.
        {"key shift +12", CTrack::kPlay, CTrack::kPlay, 12, true, true},
    };
    // Each case renders the built song and then the reference. Both renders start with a new
    // engine and the same events, so exact equality is expected.
    for (const Case& c : cases) {
        build(song, c.mode1, c.mode2, c.shift2);
        const Audio got = Render();
        only(song, c.sounds1, c.sounds2);
        const Audio want = Render();
        ASSERT_TRUE(got.result.ok && want.result.ok) << c.name;
        EXPECT_EQ(got.left, want.left) << c.name;
        EXPECT_EQ(got.right, want.right) << c.name;
    }
}

TEST_F(SynthRenderer, RendersTheReleaseAndTheChasedStateOfTheStart) {
    settings.reverb = true; // the tail must outlast the effects too
    // The first note lasts 1920 ticks and the second follows at tick 1920 for 480 ticks, so the
    // last event is a note-off at tick 2400.
    Fill(song.GetTrack(1), {Short(0, 0xC0, 48), Note(0, 60, 1920), Note(1920, 64, 480)});
    const Audio a = Render();
    ASSERT_TRUE(a.result.ok) << a.result.error;
    const std::size_t lastEvent = a.result.lastEventFrame; // the note-off of the last note
    // Tick 2400 at 500000 µs per 480 ticks is 2,500,000 µs, which is frame 110250 at 44100.
    EXPECT_EQ(lastEvent,
              CSynthRenderer::FrameAt(CPlayer::DueMicros(2400, 0, 0, 500'000, 480), kRate));
    // The release sounds after the note-off, and the file ends in silence.
    EXPECT_GT(Energy(a.left, lastEvent, lastEvent + kRate / 10), 1e-3);
    ASSERT_GT(a.left.size(), lastEvent + kRate / 10);
    // The last 512 samples must be near silence, so the render runs on until the tail has died
    // away.
    EXPECT_LT(Energy(a.left, a.left.size() - 512, a.left.size()), 1e-6);

    // From measure 1 (tick 1920): the held note is struck again at once.
    const Audio late = Render(1920);
    ASSERT_TRUE(late.result.ok);
    // kRate / 50 is 882 frames (20 ms): sound must begin right at the start of a render from tick
    // 1920.
    EXPECT_GT(Energy(late.left, 0, kRate / 50), 1e-3);
}

TEST_F(SynthRenderer, FailuresSayWhyAndLeaveNoFile) {
    const fs::path dir = song.GetTempDir() / "render";
    // Three fixture files are made in this directory; the target must never appear, whichever case
    // fails.
    fs::create_directory(dir);
    const fs::path target = dir / "out.wav";
    const fs::path notSf2 = dir / "text.sf2";
    std::ofstream(notSf2) << "not a SoundFont at all";
    const fs::path truncated = dir / "cut.sf2";
    const fs::path garbage = dir / "garbage.sf2";
    {
        // The first 4096 bytes of the real SoundFont make the truncated copy.
        const std::string head = testutil::ReadWholeFile(kSoundFont).substr(0, 4096);
        std::ofstream(truncated, std::ios::binary) << head;
        // The right header and size around bytes that are no SoundFont.
        std::string bytes = head.substr(0, 12) + std::string(4084, 'x');
        // The RIFF size counts everything after its own eight bytes: 4096 − 8 = 4088, stored
        // little-endian in bytes 4 to 7.
        bytes[4] = char(4088 & 0xFF);
        bytes[5] = char(4088 >> 8);
        bytes[6] = bytes[7] = 0;
        std::ofstream(garbage, std::ios::binary) << bytes;
    }
    // One note, so every case except the empty song has something to play.
    Fill(song.GetTrack(1), {Note(0, 60, 480)});
    struct Case {
        std::string soundFont;
        bool emptySong;
        std::string message;
    } const cases[] = {
        {(dir / "missing.sf2").string(), false, "SoundFont がありません"},
        {dir.string(), false, "フォルダ"},
        {notSf2.string(), false, "SoundFont (SF2) のファイルではありません"},
        {truncated.string(), false, "途中で切れています"},
        {garbage.string(), false, "壊れているか読めません"},
        {kSoundFont, true, "演奏するイベントがありません"},
    };
    for (const Case& c : cases) {
        // The empty-song case comes last, because New drops the note that the earlier cases need.
        if (c.emptySong)
            song.New();
        SynthSettings s = settings;
        s.soundFont = c.soundFont;
        const CSynthRenderer::Result r =
            CSynthRenderer::RenderToFile(song, s, CSynthRenderer::Options{}, target);
        EXPECT_FALSE(r.ok) << c.soundFont;
        // Each expected message only has to appear somewhere inside the error text.
        EXPECT_NE(r.error.find(c.message), std::string::npos) << r.error;
        std::size_t files = 0;
        for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir))
            ++files;
        // Three files: text.sf2, cut.sf2 and garbage.sf2, and no output.
        EXPECT_EQ(files, 3u) << "only the fixtures: " << c.message;
    }
}

// A dense orchestral tutti at fortissimo: winds, brass and strings in
// two to four parts each (GM's default volume of 100) and timpani, all
// striking their chords together in the ostinato rhythm of quarter and two
// eighths that makes a symphony's climax the loudest passage of a GM file.
void FillTutti(CSong& song, int bars) {
    // An instrument section: its GM program, its pan, and its chord tones as semitone offsets
    // above kA2.
    struct Section {
        int program, pan;
        std::vector<int> notes; // above A2
    };
    const Section sections[] = {
        {73, 70, {36, 40}},     {68, 60, {24, 28}},         {71, 50, {16, 19}},
        {70, 50, {0, 7}},       {60, 40, {12, 19, 24, 16}}, {56, 80, {24, 31}},
        {48, 30, {24, 31, 36}}, {48, 45, {19, 24, 28}},     {41, 75, {12, 19}},
        {42, 90, {0, 12}},      {43, 100, {-12, 0}},
    };
    constexpr int kVelocity = 112;
    constexpr int kA2 = 45;
    // At 833333 µs per quarter, one 960-tick bar lasts about 1.67 s.
    Fill(song.GetTrack(0), {Tempo(song, 0, 833'333)}); // 72 per minute
    // Twelve parts: the eleven table sections and one extra section for the last part.
    for (int part = 0; part < 12; ++part) {
        // Parts 9 to 11 move up to channels 10 to 12, so channel 9 stays unused.
        const int ch = part < 9 ? part : part + 1; // not the drums' channel
        // Each part gets track ch + 1 under a guard; SetChanged marks it once all its events are
        // in.
        CTrackGuard g(song.GetTrack(static_cast<std::size_t>(ch) + 1));
        const auto add = [&](const CMidiEvent& e) { g->InsertEvent(e, -1); };
        const Section& s = part < 11 ? sections[part] : Section{47, 64, {0}};
        add(Short(0, 0xC0 | ch, s.program));
        // Controller 7 (volume) is set to 100 and controller 10 to the section's pan.
        add(Short(0, 0xB0 | ch, 7, 100));
        add(Short(0, 0xB0 | ch, 10, s.pan));
        for (uint32_t bar = 0; bar < static_cast<uint32_t>(bars); ++bar) {
            for (const auto& [start, length] :
                 {std::pair<uint32_t, uint32_t>{0, 480}, {480, 240}, {720, 240}}) {
                for (const int n : s.notes)
                    add(Note(bar * 960 + start, kA2 + n, length - 10, kVelocity, ch));
            }
        }
        // The track ends exactly after the last bar.
        g->SetEndTime(static_cast<uint32_t>(bars) * 960);
        g.SetChanged();
    }
}

// Largest absolute sample over both channels.
float Peak(const Audio& a) {
    float peak = 0;
    for (const std::vector<float>* s : {&a.left, &a.right})
        for (const float v : *s)
            peak = std::max(peak, std::fabs(v));
    return peak;
}

TEST_F(SynthRenderer, ADenseOrchestralTuttiStaysBelowMinusOneDbfsAtTheDefaults) {
    // Resets every setting to the defaults, which drops SetUp's dry reverb and chorus. Only the
    // SoundFont is put back.
    settings = SynthSettings{};
    settings.soundFont = kSoundFont;
    FillTutti(song, 2);
    const Audio a = Render();
    ASSERT_TRUE(a.result.ok) << a.result.error;
    const float peak = Peak(a);
    std::printf("tutti at the default gain: peak %+.2f dBFS\n", 20 * std::log10(peak));
    EXPECT_LE(peak, CSynthRenderer::kNormalPeak);
    // Without a loud peak, staying under the limit would prove nothing.
    EXPECT_GT(peak, 0.1f) << "the tutti is no longer loud: it shows nothing";
}

// The 16-bit samples, or the float ones, of a WAV file that CWavWriter wrote.
std::vector<float> ReadWav(const fs::path& file) {
    // Assumes the canonical 44-byte header with samples right after it; a shorter file gives no
    // samples.
    const std::string bytes = testutil::ReadWholeFile(file);
    std::vector<float> samples;
    if (bytes.size() < 44)
        return samples;
    // Byte 20 is the WAV format code: 3 means IEEE float, otherwise the samples are read as
    // 16-bit.
    const bool isFloat = bytes[20] == 3;
    // Stops before a trailing partial sample.
    for (std::size_t at = 44; at + (isFloat ? 4 : 2) <= bytes.size(); at += isFloat ? 4 : 2) {
        if (isFloat) {
            float v;
            std::memcpy(&v, bytes.data() + at, 4);
            samples.push_back(v);
        } else {
            // Builds a little-endian int16 and stores it as a float count, not scaled to −1..1.
            samples.push_back(
                static_cast<int16_t>(uint8_t(bytes[at]) | uint8_t(bytes[at + 1]) << 8));
        }
    }
    return samples;
}

TEST_F(SynthRenderer, NormalizePutsThePeakAtMinusOneDbfsInEitherFormatWithoutClipping) {
    // Far too loud at 4.0, and far too quiet at 0.01.
    FillTutti(song, 1);
    const fs::path dir = song.GetTempDir() / "normalize";
    fs::create_directory(dir);
    const fs::path target = dir / "out.wav";
    // Gains of 400 % and 1 %: one render is far too loud and the other far too quiet, and
    // normalizing must bring both to the same peak.
    for (const int gain : {400, 1}) {
        settings.gainPercent = gain;
        for (const bool isFloat : {false, true}) {
            CSynthRenderer::Options options;
            options.floatSamples = isFloat;
            // A plain render first, as the baseline that the normalized file is compared with.
            const CSynthRenderer::Result plain =
                CSynthRenderer::RenderToFile(song, settings, options, target);
            ASSERT_TRUE(plain.ok) << plain.error;
            const std::vector<float> before = ReadWav(target);
            options.normalize = true;
            double shown = -1;
            // Progress must never go backwards, and it must end at exactly 1.0.
            options.progress = [&shown](double done) {
                EXPECT_GE(done, shown);
                shown = done;
                return true;
            };
            const CSynthRenderer::Result r =
                CSynthRenderer::RenderToFile(song, settings, options, target);
            ASSERT_TRUE(r.ok) << r.error;
            EXPECT_EQ(shown, 1.0);
            EXPECT_EQ(r.overFullScale, 0u);
            EXPECT_LE(r.peak, CSynthRenderer::kNormalPeak);
            // Within 3e-5 of kNormalPeak, and never above it.
            EXPECT_NEAR(r.peak, CSynthRenderer::kNormalPeak, 3e-5); // 0.0003 dB
            const std::vector<float> after = ReadWav(target);
            ASSERT_EQ(after.size(), before.size());
            float peak = 0;
            for (const float v : after)
                peak = std::max(peak, std::fabs(v));
            const std::string what = std::to_string(gain) + (isFloat ? " %, float" : " %, 16-bit");
            if (isFloat) {
                // In float, the file's peak lies within 1e-7 below kNormalPeak.
                EXPECT_LE(peak, CSynthRenderer::kNormalPeak) << what;
                EXPECT_GT(peak, CSynthRenderer::kNormalPeak - 1e-7) << what;
                // The same sound, only scaled.
                for (std::size_t i = 0; i < after.size(); i += 97)
                    ASSERT_NEAR(after[i], before[i] * r.gain, 1e-6) << what << ", sample " << i;
            } else {
                // -1.0002 dBFS: the largest 16-bit value not above -1 dBFS.
                EXPECT_EQ(peak, 29203.0f) << what;
                // The loud render is scaled down (gain < 1) and the quiet one up (1 / gain < 1).
                EXPECT_LT(gain == 400 ? r.gain : 1 / r.gain, 1.0) << what;
            }
        }
    }
    // After four renders to the same target, only out.wav is left in the directory.
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir))
        ++files;
    EXPECT_EQ(files, 1u) << "a scratch or temporary file was left behind";

    // A rendering of silence stays silent: its noise is not made loud.
    song.New();
    // Controller 7 at 0 silences the channel, so normalizing must leave the gain at 1.0 and not
    // boost the residue.
    Fill(song.GetTrack(1), {Control(0, 7, 0), Note(0, 60, 480)});
    CSynthRenderer::Options quiet;
    quiet.normalize = true;
    const CSynthRenderer::Result silent =
        CSynthRenderer::RenderToFile(song, settings, quiet, target);
    ASSERT_TRUE(silent.ok) << silent.error;
    EXPECT_EQ(silent.gain, 1.0);
    EXPECT_LT(silent.peak, CSynthRenderer::kSilence);

    // Cancelled while the scaled file is written: nothing is left either.
    song.New();
    FillTutti(song, 1);
    // The target is removed first, so the directory starts empty; after the cancelled render it
    // must still be empty.
    fs::remove(target);
    CSynthRenderer::Options options;
    options.normalize = true;
    // Returns false once progress reaches 0.95, which cancels the render.
    options.progress = [](double done) { return done < 0.95; };
    const CSynthRenderer::Result r = CSynthRenderer::RenderToFile(song, settings, options, target);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, "中断しました");
    EXPECT_TRUE(fs::is_empty(dir));
}

// Checks DefaultGroups against one to four cores by narrowing the process's CPU affinity.
TEST(SynthRendererGroups, TheDefaultIsOneChannelGroupPerTwoCoresTheRendererMayUse) {
    // Each group runs two threads, so a group per core would oversubscribe.
    cpu_set_t all;
    // Saves the full CPU set so it can be restored at the end.
    ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
    std::vector<int> cpus;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &all))
            cpus.push_back(cpu);
    // Allows only the first n usable CPUs. Expected groups are n / 2 rounded down, but at least 1:
    // 1, 1, 1 and 2 for n = 1 to 4.
    for (const std::size_t n : {1, 2, 3, 4}) {
        if (n > cpus.size())
            break;
        cpu_set_t some;
        CPU_ZERO(&some);
        for (std::size_t i = 0; i < n; ++i)
            CPU_SET(cpus[i], &some);
        ASSERT_EQ(sched_setaffinity(0, sizeof some, &some), 0);
        EXPECT_EQ(CSynthRenderer::DefaultGroups(), std::max<int>(1, int(n) / 2)) << n << " cores";
    }
    // Restores the affinity saved at the start.
    ASSERT_EQ(sched_setaffinity(0, sizeof all, &all), 0);
}

TEST(SynthEngine, AudioDriversAreTheOnesLibfluidsynthTakesButNeverTheFileWriter) {
    const std::vector<std::string> names = CSynthEngine::ListAudioDrivers();
    EXPECT_FALSE(names.empty());
    // No listed driver may be "file".
    EXPECT_EQ(std::count(names.begin(), names.end(), "file"), 0);
    fluid_settings_t* settings = new_fluid_settings();
    ASSERT_NE(settings, nullptr);
    // Each listed name must be accepted by libfluidsynth as audio.driver.
    for (const std::string& name : names)
        EXPECT_EQ(fluid_settings_setstr(settings, "audio.driver", name.c_str()), FLUID_OK) << name;
    delete_fluid_settings(settings);
}

TEST(SynthSettings, AStoredGainKeepsItsMeaningAndOnlyAGainLeftUnsetFollowsTheDefault) {
    const int def = SynthSettings::kDefaultGain;
    struct Case {
        const char* profile;
        int gain;
    } const cases[] = {
        {"", def},
        {"[ZAV Synth]\nSoundFont=/x/gm.sf2\n", def},
        {"[ZAV Synth]\nGain=40\n", 40}, // what earlier versions wrote by default
        {"[ZAV Synth]\nGain=55\n", 55},
        {"[ZAV Synth]\nGain=loud\n", def},
        {"[ZAV Synth]\nGain=5000\n", 1000},
    };
    // Each profile is parsed into a new ini. An unset or unparsable Gain gives the default, and
    // 5000 is capped at 1000.
    for (const Case& c : cases) {
        CIniProfile ini;
        ini.Parse(c.profile);
        SynthSettings s;
        s.Load(ini);
        EXPECT_EQ(s.gainPercent, c.gain) << c.profile;
    }
    // Saved at the default, the gain is left out, so that it follows the
    // default of a later version; any other value is written.
    CIniProfile ini;
    // Gain=40 is already stored, so the first Save must remove the key rather than merely not
    // write it.
    ini.Parse("[ZAV Synth]\nGain=40\n");
    SynthSettings s;
    s.gainPercent = def;
    s.Save(ini);
    // Saving at the default leaves the Gain key out.
    EXPECT_FALSE(ini.Find(SynthSettings::kSection, "Gain").has_value());
    s.gainPercent = 40;
    s.Save(ini);
    EXPECT_EQ(ini.GetInt(SynthSettings::kSection, "Gain", 0), 40);
}

TEST(SynthSettings, AFailedWriteStillKeepsEveryKeyForTheNextSave) {
    // The directory does not exist, so writing the file fails.
    CIniProfile ini("/nonexistent-dir-for-zav/zav.ini");
    SynthSettings s;
    s.soundFont = "/x/gm.sf2";
    s.gainPercent = 70;
    s.reverb = false;
    s.audioDriver = "jack";
    s.period = 1024;
    // Save reports the failed write but keeps every key in the ini.
    EXPECT_FALSE(s.Save(ini));
    SynthSettings kept;
    kept.Load(ini);
    // Every field set above must come back through Load from that same ini.
    EXPECT_EQ(kept, s);
}

TEST(WavWriter, WritesAValidHeaderOnlyOnCommit) {
    CSong song; // for its temporary directory
    const fs::path target = song.GetTempDir() / "x.wav";
    for (const bool f : {false, true}) {
        CWavWriter w;
        // Both passes use 48000 Hz; the first writes 16-bit and the second float.
        ASSERT_TRUE(w.Open(target, 48000, f));
        const float frames[] = {0.5f, -0.5f, 2.0f, -2.0f};
        // Three frames in all: the four samples, then the first two again.
        ASSERT_TRUE(w.Write(frames, 2));
        ASSERT_TRUE(w.Write(frames, 1));
        EXPECT_EQ(w.GetPeak(), 2.0f);
        // ±2.0 are the two samples that are out of range.
        EXPECT_EQ(w.GetOverFullScale(), 2u) << "clipped in 16-bit, beyond 0 dBFS in float";
        // Only the 16-bit pass is checked: in the float pass the file from the first pass already
        // exists.
        EXPECT_FALSE(fs::exists(target) && !f) << "visible before Commit";
        ASSERT_TRUE(w.Commit());
        const std::string bytes = testutil::ReadWholeFile(target);
        const std::size_t sample = f ? 4 : 2;
        // A 44-byte header plus 3 frames × 2 channels = 6 samples.
        ASSERT_EQ(bytes.size(), 44 + 6 * sample);
        EXPECT_EQ(bytes.substr(0, 4), "RIFF");
        EXPECT_EQ(bytes.substr(8, 8), "WAVEfmt ");
        // Checked in order: format code at byte 20, channel count at 22, sample rate at 24, bits
        // per sample at 34, and data size at 40.
        EXPECT_EQ(uint8_t(bytes[20]), f ? 3 : 1);
        EXPECT_EQ(uint8_t(bytes[22]), 2);
        EXPECT_EQ(uint8_t(bytes[24]) | uint8_t(bytes[25]) << 8 | uint8_t(bytes[26]) << 16, 48000);
        EXPECT_EQ(uint8_t(bytes[34]), 8 * sample);
        EXPECT_EQ(uint8_t(bytes[40]), 6 * sample);
        if (!f) {
            // 0.5 → 16384 (rounded), 2.0 clips to 32767.
            EXPECT_EQ(uint8_t(bytes[44]) | uint8_t(bytes[45]) << 8, 16384);
            // The third sample, 2.0, is clipped to 32767.
            EXPECT_EQ(uint8_t(bytes[48]) | uint8_t(bytes[49]) << 8, 32767);
        }
    }
}

// A pipe (as "/dev/stdout" may be) cannot seek back to fix the header: it
// comes first, with the sizes given beforehand or the streaming convention's.
TEST(WavWriter, AStreamGetsItsHeaderFirstWithTheLengthGivenOrUnknownSizes) {
    CSong song; // for its temporary directory
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    const fs::path link = song.GetTempDir() / "stdout";
    // A symlink to the pipe's write end, so Open gets a path that leads to a pipe.
    fs::create_symlink("/proc/self/fd/" + std::to_string(pipeFds[1]), link);
    // Reads a little-endian 32-bit value.
    const auto u32 = [](const std::string& b, std::size_t at) {
        return uint32_t(uint8_t(b[at]) | uint8_t(b[at + 1]) << 8 | uint8_t(b[at + 2]) << 16 |
                        uint32_t(uint8_t(b[at + 3])) << 24);
    };
    struct Case {
        // With no length, both sizes are 0xFFFFFFFF. With 3 frames, 12 data bytes and a RIFF size
        // of 48. With 4 frames the header claims 16 bytes while only 12 follow, so Commit must
        // fail.
        uint64_t length; // given to SetLength, or UINT64_MAX for none
        bool ok;
        uint32_t riffSize, dataSize;
    } const cases[] = {
        {UINT64_MAX, true, 0xFFFFFFFF, 0xFFFFFFFF},
        {3, true, 36 + 12, 12},
        {4, false, 36 + 16, 16}, // the header would lie
    };
    const float frames[] = {0.5f, -0.5f, 0.25f, -0.25f, 0, 0};
    for (const Case& c : cases) {
        CWavWriter w;
        ASSERT_TRUE(w.Open(link, 44100, false)) << w.GetError();
        EXPECT_TRUE(w.IsStream());
        if (c.length != UINT64_MAX)
            w.SetLength(c.length);
        ASSERT_TRUE(w.Write(frames, 3));
        EXPECT_EQ(w.Commit(), c.ok) << c.length;
        // Reads up to 256 bytes from the pipe; a failed read yields an empty string.
        std::string got(256, '\0');
        got.resize(static_cast<std::size_t>(
            std::max<ssize_t>(0, ::read(pipeFds[0], got.data(), got.size()))));
        // A 44-byte header and 12 data bytes, whether or not Commit succeeds.
        ASSERT_EQ(got.size(), 44u + 12) << c.length;
        EXPECT_EQ(u32(got, 4), c.riffSize) << c.length;
        EXPECT_EQ(u32(got, 40), c.dataSize) << c.length;
        // The first sample, 0.5, becomes 16384.
        EXPECT_EQ(uint8_t(got[44]) | uint8_t(got[45]) << 8, 16384) << c.length;
    }
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
    // The link must still be a symlink afterwards; the writer must not have replaced it.
    EXPECT_EQ(KindOf(link), S_IFLNK);
}

} // namespace

namespace {

// Renders `frames` frames of `synth`, handing it the messages at their frames.
template <typename Synth>
std::vector<float> Play(Synth& synth,
                        std::vector<std::pair<uint64_t, std::vector<uint8_t>>> messages,
                        uint64_t frames) {
    // Renders in runs between message frames. Example: with {0, organ}, {0, a}, {10, b} and 4000
    // frames, organ and a are handled, 10 frames are rendered, then b is handled and the remaining
    // 3990 frames are rendered.
    std::vector<float> left(frames), right(frames);
    uint64_t at = 0;
    std::size_t next = 0;
    while (at < frames) {
        // Expects the messages in frame order: each is handled at the start of the first run whose
        // frame is not before it.
        while (next < messages.size() && messages[next].first <= at)
            synth.Handle(messages[next++].second);
        const uint64_t stop =
            next < messages.size() ? std::min(frames, messages[next].first) : frames;
        synth.Render(left.data() + at, right.data() + at, static_cast<int>(stop - at));
        at = stop;
    }
    // Only the left channel is returned; the right one is rendered and then dropped.
    return left;
}

TEST_F(SynthRenderer, EachNoteSoundsAsAloneFromItsOwnFrameAndKeysReleaseEverywhere) {
    const std::vector<uint8_t> organ = {0xC0, 19}, a = {0x90, 60, 100}, b = {0x90, 67, 100},
                               aAgain = {0x90, 60, 90}, offA = {0x80, 60, 0}, offB = {0x80, 67, 0};
    // An exact synthesizer built from the fixture's dry settings at 44100 Hz.
    CExactSynth exact;
    std::string error;
    ASSERT_TRUE(exact.Create(settings, kRate, error)) << error;
    // B falls between the blocks of A's engine: a second engine, which must
    // have been given the organ too.
    const std::vector<float> both = Play(exact, {{0, organ}, {0, a}, {10, b}}, 4000);
    // Note b at frame 10 needs a second engine.
    EXPECT_EQ(exact.GetEngineCount(), 2u);
    std::vector<float> alone(4000, 0.0f);
    // The reference: each note rendered on its own engine with the organ program, shifted to its
    // frame, and summed.
    for (const auto& [frame, note] : {std::pair<uint64_t, std::vector<uint8_t>>{0, a}, {10, b}}) {
        CSynthEngine single;
        ASSERT_TRUE(single.Create(settings, kRate, error));
        const std::vector<float> one = Play(single, {{0, organ}, {0, note}}, 4000 - frame);
        for (std::size_t i = 0; i < one.size(); ++i)
            alone[i + frame] += one[i];
    }
    // Each frame must match within 1e-5.
    for (std::size_t i = 0; i < both.size(); ++i)
        ASSERT_NEAR(both[i], alone[i], 1e-5) << "frame " << i;

    // The organ holds until released: key 60, struck on two engines, and key
    // 67 both end, so the synthesizer falls silent.
    CExactSynth again;
    // A new synthesizer, so the engine count starts again.
    ASSERT_TRUE(again.Create(settings, kRate, error));
    const std::vector<float> out = Play(
        again, {{0, organ}, {0, a}, {10, b}, {33, aAgain}, {20000, offA}, {20000, offB}}, 60000);
    // One engine for each start that falls between blocks: frames 0, 10 and 33.
    EXPECT_EQ(again.GetEngineCount(), 3u);
    // The organ still sounds up to the release at frame 20000.
    EXPECT_GT(Energy(out, 10000, 20000), 1e-3);
    // Long after both note-offs nothing may remain, so key 60 must have been released on both
    // engines that struck it.
    EXPECT_LT(Energy(out, 50000, 60000), 1e-9) << "a note was left sounding";
}

} // namespace
