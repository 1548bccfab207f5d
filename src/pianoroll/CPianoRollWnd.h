#pragma once

#include "doc/CChildWindow.h"
#include "doc/CToolOwner.h"
#include "doc/CToolSlots.h"
#include "model/CTrackGuard.h"
#include "roll/CRollLayout.h"
#include "roll/LaneSubject.h"
#include "roll/RollEdits.h"
#include "roll/RollNotes.h"

#include <QMainWindow>
#include <QPoint>
#include <QRect>

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

class CCmdUI;
class QComboBox;
class QLabel;
class QPainter;
class QScrollBar;
class QToolButton;
class QMouseEvent;
class QWheelEvent;
struct CWindowContext;
struct PianoRollShared;

// The piano roll of one track ("Piano Roll (MTrk[n]:name)", window kind 2):
// a keyboard down the left, a ruler across the top, the notes as bars on a
// pitch × time grid, a velocity lane and a controller lane below. Notes are
// drawn, selected, moved, resized, duplicated and deleted with the mouse or
// the keys; every gesture is one ReplaceRange of the document (one undo
// step), computed by RollEdits. The track is held open for the window's
// life. UI thread only.
class CPianoRollWnd : public QMainWindow, public CChildWindow, public CToolOwner {
    Q_OBJECT
public:
    enum class Tool { kSelect, kPencil, kEraser };

    CPianoRollWnd(CWindowContext& context, PianoRollShared& shared, CTrack* track);
    ~CPianoRollWnd() override;

    // The document's factory for window kind 2: nullptr (told to the user)
    // when the track's events cannot be read.
    static CChildWindow* Make(CWindowContext& context, PianoRollShared& shared, int trackIndex);

    // CToolOwner: the tool dialogs opened from the roll work on its track
    // and its selected notes.
    QWidget* GetToolOwnerWindow() override { return this; }
    CEditRange GetEditRange() const override;
    bool GetNoteSelection(int& track, std::vector<std::size_t>& notes) const override;

    // --- CChildWindow ---------------------------------------------------------
    bool OnSettingsChanged(int flags) override;
    void RecalcLayout() override;
    // Scrolls so that the measure starts at the left edge.
    void GoToMeasure(int32_t measure) override;

    // Where the player is (ticks); the marker moves there and, with
    // "follow" on, the view pages along.
    void SetPlayPosition(uint32_t tick);
    // Playback ended: the ruler shows the sheet's marker again.
    void PlaybackEnded();
    // The sheet's marker moved.
    void MarkerMoved();

    // --- State (tests and the benchmark) ----------------------------------------
    CRollLayout GetLayout() const;
    QWidget* GetCanvas() const;
    const std::vector<std::size_t>& GetSelection() const { return m_selection; }
    void SetSelection(std::vector<std::size_t> selection);
    Tool GetTool() const { return m_tool; }
    void SetTool(Tool tool);
    int GetSnapChoice() const;
    void SetSnapChoice(int choice);
    uint32_t GetGridTicks() const;
    const LaneSubject& GetLaneSubject() const { return m_subject; }
    void SetLaneSubject(const LaneSubject& subject);
    void SetZoom(double pixelsPerTick, int keyHeight);
    void ScrollTo(double leftTick, int topPixel);
    void ZoomToSong();
    uint32_t GetCursorTick() const { return m_cursorTick; }
    int GetCursorKey() const { return m_cursorKey; }
    void SetCursor(uint32_t tick, int key);
    bool GetShowOthers() const { return m_showOthers; }
    void SetShowOthers(bool show);
    bool GetFollow() const { return m_follow; }
    // The last word of the window's status bar.
    QString GetStatusText() const;
    // Paints the whole canvas into `painter` (the benchmark's image).
    void PaintAll(QPainter& painter);
    CTrack& GetRollTrack() const { return *m_guard; }
    static QString Caption(int trackIndex, const QString& name);

protected:
    const CCommandMap& GetCommandMap() const override;
    void closeEvent(QCloseEvent* event) override;

private:
    class Canvas;
    friend class Canvas;

    // One mouse gesture in progress.
    enum class Drag {
        kNone,
        kPencil,      // a new note, its length dragged
        kMove,        // the selection, by m_dragTicks / m_dragKeys
        kResizeStart, // the selection's starts
        kResizeEnd,   // the selection's ends
        kRubber,      // a selection rectangle
        kVelocity,    // velocity bars drawn in the lane
        kLaneDraw,    // controller values drawn freehand
        kLaneLine,    // a controller line (Shift)
        kLaneErase,   // a controller range erased (right button)
        kKey,         // a key of the keyboard held
        kRuler,       // the marker dragged along the ruler
        kErase,       // notes erased under the pointer
    };

    void BuildMenus();
    void BuildToolBar();
    void RestorePlacement();
    void SavePlacement();
    // The view after a zoom, scroll or resize: scroll bars and a repaint.
    void UpdateScrollBars();
    void OnHorizontalScroll(int value);
    void OnVerticalScroll(int value);
    double TicksPerScrollUnit() const;
    uint32_t SongExtent() const;
    void ZoomHorizontal(double factor, int anchorX);
    void ZoomVertical(int step);
    // Called after every change of the track: caches that depend on it.
    void TrackChanged();
    void ReloadOthers();
    std::span<const CMidiEvent> Events() const;
    uint8_t TrackChannel() const;
    bool IsSelected(std::size_t index) const;
    // Applies an edit as one undo step named `name`; tells the user why when
    // it is refused and when the overlap rule shortened notes. The notes it
    // wrote become the selection, or (lanes, velocities) the selection stays.
    bool Commit(const RollEdits::Result& result, const QString& name, bool selectWritten = true);
    void Say(const QString& text);
    void SayRefusal(RollEdits::Refusal refusal);

    // Painting.
    void Paint(QPainter& p, const QRect& clip);
    void PaintKeyboard(QPainter& p, const CRollLayout& layout);
    void PaintRuler(QPainter& p, const CRollLayout& layout);
    void PaintGrid(QPainter& p, const CRollLayout& layout);
    void PaintNotes(QPainter& p, const CRollLayout& layout);
    void PaintDenseNotes(QPainter& p, const CRollLayout& layout);
    void PaintVelocityLane(QPainter& p, const CRollLayout& layout);
    void PaintControlLane(QPainter& p, const CRollLayout& layout);
    void PaintMarker(QPainter& p, const CRollLayout& layout);
    int64_t MarkerTick() const;
    void RepaintMarker();

    // Input from the canvas.
    void MousePress(QMouseEvent* event);
    void MouseMove(QMouseEvent* event);
    void MouseRelease(QMouseEvent* event);
    void MouseDoubleClick(QMouseEvent* event);
    void Wheel(QWheelEvent* event);
    void UpdateCursorShape(const QPoint& pos, Qt::KeyboardModifiers mods);
    void EndKey();
    void DragTo(const QPoint& pos, Qt::KeyboardModifiers mods);
    void FinishDrag(const QPoint& pos, Qt::KeyboardModifiers mods);
    void EraseAt(const QPoint& pos);
    void StrokeVelocity(const QPoint& pos);
    void StrokeLane(const QPoint& pos);
    uint32_t SnapNearest(uint32_t tick) const;
    uint32_t SnapFloor(uint32_t tick) const;
    // The ticks a move snaps the grabbed note's start to.
    int64_t SnappedMoveTicks(int64_t rawTicks) const;
    std::vector<std::size_t> NotesInRubber() const;

    // Commands.
    void OnTool(int id);
    void OnUpdateTool(CCmdUI& ui);
    void OnSelectAll();
    void OnSelectNone();
    void OnSelectStep(int id);
    void OnDelete();
    void OnCopy();
    void OnCut();
    void OnPaste();
    void OnDuplicate();
    void OnQuantize();
    void OnInsertNote();
    void OnArrow(int id);
    void OnLength(int id);
    void OnVelocityStep(int id);
    void OnLaneStep(int id);
    void OnLaneErase();
    void OnZoom(int id);
    void OnSnapStep(int id);
    void OnToggle(int id);
    void OnUpdateToggle(CCmdUI& ui);
    void OnUpdateNeedsSelection(CCmdUI& ui);
    void OnUpdatePaste(CCmdUI& ui);
    void OnClose();
    // Moves the selection (keys and arrows), as one step.
    void MoveSelection(int64_t ticks, int keys);
    void KeepCursorInView();
    void ScrollToTick(uint32_t tick);

    CWindowContext& m_context;
    PianoRollShared& m_shared;
    CTrackGuard m_guard;
    // The tool dialogs opened over this roll (quantize): they work on its
    // selection, and close with it.
    CToolSlots m_tools{*this};
    Canvas* m_canvas = nullptr;
    QScrollBar* m_hBar = nullptr;
    QScrollBar* m_vBar = nullptr;
    QComboBox* m_snapBox = nullptr;
    QComboBox* m_laneBox = nullptr;
    QLabel* m_status = nullptr;

    // View.
    double m_pixelsPerTick = 0.05;
    int m_keyHeight = 12;
    double m_leftTick = 0;
    int m_topPixel = 0;
    bool m_showLanes = true;
    bool m_showOthers = false;
    bool m_follow = true;
    bool m_settingBars = false;

    // Track caches.
    uint32_t m_maxLength = 0;
    mutable std::vector<RollNotes::Note> m_visible; // notes of the last paint
    std::vector<uint8_t> m_cells;                   // the dense paint's key × column cells
    std::vector<RollNotes::Note> m_others;          // other tracks' notes, by start
    uint32_t m_othersMaxLength = 0;
    bool m_othersStale = true;

    // Editing.
    Tool m_tool = Tool::kSelect;
    LaneSubject m_subject;
    std::vector<std::size_t> m_selection; // event indices, ascending
    uint32_t m_cursorTick = 0;
    int m_cursorKey = 60;
    std::optional<uint32_t> m_playTick;
    int64_t m_paintedMarker = -1; // where the last paint drew the marker

    Drag m_drag = Drag::kNone;
    QPoint m_pressPos;
    QPoint m_lastPos;
    Qt::KeyboardModifiers m_pressMods;
    uint32_t m_pressTick = 0;
    int m_pressKey = 0;
    std::size_t m_grabbed = 0; // the note a move or resize took hold of
    int64_t m_dragTicks = 0;
    int m_dragKeys = 0;
    bool m_dragCopy = false;
    uint32_t m_pencilEnd = 0;
    QRect m_rubber;
    std::vector<std::size_t> m_rubberBase; // selection kept under Shift/Ctrl
    std::vector<RollEdits::Velocity> m_velocityStroke;
    std::vector<RollEdits::Point> m_laneStroke;
    RollEdits::Point m_strokeLast{0, 0};
    std::vector<std::size_t> m_eraseStroke;
    int m_heldKey = -1;
};
