#include "util/CIniProfile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class CIniProfileTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("zav-ini-" + std::to_string(getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
        file = dir / "zav.ini";
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string Read() {
        std::ifstream in(file);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    fs::path dir, file;
};

TEST_F(CIniProfileTest, WritesSectionsAndKeysLiterallyInOrder) {
    CIniProfile ini(file);
    EXPECT_TRUE(ini.WriteString("Midi Device", "NameOut", "FLUID Synth:Synth input port"));
    EXPECT_TRUE(ini.WriteInt("MainWindowPlace", "x", -8));
    EXPECT_TRUE(ini.WriteString("Midi Device", "Port0", "out A"));
    EXPECT_EQ(Read(), "[Midi Device]\nNameOut=FLUID Synth:Synth input port\nPort0=out A\n"
                      "[MainWindowPlace]\nx=-8\n");
    CIniProfile again(file);
    EXPECT_EQ(again.GetString("midi device", "nameout"), "FLUID Synth:Synth input port");
    EXPECT_EQ(again.GetInt("MainWindowPlace", "x", 0), -8);
    EXPECT_EQ(again.GetKeys("Midi Device"), (std::vector<std::string>{"NameOut", "Port0"}));
}

TEST_F(CIniProfileTest, ReplacesDeletesAndKeepsComments) {
    std::ofstream(file) << "; settings\r\n[A]\r\nk=1\r\n# note\r\n\r\n[B]\r\nz = \"quoted\" \r\n";
    CIniProfile ini(file);
    EXPECT_EQ(ini.GetString("B", "z"), "quoted");
    ini.WriteString("A", "K", "2");
    ini.WriteString("A", "new", "3");
    ini.DeleteSection("b");
    EXPECT_EQ(Read(), "; settings\n[A]\nk=2\n# note\nnew=3\n\n");
    ini.DeleteKey("A", "new");
    EXPECT_FALSE(ini.Find("A", "new"));
}

TEST_F(CIniProfileTest, GarbageReadsAsDefaults) {
    std::string garbage = "[Color]\nPlay=zz\nSolo=12abc\nMute=99999999999999\n[broken\n=x\n";
    garbage += std::string("\0\xff\xfe[\n", 5);
    std::ofstream(file, std::ios::binary) << garbage;
    CIniProfile ini(file);
    EXPECT_EQ(ini.GetInt("Color", "Play", 7), 7);
    EXPECT_EQ(ini.GetInt("Color", "Solo", 7), 7);
    EXPECT_EQ(ini.GetInt("Color", "Mute", 7), 7);
    EXPECT_EQ(ini.GetInt("Nothing", "x", -1), -1);
    EXPECT_EQ(ini.GetString("Nothing", "x", "d"), "d");
}

TEST_F(CIniProfileTest, UnwritableFileIsReported) {
    CIniProfile ini(dir / "missing-dir" / "zav.ini");
    EXPECT_FALSE(ini.WriteString("A", "b", "c"));
    EXPECT_FALSE(ini.GetLastError().empty());
    EXPECT_EQ(ini.GetString("A", "b"), "c"); // kept in memory
}

} // namespace
