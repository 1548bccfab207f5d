#pragma once

#include "ui/CCommandTarget.h"

#include <QAbstractScrollArea>

class CZAVDoc;

// The document's only view, the client of the main frame: the track sheet.
// It receives the editing and playing commands of the main window first.
// Repaint requests reach it through the document's UpdateAllViews hints.
class CZAVView : public QAbstractScrollArea, public CCommandTarget {
    Q_OBJECT
public:
    explicit CZAVView(CZAVDoc& doc, QWidget* parent = nullptr);
    ~CZAVView() override;

    CZAVDoc& GetDocument() const { return m_doc; }

    // A document change: 0x8000 | track repaints that track's cells, anything
    // else recomputes and repaints everything.
    virtual void OnUpdate(CZAVView* sender, int hint);

    // On: overwrite, off: insert (cut, delete and paste variants, status pane).
    bool IsOverwriteMode() const { return m_overwrite; }
    void SetOverwriteMode(bool on) { m_overwrite = on; }

protected:
    const CCommandMap& GetCommandMap() const override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void OnNextWindow();
    void OnPrevWindow();
    void OnUpdateIndicatorOvr(CCmdUI& ui);

    CZAVDoc& m_doc;
    bool m_overwrite = true;
};
