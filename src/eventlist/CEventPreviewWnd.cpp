/*
 * Shows one track's events as read-only list lines. The guard keeps the track open while the
 * window exists. Line i shows event i, and the line after the last event is the End of Track line.
 * A single CEventRowText formats every line, and each format call, including the priming in
 * BeginLineTexts, adds to the count of formatted lines. The only menu is the Option menu with the
 * window items, and Pause closes the window.
 */
#include "eventlist/CEventPreviewWnd.h"

#include "doc/CWindowContext.h"
#include "doc/CZAVDoc.h"
#include "model/CSong.h"
#include "model/CTrack.h"
#include "ui/CAccelTable.h"
#include "ui/CCommandRouter.h"
#include "ui/CommandIds.h"
#include "ui/QTr.h"

#include <QMenuBar>

#include <climits>

namespace {

// The cursor field is always the time field: 12 characters wide at column 0.
constexpr int kColumns = CEventRowText::kLayerSize;
constexpr int kTimeColumn = 0;
constexpr int kTimeWidth = 12;

} // namespace

CEventPreviewWnd::CEventPreviewWnd(CWindowContext& context, CTrack* track)
    : CListWnd(context, kTrackWindow, kColumns, track), m_guard(track),
      m_row(context.doc.GetSong(), track) {
    CCommandRouter& router = context.router;
    const CZAVDoc& doc = context.doc;
    QMenu* menu = menuBar()->addMenu(QStringLiteral("&Option"));
    router.WatchMenu(menu);
    AddWindowItems(menu);
    // The key table is static, so every preview window shares one.
    static const CAccelTable keys{{{Qt::Key_Pause, Qt::NoModifier, ID_WINDOW_CLOSE}}};
    keys.InstallShortcuts(this, router);

    const int index = doc.GetSong().GetTrackIndex(track);
    const QString number = index >= 0 ? QString::number(index) : QStringLiteral("??");
    Create(QTr("CEventPreviewWnd", "MTrk[%1]: 表示のみ").arg(number));
}

CEventPreviewWnd::~CEventPreviewWnd() = default;

const CCommandMap& CEventPreviewWnd::GetCommandMap() const {
    // Only the close command is handled here. The list window's map is passed along with it as the
    // base map.
    static const CCommandMap map{{{ID_WINDOW_CLOSE, &CEventPreviewWnd::OnWindowClose}},
                                 &CListWnd::GetCommandMap()};
    return map;
}

void CEventPreviewWnd::OnWindowClose() {
    close();
}

const CMidiEvent& CEventPreviewWnd::EventOf(int line) const {
    // One past the last event is the End of Track line.
    return m_guard->GetEvent(static_cast<std::size_t>(line));
}

int CEventPreviewWnd::GetLineCount() const {
    // A track that did not load shows no lines at all.
    if (!m_guard.IsLoaded())
        return 0;
    const std::size_t lines = m_guard->GetCount() + 1;
    // The count is events + 1 for the End of Track line, capped at INT_MAX for the int interface.
    return lines > static_cast<std::size_t>(INT_MAX) ? INT_MAX : static_cast<int>(lines);
}

int CEventPreviewWnd::GetLineGroup(int line) const {
    // A line's group is the measure of its event's time, looked up through the song's time
    // signature map.
    return GetSong().GetTimeSigMap().TickToMeasure(EventOf(line).time).measure;
}

std::string CEventPreviewWnd::GetHeaderText() const {
    return CEventRowText::HeaderText();
}

void CEventPreviewWnd::BeginLineTexts(int firstLine) {
    // The top line shows its whole time stamp; a line further down shows what
    // changed since the line above it.
    m_row.Reset();
    // Drawing that starts below the first visible line formats the line above first, so the next
    // line shows its difference from that line. That extra format is counted too.
    if (firstLine > GetFirstVisibleLine() && firstLine > 0) {
        m_row.Format(EventOf(firstLine - 1));
        ++m_formatted;
    }
}

bool CEventPreviewWnd::GetLineText(int line, std::string_view& main, std::string_view& grey) {
    // Lines outside 0..count-1 give no text.
    if (line < 0 || line >= GetLineCount())
        return false;
    m_row.Format(EventOf(line));
    ++m_formatted;
    main = m_row.GetMain();
    grey = m_row.GetGrey();
    return true;
}

void CEventPreviewWnd::OnCursorLineChanged() {
    // The empty accepted set leaves nothing that can be typed into the field.
    SetCursorField(kTimeColumn, kTimeWidth, {});
}
