#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// A line of fixed-width character cells, written piece by piece at cell
// positions: a wide character fills two cells (CellWidth decides which are
// wide), a combining mark stays in the cell of the character before it, and a
// control character shows as a blank. Writing over half of a wide character
// blanks its other half, so the line always reads back as whole characters.
class CCellLine {
public:
    // `eastAsian`: characters of ambiguous width take two cells.
    CCellLine(std::size_t cells, bool eastAsian);

    std::size_t GetSize() const { return m_cells.size(); }
    bool IsEastAsian() const { return m_eastAsian; }
    void SetEastAsian(bool eastAsian) { m_eastAsian = eastAsian; }

    // Every cell blank.
    void Clear();
    // Writes UTF-8 text from cell `at` on, up to cell `end` (exclusive; at
    // most the line's size). Text stops at a character that would pass `end`,
    // so a wide one is never cut in half. Returns the cell after the text.
    std::size_t Put(std::size_t at, std::string_view utf8, std::size_t end = SIZE_MAX);
    // Whether nothing shows in the cell (a blank; the second half of a wide
    // character is not blank).
    bool IsBlank(std::size_t cell) const;
    // Lays `top` over this line: each of its characters replaces what lies
    // under it; its blanks let this line show through. Both lines have the
    // same size.
    void Overlay(const CCellLine& top);
    // The line as UTF-8 text; drawn on cells with the same width rule, each
    // character lands on its cell again.
    std::string ToUtf8(bool trimRight = false) const;

private:
    static constexpr char32_t kSecondHalf = 0xFFFFFFFF;
    // Blanks the character that covers `cell`, both halves of a wide one.
    void Release(std::size_t cell);
    // `width` 2 takes the next cell too.
    void Set(std::size_t cell, char32_t cp, int width);
    void DropMarks(std::size_t cell);

    std::vector<char32_t> m_cells;
    // Combining marks with the cell they belong to, in the order written.
    std::vector<std::pair<std::size_t, char32_t>> m_marks;
    bool m_eastAsian;
};
