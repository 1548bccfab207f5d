#pragma once

#include "layout/ScoreLayout.h"

#include <QColor>
#include <QRect>

#include <vector>

class QPainter;

// Paints the parts of a score on a client rectangle, in the order the score
// view paints them: background, play position, clefs and key signature, beat
// and bar lines, notes, staff lines last. Shared by the score view and the colour
// dialog's preview so that both look the same. UI thread only.
class CScorePainter {
public:
    struct Colors {
        QColor face;    // background (button face)
        QColor text;    // staff, bar and ledger lines, symbols (button text)
        QColor grey;    // beat lines and duration bars (grey text)
        QColor timeBar; // the play-position line
    };

    // `centre` is the y of the middle-C line (ScoreLayout::StaffCentre).
    CScorePainter(QPainter& p, const QRect& client, int centre, const Colors& colors);

    void FillBackground();
    // A one-pixel line over the whole height at x.
    void DrawPosition(int x);
    // The treble and bass clefs at the left edge.
    void DrawClefs();
    void DrawKeySignature(int key);
    void DrawGrid(const std::vector<ScoreLayout::GridLine>& lines);
    // A note head at x on its step, with its duration bar (`durationPixels`
    // over ScoreLayout::kMinDurationBar), its ledger lines and, when
    // `accidental` is a symbol (not -1), that symbol before it.
    void DrawNote(const ScoreLayout::NotePlace& place, int x, int durationPixels, int accidental);
    void DrawStaff();

    int GetCentre() const { return m_centre; }
    const QRect& GetClient() const { return m_client; }

private:
    QPainter& m_p;
    QRect m_client;
    int m_centre;
    Colors m_colors;
};
