/*
 * Draws a score on a QPainter; the client rectangle, the middle-C line's y and the colours are
 * fixed at construction. Vertical positions come from that centre through ScoreLayout's StepY and
 * its offsets. Each Draw method paints one layer, and later calls paint over earlier ones.
 */
#include "ui/CScorePainter.h"

#include "ui/ListDraw.h"
#include "ui/ScoreSymbols.h"

#include <QPainter>

using namespace ScoreLayout;

CScorePainter::CScorePainter(QPainter& p, const QRect& client, int centre, const Colors& colors)
    : m_p(p), m_client(client), m_centre(centre), m_colors(colors) {}

void CScorePainter::FillBackground() {
    m_p.fillRect(m_client, m_colors.face);
}

void CScorePainter::DrawPosition(int x) {
    m_p.fillRect(x, m_client.top(), 1, m_client.height(), m_colors.timeBar);
}

void CScorePainter::DrawClefs() {
    const int x = m_client.left() + kClefLeft;
    ScoreSymbols::DrawClef(m_p, kTrebleClef, x, StepY(m_centre, kTrebleClefStep), m_colors.text);
    ScoreSymbols::DrawClef(m_p, kBassClef, x, StepY(m_centre, kBassClefStep), m_colors.text);
}

void CScorePainter::DrawKeySignature(int key) {
    const auto symbols = KeySignature(key);
    for (std::size_t i = 0; i < symbols.size(); ++i) {
        // Each key symbol sits at a fixed spacing from kKeyLeft and is drawn twice, on its treble
        // step and on its bass step, centred on the step by subtracting half a cell.
        const int x = m_client.left() + kKeyLeft + kKeySpacing * static_cast<int>(i);
        const auto& s = symbols[i];
        ScoreSymbols::Draw(m_p, s.cell, x, StepY(m_centre, s.trebleStep) - kCellHeight / 2,
                           m_colors.text);
        ScoreSymbols::Draw(m_p, s.cell, x, StepY(m_centre, s.bassStep) - kCellHeight / 2,
                           m_colors.text);
    }
}

void CScorePainter::DrawGrid(const std::vector<GridLine>& lines) {
    const int right = m_client.right();
    for (const auto& line : lines) {
        // Lines outside the client's x range are skipped. Bar lines run kBarLineHeight from 40
        // pixels above the centre; beat lines are two dotted pieces, one from 40 pixels above the
        // centre and one from 8 below it.
        if (line.x < m_client.left() || line.x > right)
            continue;
        if (line.bar) {
            m_p.fillRect(line.x, m_centre - 40, 1, kBarLineHeight, m_colors.text);
        } else {
            ListDraw::DrawDottedLine(m_p, line.x, m_centre - 40, kBeatLineHeight, Qt::Vertical,
                                     m_colors.grey);
            ListDraw::DrawDottedLine(m_p, line.x, m_centre + 8, kBeatLineHeight, Qt::Vertical,
                                     m_colors.grey);
        }
    }
}

void CScorePainter::DrawNote(const NotePlace& place, int x, int durationPixels, int accidental) {
    const int y = StepY(m_centre, place.step);
    if (durationPixels > kMinDurationBar) {
        // The sum is done in 64 bits so a huge duration cannot overflow, and the end stops one
        // past the client's right edge; with x 100, 50 pixels and right edge 119, right becomes
        // 120.
        const int right = std::min<int64_t>(int64_t{x} + durationPixels, m_client.right() + 1);
        if (right > x + kMinDurationBar)
            m_p.fillRect(x + kMinDurationBar, y - 1, right - x - kMinDurationBar, 3, m_colors.grey);
    }
    for (int offset : LedgerOffsets(place.step))
        m_p.fillRect(x - 2, m_centre + offset, kLedgerWidth, 1, m_colors.text);
    ScoreSymbols::Draw(m_p, kNoteHead, x, y - kCellHeight / 2, m_colors.text);
    if (accidental >= 0)
        ScoreSymbols::Draw(m_p, accidental, x - kCellWidth, y - kCellHeight / 2, m_colors.text);
}

void CScorePainter::DrawStaff() {
    // Staff lines start two pixels in from the left and run to the right edge inclusive.
    const int left = m_client.left() + 2;
    const int width = m_client.right() + 1 - left;
    for (int offset : StaffLineOffsets())
        m_p.fillRect(left, m_centre + offset, width, 1, m_colors.text);
}
