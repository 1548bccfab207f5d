// zavtool quantize IN -o OUT: notes of a range of tracks and measures
// towards a grid, with the editor's quantize.
#include "cli/CliArgs.h"
#include "cli/CliCommand.h"

#include "edit/QuantizeTool.h"
#include "model/CEditRange.h"
#include "model/CSong.h"
#include "text/ListHelpers.h"
#include "util/Tr.h"

#include <optional>

namespace {

// Declared ahead so kCliQuantize can refer to RunQuantize before its definition.
int RunQuantize(std::span<const std::string_view> argv);

} // namespace

// The help text lists the options the CliArgs call in RunQuantize accepts. The two must be kept in
// step.
extern const CliCommand kCliQuantize{
    "quantize", TR_NOOP("zavtool", "ノートをグリッドに合わせる (クオンタイズ)"),
    TR_NOOP(
        "zavtool",
        "使い方: zavtool quantize IN -o OUT [--grid 1/16] [--strength P] [--swing P]\n"
        "                        [--what start|both|length] [--window P]\n"
        "                        [--tracks A-B] [--measures M1-M2]\n"
        "\n"
        "SMF IN のノートをグリッドに寄せて OUT に保存します (OUT は書き込みがすべて成功した\n"
        "ときにだけ置き換えられます)。グリッドは小節ごとに小節の頭から数えます。\n"
        "\n"
        "  --grid G            1/4, 1/8, 1/16, 1/32, 1/64; 三連符は 1/8t のように t を付ける\n"
        "                      (既定: 1/16)\n"
        "  --strength P        グリッドへ寄せる割合 0..100 % (既定: 100)\n"
        "  --swing P           二つ目ごとのグリッドを遅らせる 0..100 % (100 で三連符の位置;\n"
        "                      既定: 0)\n"
        "  --what W            start: 開始位置 (長さはそのまま), both: 開始位置と長さ,\n"
        "                      length: 長さのみ (既定: start)\n"
        "  --window P          グリッドから ±P % (グリッドの幅に対して) 以内のノートだけ動かす\n"
        "                      1..100 (既定: 100 = すべて)\n"
        "  --tracks A-B        トラック番号 A から B まで (0 から数える; 一つなら A; 既定: 全部)\n"
        "  --measures M1-M2    小節 M1 の頭から小節 M2 の次の小節の頭まで (0 から数える;\n"
        "                      既定: 曲全体)\n"),
    RunQuantize};

namespace {

// Wraps ParseSignedDecimal so that a failed parse is std::nullopt instead of a flag plus an out
// value.
std::optional<int> ParseInt(std::string_view s) {
    int v = 0;
    if (!ListHelpers::ParseSignedDecimal(s, v))
        return std::nullopt;
    return v;
}

int RunQuantize(std::span<const std::string_view> argv) {
    // Every option here takes a value; there are no flags.
    const CliArgs args(
        kCliQuantize, argv,
        {"-o", "--grid", "--strength", "--swing", "--what", "--window", "--tracks", "--measures"});
    if (args.WantsHelp() || !args.GetError().empty())
        return args.Finish();
    if (args.GetPositional().size() != 1)
        return args.UsageError(Tr("zavtool", "入力ファイルを一つ指定してください"));
    // A missing -o and an empty "-o ''" are both usage errors.
    const std::string* out = args.Get("-o");
    if (!out || out->empty())
        return args.UsageError(Tr("zavtool", "出力ファイルを -o で指定してください"));

    // q starts with its own defaults, and only the options given override them.
    Quantize q;
    // ParseGrid runs only when --grid is present. If it is absent, the grid stays at q's default.
    if (const std::string* g = args.Get("--grid"); g && !q.ParseGrid(*g))
        return args.UsageError(
            Tr("zavtool", "--grid は 1/4, 1/8, 1/16, 1/32, 1/64 (三連符は 1/8t など) です: ") + *g);
    // Maps each percent option to its field in q, so one loop parses all three. Only integer
    // syntax is checked here; ranges are left to q.Check.
    const struct {
        const char* option;
        int* value;
    } percents[] = {{"--strength", &q.strength}, {"--swing", &q.swing}, {"--window", &q.window}};
    for (const auto& p : percents)
        if (const std::string* v = args.Get(p.option)) {
            const auto n = ParseInt(*v);
            if (!n)
                return args.UsageError(std::string(p.option) +
                                       Tr("zavtool", " には整数を指定してください: ") + *v);
            *p.value = *n;
        }
    if (const std::string* w = args.Get("--what")) {
        if (*w == "start")
            q.what = QuantizeWhat::kStart;
        else if (*w == "both")
            q.what = QuantizeWhat::kBoth;
        else if (*w == "length")
            q.what = QuantizeWhat::kLength;
        else
            return args.UsageError(Tr("zavtool", "--what は start, both, length のどれかです: ") +
                                   *w);
    }
    // Check looks at the combined values and returns a message, or an empty string when they are
    // acceptable. A value like --strength 150 therefore fails here, not in the loop above.
    if (const std::string why = q.Check(); !why.empty())
        return args.UsageError(why);

    // args is passed on as a whole, so the input file and the remaining options are handled there.
    // The lambda builds the quantize edit for one track between the range's start and end ticks,
    // using the song's time signatures for the per-measure grid.
    return RunRangeTool(
        args, *out,
        [&q](const CSong& song, const CEditRange& range, const CTrack& t, CTrackEdit& edit) {
            return MakeQuantizeEdit(t, song.GetTimeSigMap(), range.startTick, range.endTick, q,
                                    edit);
        });
}

} // namespace
