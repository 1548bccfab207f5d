#pragma once

#include "cli/CliCommand.h"
#include "util/TextEncoding.h"

#include <cstdio>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct SmfProblem;

// The arguments of one command: positional ones, options that take a value
// ("-o FILE", "--format 0" or "--format=0") and flags that take none
// ("--normalize"). "--help" and "-h" ask for the command's usage; "--" ends
// the options.
class CliArgs {
public:
    // `valued` lists the options that take a value, `flags` those that don't.
    CliArgs(const CliCommand& command, std::span<const std::string_view> args,
            std::initializer_list<std::string_view> valued,
            std::initializer_list<std::string_view> flags = {});

    bool WantsHelp() const { return m_help; }
    // Empty when the arguments are well formed; otherwise why not.
    const std::string& GetError() const { return m_error; }
    const std::vector<std::string>& GetPositional() const { return m_positional; }
    // The value of an option, or nullptr when it was not given (the last
    // value when it was given more than once).
    const std::string* Get(std::string_view option) const;
    // Every value of an option that may be repeated, in the order given.
    std::vector<std::string> GetAll(std::string_view option) const;
    bool Has(std::string_view flag) const;

    // Prints the usage (stdout) and returns 0, or prints the error and a
    // hint (stderr) and returns 2. Call when WantsHelp or GetError is set.
    int Finish() const;
    // Reports a usage error of this command; returns 2.
    int UsageError(const std::string& why) const;

private:
    const CliCommand& m_command;
    bool m_help = false;
    std::string m_error;
    std::vector<std::string> m_positional;
    std::map<std::string, std::string, std::less<>> m_options;
    std::vector<std::string> m_flags;
    std::vector<std::pair<std::string, std::string>> m_given; // every option, in order
};

class CIniProfile;
class CSong;

// The profile (zav.ini) that SettingsPaths finds for the zavtool executable.
std::filesystem::path CliProfilePath();
// That profile, read. A file there that cannot be read (a FIFO, a device, no
// access) is told on stderr and the defaults are used.
CIniProfile ReadCliProfile();

// Reads `file` into `song`. Problems go to stderr as "zavtool: <file>:
// <problem>" lines: all of them on failure (false), the warnings of a
// successful read unless `quietWarnings`. `encoding`: the song's text
// encoding (nothing: found from its texts).
bool ReadSongOrReport(const std::string& file, CSong& song, bool quietWarnings = false,
                      std::optional<TextEncoding> encoding = std::nullopt);
// Saves `song` to `file` (atomically), reporting a failure and the save's
// warnings (notes cut at a re-strike, notes of velocity 0) on stderr as
// "zavtool: <file>: ..." lines. False when nothing was saved.
bool SaveSongOrReport(CSong& song, const std::string& file);

// The option of the commands that show texts.
inline constexpr std::string_view kEncodingOption = "--encoding";
// The text encoding --encoding asks for, or else the one the profile forces
// (nothing: found from the texts). False, with `why` set, for a name it does
// not know.
bool GetCliTextEncoding(const CliArgs& args, std::optional<TextEncoding>& encoding,
                        std::string& why);

// Prints "zavtool: <file>: <problem>" lines for the problems to `out`.
void PrintProblems(std::FILE* out, const std::string& file, std::span<const SmfProblem> problems,
                   std::size_t total);

struct CEditRange;
class CTrack;
struct CTrackEdit;

// What modify and quantize share: the song IN (the one positional argument)
// read, `make` walked over the tracks and measures that --tracks A-B and
// --measures M1-M2 give (the whole song without them), OUT saved atomically
// and "変更したトラック: N" printed. Returns the exit status.
using CliRangeEdit = std::function<bool(const CSong& song, const CEditRange& range,
                                        const CTrack& track, CTrackEdit& edit)>;
int RunRangeTool(const CliArgs& args, const std::string& out, const CliRangeEdit& make);
