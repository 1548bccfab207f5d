// zavtool sheet FILE: the track sheet as text.
#include "cli/CliArgs.h"
#include "cli/CliCommand.h"

#include "model/CSong.h"
#include "text/MeasureCell.h"
#include "text/SheetText.h"
#include "util/Tr.h"

#include <cstdio>

namespace {

int RunSheet(std::span<const std::string_view> argv);

} // namespace

extern const CliCommand kCliSheet{
    "sheet", TR_NOOP("zavtool", "トラックシートを文字で表示する"),
    TR_NOOP("zavtool",
            "使い方: zavtool sheet FILE [--encoding NAME]\n"
            "\n"
            "SMF を読み込み、トラックシートの内容を文字で表示します。\n"
            "初めの4行は見出しです (ラベル、TAB、内容):\n"
            "  TITLE  曲名\n"
            "  COPY.  著作権\n"
            "  SYS.   マーカー (小節:テキスト) を TAB 区切りで\n"
            "  COND   拍子 (小節:分子/分母) を TAB 区切りで\n"
            "続いてトラック 1 から1行ずつ: トラック番号、ポート (なしは \"  -\")、チャンネル、\n"
            "PLAY (\" ○ \"/SOLO/MUTE)、KEY、トラック名 (12 桁まで。名前がなければ (Trk番号))\n"
            "を空白1つで区切り、TAB のあとに小節 0 から最終小節の次までを1小節1文字で:\n"
            "  # ノート  + その他のイベント  . 空の小節  | 終わり  (空白) 終わりの後\n"
            "行末の空白は除きます。\n"
            "\n"
            "  --encoding NAME  テキストの文字コード: cp932, utf-8, latin-1, auto (自動判定)\n"
            "                   既定はエディタの設定 (ふつうは auto)\n"),
    RunSheet};

namespace {

void PrintStrip(const char* label, const std::vector<SheetText::StripEntry>& entries) {
    std::printf("%s\t", label);
    for (std::size_t i = 0; i < entries.size(); ++i)
        std::printf("%s%d:%s", i ? "\t" : "", entries[i].measure, entries[i].text.c_str());
    std::printf("\n");
}

int RunSheet(std::span<const std::string_view> argv) {
    const CliArgs args(kCliSheet, argv, {kEncodingOption});
    if (args.WantsHelp() || !args.GetError().empty())
        return args.Finish();
    if (args.GetPositional().size() != 1)
        return args.UsageError(Tr("zavtool", "ファイルを一つ指定してください"));
    std::optional<TextEncoding> encoding;
    if (std::string why; !GetCliTextEncoding(args, encoding, why))
        return args.UsageError(why);
    const std::string& file = args.GetPositional()[0];
    CSong song;
    if (!ReadSongOrReport(file, song, false, encoding))
        return kExitFailure;

    const CTrack* conductor = song.GetTrack(0);
    std::printf("TITLE\t%s\n",
                conductor ? SheetText::PoolText(song, conductor->GetNameIndex()).c_str() : "");
    std::printf("COPY.\t%s\n", SheetText::PoolText(song, song.GetCopyrightIndex()).c_str());
    PrintStrip("SYS.", SheetText::Markers(song));
    PrintStrip("COND", SheetText::TimeSignatures(song));

    // One past the last measure, so that the end mark of every track shows.
    const int32_t measures = song.GetLastMeasure() + 2;
    std::string grid;
    for (std::size_t i = 1; i < song.GetTrackCount(); ++i) {
        const CTrack& t = *song.GetTrack(i);
        const int index = static_cast<int>(i);
        grid.clear();
        for (int32_t m = 0; m < measures; ++m)
            grid += MeasureCellChar(GetMeasureCellState(t, m));
        grid.erase(grid.find_last_not_of(' ') + 1);
        std::printf("%s %s %s %s %s %s\t%s\n", SheetText::TrackNumber(index).c_str(),
                    SheetText::Port(t).c_str(), SheetText::Channel(t).c_str(),
                    SheetText::PlayMode(t.GetPlayMode()).c_str(),
                    SheetText::KeyShift(t.GetKeyShift()).c_str(),
                    SheetText::TrackName(song, t, index).text.c_str(), grid.c_str());
    }
    return kExitOk;
}

} // namespace
