#pragma once

#include "doc/CNoteViewOwner.h"
#include "layout/ScoreLayout.h"

#include <QWidget>

#include <cstdint>
#include <vector>

class CEnvironment;
class CNoteView;
class CTrack;
class QPainter;
class QScrollBar;

// "Note View (...)": the notes of the owner's track on a grand staff, from
// the measure that holds the owner's cursor. Read-only: any click or key
// hands activation back to the owner. The owner calls SetPosition when its
// cursor moves (and right after making the view) and destroys the view with
// itself. Geometry in ScoreLayout; the client area is at most 304 pixels high
// and scrolls vertically by staff steps (4 pixels). UI thread only.
class CNoteView : public QWidget, public CScoreView {
public:
    // Creates and shows the window beside the owner's.
    CNoteView(CNoteViewOwner& owner, CEnvironment& env);
    ~CNoteView() override;

    // The cursor time (ticks): the first measure, key and play position
    // follow, and the view repaints.
    void SetPosition(uint32_t tick) override;

    uint32_t GetPositionTick() const { return m_positionTick; }
    int32_t GetFirstMeasure() const { return m_firstMeasure; }
    uint32_t GetFirstTick() const { return m_firstTick; }
    int GetKey() const { return m_key; }
    QWidget* GetCanvas() const;
    QScrollBar* GetScrollBar() const { return m_scrollBar; }
    // The caption for an owner caption.
    static QString MakeCaption(const QString& ownerCaption);

    // Paints the score onto `client` (the canvas's rectangle).
    void Paint(QPainter& p, const QRect& client);
    // Note heads the last paint drew (only the visible measures' notes are
    // visited).
    int GetPaintedNoteCount() const { return m_paintedNotes; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class Canvas;

    void UpdateScrollRange();
    void ActivateOwner();
    int FindKey(uint32_t tick) const;

    CNoteViewOwner& m_owner;
    CEnvironment& m_env;
    Canvas* m_canvas;
    QScrollBar* m_scrollBar;

    uint32_t m_positionTick = 0;
    int32_t m_firstMeasure = 0;
    uint32_t m_firstTick = 0;
    int m_key = 0;
    int m_paintedNotes = 0;
    std::vector<ScoreLayout::GridLine> m_grid; // reused between paints
};
