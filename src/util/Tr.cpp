/*
 * Looks texts up by binary search in the translation table set at start-up, and fills numbered
 * placeholders in them.
 */
#include "util/Tr.h"

#include <algorithm>
#include <cstring>

namespace {

std::span<const TrEntry> g_table;

int Compare(const TrEntry& e, const char* context, const char* source) {
    const int c = std::strcmp(e.context, context);
    return c != 0 ? c : std::strcmp(e.source, source);
}

} // namespace

void SetTrTable(std::span<const TrEntry> entries) {
    g_table = entries;
}

const char* Tr(const char* context, const char* source) {
    // The table must be sorted by context, then source, as bytes (the order Compare uses) for
    // partition_point to land on the match.
    const auto it = std::partition_point(g_table.begin(), g_table.end(), [&](const TrEntry& e) {
        return Compare(e, context, source) < 0;
    });
    // An entry with an empty translation counts as untranslated.
    if (it != g_table.end() && Compare(*it, context, source) == 0 && *it->translation)
        return it->translation;
    return source;
}

std::string TrArgs(std::string_view text, std::initializer_list<std::string_view> args) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The digit after "%" becomes an index, so "%1" gives 0. A character below '1' wraps to a
        // huge index and is never replaced; a trailing "%" gets 9, which is past any list of up to
        // nine arguments.
        const std::size_t n = i + 1 < text.size() ? static_cast<std::size_t>(text[i + 1] - '1') : 9;
        if (text[i] == '%' && n < args.size()) {
            out += args.begin()[n];
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}
