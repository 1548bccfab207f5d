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
    const auto it = std::partition_point(g_table.begin(), g_table.end(), [&](const TrEntry& e) {
        return Compare(e, context, source) < 0;
    });
    if (it != g_table.end() && Compare(*it, context, source) == 0 && *it->translation)
        return it->translation;
    return source;
}
