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

// Where the editor keeps what a run leaves for the next one (recovery files,
// crash reports): the folder of $ZAV_CONFIG_DIR when it is set, so that a
// private settings folder keeps its state with it; otherwise
// $XDG_STATE_HOME/zav (default ~/.local/state/zav). Not created here.
std::filesystem::path ResolveStateDir();

// Whether files can be created in `dir` (and `dir` is a folder).
bool IsWritableDir(const std::filesystem::path& dir);

} // namespace SettingsPaths
