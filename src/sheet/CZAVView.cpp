#include "sheet/CZAVView.h"

#include "doc/CChildWindow.h"
#include "doc/CWindowContext.h"
#include "doc/CZAVDoc.h"
#include "ui/CAccelTable.h"
#include "ui/CCommandRouter.h"
#include "ui/CommandIds.h"
#include "ui/SysColors.h"

#include <QKeyEvent>
#include <QPainter>

namespace {

// Keys of the sheet; each posts its command to the main window.
const CAccelTable& KeyTable() {
    static const CAccelTable table{{
        {Qt::Key_C, Qt::ControlModifier, ID_EDIT_COPY},
        {Qt::Key_M, Qt::ControlModifier, ID_EDIT_MIX},
        {Qt::Key_N, Qt::ControlModifier, ID_FILE_NEW},
        {Qt::Key_O, Qt::ControlModifier, ID_FILE_OPEN},
        {Qt::Key_S, Qt::ControlModifier, ID_FILE_SAVE},
        {Qt::Key_V, Qt::ControlModifier, ID_EDIT_PASTE},
        {Qt::Key_Backspace, Qt::AltModifier, ID_EDIT_UNDO},
        {Qt::Key_Delete, Qt::NoModifier, ID_EDIT_DELETE},
        {Qt::Key_Delete, Qt::ShiftModifier, ID_EDIT_CUT},
        {Qt::Key_Insert, Qt::ControlModifier, ID_EDIT_COPY},
        {Qt::Key_Insert, Qt::ShiftModifier, ID_EDIT_PASTE},
        {Qt::Key_X, Qt::ControlModifier, ID_EDIT_CUT},
        {Qt::Key_Z, Qt::ControlModifier, ID_EDIT_UNDO},
        {Qt::Key_Home, Qt::NoModifier, ID_NEXT_WINDOW},
        {Qt::Key_End, Qt::NoModifier, ID_PREV_WINDOW},
    }};
    return table;
}

} // namespace

CZAVView::CZAVView(CWindowContext& context, QWidget* parent)
    : QAbstractScrollArea(parent), m_context(context), m_doc(context.doc) {
    setObjectName(QStringLiteral("ZAVView"));
    setFocusPolicy(Qt::StrongFocus);
    m_doc.AddView(this);
}

CZAVView::~CZAVView() {
    m_doc.RemoveView(this);
}

const CCommandMap& CZAVView::GetCommandMap() const {
    static const CCommandMap map{{
        {ID_NEXT_WINDOW, &CZAVView::OnNextWindow},
        {ID_PREV_WINDOW, &CZAVView::OnPrevWindow},
        {ID_INDICATOR_OVR, nullptr, &CZAVView::OnUpdateIndicatorOvr},
    }};
    return map;
}

void CZAVView::OnUpdate(CDocView*, int) {
    viewport()->update();
}

void CZAVView::paintEvent(QPaintEvent*) {
    QPainter p(viewport());
    p.fillRect(viewport()->rect(), GetSysColor(SysColor::Window));
}

void CZAVView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Insert &&
        (event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) == 0) {
        m_overwrite = !m_overwrite;
        m_context.router.UpdateAll();
        return;
    }
    if (KeyTable().Dispatch(event, m_context.router, window()))
        return;
    QAbstractScrollArea::keyPressEvent(event);
}

void CZAVView::OnNextWindow() {
    const auto& windows = m_doc.GetWindows();
    if (!windows.empty())
        windows.front()->Activate();
}

void CZAVView::OnPrevWindow() {
    const auto& windows = m_doc.GetWindows();
    if (!windows.empty())
        windows.back()->Activate();
}

void CZAVView::OnUpdateIndicatorOvr(CCmdUI& ui) {
    ui.SetText(m_overwrite ? QStringLiteral("上書") : QStringLiteral("挿入"));
}
