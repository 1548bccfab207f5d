// zavtool modify IN -o OUT: the value tools (shift, set, fade, random,
// expand/shrink) over a range of tracks and measures.
#include "cli/CliArgs.h"
#include "cli/CliCommand.h"

#include "edit/ToolWalk.h"
#include "edit/ValueTools.h"
#include "model/CEditRange.h"
#include "model/CSong.h"
#include "util/Tr.h"

#include <charconv>
#include <chrono>
#include <cstdio>
#include <optional>
#include <random>
#include <variant>

namespace {

int RunModify(std::span<const std::string_view> argv);

} // namespace

extern const CliCommand kCliModify{
    "modify", TR_NOOP("zavtool", "音量・音階・コントロール値を範囲でまとめて変える"),
    TR_NOOP(
        "zavtool",
        "使い方: zavtool modify IN -o OUT [--tracks A-B] [--measures M1-M2]\n"
        "                      --target velocity|pitch|ctrl=N [--kinds note,kypr,chpr]\n"
        "                      (--shift N | --set A:B | --fade A:B | --random A:B | --expand "
        "H:U:D)\n"
        "\n"
        "SMF IN の範囲の値を変えて OUT に保存します (OUT は書き込みがすべて成功したときにだけ\n"
        "置き換えられます)。\n"
        "\n"
        "  --tracks A-B        トラック番号 A から B まで (0 から数える; 一つなら A; 既定: 全部)\n"
        "  --measures M1-M2    小節 M1 の頭から小節 M2 の次の小節の頭まで (0 から数える;\n"
        "                      既定: 曲全体)\n"
        "  --target T          velocity: ベロシティ, pitch: ノート番号,\n"
        "                      ctrl=N: コントロール番号 N (0..127) の値\n"
        "  --kinds K,...       velocity と pitch で変えるイベント: note (ノート), kypr (ポリ\n"
        "                      プレッシャー), chpr (チャンネルプレッシャー; velocity のみ)。\n"
        "                      既定: note\n"
        "  --shift N           N (-127..127) を足す\n"
        "  --set A:B           値が A のものだけを B にする\n"
        "  --fade A:B          範囲の頭の A から終わりの B へ変えていく\n"
        "  --random A:B        A と B の間 (大きいほうは含まない) の乱数にする\n"
        "  --expand H:U:D      H (0..127) より上の隔たりを U%、下を D% にする (10..400)\n"
        "\n"
        "値 A, B は 0..127 です。結果は 0..127 に収まるように切り詰めます。\n"),
    RunModify};

namespace {

// Parses the whole view as a decimal int: an empty view, an overflow or any trailing character (as
// in "12x") gives nothing. from_chars takes a leading minus but not a plus, so "+3" is rejected.
std::optional<int> ParseInt(std::string_view s) {
    int v = 0;
    const char* end = s.data() + s.size();
    const auto [p, ec] = std::from_chars(s.data(), end, v);
    if (s.empty() || ec != std::errc() || p != end)
        return std::nullopt;
    return v;
}

// "A:B" or "A:B:C".
std::optional<std::vector<int>> ParseValues(std::string_view s, std::size_t count) {
    // Splits on every colon and parses each piece, and the count must match exactly: with count 2,
    // "1:2" gives {1, 2}, while "1:2:3", "1", "1:" (its empty last piece fails to parse) and
    // "1::2" all give nothing.
    std::vector<int> out;
    while (true) {
        const auto colon = s.find(':');
        const auto v = ParseInt(s.substr(0, colon));
        if (!v)
            return std::nullopt;
        out.push_back(*v);
        if (colon == std::string_view::npos)
            break;
        s.remove_prefix(colon + 1);
    }
    if (out.size() != count)
        return std::nullopt;
    return out;
}

int RunModify(std::span<const std::string_view> argv) {
    // The operations that exclude one another; each is also declared as a valued option below.
    static constexpr const char* kOperations[] = {"--shift", "--set", "--fade", "--random",
                                                  "--expand"};
    const CliArgs args(kCliModify, argv,
                       {"-o", "--tracks", "--measures", "--target", "--kinds", "--shift", "--set",
                        "--fade", "--random", "--expand"});
    if (args.WantsHelp() || !args.GetError().empty())
        return args.Finish();
    if (args.GetPositional().size() != 1)
        return args.UsageError(Tr("zavtool", "入力ファイルを一つ指定してください"));
    // Here -o is required, unlike in log, and an empty value is refused as well.
    const std::string* out = args.Get("-o");
    if (!out || out->empty())
        return args.UsageError(Tr("zavtool", "出力ファイルを -o で指定してください"));

    // The selector.
    ValueSelector selector;
    // The target is required. For ctrl=N the number is read after the five characters of "ctrl=",
    // so "ctrl=7" selects controller 7, while "ctrl=" or "ctrl=128" is a usage error.
    const std::string* target = args.Get("--target");
    if (!target)
        return args.UsageError(
            Tr("zavtool", "--target (velocity, pitch, ctrl=N) を指定してください"));
    if (*target == "velocity") {
        selector.target = ValueTarget::kVelocity;
    } else if (*target == "pitch") {
        selector.target = ValueTarget::kPitch;
    } else if (target->starts_with("ctrl=")) {
        const auto n = ParseInt(std::string_view(*target).substr(5));
        if (!n || *n < 0 || *n > 127)
            return args.UsageError(
                Tr("zavtool", "ctrl= のあとにはコントロール番号 (0..127) を書いてください"));
        selector.target = ValueTarget::kControl;
        selector.controller = *n;
    } else {
        return args.UsageError(Tr("zavtool", "--target は velocity, pitch, ctrl=N のどれかです: ") +
                               *target);
    }
    // Once --kinds is given, note is cleared first, so only the listed kinds stay selected: "kypr"
    // alone selects key pressure without notes. chpr is accepted only with velocity and falls to
    // the error branch otherwise; an empty piece, as in "note,", is also an error, and a repeated
    // kind does no harm.
    if (const std::string* kinds = args.Get("--kinds")) {
        if (selector.target == ValueTarget::kControl)
            return args.UsageError(Tr("zavtool", "--kinds は ctrl=N では使えません"));
        selector.note = false;
        std::string_view rest = *kinds;
        while (true) {
            const auto comma = rest.find(',');
            const std::string_view k = rest.substr(0, comma);
            if (k == "note")
                selector.note = true;
            else if (k == "kypr")
                selector.keyPressure = true;
            else if (k == "chpr" && selector.target == ValueTarget::kVelocity)
                selector.channelPressure = true;
            else
                return args.UsageError(Tr("zavtool", "--kinds に使えない種類があります: ") +
                                       std::string(k));
            if (comma == std::string_view::npos)
                break;
            rest.remove_prefix(comma + 1);
        }
    }

    // Exactly one operation.
    const char* operation = nullptr;
    // Counts every occurrence of every operation, so two different operations, or one operation
    // given twice, both leave given unequal to 1; when it is 1, operation names the only one
    // present.
    std::size_t given = 0;
    for (const char* op : kOperations)
        if (const auto all = args.GetAll(op); !all.empty()) {
            operation = op;
            given += all.size();
        }
    if (given != 1)
        return args.UsageError(Tr("zavtool",
                                  "--shift, --set, --fade, --random, --expand のどれか一つを "
                                  "一度だけ指定してください"));
    // Exactly one occurrence was counted, so Get returns that value and is never null here.
    const std::string& valueText = *args.Get(operation);
    const std::string_view op = operation;
    std::variant<ValueModify, ValueExpand> tool;
    // --expand takes three numbers H:U:D as threshold, above and below; the rest share
    // ValueModify: --shift takes one integer, and --set, --fade and --random take two as first and
    // second.
    if (op == "--expand") {
        const auto v = ParseValues(valueText, 3);
        if (!v)
            return args.UsageError(Tr("zavtool", "--expand は H:U:D の形で指定してください: ") +
                                   valueText);
        ValueExpand e;
        e.selector = selector;
        e.threshold = (*v)[0];
        e.above = (*v)[1];
        e.below = (*v)[2];
        tool = e;
    } else {
        ValueModify m;
        m.selector = selector;
        if (op == "--shift") {
            const auto n = ParseInt(valueText);
            if (!n)
                return args.UsageError(Tr("zavtool", "--shift には整数を指定してください: ") +
                                       valueText);
            m.shift = *n;
        } else {
            const auto v = ParseValues(valueText, 2);
            if (!v)
                return args.UsageError(std::string(op) +
                                       Tr("zavtool", " は A:B の形で指定してください: ") +
                                       valueText);
            m.first = (*v)[0];
            m.second = (*v)[1];
            m.operation = op == "--set"    ? ValueOperation::kSet
                          : op == "--fade" ? ValueOperation::kFade
                                           : ValueOperation::kRandom;
        }
        tool = m;
    }
    // The range checks of the values are left to each tool's Check, and any message it returns
    // becomes the usage error.
    const std::string why = std::visit([](const auto& t) { return t.Check(); }, tool);
    if (!why.empty())
        return args.UsageError(why);

    // One generator, seeded once.
    std::mt19937 engine(static_cast<std::mt19937::result_type>(
        std::chrono::steady_clock::now().time_since_epoch().count()));
    // Each call draws a value in 0..32767 from the engine captured by reference, and its
    // clock-based seed makes --random give different results from run to run.
    const ToolRandom random = [&engine] {
        return std::uniform_int_distribution<int>(0, 32767)(engine);
    };
    // RunRangeTool does the reading, walking and saving; this lambda builds one track's edit,
    // giving the modify tool the range's ticks and span and the expand tool only the ticks. The
    // captures by reference stay valid because RunRangeTool has finished before this function
    // returns.
    return RunRangeTool(
        args, *out, [&](const CSong&, const CEditRange& range, const CTrack& t, CTrackEdit& edit) {
            if (const auto* m = std::get_if<ValueModify>(&tool))
                return MakeValueModifyEdit(t, range.startTick, range.endTick, range.GetSpan(), *m,
                                           random, edit);
            return MakeValueExpandEdit(t, range.startTick, range.endTick,
                                       std::get<ValueExpand>(tool), edit);
        });
}

} // namespace
