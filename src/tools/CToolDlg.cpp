/*
 * Frame shared by the tool dialogs. The constructor makes a tool window over the owner's window
 * that deletes itself when closed, and AddButtons adds the run and close buttons. Execute asks the
 * subclass's MakeEdit for a per-track edit maker, applies it through the document as one action
 * when the range meets the song's tracks, and then reports either the message in `why` as a
 * warning or, when nothing changed, a status line.
 */
#include "tools/CToolDlg.h"

#include "doc/CDocHost.h"
#include "doc/CToolOwner.h"
#include "doc/CWindowContext.h"
#include "doc/CZAVDoc.h"
#include "model/CSong.h"
#include "ui/CAsker.h"
#include "ui/QTr.h"

#include <QBoxLayout>
#include <QDialogButtonBox>
#include <QPushButton>

CToolDlg::CToolDlg(CToolOwner& owner, CWindowContext& context, const QString& caption)
    : QDialog(owner.GetToolOwnerWindow(), Qt::Tool), m_owner(owner), m_context(context) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(caption);
}

void CToolDlg::AddButtons(QBoxLayout* layout, const QString& runText) {
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* run = buttons->addButton(runText, QDialogButtonBox::AcceptRole);
    run->setObjectName(QStringLiteral("run"));
    run->setDefault(true);
    QPushButton* close =
        buttons->addButton(QTr("CToolDlg", "閉じる"), QDialogButtonBox::RejectRole);
    close->setObjectName(QStringLiteral("close"));
    connect(run, &QPushButton::clicked, this, &CToolDlg::Execute);
    connect(close, &QPushButton::clicked, this, &CToolDlg::close);
    layout->addWidget(buttons);
    // Fixed size: the dialog follows its layout's size hint, so it shrinks and grows as a tool
    // hides or shows rows.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

bool CToolDlg::Execute() {
    // Passed by reference to MakeEdit, which may replace the range.
    CEditRange range = m_owner.GetEditRange();
    QString why;
    const CZAVDoc::TrackEditMaker make = MakeEdit(range, why);
    bool changed = false;
    const int trackCount = static_cast<int>(m_context.doc.GetSong().GetTrackCount());
    // The range must overlap the song's tracks: with 4 tracks, a range of tracks 5..7 fails
    // because 5 is not below 4.
    const bool hasTracks =
        range.HasTracks() && range.firstTrack < trackCount && range.lastTrack >= 0;
    if (make && hasTracks)
        changed = m_context.doc.ApplyTrackEdits(range, make, why,
                                                windowTitle().remove(QStringLiteral("ZAV:")));
    // `why` may come from MakeEdit or from ApplyTrackEdits; a message replaces the status line.
    if (!why.isEmpty()) {
        m_context.asker.MessageBox(this, why, windowTitle(), QMessageBox::Ok, QMessageBox::Warning);
        return changed;
    }
    // A run that changes nothing says so, or the button seems dead.
    if (make && !changed)
        m_context.doc.GetHost().ShowStatusMessage(
            (hasTracks ? QTr("CToolDlg", "%1: 範囲の中で変わるイベントはありませんでした")
                       : QTr("CToolDlg", "%1: 範囲に曲のトラックがないため、実行できません"))
                .arg(windowTitle().remove(QStringLiteral("ZAV:"))));
    return changed;
}
