/*
 * Turns problem codes into texts for the user. GetMeaning maps each known code to a translated
 * sentence. Format builds one line from the severity, the code in four hex digits, that meaning,
 * the file position, the track when one is set, and the detail.
 */
#include "smf/SmfProblem.h"
#include "util/Tr.h"

#include <cstdio>

// Codes not listed fall to a generic text, so every code gets a message.
const char* SmfProblem::GetMeaning(uint16_t code) {
    switch (code) {
    case kTruncated:
        return Tr("SmfProblem", "ファイルが途中で終わっているか、読み込めません。");
    case kChunkMismatch:
        return Tr("SmfProblem", "トラックチャンクの長さとイベントが合いません。");
    case kNoRunningStatus:
        return Tr("SmfProblem", "ステータスのないデータバイトがあります。");
    case kVarLenTooLong:
        return Tr("SmfProblem", "可変長数値が4バイトを超えています。");
    case kTimeOverflow:
        return Tr("SmfProblem", "イベントの時刻が扱える範囲を超えています。");
    case kZeroDivision:
        return Tr("SmfProblem", "分解能 (Division) が 0 です。");
    case kOutOfMemory:
        return Tr("SmfProblem", "メモリが足りません。");
    case kCancelled:
        return Tr("SmfProblem", "読み込みを中断しました。");
    case kWorkFileUnwritable:
        return Tr("SmfProblem", "作業ファイルに書き込めません。");
    case kCannotOpen:
        return Tr("SmfProblem", "ファイルを開けません。");
    case kNoHeaderTag:
        return Tr("SmfProblem", "ファイルの先頭が \"MThd\" ではありません。");
    case kMalformed:
        return Tr("SmfProblem", "ヘッダまたはメタイベントの形式が正しくありません。");
    case kUnknownChunk:
        return Tr("SmfProblem", "MIDIトラック以外のチャンクを読み飛ばしました。");
    case kTrailingBytes:
        return Tr("SmfProblem", "最後のチャンクの後ろのデータを無視しました。");
    case kZeroNumerator:
        return Tr("SmfProblem", "分子が 0 の拍子を無視しました。");
    case kSmpteDivision:
        return Tr("SmfProblem", "SMPTE 形式の分解能を4分音符あたりのティック数として読みました。");
    case kUnknownFormat:
        return Tr("SmfProblem", "SMF にないフォーマットをフォーマット 1 として読みました。");
    default:
        return Tr("SmfProblem", "不明な問題です。");
    }
}

// Example: a warning with code 0x2a at offset 42 and track -1 gives the warning word, " 002a: ",
// the meaning, then the position text with 42 and no track.
std::string SmfProblem::Format() const {
    char head[128];
    std::snprintf(head, sizeof head,
                  "%s %04x: ", IsFatal() ? Tr("SmfProblem", "エラー") : Tr("SmfProblem", "警告"),
                  code);
    char where[96];
    // A negative track means no track applies, so the track is left out.
    if (track >= 0)
        std::snprintf(where, sizeof where, Tr("SmfProblem", " (ファイル位置 %llu, トラック %d)"),
                      static_cast<unsigned long long>(offset), track);
    else
        std::snprintf(where, sizeof where, Tr("SmfProblem", " (ファイル位置 %llu)"),
                      static_cast<unsigned long long>(offset));
    std::string s = head;
    s += GetMeaning();
    s += where;
    if (!detail.empty()) {
        s += ' ';
        s += detail;
    }
    return s;
}
