#pragma once

#include "listwnd/CListWnd.h"
#include "model/CTrackGuard.h"
#include "text/CEventRowText.h"

// A read-only list window over one track's events, one line per event as the
// event list shows it, the End of Track line last. It stands in for the
// editing event list window where a list of real rows is wanted without
// editing: `zav --debug-event-list N` and the list window benchmark. The
// track is held open for the window's life.
class CEventPreviewWnd : public CListWnd {
    Q_OBJECT
public:
    CEventPreviewWnd(CWindowContext& context, CTrack* track);
    ~CEventPreviewWnd() override;

    int GetLineCount() const override;
    int GetLineGroup(int line) const override;
    std::string GetHeaderText() const override;
    bool GetLineText(int line, std::string_view& main, std::string_view& grey) override;
    void BeginLineTexts(int firstLine) override;
    void OnCursorLineChanged() override;

    // Lines formatted since the window was made (for the benchmark).
    long long GetFormattedLines() const { return m_formatted; }

protected:
    const CCommandMap& GetCommandMap() const override;

private:
    const CMidiEvent& EventOf(int line) const;
    void OnWindowClose();

    CTrackGuard m_guard;
    CEventRowText m_row;
    long long m_formatted = 0;
};
