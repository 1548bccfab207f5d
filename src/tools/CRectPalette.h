#pragma once

#include "doc/CEditRangeSource.h"

#include <QDialog>

class CToolOwner;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
struct CWindowContext;

// Dialog 141 "ZAV:矩形編集": a rectangle of tracks x time in four fields and
// the clipboard operations on it (COPY, ERASE, CUT, MIX, PASTE, INS). The
// pasting buttons are enabled only while the clipboard holds the program's
// data. Placed over the owner's window, its bottom on the owner's bottom.
class CRectPalette : public QDialog, public CEditRangeSource {
    Q_OBJECT
public:
    CRectPalette(CToolOwner& owner, CWindowContext& context);

    bool GetPaletteRange(CEditRange& range) const override;
    void RefreshFromSelection(int track1, int track2, int32_t measure1, int32_t measure2) override;

    // Button actions (flags of CClipRange); false when nothing was done.
    bool Copy(int flags);
    bool Paste(int flags);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void UpdatePasteButtons();
    void Report(const QString& why);

    CToolOwner& m_owner;
    CWindowContext& m_context;
    QSpinBox* m_firstTrack;
    QSpinBox* m_lastTrack;
    QLineEdit* m_startTime;
    QLineEdit* m_endTime;
    QLabel* m_message;
    QPushButton* m_mix;
    QPushButton* m_paste;
    QPushButton* m_insert;
    bool m_placed = false;
};
