#include "util/SettingsPaths.h"

#include <cstdlib>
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

} // namespace

bool IsWritableDir(const std::filesystem::path& dir) {
    std::error_code ec;
    return !dir.empty() && std::filesystem::is_directory(dir, ec) &&
           ::access(dir.c_str(), W_OK | X_OK) == 0;
}

std::filesystem::path ResolveConfigDir(const std::filesystem::path& exeDir) {
    if (auto dir = FromEnv("ZAV_CONFIG_DIR"); !dir.empty())
        return Created(std::move(dir));
    if (IsWritableDir(exeDir))
        return exeDir;
    std::filesystem::path base = FromEnv("XDG_CONFIG_HOME");
    if (base.empty() || base.is_relative()) {
        const std::filesystem::path home = FromEnv("HOME");
        base = (home.empty() ? std::filesystem::temp_directory_path() : home) / ".config";
    }
    return Created(base / "zav");
}

} // namespace SettingsPaths
