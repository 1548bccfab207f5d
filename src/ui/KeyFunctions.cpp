/*
 * Holds the fixed tables behind KeyFunctions: the offered functions, the thirteen key names with
 * their virtual keys, and the pairs of opposite functions. Every lookup scans its table linearly
 * or indexes it by Key, so the tables themselves are the only state.
 */
#include "ui/KeyFunctions.h"
#include "util/Tr.h"

#include <array>

namespace KeyFunctions {

namespace {

// The entries follow the order of the choice list, not the order of the codes. Code 22 stands
// twice, and codes 19, 20 and 24 are not offered.
constexpr Choice kChoices[] = {
    {0, TR_NOOP("KeyFunctions", "(なし)")},
    {1, TR_NOOP("KeyFunctions", "カーソルを先頭へ移動")},
    {2, TR_NOOP("KeyFunctions", "カーソルを末尾へ移動")},
    {3, TR_NOOP("KeyFunctions", "カーソルを一頁上へ移動")},
    {4, TR_NOOP("KeyFunctions", "カーソルを一頁下へ移動")},
    {5, TR_NOOP("KeyFunctions", "カーソルを前小節へ移動")},
    {6, TR_NOOP("KeyFunctions", "カーソルを次小節へ移動")},
    {7, TR_NOOP("KeyFunctions", "カーソルを一行上へ移動")},
    {8, TR_NOOP("KeyFunctions", "カーソルを一行下へ移動")},
    {9, TR_NOOP("KeyFunctions", "次のウインドウへ移動")},
    {10, TR_NOOP("KeyFunctions", "前のウインドウへ移動")},
    {11, TR_NOOP("KeyFunctions", "入力確定")},
    {12, TR_NOOP("KeyFunctions", "入力取消")},
    {22, TR_NOOP("KeyFunctions", "イベントプロパティ")},
    {13, TR_NOOP("KeyFunctions", "カーソルを左へ移動")},
    {14, TR_NOOP("KeyFunctions", "カーソルを右へ移動")},
    {15, TR_NOOP("KeyFunctions", "イベントを挿入")},
    {16, TR_NOOP("KeyFunctions", "イベントを削除")},
    {17, TR_NOOP("KeyFunctions", "値を１加算")},
    {18, TR_NOOP("KeyFunctions", "値を１減算")},
    {21, TR_NOOP("KeyFunctions", "NoteView画面表示・非表示切替え")},
    {22, TR_NOOP("KeyFunctions", "イベントプロパティ")},
    {23, TR_NOOP("KeyFunctions", "表示イベント種類変更")},
};

struct KeyInfo {
    const char* name;
    int virtualKey;
};

// Indexed by the Key enum, so the rows must keep that enum's order.
constexpr std::array<KeyInfo, kKeyCount> kKeys = {{
    {"Home", 0x24},
    {"End", 0x23},
    {"PageUp", 0x21},
    {"PageDown", 0x22},
    {"↑", 0x26},
    {"↓", 0x28},
    {"←", 0x25},
    {"→", 0x27},
    {"INS", 0x2D},
    {"DEL", 0x2E},
    {"Enter", 0x0D},
    {"Esc", 0x1B},
    {"TAB", 0x09},
}};

// Each pair works both ways, so for example GetOpposite(14) returns 13 and GetOpposite(13) returns
// 14.
constexpr int kOpposites[][2] = {{1, 2},  {3, 4},   {5, 6},   {7, 8},
                                 {9, 10}, {13, 14}, {17, 18}, {19, 20}};

} // namespace

std::span<const Choice> GetChoices() {
    return kChoices;
}

const char* GetText(int code) {
    // The first match wins, so both entries for code 22 give the same text.
    for (const Choice& c : kChoices)
        if (c.code == code)
            return Tr("KeyFunctions", c.text);
    // An unknown code falls back to the first entry, code 0.
    return Tr("KeyFunctions", kChoices[0].text);
}

int GetOpposite(int code) {
    for (const auto& pair : kOpposites) {
        if (pair[0] == code)
            return pair[1];
        if (pair[1] == code)
            return pair[0];
    }
    return 0;
}

const char* GetKeyName(int key) {
    // A negative key or one at or past kKeyCount gives "" here and 0 in GetVirtualKey.
    return key >= 0 && key < kKeyCount ? kKeys[static_cast<std::size_t>(key)].name : "";
}

int GetVirtualKey(int key) {
    return key >= 0 && key < kKeyCount ? kKeys[static_cast<std::size_t>(key)].virtualKey : 0;
}

} // namespace KeyFunctions
