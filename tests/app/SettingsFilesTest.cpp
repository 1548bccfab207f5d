/*
 * Tests how the settings folder is chosen from environment variables and the executable's folder.
 * It also tests how a main window placement is read, clamped and written through an INI profile,
 * and how the recent-file list behaves. ScopedEnv and the per-test temporary root keep changed
 * variables and created folders from leaking into later tests.
 */
#include "app/CRecentFileList.h"
#include "ui/CWindowPlace.h"
#include "util/CIniProfile.h"
#include "util/SettingsPaths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace {

namespace fs = std::filesystem;

// Sets an environment variable for one scope (nullptr: unset).
class ScopedEnv {
public:
    // Remembers any previous value before changing it, so the destructor restores the variable
    // exactly. A variable that was not set before is unset again.
    ScopedEnv(const char* name, const char* value) : m_name(name) {
        if (const char* old = std::getenv(name))
            m_old = old;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~ScopedEnv() {
        if (m_old)
            ::setenv(m_name, m_old->c_str(), 1);
        else
            ::unsetenv(m_name);
    }

private:
    // Only the pointer is kept, so the name must outlive the object; every caller here passes a
    // string literal.
    const char* m_name;
    std::optional<std::string> m_old;
};

class SettingsPathsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the XXXXXX in place and creates a folder with a unique name, which
        // becomes the test's root.
        std::string tmpl = (fs::temp_directory_path() / "zavpathsXXXXXX").string();
        m_root = ::mkdtemp(tmpl.data());
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(m_root, ec);
    }
    fs::path m_root;
};

// ZAV_CONFIG_DIR wins over the executable folder passed in, and it is created along with its
// missing parents.
TEST_F(SettingsPathsTest, ConfigDirVariableWinsAndIsCreated) {
    const fs::path dir = m_root / "cfg" / "deep";
    ScopedEnv env("ZAV_CONFIG_DIR", dir.c_str());
    EXPECT_EQ(SettingsPaths::ResolveConfigDir(m_root), dir);
    EXPECT_TRUE(fs::is_directory(dir));
}

// With the variable unset, an existing, writable executable folder (m_root) is itself the config
// folder.
TEST_F(SettingsPathsTest, WritableExecutableFolderIsUsed) {
    ScopedEnv env("ZAV_CONFIG_DIR", nullptr);
    EXPECT_EQ(SettingsPaths::ResolveConfigDir(m_root), m_root);
}

// A missing executable folder falls through to $XDG_CONFIG_HOME/zav, or, without that variable, to
// $HOME/.config/zav.
TEST_F(SettingsPathsTest, OtherwiseTheXdgFolder) {
    ScopedEnv env("ZAV_CONFIG_DIR", nullptr);
    const fs::path missingExeDir = m_root / "not-there";
    {
        ScopedEnv xdg("XDG_CONFIG_HOME", (m_root / "xdg").c_str());
        EXPECT_EQ(SettingsPaths::ResolveConfigDir(missingExeDir), m_root / "xdg" / "zav");
        EXPECT_TRUE(fs::is_directory(m_root / "xdg" / "zav"));
    }
    ScopedEnv xdg("XDG_CONFIG_HOME", nullptr);
    ScopedEnv home("HOME", m_root.c_str());
    EXPECT_EQ(SettingsPaths::ResolveConfigDir(missingExeDir), m_root / ".config" / "zav");
}

// A complete placement: all six keys are present and none of them is -1.
CIniProfile PlaceProfile() {
    CIniProfile p;
    p.Parse("[MainWindowPlace]\nflags=0\nshowCmd=1\nx1=10\ny1=20\nx2=410\ny2=320\n");
    return p;
}

TEST(CWindowPlaceTest, AllSixKeysGiveThePlacement) {
    const auto place = CWindowPlace::Load(PlaceProfile());
    ASSERT_TRUE(place);
    EXPECT_EQ(place->showCmd, 1);
    EXPECT_EQ(place->x1, 10);
    EXPECT_EQ(place->y2, 320);
}

TEST(CWindowPlaceTest, AnyKeyMissingOrMinusOneDropsThePlacement) {
    // Each of the six keys in turn is dropped, set to -1 or made non-numeric. Any one of these
    // makes Load return nothing.
    for (const char* key : {"flags", "showCmd", "x1", "y1", "x2", "y2"}) {
        CIniProfile missing = PlaceProfile();
        missing.DeleteKey("MainWindowPlace", key);
        EXPECT_FALSE(CWindowPlace::Load(missing)) << key;
        CIniProfile minusOne = PlaceProfile();
        minusOne.WriteInt("MainWindowPlace", key, -1);
        EXPECT_FALSE(CWindowPlace::Load(minusOne)) << key;
        CIniProfile garbage = PlaceProfile();
        garbage.WriteString("MainWindowPlace", key, "abc");
        EXPECT_FALSE(CWindowPlace::Load(garbage)) << key;
    }
}

// On a 1280x1024 screen with a 32x32 icon, left is capped at 1280 - 32 = 1248 and top at 1024 - 32
// = 992. Values below the cap, including negative ones, are kept.
TEST(CWindowPlaceTest, LeftAndTopStayOneIconInsideTheScreen) {
    struct Case {
        int x1, y1, wantX1, wantY1;
    } cases[] = {
        {1280, 1024, 1248, 992}, // at the screen edge
        {5000, 10, 1248, 10},    // far beyond
        {1247, 991, 1247, 991},  // just inside stays
        {-50, -50, -50, -50},    // left and top are not clamped
    };
    for (const Case& c : cases) {
        CWindowPlace place{0, 1, c.x1, c.y1, c.x1 + 100, c.y1 + 100};
        place.ClampToScreen(1280, 1024, 32, 32);
        EXPECT_EQ(place.x1, c.wantX1) << c.x1;
        EXPECT_EQ(place.y1, c.wantY1) << c.y1;
    }
}

TEST(CWindowPlaceTest, SaveWritesTheSixKeysInOrder) {
    CIniProfile p;
    // The braces fill flags, showCmd, x1, y1, x2 and y2 in that order, so showCmd reads back as 3.
    // The expected key list fixes the order in which Save writes the keys.
    CWindowPlace{2, 3, 1, 2, 3, 4}.Save(p);
    EXPECT_EQ(p.GetKeys("MainWindowPlace"),
              (std::vector<std::string>{"flags", "showCmd", "x1", "y1", "x2", "y2"}));
    EXPECT_EQ(p.GetInt("MainWindowPlace", "showCmd", 0), 3);
}

// Six adds of five paths. The repeated /c.mid moves to the front instead of taking a new slot, and
// /a.mid falls off, leaving c, e, d, b. After two removals from the front, Save must drop the
// stale File3 key, and Load reads back d and b.
TEST(CRecentFileListTest, KeepsFourLatestFirstAndRoundTrips) {
    CRecentFileList list;
    for (const char* f : {"/a.mid", "/b.mid", "/c.mid", "/d.mid", "/e.mid", "/c.mid"})
        list.Add(f);
    ASSERT_EQ(list.GetCount(), 4);
    EXPECT_EQ(list.Get(0), "/c.mid");
    EXPECT_EQ(list.Get(1), "/e.mid");
    EXPECT_EQ(list.Get(3), "/b.mid");

    CIniProfile p;
    list.Save(p);
    EXPECT_EQ(p.GetString("Recent File List", "File1"), "/c.mid");
    list.Remove(0);
    list.Remove(0);
    list.Save(p);
    EXPECT_FALSE(p.Find("Recent File List", "File3"));

    CRecentFileList back;
    back.Load(p);
    ASSERT_EQ(back.GetCount(), 2);
    EXPECT_EQ(back.Get(0), "/d.mid");
}

} // namespace
