#pragma once

#include "doc/CZAVDoc.h"
#include "ui/QTr.h"

#include <QDialog>
#include <QString>

class CToolOwner;
class QBoxLayout;
struct CWindowContext;

// The frame of every modeless tool dialog: a tool window over the owner's
// window, "実行" (or "追加") and "閉じる". "実行" asks the owner for the edit
// range, lets the tool make one edit per track and applies them through the
// document as one action; the dialog stays open. "閉じる" deletes it (which
// empties its slot).
class CToolDlg : public QDialog {
    Q_OBJECT
public:
    CToolDlg(CToolOwner& owner, CWindowContext& context, const QString& caption);

    // The "実行" action; returns whether the song changed.
    bool Execute();

protected:
    // The tool's edit of one track for the range (which a tool with its own
    // track and times replaces), or an empty function with `why` set (a
    // message) or empty (nothing to do).
    virtual CZAVDoc::TrackEditMaker MakeEdit(CEditRange& range, QString& why) = 0;
    // Adds the two buttons at the end of `layout`.
    void AddButtons(QBoxLayout* layout, const QString& runText = QTr("CToolDlg", "実行"));

    CToolOwner& m_owner;
    CWindowContext& m_context;
};
