/*
 * Gives each code point 0, 1 or 2 cells from sorted range tables, then sums the cells of UTF-8
 * text or finds how many of its bytes fit a given width.
 */
#include "util/CellWidth.h"

#include "util/Utf8.h"

#include <algorithm>
#include <iterator>

namespace CellWidth {
namespace {

struct CellRange {
    char32_t first;
    char32_t last;
};

#include "util/CellWidthTable.inc"

// Tables must be sorted and must not overlap: with {10,20},{30,40}, 25 finds the second range, and
// 25 > 20 gives false.
template <std::size_t N> bool In(const CellRange (&table)[N], char32_t cp) {
    const auto it = std::upper_bound(std::begin(table), std::end(table), cp,
                                     [](char32_t c, const CellRange& r) { return c < r.first; });
    return it != std::begin(table) && cp <= std::prev(it)->last;
}

} // namespace

int Of(char32_t cp, bool eastAsian) {
    if (cp < 0x300)
        return (eastAsian && cp >= 0xA1 && In(kAmbiguous, cp)) ? 2 : 1;
    if (cp == Utf8::kInvalid)
        return 1;
    if (In(kZeroWidth, cp))
        return 0;
    if (In(kWide, cp))
        return 2;
    return (eastAsian && In(kAmbiguous, cp)) ? 2 : 1;
}

std::size_t Count(std::string_view utf8, bool eastAsian) {
    std::size_t cells = 0;
    std::size_t at = 0;
    while (at < utf8.size())
        cells += static_cast<std::size_t>(Of(Utf8::Next(utf8, at), eastAsian));
    return cells;
}

std::size_t Fit(std::string_view utf8, std::size_t cells, bool eastAsian) {
    std::size_t used = 0;
    std::size_t at = 0;
    while (at < utf8.size()) {
        std::size_t next = at;
        const int w = Of(Utf8::Next(utf8, next), eastAsian);
        // A zero-width mark always fits, so it stays with the character before it; a two-cell
        // character with one cell left ends the prefix.
        if (used + static_cast<std::size_t>(w) > cells)
            break;
        used += static_cast<std::size_t>(w);
        at = next;
    }
    return at;
}

} // namespace CellWidth
