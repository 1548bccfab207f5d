/*
 * Parses one zavtool subcommand's arguments into positional words, flags and valued options, and
 * gives the shared steps of the subcommands: reading a song or writing it with its problems
 * printed to stderr, finding the INI profile beside the executable, choosing the text encoding,
 * and running an edit over a track and measure range before saving. A CliArgs is made from the
 * command's option lists. Finish or UsageError then ends a bad run, and the Get, Has and GetAll
 * accessors answer later queries.
 */
#include "cli/CliArgs.h"

#include "edit/ToolWalk.h"
#include "model/CEditRange.h"
#include "model/CSong.h"
#include "smf/SmfFile.h"
#include "smf/SmfProblem.h"
#include "text/ListHelpers.h"
#include "util/CIniProfile.h"
#include "util/SettingsPaths.h"
#include "util/TextCodec.h"
#include "util/TextEncodingSetting.h"
#include "util/Tr.h"

#include <algorithm>
#include <optional>
#include <utility>

// Each word is sorted in one pass: positional, flag or valued option. Only the first error found
// is kept, and parsing goes on to the end so that a later --help still counts.
CliArgs::CliArgs(const CliCommand& command, std::span<const std::string_view> args,
                 std::initializer_list<std::string_view> valued,
                 std::initializer_list<std::string_view> flags)
    : m_command(command) {
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view a = args[i];
        // A lone "-" and every word after "--" count as positional, like any word that does not
        // start with a dash.
        if (optionsEnded || a.size() < 2 || a[0] != '-') {
            m_positional.emplace_back(a);
            continue;
        }
        if (a == "--") {
            optionsEnded = true;
            continue;
        }
        if (a == "--help" || a == "-h") {
            m_help = true;
            continue;
        }
        std::string_view name = a;
        std::string_view value;
        bool hasValue = false;
        // Only long options split at '='. So "-o=x" keeps its whole text as the name and is
        // unknown unless listed that way.
        if (const auto eq = a.find('='); a.starts_with("--") && eq != std::string_view::npos) {
            name = a.substr(0, eq);
            value = a.substr(eq + 1);
            hasValue = true;
        }
        if (std::find(flags.begin(), flags.end(), name) != flags.end()) {
            // A flag given a value is an error but is still recorded as set.
            if (hasValue && m_error.empty())
                m_error = Tr("zavtool", "オプション ") + std::string(name) +
                          Tr("zavtool", " は値をとりません");
            m_flags.emplace_back(name);
            continue;
        }
        if (std::find(valued.begin(), valued.end(), name) == valued.end()) {
            if (m_error.empty())
                m_error = Tr("zavtool", "不明なオプション: ") + std::string(a);
            continue;
        }
        if (!hasValue) {
            if (i + 1 >= args.size()) {
                if (m_error.empty())
                    m_error = Tr("zavtool", "オプション ") + std::string(name) +
                              Tr("zavtool", " に値がありません");
                continue;
            }
            // The next word is taken as the value whatever it looks like. For example, "--out -x"
            // gives "-x".
            value = args[++i];
        }
        // A repeated option keeps its last value for Get, while m_given keeps every value in order
        // for GetAll.
        m_options[std::string(name)] = std::string(value);
        m_given.emplace_back(name, value);
    }
}

std::vector<std::string> CliArgs::GetAll(std::string_view option) const {
    std::vector<std::string> out;
    for (const auto& [name, value] : m_given)
        if (name == option)
            out.push_back(value);
    return out;
}

bool CliArgs::Has(std::string_view flag) const {
    return std::find(m_flags.begin(), m_flags.end(), flag) != m_flags.end();
}

const std::string* CliArgs::Get(std::string_view option) const {
    const auto it = m_options.find(option);
    return it == m_options.end() ? nullptr : &it->second;
}

int CliArgs::Finish() const {
    // Help wins over any usage error found in the same arguments.
    if (m_help) {
        std::fputs(Tr("zavtool", m_command.usage), stdout);
        return kExitOk;
    }
    return UsageError(m_error);
}

int CliArgs::UsageError(const std::string& why) const {
    std::fprintf(stderr, "zavtool %s: %s\n", m_command.name, why.c_str());
    std::fprintf(stderr, Tr("zavtool", "詳しくは \"zavtool %s --help\" を見てください。\n"),
                 m_command.name);
    return kExitUsage;
}

void PrintProblems(std::FILE* out, const std::string& file, std::span<const SmfProblem> problems,
                   std::size_t total) {
    for (const SmfProblem& p : problems)
        std::fprintf(out, "zavtool: %s: %s\n", file.c_str(), p.Format().c_str());
    // When total is 12 and 10 problems are listed, the extra line tells of 2 more.
    if (total > problems.size())
        std::fprintf(out, Tr("zavtool", "zavtool: %s: ほかに %zu 件の警告があります。\n"),
                     file.c_str(), total - problems.size());
}

bool ReadSongOrReport(const std::string& file, CSong& song, bool quietWarnings,
                      std::optional<TextEncoding> encoding) {
    SmfFile::ReadOptions options;
    options.encoding = encoding;
    const auto r = SmfFile::Read(file, song, options);
    // A failed read always prints its problems; a read that worked prints them only when warnings
    // are not quiet.
    if (!r.ok || !quietWarnings)
        PrintProblems(stderr, file, r.problems, r.problemCount);
    return r.ok;
}

bool SaveSongOrReport(CSong& song, const std::string& file) {
    const auto saved = SmfFile::Save(song, file, {}, true);
    if (!saved.ok) {
        std::fprintf(stderr, "zavtool: %s: %s\n", file.c_str(), saved.error.c_str());
        return false;
    }
    if (const std::string warnings = saved.Warnings(); !warnings.empty())
        std::fprintf(stderr, Tr("zavtool", "zavtool: %s: 警告: %s\n"), file.c_str(),
                     warnings.c_str());
    return true;
}

std::filesystem::path CliProfilePath() {
    std::error_code ec;
    // When /proc/self/exe cannot be read, ResolveConfigDir is given an empty path in place of the
    // executable's folder.
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return SettingsPaths::ResolveConfigDir(ec ? std::filesystem::path() : exe.parent_path()) /
           SettingsPaths::kProfileName;
}

CIniProfile ReadCliProfile() {
    CIniProfile profile(CliProfilePath());
    // A profile that cannot be read is only reported, and it is returned anyway, so the run goes
    // on.
    if (!profile.GetLoadError().empty())
        std::fprintf(
            stderr,
            Tr("zavtool", "zavtool: 設定ファイル %s を読めないため、既定の設定を使います: %s\n"),
            profile.GetFile().c_str(), profile.GetLoadError().c_str());
    return profile;
}

bool GetCliTextEncoding(const CliArgs& args, std::optional<TextEncoding>& encoding,
                        std::string& why) {
    const std::string* name = args.Get(kEncodingOption);
    // Without --encoding the profile's setting decides. "auto" leaves the encoding empty, and an
    // unknown name sets why and returns false.
    if (!name) {
        encoding = TextEncodingSetting::Load(ReadCliProfile());
        return true;
    }
    if (*name == TextEncodingSetting::kAuto) {
        encoding.reset();
        return true;
    }
    encoding = TextCodec::FromId(*name);
    if (!encoding)
        why =
            Tr("zavtool", "--encoding には auto, cp932, utf-8, latin-1 のどれかを指定してください");
    return encoding.has_value();
}

namespace {

// "A-B" or "A" (both at least 0).
std::optional<std::pair<int, int>> ParseSpan(std::string_view s) {
    // "3-7" gives (3, 7) and "5" gives (5, 5). "7-3" is refused because a > b, and so is any
    // negative number.
    const auto dash = s.find('-');
    int a = 0, b = 0;
    if (!ListHelpers::ParseSignedDecimal(s.substr(0, dash), a))
        return std::nullopt;
    b = a;
    if (dash != std::string_view::npos && !ListHelpers::ParseSignedDecimal(s.substr(dash + 1), b))
        return std::nullopt;
    if (a < 0 || b < 0 || a > b)
        return std::nullopt;
    return std::pair{a, b};
}

} // namespace

int RunRangeTool(const CliArgs& args, const std::string& out, const CliRangeEdit& make) {
    std::optional<std::pair<int, int>> tracks, measures;
    // The parsed span is assigned inside the condition, so a given but bad --tracks ends the run
    // before the song is read.
    if (const std::string* t = args.Get("--tracks"); t && !(tracks = ParseSpan(*t)))
        return args.UsageError(
            Tr("zavtool", "--tracks は A-B (0 以上, A <= B) の形で指定してください: ") + *t);
    if (const std::string* m = args.Get("--measures"); m && !(measures = ParseSpan(*m)))
        return args.UsageError(
            Tr("zavtool", "--measures は M1-M2 (0 以上, M1 <= M2) の形で指定してください: ") + *m);

    // The caller must have checked that there is at least one positional argument, the input file.
    const std::string& in = args.GetPositional()[0];
    CSong song;
    if (!ReadSongOrReport(in, song))
        return kExitFailure;
    const int count = static_cast<int>(song.GetTrackCount());
    if (count == 0)
        return args.UsageError(in + Tr("zavtool", " にはトラックがありません"));
    if (!tracks)
        tracks = std::pair{0, count - 1};
    // Only the upper track bound is checked against the song; the measure span is passed on
    // unchecked.
    if (tracks->second >= count)
        return args.UsageError(Tr("zavtool", "トラック ") + std::to_string(tracks->second) +
                               Tr("zavtool", " は曲にありません (0..") + std::to_string(count - 1) +
                               ")");
    if (!measures)
        measures = std::pair{0, song.GetLastMeasure()};
    const CEditRange range = CEditRange::FromMeasures(song, tracks->first, tracks->second,
                                                      measures->first, measures->second);
    const ToolWalkResult result = WalkEditRange(
        song, range, [&](const CTrack& t, CTrackEdit& edit) { return make(song, range, t, edit); });
    // Only the first failed track is named, and the song is not saved, so the output file stays as
    // it was.
    if (!result.failedTracks.empty()) {
        std::fprintf(stderr,
                     Tr("zavtool", "zavtool: %s: トラック %d のデータを読み込めませんでした\n"),
                     in.c_str(), result.failedTracks.front());
        return kExitFailure;
    }
    if (!SaveSongOrReport(song, out))
        return kExitFailure;
    std::printf(Tr("zavtool", "変更したトラック: %zu\n"), result.changedTracks.size());
    return kExitOk;
}
