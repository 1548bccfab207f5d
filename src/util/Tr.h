#pragma once

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

// Every text the user sees is written in Japanese, the source language, and
// passes through Tr so that an executable can show it in another language.
// `context` groups the texts of one file or class; translators see it.
//
// The executable hands over a table at start-up, before any other thread
// exists; without one, Tr returns the Japanese text itself. The table is
// made at build time from translations/zav_en.ts, the same source as the
// editor's .qm file, so zavtool and the core texts need no Qt.

// Marks a text for the translation file where Tr cannot be called (static
// tables); pass it through Tr with the same context where it is shown.
#define TR_NOOP(context, text) text

struct TrEntry {
    const char* context;
    const char* source;      // UTF-8
    const char* translation; // UTF-8
};

// `entries` sorted by (context, source) as bytes, and living as long as the
// program; an empty span goes back to Japanese.
void SetTrTable(std::span<const TrEntry> entries);

// The translation of `source` in `context`, or `source` itself when the table
// has none. The pointer lives as long as the table (or `source`).
const char* Tr(const char* context, const char* source);

// `text` with %1…%9 replaced by `args` in order of their numbers, as Qt's
// arg() does: a translation may put the arguments in another order.
std::string TrArgs(std::string_view text, std::initializer_list<std::string_view> args);
