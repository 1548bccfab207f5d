#include "util/SettingsPaths.h"

#include <cstdlib>
#include <pwd.h>
#include <system_error>
#include <unistd.h>

namespace SettingsPaths {

namespace {

std::filesystem::path FromEnv(const char* name) {
    const char* value = std::getenv(name);
    return value && *value ? std::filesystem::path(value) : std::filesystem::path();
}

std::filesystem::path Created(std::filesystem::path dir) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    return dir;
}

std::filesystem::path HomeDir() {
    std::filesystem::path home = FromEnv("HOME");
    if (home.empty())
        home = ::getpwuid(::getuid()) ? ::getpwuid(::getuid())->pw_dir : "/tmp";
    return home;
}

} // namespace

bool IsWritableDir(const std::filesystem::path& dir) {
    std::error_code ec;
    return !dir.empty() && std::filesystem::is_directory(dir, ec) &&
           ::access(dir.c_str(), W_OK | X_OK) == 0;
}

std::filesystem::path ResolveStateDir() {
    if (auto dir = FromEnv("ZAV_CONFIG_DIR"); !dir.empty())
        return dir;
    std::filesystem::path base = FromEnv("XDG_STATE_HOME");
    if (base.empty() || base.is_relative())
        base = HomeDir() / ".local" / "state";
    return base / "zav";
}

std::filesystem::path ResolveConfigDir(const std::filesystem::path& exeDir) {
    if (auto dir = FromEnv("ZAV_CONFIG_DIR"); !dir.empty())
        return Created(std::move(dir));
    // One place for the editor and zavtool, which live in different folders of
    // a build tree; a profile already beside the executable marks a portable
    // install that keeps its settings with it.
    std::error_code ec;
    if (!exeDir.empty() && std::filesystem::is_regular_file(exeDir / kProfileName, ec))
        return exeDir;
    std::filesystem::path base = FromEnv("XDG_CONFIG_HOME");
    if (base.empty() || base.is_relative())
        base = HomeDir() / ".config";
    return Created(base / "zav");
}

} // namespace SettingsPaths
