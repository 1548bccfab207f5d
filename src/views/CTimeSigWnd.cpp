/*
 * Shows the song's time-signature map as a list window and edits it field by field. Every edit
 * (typed text through CommitInput, steps, inserts and deletes) starts from a copy of the song's
 * map and applies one TimeSigEdit rule. When that rule reports a change, the copy goes through
 * Submit to the document and the cursor is put back on a line. Any typed input still pending is
 * committed before a key function acts, so the action sees the typed value. The current field
 * lives in m_field and is mirrored to the base's cursor column by SetField.
 */
#include "views/CTimeSigWnd.h"

#include "doc/CWindowContext.h"
#include "doc/CZAVDoc.h"
#include "model/CSong.h"
#include "ui/CAccelTable.h"
#include "ui/CCommandRouter.h"
#include "ui/CommandIds.h"
#include "ui/QTr.h"

#include <QMenuBar>

using namespace TimeSigEdit;

namespace {

// Key functions of this window (the rest are the base's).
enum {
    kPreviousField = 13,
    kNextField = 14,
    kInsert = 15,
    kDelete = 16,
    kStepUp = 17,
    kStepDown = 18,
};

} // namespace

// Builds the Option menu from the base's window items and binds Pause to closing the window before
// creating it; the cursor then starts on the measure field. The accelerator table is a
// function-local static, so it is built once and shared by every instance.
CTimeSigWnd::CTimeSigWnd(CWindowContext& context) : CListWnd(context, kTimeSigWindow, kColumns) {
    CCommandRouter& router = context.router;
    QMenu* menu = menuBar()->addMenu(QStringLiteral("&Option"));
    router.WatchMenu(menu);
    AddWindowItems(menu);
    static const CAccelTable keys{{{Qt::Key_Pause, Qt::NoModifier, ID_WINDOW_CLOSE}}};
    keys.InstallShortcuts(this, router);
    Create(QTr("CTimeSigWnd", "拍子設定"));
    SetField(kMeasure);
}

CTimeSigWnd::~CTimeSigWnd() = default;

// Only window close is handled here; any other command id falls through to the base's map, given
// as the second argument.
const CCommandMap& CTimeSigWnd::GetCommandMap() const {
    static const CCommandMap map{{{ID_WINDOW_CLOSE, &CTimeSigWnd::OnWindowClose}},
                                 &CListWnd::GetCommandMap()};
    return map;
}

void CTimeSigWnd::OnWindowClose() {
    close();
}

// The base's answer is returned unchanged. The scroll range is reset before the redraw, because
// the line count is the map's entry count and may have changed.
bool CTimeSigWnd::OnSettingsChanged(int flags) {
    const bool done = CListWnd::OnSettingsChanged(flags);
    if (flags & 2) {
        ResetScrollRange();
        RedrawLines();
    }
    return done;
}

bool CTimeSigWnd::SetCursorColumn(int column) {
    SetField(FieldAtColumn(column));
    return true;
}

int CTimeSigWnd::GetLineCount() const {
    return static_cast<int>(GetSong().GetTimeSigMap().GetCount());
}

// A line's group is its entry's measure number; a line outside the map is group 0.
int CTimeSigWnd::GetLineGroup(int line) const {
    const CTimeSigMap& map = GetSong().GetTimeSigMap();
    if (line < 0 || static_cast<std::size_t>(line) >= map.GetCount())
        return 0;
    return map.GetEntry(static_cast<std::size_t>(line)).measure;
}

std::string CTimeSigWnd::GetHeaderText() const {
    return std::string(kHeader);
}

// The text is formatted into member strings so that the views handed back stay valid after return,
// until the next call overwrites them.
bool CTimeSigWnd::GetLineText(int line, std::string_view& main, std::string_view& grey) {
    const CTimeSigMap& map = GetSong().GetTimeSigMap();
    if (line < 0 || static_cast<std::size_t>(line) >= map.GetCount())
        return false;
    FormatLine(map.GetEntry(static_cast<std::size_t>(line)), m_main, m_grey);
    main = m_main;
    grey = m_grey;
    return true;
}

// The field's column and width come from TimeSigEdit, and the cursor is always marked accepted
// there.
void CTimeSigWnd::SetField(Field field) {
    m_field = field;
    SetCursorField(FieldColumn(field), FieldWidth(field), kAccepted);
}

void CTimeSigWnd::MoveTo(Cursor cursor) {
    if (cursor.line != GetCursorLine())
        GoToLine(cursor.line);
    SetField(cursor.field);
}

// Each of this window's codes returns true even when the edit changed nothing, so the key counts
// as handled; false passes any other code on. The argument is not used.
bool CTimeSigWnd::ExecuteKeyFunction(int code, int) {
    switch (code) {
    case kPreviousField:
        CommitPendingInput();
        MoveTo(PreviousField({GetCursorLine(), m_field}));
        return true;
    case kNextField:
        CommitPendingInput();
        MoveTo(NextField({GetCursorLine(), m_field}, GetLineCount()));
        return true;
    case kInsert: {
        CommitPendingInput();
        CTimeSigMap work = GetSong().GetTimeSigMap();
        // When InsertAfter refuses, nothing is submitted and only the cursor line is redrawn; a
        // refused delete below redraws nothing.
        if (InsertAfter(work, GetCursorLine()))
            Submit(work, GetCursorLine());
        else
            RedrawLine(GetCursorLine());
        return true;
    }
    case kDelete: {
        CommitPendingInput();
        CTimeSigMap work = GetSong().GetTimeSigMap();
        if (Delete(work, GetCursorLine()))
            Submit(work, GetCursorLine());
        return true;
    }
    case kStepUp:
    case kStepDown:
        // A typed value counts first: the step applies to it.
        CommitPendingInput();
        Step(code == kStepUp ? 1 : -1);
        return true;
    default:
        return false;
    }
}

void CTimeSigWnd::Step(int delta) {
    CTimeSigMap work = GetSong().GetTimeSigMap();
    // Qualified because the member SetField hides TimeSigEdit's. A negative result means nothing
    // changed; otherwise it is the line the edited entry is on.
    const int line = TimeSigEdit::SetField(work, GetCursorLine(), m_field, delta, true);
    if (line >= 0)
        Submit(work, line);
}

void CTimeSigWnd::CommitInput() {
    CTimeSigMap work = GetSong().GetTimeSigMap();
    // Same pattern as Step, with the text typed into the input buffer as the new value of the
    // current field.
    const int line = CommitText(work, GetCursorLine(), m_field, GetInputBuffer());
    if (line >= 0)
        Submit(work, line);
}

void CTimeSigWnd::Submit(const CTimeSigMap& edited, int line) {
    // The document tells every window, this one included, that the song
    // changed; the lines are rebuilt there.
    GetDocument().SetTimeSignatures(edited.GetEntries());
    // Runs after the document has rebuilt the lines, so `line` is an index into the new map; after
    // an insert it can differ from the old cursor line.
    GoToLine(line);
    RedrawLine(GetCursorLine());
}
