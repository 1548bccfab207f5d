#pragma once

#include "edit/TimeSigEdit.h"
#include "listwnd/CListWnd.h"

#include <string>
#include <string_view>

class CTimeSigMap;

// "拍子設定": the song's time signatures, one line per entry, edited in three
// fields (measure, numerator, denominator) by typing, stepping, inserting and
// deleting. Every change is made on a copy of the song's map by the rules of
// TimeSigEdit and handed to the document, which stores it, marks the song
// modified and tells the sheet and the other windows. Window kind 0; the
// document keeps at most one. UI thread only.
class CTimeSigWnd : public CListWnd {
    Q_OBJECT
public:
    explicit CTimeSigWnd(CWindowContext& context);
    ~CTimeSigWnd() override;

    // Bit value 2 (the song changed): the lines again.
    bool OnSettingsChanged(int flags) override;
    bool SetCursorColumn(int column) override;
    int GetLineCount() const override;
    int GetLineGroup(int line) const override;
    std::string GetHeaderText() const override;
    bool GetLineText(int line, std::string_view& main, std::string_view& grey) override;
    bool ExecuteKeyFunction(int code, int argument) override;
    void CommitInput() override;

    TimeSigEdit::Field GetField() const { return m_field; }

protected:
    const CCommandMap& GetCommandMap() const override;

private:
    void OnWindowClose();
    void SetField(TimeSigEdit::Field field);
    void MoveTo(TimeSigEdit::Cursor cursor);
    // Hands an edited copy of the map to the document; the cursor then goes
    // to `line`.
    void Submit(const CTimeSigMap& edited, int line);
    void Step(int delta);

    TimeSigEdit::Field m_field = TimeSigEdit::kMeasure;
    std::string m_main;
    std::string m_grey;
};
