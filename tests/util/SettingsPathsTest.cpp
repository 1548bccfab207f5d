/*
 * Checks how SettingsPaths::ResolveConfigDir picks the settings folder from a start folder and the
 * environment. ZAV_CONFIG_DIR is taken as given and created. A zav.ini in the start folder beats
 * XDG_CONFIG_HOME. Otherwise XDG_CONFIG_HOME/zav is used, or HOME/.config/zav without it. Each
 * test works in a fresh temporary root made in SetUp and removed in TearDown, and ScopedEnv
 * changes variables only until the end of its scope.
 */
#include "util/SettingsPaths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace {

namespace fs = std::filesystem;

// Sets an environment variable for one scope (nullptr: unset).
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : m_name(name) {
        // The old value is copied into a string because the pointer getenv returns may not stay
        // valid after setenv or unsetenv.
        if (const char* old = std::getenv(name))
            m_old = old;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    // Locals are destroyed in reverse order, so nested ScopedEnv objects for one name unwind back
    // to the first value.
    ~ScopedEnv() {
        if (m_old)
            ::setenv(m_name, m_old->c_str(), 1);
        else
            ::unsetenv(m_name);
    }

private:
    // Only the pointer is kept, so the name must outlive the object; the string literals used here
    // do.
    const char* m_name;
    std::optional<std::string> m_old;
};

class SettingsPathsTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "zavpathsXXXXXX").string();
        // mkdtemp replaces the XXXXXX in place, which is why it gets the string's writable buffer.
        m_root = ::mkdtemp(tmpl.data());
    }
    void TearDown() override {
        // The error_code overload keeps a failed removal from throwing out of TearDown.
        std::error_code ec;
        fs::remove_all(m_root, ec);
    }
    fs::path m_root;
};

TEST_F(SettingsPathsTest, ConfigDirVariableWinsAndIsCreated) {
    // Neither level exists yet, so the test shows the whole chain is created.
    const fs::path dir = m_root / "cfg" / "deep";
    ScopedEnv env("ZAV_CONFIG_DIR", dir.c_str());
    EXPECT_EQ(SettingsPaths::ResolveConfigDir(m_root), dir);
    EXPECT_TRUE(fs::is_directory(dir));
}

// The editor and zavtool sit in different folders of a build tree: both must
// find the same settings, whatever folder is writable.
TEST_F(SettingsPathsTest, EditorAndToolShareTheXdgFolder) {
    // Unset so a ZAV_CONFIG_DIR in the caller's environment cannot win over the XDG rule.
    ScopedEnv env("ZAV_CONFIG_DIR", nullptr);
    fs::create_directories(m_root / "src" / "app");
    fs::create_directories(m_root / "src" / "cli");
    {
        ScopedEnv xdg("XDG_CONFIG_HOME", (m_root / "xdg").c_str());
        EXPECT_EQ(SettingsPaths::ResolveConfigDir(m_root / "src" / "app"), m_root / "xdg" / "zav");
        EXPECT_EQ(SettingsPaths::ResolveConfigDir(m_root / "src" / "cli"), m_root / "xdg" / "zav");
        EXPECT_TRUE(fs::is_directory(m_root / "xdg" / "zav"));
    }
    // With XDG_CONFIG_HOME unset, HOME decides; the start folder does not exist, so no zav.ini can
    // be found beside it.
    ScopedEnv xdg("XDG_CONFIG_HOME", nullptr);
    ScopedEnv home("HOME", m_root.c_str());
    EXPECT_EQ(SettingsPaths::ResolveConfigDir(m_root / "not-there"), m_root / ".config" / "zav");
}

TEST_F(SettingsPathsTest, ProfileBesideTheExecutableMakesAPortableInstall) {
    ScopedEnv env("ZAV_CONFIG_DIR", nullptr);
    ScopedEnv xdg("XDG_CONFIG_HOME", (m_root / "xdg").c_str());
    // The temporary stream is closed at the end of this statement, so the file exists before
    // ResolveConfigDir looks for it.
    std::ofstream(m_root / "zav.ini") << "[Color]\n";
    EXPECT_EQ(SettingsPaths::ResolveConfigDir(m_root), m_root);
}

} // namespace
