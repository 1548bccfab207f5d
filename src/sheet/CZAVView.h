#pragma once

#include "doc/CDocView.h"
#include "doc/CToolOwner.h"
#include "doc/CToolSlots.h"
#include "layout/SheetLayout.h"
#include "sheet/CSheetPainter.h"
#include "ui/CCommandTarget.h"

#include <QAbstractScrollArea>

#include <functional>
#include <memory>
#include <optional>

class CAccelTable;
class CZAVDoc;
struct CWindowContext;
class QMenu;
class QRegion;

// The document's only view, the client of the main frame: the track sheet.
// It shows the song as a grid of text cells (song information at the top, a
// row per track with its settings on the left and one cell per measure on
// the right), lets the mouse step track settings, choose the current track,
// move tracks, select tracks x measures and open the song's windows, and it
// receives the editing and playing commands of the main window first.
// Repaint requests reach it through the document's UpdateAllViews hints.
// UI thread only.
class CZAVView : public QAbstractScrollArea,
                 public CCommandTarget,
                 public CDocView,
                 public CToolOwner {
    Q_OBJECT
public:
    explicit CZAVView(CWindowContext& context, QWidget* parent = nullptr);
    ~CZAVView() override;

    CZAVDoc& GetDocument() const { return m_doc; }

    // A document change: 0x8000 | t repaints track t's row (t = 0: the marker
    // strip and the title), anything else recomputes the scroll ranges and
    // repaints everything.
    void OnUpdate(CDocView* sender, int hint) override;

    // On: overwrite, off: insert (cut, delete and paste variants, status pane).
    bool IsOverwriteMode() const { return m_overwrite; }
    void SetOverwriteMode(bool on);

    // --- Sheet state (not saved; kept across New and Open, inside the song) ---
    // The track that track commands act on; -1 = none.
    int GetCurrentTrack() const { return m_state.currentTrack; }
    void SetCurrentTrack(int track);
    const SheetSelection& GetSelection() const { return m_state.selection; }
    void SetSelection(const SheetSelection& selection);
    // The view's current measure, "▼" in the ruler.
    int32_t GetPositionMarker() const { return m_state.positionMarker; }
    void SetPositionMarker(int32_t measure);
    // First visible measure and the track of the first track row.
    int32_t GetScrollMeasure() const;
    int GetScrollTrack() const;

    // The geometry at the current font (or the metrics set for tests).
    CSheetLayout GetLayout() const;
    SheetHit HitTest(const QPoint& point) const;
    // The tooltip of a point of the viewport: the whole texts of the marker
    // or time-signature strip's visible entries, whose labels may be cut.
    QString ToolTipAt(const QPoint& point) const;
    // Fixed W and H instead of the font's (tests); 0 returns to the font.
    void SetMetrics(int charWidth, int charHeight);

    // The key table of the sheet (each key posts its command to the main window).
    static const CAccelTable& GetKeyTable();
    // The context menu for a hit (nullptr for hits that have none), its
    // actions routed through this view. The caller owns it.
    QMenu* CreateContextMenu(const SheetHit& hit);

    // What cut, copy, delete, paste, mix and the tools act on: the
    // rectangle edit palette's rectangle while it is open (no tracks when
    // its times do not parse), else the selection's whole measures.
    CEditRange GetEditRange() const override;
    QWidget* GetToolOwnerWindow() override { return window(); }
    // The open tool dialogs and the palette, one slot per command.
    CToolSlots& GetToolSlots() { return m_tools; }

    // Called with the region of every paint (tests count what is painted).
    void SetPaintObserver(std::function<void(const QRegion&)> observer) {
        m_paintObserver = std::move(observer);
    }

signals:
    // The selection changed (the rectangle palette and glissando dialog follow it).
    void SelectionChanged();
    // The position marker (where playback starts) moved to another measure.
    void PositionMarkerChanged(int measure);

protected:
    const CCommandMap& GetCommandMap() const override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    void OnNextWindow();
    void OnPrevWindow();
    void OnUpdateIndicatorOvr(CCmdUI& ui);
    void OnEditCopyCut(int id);
    void OnUpdateEditCopyCut(CCmdUI& ui);
    void OnEditPaste(int id);
    void OnUpdateEditPaste(CCmdUI& ui);
    void OnTrackAdd();
    void OnTrackDelete();
    void OnTrackEdit();
    void OnTrackPianoRoll();
    void OnUpdateTrackPianoRoll(CCmdUI& ui);
    void OnTrackProperty();
    void OnUpdateTrackCommand(CCmdUI& ui);
    void OnSmfProperty();
    void OnMeasureInsert();
    void OnMeasureDelete();
    void OnTool(int id);
    void OnUpdateTool(CCmdUI& ui);
    // The current track when it names a track above 0, else -1.
    int CurrentTrackIndex() const;
    // The edit range with its tracks clamped to the song's (none: no tracks).
    CEditRange ClampedEditRange() const;
    // A command that failed says why in a box captioned with its function.
    void Report(const QString& why, const QString& function);
    // The palette and the glissando dialog follow the selection.
    void SelectionMoved();
    // After a change of the song: the selection's tracks are tracks of the
    // song (and, for a new song, its measures measures of it), and a current
    // track that went is none.
    void KeepSelectionInSong(bool newSong);

    void RecalcScrollRanges();
    void RedrawCell(int kind, int row = 0, int column = 0);
    void RedrawTrackRow(int track);
    void RedrawSelection(const SheetSelection& before);
    QRect CellRect(int kind, int row = 0, int column = 0) const;
    // The step of a click on a track cell; true when the click was one.
    bool StepCell(const SheetHit& hit, bool up);
    void SetPressed(int kind, int row);
    void DragSelectionTo(const SheetHit& hit);
    void MarkerTo(const SheetHit& hit);
    void FinishTrackMove(int y);
    void OpenCell(const SheetHit& hit);

    CWindowContext& m_context;
    CZAVDoc& m_doc;
    bool m_overwrite = true;
    SheetViewState m_state;
    int m_metricsW = 0;
    int m_metricsH = 0;
    // The mouse: the hit of the last press and whether the press holds the
    // mouse (labels, track name, ruler, track number, measure cell).
    SheetHit m_hit;
    // Where the piano roll opens: the cell of the context menu that gave the
    // command, else the current track (or the selection's) at the selection.
    struct RollTarget {
        int track = -1;
        int32_t measure = 0;
    };
    RollTarget PianoRollTarget() const;
    std::optional<RollTarget> m_rollTarget;
    bool m_capture = false;
    std::function<void(const QRegion&)> m_paintObserver;
    // Last: the tool dialogs close before the rest of the view goes.
    CToolSlots m_tools{*this};
};
