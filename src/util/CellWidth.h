#pragma once

#include <cstddef>
#include <string_view>

// Display cells of text on the fixed-width grids (event list, track sheet):
// a wide or full-width character takes two cells, a combining mark none,
// anything else one (East Asian Width). Characters of ambiguous width take
// two cells in an East Asian context and one otherwise: the context is East
// Asian for CP932 songs, whose double-byte characters are exactly the wide,
// full-width and ambiguous ones, so there a text takes as many cells as it
// has bytes.
namespace CellWidth {

// 0, 1 or 2. A control character counts one (callers show it as a blank).
int Of(char32_t cp, bool eastAsian);

// The cells of UTF-8 text (an invalid byte counts one: it shows as "?").
std::size_t Count(std::string_view utf8, bool eastAsian);

// The length in bytes of the longest prefix of `utf8` that fits `cells`
// cells without splitting a character; combining marks stay with the
// character before them.
std::size_t Fit(std::string_view utf8, std::size_t cells, bool eastAsian);

} // namespace CellWidth
