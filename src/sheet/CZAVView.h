#pragma once

#include "doc/CDocView.h"
#include "ui/CCommandTarget.h"

#include <QAbstractScrollArea>

struct CWindowContext;
class CZAVDoc;

// The document's only view, the client of the main frame: the track sheet.
// It receives the editing and playing commands of the main window first.
// Repaint requests reach it through the document's UpdateAllViews hints.
class CZAVView : public QAbstractScrollArea, public CCommandTarget, public CDocView {
    Q_OBJECT
public:
    explicit CZAVView(CWindowContext& context, QWidget* parent = nullptr);
    ~CZAVView() override;

    CZAVDoc& GetDocument() const { return m_doc; }

    // A document change: 0x8000 | track repaints that track's cells, anything
    // else recomputes and repaints everything.
    void OnUpdate(CDocView* sender, int hint) override;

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

    CWindowContext& m_context;
    CZAVDoc& m_doc;
    bool m_overwrite = true;
};
