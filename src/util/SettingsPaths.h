#pragma once

#include <filesystem>

// Where the INI profile and the environment file live, the same for the
// editor and zavtool: the folder named by $ZAV_CONFIG_DIR when it is set;
// otherwise the executable's folder when a "zav.ini" already stands there (a
// portable install); otherwise $XDG_CONFIG_HOME/zav (default ~/.config/zav).
namespace SettingsPaths {

inline constexpr const char* kProfileName = "zav.ini";
inline constexpr const char* kEnvironmentName = "zav.env";

// The folder for an executable in `exeDir`. The folder from $ZAV_CONFIG_DIR or
// the XDG folder is created when missing (a failure shows later, when the
// settings are written).
std::filesystem::path ResolveConfigDir(const std::filesystem::path& exeDir);

// Whether files can be created in `dir` (and `dir` is a folder).
bool IsWritableDir(const std::filesystem::path& dir);

} // namespace SettingsPaths
