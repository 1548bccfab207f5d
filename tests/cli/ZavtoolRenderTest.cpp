// zavtool render, run as a process with the small GM SoundFont.
#include "TestFiles.h"
#include "smf/SmfBuilder.h"

#include "model/CSong.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

using namespace smftest;
namespace fs = std::filesystem;

namespace {

constexpr const char* kSoundFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";

struct Result {
    int status = -1;
    std::string out;
    std::string err;
};

class ZavtoolRender : public testing::Test {
protected:
    void SetUp() override {
        if (::access(kSoundFont, R_OK) != 0)
            GTEST_SKIP() << "timgm6mb-soundfont is not installed (scripts/install-deps.sh)";
        fs::create_directory(dir = song.GetTempDir() / "render");
        fs::create_directory(dir / "config");
        std::ofstream(dir / "in.mid", std::ios::binary)
            .write(reinterpret_cast<const char*>(kSong.data()),
                   static_cast<std::streamsize>(kSong.size()));
    }

    Result Run(const std::string& args) {
        const fs::path out = dir / "stdout", err = dir / "stderr";
        const std::string cmd = "ZAV_CONFIG_DIR=" + (dir / "config").string() + " " +
                                ZAV_TOOL_PATH + " " + args + " >" + out.string() + " 2>" +
                                err.string();
        const int raw = std::system(cmd.c_str());
        return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, testutil::ReadWholeFile(out),
                testutil::ReadWholeFile(err)};
    }

    std::string In() const { return (dir / "in.mid").string(); }

    const Bytes kSong =
        Smf(1, 480,
            {Track().Meta(0, 0x51, Bytes{0x03, 0x0D, 0x40}).End(), // 200 ms/quarter
             Track().Ev(0, {0xC0, 0}).Ev(0, {0x90, 60, 100}).Ev(480, {0x80, 60, 0}).End(),
             Track().Ev(240, {0x91, 67, 100}).Ev(480, {0x81, 67, 0}).End()});
    CSong song; // only for its temporary directory
    fs::path dir;
};

uint32_t U32(const std::string& b, std::size_t at) {
    return uint8_t(b[at]) | uint8_t(b[at + 1]) << 8 | uint8_t(b[at + 2]) << 16 |
           uint32_t(uint8_t(b[at + 3])) << 24;
}

TEST_F(ZavtoolRender, WritesAStereoWavOfTheSong) {
    const std::string sf = " --soundfont " + std::string(kSoundFont);
    struct Case {
        std::string options;
        uint32_t rate;
        int bits;
    } const cases[] = {
        {"", 44100, 16}, {" --rate 48000 --format float", 48000, 32}, {" --threads 1", 44100, 16}};
    for (const Case& c : cases) {
        const fs::path out = dir / "out.wav";
        const Result r = Run("render " + In() + " -o " + out.string() + sf + c.options);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.out.find("書き出しました: " + out.string()), std::string::npos) << r.out;
        const std::string wav = testutil::ReadWholeFile(out);
        ASSERT_GT(wav.size(), 44u);
        EXPECT_EQ(U32(wav, 24), c.rate);
        EXPECT_EQ(uint8_t(wav[34]), c.bits);
        EXPECT_EQ(U32(wav, 40), wav.size() - 44);
        // The song lasts 0.6 s; the release follows, then the file ends.
        const double seconds = double(U32(wav, 40)) / (c.rate * 2 * c.bits / 8);
        EXPECT_GT(seconds, 0.6);
        EXPECT_LT(seconds, 10.0);
    }
    // Only the second track (and the conductor): not the same sound.
    const Result one =
        Run("render " + In() + " -o " + (dir / "one.wav").string() + sf + " --tracks 2-2");
    ASSERT_EQ(one.status, 0) << one.err;
    EXPECT_NE(testutil::ReadWholeFile(dir / "one.wav"), testutil::ReadWholeFile(dir / "out.wav"));
}

TEST_F(ZavtoolRender, ShowsThePeakAndWarnsOfSamplesBeyondFullScaleUnlessNormalized) {
    const std::string sf = " --soundfont " + std::string(kSoundFont);
    const fs::path out = dir / "out.wav";
    struct Case {
        const char* gain; // the profile's, or none
        std::string options;
        const char* peak;    // in the summary on stdout
        const char* warning; // on stderr, or none
    } const cases[] = {
        {nullptr, "", "ピーク -", nullptr},
        {"1000", "", "ピーク +", "サンプルがクリップしました"},
        {"1000", " --format float", "ピーク +", "サンプルがフルスケール (0 dBFS) を超えています"},
        {"1000", " --normalize", "ピーク -1.0 dBFS (正規化 -", nullptr},
        {"1000", " --normalize --format float", "ピーク -1.0 dBFS (正規化 -", nullptr},
    };
    for (const Case& c : cases) {
        const std::string what = std::string(c.gain ? c.gain : "default") + c.options;
        std::ofstream(dir / "config" / "zav.ini")
            << (c.gain ? "[ZAV Synth]\nGain=" + std::string(c.gain) + "\n" : "");
        const Result r = Run("render " + In() + " -o " + out.string() + sf + c.options);
        ASSERT_EQ(r.status, 0) << what << "\n" << r.err;
        EXPECT_NE(r.out.find(c.peak), std::string::npos) << what << "\n" << r.out;
        if (!c.warning) {
            EXPECT_EQ(r.err, "") << what;
            continue;
        }
        // "zavtool render: 警告: N サンプルが...": N of the file's samples.
        const std::string prefix = "zavtool render: 警告: ";
        ASSERT_EQ(r.err.rfind(prefix, 0), 0u) << what << "\n" << r.err;
        EXPECT_NE(r.err.find(c.warning), std::string::npos) << what << "\n" << r.err;
        const long long count = std::stoll(r.err.substr(prefix.size()));
        const std::string wav = testutil::ReadWholeFile(out);
        long long beyond = 0;
        const bool isFloat = c.options.find("float") != std::string::npos;
        for (std::size_t at = 44; at < wav.size(); at += isFloat ? 4 : 2) {
            if (isFloat) {
                float v;
                std::memcpy(&v, wav.data() + at, 4);
                beyond += std::fabs(v) > 1.0f;
            } else {
                const auto v = int16_t(uint8_t(wav[at]) | uint8_t(wav[at + 1]) << 8);
                beyond += v == 32767 || v == -32767; // clipped, or on full scale
            }
        }
        EXPECT_GT(count, 0) << what;
        if (isFloat)
            EXPECT_EQ(count, beyond) << what;
        else
            EXPECT_LE(count, beyond) << what;
    }
}

TEST_F(ZavtoolRender, RefusesBadArgumentsAndBadSoundFontsWithoutAFile) {
    const fs::path out = dir / "bad.wav";
    const std::string base = "render " + In() + " --soundfont " + kSoundFont;
    struct Case {
        std::string args;
        int status;
        const char* message;
    } const cases[] = {
        {"render " + In(), 2, "-o"},
        {base + " -o " + out.string() + " --rate 22050", 2, "--rate"},
        {base + " -o " + out.string() + " --format 24", 2, "--format"},
        {base + " -o " + out.string() + " --tracks 3-1", 2, "--tracks"},
        {base + " -o " + out.string() + " --tracks 7", 2, "--tracks"},
        {base + " -o " + out.string() + " --from x", 2, "--from"},
        {base + " -o " + out.string() + " --threads 0", 2, "--threads"},
        {base + " -o " + out.string() + " --threads 17", 2, "--threads"},
        {base + " -o " + out.string() + " --normalize=yes", 2, "--normalize"},
        {"render " + In() + " -o " + out.string() + " --soundfont " + (dir / "no.sf2").string(), 1,
         "SoundFont がありません"},
        {"render " + In() + " -o " + out.string() + " --soundfont " + In(), 1,
         "SoundFont (SF2) のファイルではありません"},
        {base + " -o " + (dir / "no" / "x.wav").string(), 1, "一時ファイルを作れません"},
    };
    for (const Case& c : cases) {
        const Result r = Run(c.args);
        EXPECT_EQ(r.status, c.status) << c.args;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << "\n" << r.err;
        EXPECT_FALSE(fs::exists(out)) << c.args;
    }
    for (const auto& e : fs::directory_iterator(dir))
        EXPECT_EQ(e.path().filename().string().find(".zav-wav"), std::string::npos)
            << "temporary file left: " << e.path();
}

} // namespace
