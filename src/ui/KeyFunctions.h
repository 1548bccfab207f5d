#pragma once

#include "util/Tr.h"

#include <span>

// The numbered key functions that the customisable keys of the list windows
// are bound to, as the key customisation offers them. Codes 1-12 are carried
// out by every list window, the others by the window that knows them.
namespace KeyFunctions {

enum Code : int {
    kNone = 0,
    kFirstLine = 1,
    kLastLine = 2,
    kPageUp = 3,
    kPageDown = 4,
    kPrevGroup = 5, // previous measure
    kNextGroup = 6, // next measure
    kLineUp = 7,
    kLineDown = 8,
    kNextWindow = 9,
    kPrevWindow = 10,
    kCommit = 11,
    kCancel = 12,
    kLeft = 13,
    kRight = 14,
    kInsert = 15,
    kDelete = 16,
    kIncrement = 17,
    kDecrement = 18,
    kNoteView = 21,
    kProperty = 22,
    kFilter = 23,
    kStepKey = 24, // function keys only, never in a key table
};

// The thirteen customisable keys, in the order of the key tables.
enum Key : int {
    kHome,
    kEnd,
    kPageUpKey,
    kPageDownKey,
    kUp,
    kDown,
    kLeftKey,
    kRightKey,
    kIns,
    kDel,
    kEnter,
    kEsc,
    kTab,
    kKeyCount
};

// `text` is marked for translation; GetText gives it translated, and a list
// of GetChoices shows Tr("KeyFunctions", text).
struct Choice {
    int code;
    const char* text; // UTF-8
};

// The functions a key may be given, in the order of the choice list. Code 22
// stands twice (after 12 and after 21); both entries choose it.
std::span<const Choice> GetChoices();
// The text of the first choice with `code`; "(なし)" for a code not offered.
const char* GetText(int code);
// The function of the paired key (Home/End, PageUp/PageDown, ↑/↓, ←/→) when
// this one gets `code`; 0 when `code` has no opposite.
int GetOpposite(int code);
// Key names as the customisation lists them ("Home" ... "TAB").
const char* GetKeyName(int key);
// The key's virtual-key code (0x24 for Home ...), kept with each list row.
int GetVirtualKey(int key);

} // namespace KeyFunctions
