/*
 * Lists and edits one track's events. The guard keeps the track open for the window's life.
 * CMTrkList maps lines to events and carries out every edit through DocEdits, which forwards each
 * change to the document with this window as the sender. Each edit returns an Outcome, and Apply
 * turns it into scroll range, redraw and cursor moves. When the window becomes active it registers
 * itself as the host's step-entry target. The note view it may show is deleted in the destructor
 * before the guard writes the track back.
 */
#include "eventlist/CMTrkWnd.h"

#include "doc/CDocHost.h"
#include "doc/CWindowContext.h"
#include "doc/CZAVDoc.h"
#include "eventlist/CEventDataDlg.h"
#include "eventlist/CFilterDlg.h"
#include "eventlist/CSysExDlg.h"
#include "eventlist/MTrkCommandIds.h"
#include "model/CSong.h"
#include "model/CTrack.h"
#include "model/ITrackEdits.h"
#include "text/EventProperty.h"
#include "ui/CAccelTable.h"
#include "ui/CAsker.h"
#include "ui/CCmdUI.h"
#include "ui/CCommandRouter.h"
#include "ui/CEnvironment.h"
#include "ui/CommandIds.h"
#include "ui/KeyFunctions.h"
#include "ui/QTr.h"
#include "util/TextCodec.h"
#include "util/Tr.h"

#include <QEvent>
#include <QMenu>
#include <QMenuBar>

#include <algorithm>
#include <vector>

namespace {

// The caption of the property and data-error messages.
const QString kPropertyCaption = QStringLiteral("ZAV:EVENT Property");
const char* const kEditCaption = TR_NOOP("CMTrkWnd", "ZAV:EVENT編集");

// The kind each Event menu item inserts, and the filter bits that show it.
struct EventItem {
    int id;
    int kind;
    // The insert item is enabled only while the filter shows at least one of these bits, so a
    // control change counts as shown under either control bit.
    int32_t bits;
};
constexpr EventItem kEventItems[] = {
    {ID_EVENT_NOTE, 0x90, EventFilter::kNote},
    {ID_EVENT_PROGRAM, 0xC0, EventFilter::kProgram},
    {ID_EVENT_CONTROL, 0xB0, EventFilter::kCtrlNumber | EventFilter::kCtrlOther},
    {ID_EVENT_KEY_PRESSURE, 0xA0, EventFilter::kKeyPressure},
    {ID_EVENT_CH_PRESSURE, 0xD0, EventFilter::kChPressure},
    {ID_EVENT_BEND, 0xE0, EventFilter::kBend},
};

// Returns nullptr for an id that is not an Event menu item.
const EventItem* FindEventItem(int id) {
    for (const auto& item : kEventItems)
        if (item.id == id)
            return &item;
    return nullptr;
}

struct MetaItem {
    int id;
    const char* text;
    // When true, the item appears only in the first track's Meta menu. When false, it appears in
    // every track's.
    bool firstTrackOnly;
};
constexpr MetaItem kMetaItems[] = {
    {ID_META_SYSEX_F0, "F0:SysEx (F0)", false},
    {ID_META_SYSEX_F7, "F7:SysEx (F7)", false},
    {ID_META_TEXT, "01:Text", false},
    {ID_META_INSTRUMENT, "04:Instrument", false},
    {ID_META_LYRIC, "05:Lyric", false},
    {ID_META_MARKER, "06:Marker", true},
    {ID_META_CUE_POINT, "07:Cue Point", true},
    {ID_META_CH_PREFIX, "20:Ch. Prefix", true},
    {ID_META_PORT, "21:Port Change", false},
    {ID_META_TEMPO, "51:Set Tempo", true},
    {ID_META_KEY_SIGNATURE, "59:Key Signature", false},
    {ID_META_SEQUENCER, "7F:Sequencer Specific", true},
};

QString ToMessageText(const std::string& utf8) {
    // Message boxes get plain line feeds in place of CRLF pairs.
    return QString::fromStdString(utf8).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

} // namespace

// The window's edits, sent to the document with the window as the sender
// (it keeps its own lines; every other window rebuilds).
class CMTrkWnd::DocEdits : public ITrackEdits {
public:
    DocEdits(CZAVDoc& doc, CChildWindow* sender) : m_doc(doc), m_sender(sender) {}
    void ChangeEvent(CTrack& t, std::size_t i, const CMidiEvent& e) override {
        m_doc.ChangeEvent(t, i, e, m_sender);
    }
    void InsertEvent(CTrack& t, std::size_t i, const CMidiEvent& e) override {
        m_doc.InsertEvent(t, i, e, m_sender);
    }
    void DeleteEvent(CTrack& t, std::size_t i) override { m_doc.DeleteEvent(t, i, m_sender); }
    void MoveEvent(CTrack& t, std::size_t from, std::size_t to, const CMidiEvent& e) override {
        m_doc.MoveEvent(t, from, to, e, m_sender);
    }
    // The end time is passed on unchanged, including when it is empty.
    void ReplaceRange(CTrack& t, std::size_t first, std::size_t count,
                      std::span<const CMidiEvent> events,
                      std::optional<uint32_t> endTime) override {
        m_doc.ReplaceRange(t, first, count, events, endTime, m_sender);
    }

private:
    CZAVDoc& m_doc;
    CChildWindow* m_sender;
};

// Returns nullptr for a negative index, a missing track, or a track whose data could not be
// loaded. In the last case the user is warned first.
CChildWindow* CMTrkWnd::Make(CWindowContext& context, EventListShared& shared, int trackIndex) {
    CTrack* track = trackIndex >= 0
                        ? context.doc.GetSong().GetTrack(static_cast<std::size_t>(trackIndex))
                        : nullptr;
    if (!track)
        return nullptr;
    auto* window = new CMTrkWnd(context, shared, track);
    if (!window->m_guard.IsLoaded()) {
        context.asker.MessageBox(window,
                                 QTr("CMTrkWnd", "トラックのデータを読み込めません。\n"
                                                 "このトラックは表示も編集もできません。"),
                                 QStringLiteral("ZAV:MTrk"), QMessageBox::Ok, QMessageBox::Warning);
        // The half-made window is destroyed, so no window without track data stays open.
        window->DestroyWindow();
        return nullptr;
    }
    return window;
}

// m_list keeps using *m_edits, and members are initialised in declaration order, so m_edits has to
// be declared before m_list.
CMTrkWnd::CMTrkWnd(CWindowContext& context, EventListShared& shared, CTrack* track)
    : CListWnd(context, kTrackWindow, kColumns, track), m_shared(shared), m_guard(track),
      m_edits(std::make_unique<DocEdits>(context.doc, this)),
      m_list(std::make_unique<CMTrkList>(context.doc.GetSong(), *track, *m_edits)),
      m_row(context.doc.GetSong(), track) {
    setObjectName(QStringLiteral("MTrkWnd"));
    const int index = context.doc.GetSong().GetTrackIndex(track);
    // Track 0 is treated as the first track: it gets no Event menu, no note view, no filter item,
    // and the first-track Meta items.
    m_firstTrack = index == 0;
    if (m_guard.IsLoaded())
        m_list->SetFilter(shared.defaultFilter);
    BuildMenus();
    Create(Caption(index));
    // The cursor starts on the first line.
    GoToLine(0);
    // A track's notes are read on the staff beside the list from the start;
    // the conductor track has no notes to show.
    if (!m_firstTrack)
        ToggleNoteView();
}

CMTrkWnd::~CMTrkWnd() {
    // First: the view asks this window for its track until it is gone, and
    // Qt would otherwise delete it as a child after this part of the window.
    delete m_noteView;
    // The host no longer points at this window as its step-entry target once the window is gone.
    CDocHost& host = GetDocument().GetHost();
    if (host.GetStepEntryTarget() == this)
        host.SetStepEntryTarget(nullptr);
    if (m_guard.IsLoaded()) {
        CTrack& track = *m_guard;
        // Changed here or by anyone else while the window held it open.
        if (track.GetState() == CTrack::kChanged)
            m_guard.SetChanged();
        // The track's cache is rebuilt whether or not it changed. The flag tells the rebuild
        // whether this is the first track.
        track.RebuildCache(m_firstTrack);
        const int index = track.GetIndex();
        // Other views are told which track changed. A track no longer in the song (index below 0)
        // sends hint 0.
        GetDocument().UpdateAllViews(nullptr, index >= 0 ? CZAVDoc::kTrackHint | index : 0);
    }
    // The guard writes the events back to the track's store and closes it.
    if (!m_guard.Release())
        GetContext().asker.MessageBox(
            nullptr,
            QTr("CMTrkWnd", "トラックのデータを一時ファイルに書き込めません。\n"
                            "変更はメモリーに残してあります。"),
            QStringLiteral("ZAV:MTrk"), QMessageBox::Ok, QMessageBox::Warning);
}

void CMTrkWnd::BuildMenus() {
    CCommandRouter& router = GetContext().router;
    // Every item is made by the router from its command id, so the handlers in GetCommandMap serve
    // it.
    auto add = [&](QMenu* menu, int id, const QString& text) {
        menu->addAction(router.CreateAction(id, text, this, this));
    };
    QMenu* option = menuBar()->addMenu(QStringLiteral("&Option"));
    router.WatchMenu(option);
    add(option, ID_EDIT_UNDO, QTr("CMTrkWnd", "元に戻す(&U)\tCtrl+Z"));
    add(option, ID_EDIT_REDO, QTr("CMTrkWnd", "やり直し(&R)\tCtrl+Y"));
    option->addSeparator();
    add(option, ID_EVENT_DELETE, QStringLiteral("Delete"));
    add(option, ID_EVENT_PROPERTY, QStringLiteral("Property..."));
    add(option, ID_TRACK_PIANO_ROLL, QTr("CMTrkWnd", "ピアノロール(&R)"));
    // Note view and the filter dialog exist only for tracks other than the first.
    if (!m_firstTrack) {
        add(option, ID_NOTE_VIEW, QStringLiteral("Note &View"));
        add(option, ID_EVENT_SHOW, QStringLiteral("&Show..."));
    }
    option->addSeparator();
    AddWindowItems(option);

    if (!m_firstTrack) {
        QMenu* events = menuBar()->addMenu(QStringLiteral("&Event"));
        router.WatchMenu(events);
        add(events, ID_EVENT_NOTE, QStringLiteral("&1 Note"));
        add(events, ID_EVENT_PROGRAM, QStringLiteral("&2 ProgramChange"));
        add(events, ID_EVENT_CONTROL, QStringLiteral("&3 ControlChange"));
        add(events, ID_EVENT_KEY_PRESSURE, QStringLiteral("&4 KeyAfterTouch"));
        add(events, ID_EVENT_CH_PRESSURE, QStringLiteral("&5 Ch.AfterTouch"));
        add(events, ID_EVENT_BEND, QStringLiteral("&6 PitchBend"));
    }
    QMenu* meta = menuBar()->addMenu(QStringLiteral("&Meta"));
    router.WatchMenu(meta);
    // Meta items marked first-track-only are skipped for other tracks, so, for example, Set Tempo
    // is offered only in track 0.
    for (const auto& item : kMetaItems)
        if (m_firstTrack || !item.firstTrackOnly)
            add(meta, item.id, QString::fromUtf8(item.text));

    // One static table serves every window. Ctrl+Z and Alt+Backspace undo, Ctrl+Y and Ctrl+Shift+Z
    // redo, and Pause closes the window.
    static const CAccelTable keys{{
        {Qt::Key_Pause, Qt::NoModifier, ID_WINDOW_CLOSE},
        {Qt::Key_Z, Qt::ControlModifier, ID_EDIT_UNDO},
        {Qt::Key_Backspace, Qt::AltModifier, ID_EDIT_UNDO},
        {Qt::Key_Y, Qt::ControlModifier, ID_EDIT_REDO},
        {Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier, ID_EDIT_REDO},
    }};
    keys.InstallShortcuts(this, router);
}

const CCommandMap& CMTrkWnd::GetCommandMap() const {
    // Each of the two range entries passes the command id to one handler, which looks it up in
    // kEventItems or in the switch of OnInsertMeta. An id in the range that neither knows does
    // nothing.
    static const CCommandMap map{
        {
            {ID_EVENT_DELETE, &CMTrkWnd::OnDelete, &CMTrkWnd::OnUpdateDelete},
            {ID_EVENT_PROPERTY, &CMTrkWnd::OnProperty},
            {ID_EVENT_SHOW, &CMTrkWnd::OnShow},
            {ID_WINDOW_CLOSE, &CMTrkWnd::OnClose},
            {ID_EVENT_NOTE, ID_EVENT_BEND, &CMTrkWnd::OnInsertEvent,
             &CMTrkWnd::OnUpdateInsertEvent},
            {ID_META_SYSEX_F0, ID_META_SEQUENCER, &CMTrkWnd::OnInsertMeta},
            {ID_NOTE_VIEW, &CMTrkWnd::ToggleNoteView, &CMTrkWnd::OnUpdateNoteView},
            {ID_TRACK_PIANO_ROLL, &CMTrkWnd::OnPianoRoll},
        },
        &CListWnd::GetCommandMap()};
    return map;
}

void CMTrkWnd::changeEvent(QEvent* event) {
    // The window that last became active is the one that receives step entry.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        GetDocument().GetHost().SetStepEntryTarget(this);
    CListWnd::changeEvent(event);
}

// --- Lines -----------------------------------------------------------------------------

QString CMTrkWnd::Caption(int trackIndex) {
    const QString number = trackIndex >= 0 ? QString::number(trackIndex) : QStringLiteral("??");
    return QStringLiteral("MTrk[%1]:").arg(number);
}

bool CMTrkWnd::OnSettingsChanged(int flags) {
    const bool done = CListWnd::OnSettingsChanged(flags);
    // Other setting changes get only the list window's handling.
    if ((flags & CZAVDoc::kSongChanged) == 0)
        return done;
    // Tracks inserted or deleted before this one renumber it.
    setWindowTitle(Caption(GetDocument().GetSong().GetTrackIndex(GetTrack())));
    if (!m_guard.IsLoaded())
        return done;
    // After a song change the line index is rebuilt, the track is marked changed, and the document
    // is marked modified, even when this track's events were not edited.
    m_list->RebuildLineIndex();
    m_guard->SetChanged();
    GetDocument().SetModifiedFlag(true);
    ResetScrollRange();
    RedrawLines();
    OnCursorLineChanged();
    return true;
}

int CMTrkWnd::GetLineCount() const {
    return m_guard.IsLoaded() ? m_list->GetLineCount() : 0;
}

int CMTrkWnd::GetLineGroup(int line) const {
    return m_list->GetMeasure(line);
}

std::string CMTrkWnd::GetHeaderText() const {
    return CEventRowText::HeaderText();
}

void CMTrkWnd::BeginLineTexts(int firstLine) {
    // The top line shows its whole time stamp; a line further down shows
    // what changed since the line above it.
    m_row.Reset();
    // A first line at or past the line count formats nothing ahead, so no event past the end is
    // read.
    if (firstLine > GetFirstVisibleLine() && firstLine > 0 && firstLine < GetLineCount()) {
        m_row.Format(m_list->GetEvent(firstLine - 1));
        ++m_formatted;
    }
}

bool CMTrkWnd::GetLineText(int line, std::string_view& main, std::string_view& grey) {
    if (line < 0 || line >= GetLineCount())
        return false;
    m_row.Format(m_list->GetEvent(line));
    ++m_formatted;
    main = m_row.GetMain();
    grey = m_row.GetGrey();
    return true;
}

void CMTrkWnd::OnCursorLineChanged() {
    const int line = std::max(0, GetCursorLine());
    const auto& info = CMTrkList::GetFieldInfo(m_list->GetField(line, m_slot));
    SetCursorField(info.column, info.width, info.accepted);
    UpdateNoteView();
}

bool CMTrkWnd::SetCursorColumn(int column) {
    // The slot is chosen from the clicked column, and the cursor field then follows it.
    m_slot = m_list->SlotForColumn(std::max(0, GetCursorLine()), column);
    OnCursorLineChanged();
    return true;
}

void CMTrkWnd::GoToMeasure(int32_t measure) {
    CommitPendingInput();
    // Typed input is committed before the jump, so it lands in the line it was typed on.
    const int line = m_list->FindMeasureLine(measure);
    // The cursor goes to the last line before it goes to `line`, so the final move always comes
    // from below.
    GoToLine(GetLineCount() - 1);
    GoToLine(line);
    RedrawLines();
}

void CMTrkWnd::SetFilter(const EventFilter& filter) {
    // Typed input is dropped, not committed, before the lines change.
    DiscardInput();
    m_list->SetFilter(filter);
    ResetScrollRange();
    RedrawLines();
    OnCursorLineChanged();
}

// --- Edits -----------------------------------------------------------------------------

void CMTrkWnd::Apply(const CMTrkList::Outcome& outcome) {
    // An edit that changed nothing moves no cursor and redraws nothing.
    if (!outcome.changed)
        return;
    // When lines may have been added or removed, the scroll range is reset before everything is
    // redrawn.
    if (outcome.repaintAll) {
        ResetScrollRange();
        RedrawLines();
    }
    GoToLine(outcome.line);
    // The line may now hold another kind of event (other fields).
    OnCursorLineChanged();
    RedrawLine(GetCursorLine());
}

void CMTrkWnd::CommitInput() {
    if (!m_guard.IsLoaded() || GetCursorLine() < 0)
        return;
    Apply(m_list->Commit(GetCursorLine(), m_slot, GetInputBuffer()));
}

void CMTrkWnd::MoveLeft() {
    CommitPendingInput();
    const int line = GetCursorLine();
    const int slot = m_list->PrevSlot(line, m_slot);
    if (slot >= 0) {
        m_slot = slot;
        OnCursorLineChanged();
    } else if (line > 0) {
        m_slot = CMTrkList::kSlots - 1;
        GoToLine(line - 1);
        OnCursorLineChanged();
    }
}

void CMTrkWnd::MoveRight() {
    CommitPendingInput();
    const int line = GetCursorLine();
    // kSlots means the cursor is already past the last field. It then moves to slot 0 of the next
    // line, except on the End of Track line.
    const int slot = m_list->NextSlot(line, m_slot);
    if (slot < CMTrkList::kSlots) {
        m_slot = slot;
        OnCursorLineChanged();
    } else if (!m_list->IsEndLine(line)) {
        m_slot = 0;
        GoToLine(line + 1);
        OnCursorLineChanged();
    }
}

bool CMTrkWnd::ExecuteKeyFunction(int code, int argument) {
    using namespace KeyFunctions;
    // Without track data or a cursor line, no key function is taken, and false lets the caller
    // handle the key.
    if (!m_guard.IsLoaded())
        return false;
    const int line = GetCursorLine();
    if (line < 0)
        return false;
    switch (code) {
    case kLeft:
        MoveLeft();
        return true;
    case kRight:
        MoveRight();
        return true;
    // Insert, delete, step and step entry drop typed input, while Left and Right commit it in
    // MoveLeft and MoveRight.
    case kInsert:
        DiscardInput();
        Apply(m_list->Insert(line));
        return true;
    case kDelete:
        DiscardInput();
        Apply(m_list->Delete(line));
        return true;
    case kIncrement:
    case kDecrement:
        DiscardInput();
        // Increment steps the field by +1 and decrement by -1.
        Apply(m_list->Step(line, m_slot, code == kIncrement ? 1 : -1));
        return true;
    case kProperty:
        ShowProperty();
        return true;
    case kFilter:
        OnShow();
        return true;
    case kStepKey:
        DiscardInput();
        Apply(StepEntry(line, argument));
        return true;
    case kNoteView:
        // Note view is refused on the first track, which has none.
        if (m_firstTrack)
            return false;
        ToggleNoteView();
        return true;
    default:
        return false;
    }
}

CMTrkList::Outcome CMTrkWnd::StepEntry(int line, int number) {
    // The step time and duration of the key itself (number modulo 24).
    const CEnvRecord& record = GetContext().env.GetRecord();
    // The step settings repeat every 24 keys, so number 30 uses key 6's step time and duration.
    // The list still gets the full number.
    const int key = number % 24;
    // Negative step settings are passed as 0.
    return m_list->StepEntry(line, number,
                             static_cast<uint32_t>(std::max(0, record.GetStepTime(key))),
                             static_cast<uint32_t>(std::max(0, record.GetStepDuration(key))));
}

void CMTrkWnd::ChordEntry(std::span<const uint8_t> held) {
    if (!m_guard.IsLoaded() || GetCursorLine() < 0)
        return;
    // MIDI input flags every held note; the list takes their numbers.
    std::vector<uint8_t> notes;
    // held is indexed by note number and only the first 128 entries count. For example, held[60]
    // and held[64] set give the notes {60, 64} in ascending order.
    for (std::size_t n = 0; n < held.size() && n < 128; ++n)
        if (held[n])
            notes.push_back(static_cast<uint8_t>(n));
    DiscardInput();
    Apply(m_list->ChordEntry(GetCursorLine(), notes));
}

// --- Score view ------------------------------------------------------------------------

void CMTrkWnd::ToggleNoteView() {
    if (m_noteView) {
        delete m_noteView; // clears m_noteView through OnNoteViewDestroyed
        return;
    }
    const auto& make = GetContext().makeNoteView;
    // There is no view without a factory, on the first track, or when the track did not load.
    if (!make || m_firstTrack || !m_guard.IsLoaded())
        return;
    m_noteView = make(*this);
    UpdateNoteView();
}

void CMTrkWnd::OnUpdateNoteView(CCmdUI& ui) {
    ui.Enable(!m_firstTrack && m_guard.IsLoaded() && GetContext().makeNoteView);
    ui.SetCheck(m_noteView != nullptr);
}

void CMTrkWnd::OnPianoRoll() {
    CZAVDoc& doc = GetDocument();
    const int index = doc.GetSong().GetTrackIndex(GetTrack());
    const int line = std::max(0, GetCursorLine());
    // The piano roll opens at the measure of the cursor line's event, or at tick 0 without data or
    // past the last line.
    const uint32_t tick =
        m_guard.IsLoaded() && line < GetLineCount() ? m_list->GetEvent(line).time : 0;
    // If no window is returned, nothing else happens.
    if (CChildWindow* roll = doc.OpenWindow(kPianoRollWindow, index))
        roll->GoToMeasure(doc.GetSong().GetTimeSigMap().TickToMeasureNumber(tick));
}

void CMTrkWnd::UpdateNoteView() {
    if (!m_noteView || !m_guard.IsLoaded())
        return;
    const int line = std::max(0, GetCursorLine());
    // Past the last line the view is placed at tick 0.
    m_noteView->SetPosition(line < GetLineCount() ? m_list->GetEvent(line).time : 0);
}

CTrack* CMTrkWnd::GetNoteViewTrack() {
    return m_guard.IsLoaded() ? &*m_guard : nullptr;
}

// Only this window's own view clears the pointer.
void CMTrkWnd::OnNoteViewDestroyed(CScoreView* view) {
    if (view == m_noteView)
        m_noteView = nullptr;
}

void CMTrkWnd::ShowProperty() {
    const int line = GetCursorLine();
    // The callers have already made sure the cursor line is at least 0.
    const CMidiEvent& e = m_list->GetEvent(line);
    const QString text = ToMessageText(FormatEventProperty(GetSong(), e));
    // Data can be edited only for meta and system-exclusive events (kind 0xF0), other than End of
    // Track, Set Tempo and Key Signature. Those, and the End of Track line, only show their
    // properties.
    const bool dataEvent =
        e.GetKind(0) == 0xF0 && !e.IsMeta(0x2F) && !e.IsMeta(0x51) && !e.IsMeta(0x59);
    if (!dataEvent || m_list->IsEndLine(line)) {
        GetContext().asker.MessageBox(this, text, kPropertyCaption, QMessageBox::Ok,
                                      QMessageBox::Information);
        return;
    }
    const auto answer = GetContext().asker.MessageBox(
        this, text + QTr("CMTrkWnd", "\nデータを修正しますか?"), kPropertyCaption,
        QMessageBox::Yes | QMessageBox::No, QMessageBox::Information, QMessageBox::No);
    if (answer == QMessageBox::Yes) {
        // The line is redrawn whether or not the data was changed.
        EditData(line);
        RedrawLine(GetCursorLine());
    }
}

bool CMTrkWnd::EditData(int line) {
    const CMidiEvent& e = m_list->GetEvent(line);
    std::vector<uint8_t> bytes;
    e.GetData(bytes, GetSong());
    const TextEncoding encoding = GetSong().GetTextEncoding();
    // Bytes that do not read back as the same text (a binary sequence number,
    // bytes the encoding does not define) would change on OK: they are shown
    // in hex.
    const bool text =
        e.IsMeta() && e.data1 <= 0x07 &&
        TextCodec::RoundTrips(
            encoding, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    // Text mode is used only for meta types 0x00 to 0x07 whose bytes read back unchanged. All
    // other data, SysEx included, opens in hex.
    CEventDataDlg dlg(this, GetContext().asker, text ? CEditDataDlg::kText : CEditDataDlg::kHex,
                      QTr("CMTrkWnd", kEditCaption));
    dlg.SetEncoding(encoding);
    dlg.SetBytes(bytes);
    if (dlg.exec() != QDialog::Accepted)
        return false;
    // Data the list refuses leaves the event as it was, and the user is told.
    if (!m_list->SetData(line, dlg.GetBytes())) {
        GetContext().asker.MessageBox(this, QTr("CMTrkWnd", "入力したデータに誤りがありました"),
                                      kPropertyCaption, QMessageBox::Ok, QMessageBox::Information);
        return false;
    }
    return true;
}

void CMTrkWnd::InsertKind(int kind) {
    CommitPendingInput();
    Apply(m_list->InsertKind(GetCursorLine(), kind));
}

void CMTrkWnd::InsertText(int type) {
    CommitPendingInput();
    CEventDataDlg dlg(this, GetContext().asker, CEditDataDlg::kText, QTr("CMTrkWnd", kEditCaption));
    dlg.SetEncoding(GetSong().GetTextEncoding());
    if (dlg.exec() != QDialog::Accepted)
        return;
    const std::vector<uint8_t> bytes = dlg.GetBytes();
    Apply(m_list->InsertKind(GetCursorLine(), type, bytes, true));
}

void CMTrkWnd::InsertSysEx() {
    CommitPendingInput();
    // Without a loaded profile no SysEx dialog opens.
    if (!m_shared.profile)
        return;
    CSysExDlg dlg(this, *m_shared.profile);
    if (dlg.exec() != QDialog::Accepted)
        return;
    std::optional<std::string> comment;
    // The comment is encoded before anything is inserted, so a comment that cannot be encoded
    // inserts nothing at all.
    if (dlg.GetCommentFlag()) {
        comment = TextCodec::Encode(GetSong().GetTextEncoding(), dlg.GetComment().toStdString());
        if (!comment) {
            GetContext().asker.MessageBox(
                this,
                QTr("CMTrkWnd", "コメントにSMFのテキストに使えない文字があります。\n"
                                "SysExは挿入しませんでした。"),
                QStringLiteral("ZAV:SysEx"), QMessageBox::Ok, QMessageBox::Warning);
            return;
        }
    }
    const int line = GetCursorLine();
    // The Text event with the comment goes at the line the SysEx landed on, and only if the SysEx
    // went in. Apply receives the last outcome.
    CMTrkList::Outcome outcome = m_list->InsertKind(line, 0xF0, dlg.GetBytes(), true);
    if (outcome.changed && comment) {
        const std::vector<uint8_t> text(comment->begin(), comment->end());
        outcome = m_list->InsertKind(outcome.line, 0x01, text, true);
    }
    Apply(outcome);
}

// --- Commands ---------------------------------------------------------------------------

void CMTrkWnd::OnDelete() {
    if (!m_guard.IsLoaded())
        return;
    DiscardInput();
    Apply(m_list->Delete(GetCursorLine()));
}

void CMTrkWnd::OnUpdateDelete(CCmdUI& ui) {
    // Delete is off on the End of Track line and whenever there is no cursor line.
    ui.Enable(m_guard.IsLoaded() && GetCursorLine() >= 0 && !m_list->IsEndLine(GetCursorLine()));
}

void CMTrkWnd::OnProperty() {
    if (m_guard.IsLoaded() && GetCursorLine() >= 0)
        ShowProperty();
}

void CMTrkWnd::OnShow() {
    CommitPendingInput();
    CFilterDlg dlg(this, m_list->GetFilter());
    if (dlg.exec() != QDialog::Accepted)
        return;
    const EventFilter filter = dlg.GetFilter();
    // The new filter is also that of the windows opened from now on.
    m_shared.defaultFilter = filter;
    SetFilter(filter);
}

void CMTrkWnd::OnClose() {
    close();
}

void CMTrkWnd::OnInsertEvent(int id) {
    // An id that is not an Event item, or a track without data, inserts nothing.
    if (const EventItem* item = FindEventItem(id); item && m_guard.IsLoaded())
        InsertKind(item->kind);
}

void CMTrkWnd::OnUpdateInsertEvent(CCmdUI& ui) {
    const EventItem* item = FindEventItem(ui.GetId());
    // For example, with notes hidden by the filter, Note is greyed out.
    ui.Enable(item && m_guard.IsLoaded() && (m_list->GetFilter().mask & item->bits) != 0);
}

void CMTrkWnd::OnInsertMeta(int id) {
    if (!m_guard.IsLoaded() || GetCursorLine() < 0)
        return;
    switch (id) {
    // F0 opens the SysEx dialog and the text types open the text dialog. Every other item inserts
    // its kind at once.
    case ID_META_SYSEX_F0:
        InsertSysEx();
        break;
    case ID_META_SYSEX_F7:
        InsertKind(0xF7);
        break;
    case ID_META_TEXT:
        InsertText(0x01);
        break;
    case ID_META_INSTRUMENT:
        InsertText(0x04);
        break;
    case ID_META_LYRIC:
        InsertText(0x05);
        break;
    case ID_META_MARKER:
        InsertText(0x06);
        break;
    case ID_META_CUE_POINT:
        InsertText(0x07);
        break;
    case ID_META_CH_PREFIX:
        InsertKind(0x20);
        break;
    case ID_META_PORT:
        InsertKind(0x21);
        break;
    case ID_META_TEMPO:
        InsertKind(0x51);
        break;
    case ID_META_KEY_SIGNATURE:
        InsertKind(0x59);
        break;
    case ID_META_SEQUENCER:
        InsertKind(0x7F);
        break;
    default:
        break;
    }
}
