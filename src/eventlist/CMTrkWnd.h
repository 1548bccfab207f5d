#pragma once

#include "doc/CChordEntryTarget.h"
#include "doc/CNoteViewOwner.h"
#include "edit/CMTrkList.h"
#include "listwnd/CListWnd.h"
#include "model/CTrackGuard.h"
#include "text/CEventRowText.h"

#include <cstdint>
#include <memory>
#include <span>

class CCmdUI;
class QMenu;

// The event list window of one track ("MTrk[n]:"): every event as a line,
// the end line last; typed values, ±1 steps, insert and delete, step entry
// with the function keys, chord entry, the Option/Event/Meta menus, the
// property box and the data, filter and SysEx dialogs, and the score view of
// the track ("Note View", owned by the window and told every cursor move).
// The track is held open for the window's life; every edit goes through the
// document's event edit operations. UI thread only.
class CMTrkWnd : public CListWnd, public CNoteViewOwner, public CChordEntryTarget {
    Q_OBJECT
public:
    static constexpr int kColumns = CEventRowText::kLayerSize;

    // `shared` outlives the window (the application owns it).
    CMTrkWnd(CWindowContext& context, EventListShared& shared, CTrack* track);
    ~CMTrkWnd() override;

    // The document's factory for window kind 1: the window of the track at
    // the index, or nullptr (told to the user) when its events cannot be read.
    static CChildWindow* Make(CWindowContext& context, EventListShared& shared, int trackIndex);

    // --- CListWnd ------------------------------------------------------------
    bool OnSettingsChanged(int flags) override;
    bool SetCursorColumn(int column) override;
    int GetLineCount() const override;
    int GetLineGroup(int line) const override;
    std::string GetHeaderText() const override;
    bool GetLineText(int line, std::string_view& main, std::string_view& grey) override;
    void BeginLineTexts(int firstLine) override;
    void OnCursorLineChanged() override;
    bool ExecuteKeyFunction(int code, int argument) override;
    void CommitInput() override;

    // Shows `measure` from its first line (at the top unless it lies on the
    // last page).
    void GoToMeasure(int32_t measure) override;
    // The notes held together on the MIDI keyboard (the current event list
    // window receives them): `held` is 128 bytes, non-zero for every note
    // number pressed for the chord.
    void ChordEntry(std::span<const uint8_t> held) override;
    // Opens the score view, or closes the open one (command 32793, key
    // function 21). Nothing opens without the context's factory.
    void ToggleNoteView();
    CScoreView* GetNoteView() const { return m_noteView; }

    // --- CNoteViewOwner --------------------------------------------------------
    QWidget* GetNoteViewOwnerWindow() override { return this; }
    CTrack* GetNoteViewTrack() override;
    void OnNoteViewDestroyed(CScoreView* view) override;
    // Empty filter dialogs and the property box go through these (tests).
    void SetFilter(const EventFilter& filter);
    const EventFilter& GetFilter() const { return m_list->GetFilter(); }
    int GetSlot() const { return m_slot; }
    bool IsFirstTrack() const { return m_firstTrack; }
    const CMTrkList& GetList() const { return *m_list; }

    // Lines formatted since the window was made (for the benchmark).
    long long GetFormattedLines() const { return m_formatted; }

protected:
    const CCommandMap& GetCommandMap() const override;
    void changeEvent(QEvent* event) override;

private:
    // "MTrk[n]:", n the track's index now ("??" once it has none).
    static QString Caption(int trackIndex);
    class DocEdits;

    void BuildMenus();
    void Apply(const CMTrkList::Outcome& outcome);
    CMTrkList::Outcome StepEntry(int line, int number);
    void MoveLeft();
    void MoveRight();
    void ShowProperty();
    bool EditData(int line);
    void InsertKind(int kind);
    void InsertText(int type);
    void InsertSysEx();

    void OnDelete();
    void OnUpdateDelete(CCmdUI& ui);
    void OnProperty();
    void OnShow();
    void OnClose();
    void OnInsertEvent(int id);
    void OnUpdateInsertEvent(CCmdUI& ui);
    void OnInsertMeta(int id);
    void OnUpdateNoteView(CCmdUI& ui);
    // Opens the track's piano roll at the cursor's measure.
    void OnPianoRoll();
    // Tells the open score view the cursor event's time.
    void UpdateNoteView();

    EventListShared& m_shared;
    CTrackGuard m_guard;
    std::unique_ptr<DocEdits> m_edits;
    std::unique_ptr<CMTrkList> m_list;
    CEventRowText m_row;
    bool m_firstTrack = false;
    int m_slot = 0;
    CScoreView* m_noteView = nullptr; // owned; cleared when it is destroyed
    long long m_formatted = 0;
};
