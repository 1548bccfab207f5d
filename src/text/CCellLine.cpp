/*
 * Keeps one char32_t per cell, with a reserved value marking the right half of a wide character,
 * and keeps combining marks apart as (cell, code point) pairs. Put decodes UTF-8 and sends each
 * character by its width: zero-width ones become marks, the others go through Set, which calls
 * Release first so that no half of a wide character is left alone. Overlay and ToUtf8 read the
 * cells back and skip right halves, because the left half already stands for both cells.
 */
#include "text/CCellLine.h"

#include "util/CellWidth.h"
#include "util/Utf8.h"

#include <algorithm>

namespace {

// C0 controls, DEL and the C1 range.
bool IsControl(char32_t cp) {
    return cp < 0x20 || (cp >= 0x7F && cp < 0xA0);
}

} // namespace

CCellLine::CCellLine(std::size_t cells, bool eastAsian)
    : m_cells(cells, U' '), m_eastAsian(eastAsian) {}

void CCellLine::Clear() {
    std::fill(m_cells.begin(), m_cells.end(), U' ');
    m_marks.clear();
}

// Called whenever a cell's character is replaced, so that a mark never outlives its base
// character.
void CCellLine::DropMarks(std::size_t cell) {
    if (!m_marks.empty())
        std::erase_if(m_marks, [cell](const auto& m) { return m.first == cell; });
}

// `cell` must be below the line's size.
void CCellLine::Release(std::size_t cell) {
    // Half a wide character is no character: blank the other half too.
    if (m_cells[cell] == kSecondHalf && cell > 0) {
        m_cells[cell - 1] = U' ';
        DropMarks(cell - 1);
    } else if (cell + 1 < m_cells.size() && m_cells[cell + 1] == kSecondHalf) {
        m_cells[cell + 1] = U' ';
    }
    m_cells[cell] = U' ';
    DropMarks(cell);
}

// For width 2, cell + 1 must lie inside the line, which Put's end check ensures. Releasing both
// cells also clears any wide character that overlaps either of them.
void CCellLine::Set(std::size_t cell, char32_t cp, int width) {
    Release(cell);
    if (width == 2) {
        Release(cell + 1);
        m_cells[cell + 1] = kSecondHalf;
    }
    m_cells[cell] = cp;
}

std::size_t CCellLine::Put(std::size_t at, std::string_view utf8, std::size_t end) {
    end = std::min(end, m_cells.size());
    std::size_t cell = at;
    std::size_t i = 0;
    while (i < utf8.size() && cell < end) {
        char32_t cp = Utf8::Next(utf8, i);
        if (cp == Utf8::kInvalid)
            cp = U'?';
        else if (IsControl(cp))
            cp = U' ';
        const int width = CellWidth::Of(cp, m_eastAsian);
        if (width == 0) {
            // A mark at the very start of this write has no base character in it and is dropped.
            // After a wide character the previous cell is its right half, so the mark goes two
            // cells back.
            if (cell > at)
                m_marks.emplace_back(m_cells[cell - 1] == kSecondHalf ? cell - 2 : cell - 1, cp);
            continue;
        }
        // Example: with end 10, a wide character at cell 9 stops the loop, and 9 is returned.
        if (cell + static_cast<std::size_t>(width) > end)
            break;
        Set(cell, cp, width);
        cell += static_cast<std::size_t>(width);
    }
    return cell;
}

bool CCellLine::IsBlank(std::size_t cell) const {
    return cell < m_cells.size() && m_cells[cell] == U' ';
}

void CCellLine::Overlay(const CCellLine& top) {
    const std::size_t n = std::min(m_cells.size(), top.m_cells.size());
    for (std::size_t cell = 0; cell < n; ++cell) {
        const char32_t cp = top.m_cells[cell];
        if (cp == U' ' || cp == kSecondHalf)
            continue;
        // The width comes from `top`: a right half in the next cell means a wide character.
        Set(cell, cp, cell + 1 < n && top.m_cells[cell + 1] == kSecondHalf ? 2 : 1);
        for (const auto& [at, mark] : top.m_marks)
            if (at == cell)
                m_marks.emplace_back(cell, mark);
    }
}

std::string CCellLine::ToUtf8(bool trimRight) const {
    std::size_t n = m_cells.size();
    if (trimRight)
        while (n > 0 && m_cells[n - 1] == U' ')
            --n;
    std::string out;
    out.reserve(n);
    for (std::size_t cell = 0; cell < n; ++cell) {
        if (m_cells[cell] == kSecondHalf)
            continue;
        Utf8::Append(out, m_cells[cell]);
        for (const auto& [at, mark] : m_marks)
            if (at == cell)
                Utf8::Append(out, mark);
    }
    return out;
}
