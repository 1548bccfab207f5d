/*
 * Delivers commands along a route of command targets that the application supplies, and keeps the
 * registered actions and status-bar panes in step with each command's state. Query asks the route
 * for a state. Execute refuses a disabled command, runs the first handler on the route and then
 * refreshes everything through UpdateAll. Post hands execution to the event loop and holds back
 * commands that arrive while a handler is still running. m_depth, m_deferred and m_updateScheduled
 * are shared by these paths.
 */
#include "ui/CCommandRouter.h"

#include "ui/CCommandTarget.h"
#include "ui/CommandPrompts.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QTimer>

#include <algorithm>

namespace {
// The name of the dynamic property that ties an action to its command id.
const char* const kIdProperty = "zavCommandId";
}

CCommandRouter::CCommandRouter(QObject* parent) : QObject(parent) {}

std::vector<CCommandTarget*> CCommandRouter::GetRoute(QWidget* window) const {
    if (!window)
        window = QApplication::activeWindow();
    // Without a route function every command is disabled, because Query then finds no target.
    return m_route ? m_route(window) : std::vector<CCommandTarget*>{};
}

CCmdUI CCommandRouter::Query(int id, QWidget* window) const {
    CCmdUI ui(id);
    const std::vector<CCommandTarget*> route = GetRoute(window);
    // The first target with an update handler decides. If the route is view, document, frame and
    // the document has an update handler, the frame's handler is never asked.
    for (CCommandTarget* target : route)
        if (target->OnUpdateCmdUI(ui))
            return ui;
    // The fallback state has no reason text, so a refusal on this path reports an empty `why`.
    ui.Enable(std::any_of(route.begin(), route.end(),
                          [id](const CCommandTarget* t) { return t->HasHandler(id); }));
    return ui;
}

bool CCommandRouter::Execute(int id, QWidget* window) {
    // Runs the update handlers again at execution time, because the state may have changed since
    // the menu or button was last refreshed.
    if (const CCmdUI ui = Query(id, window); !ui.IsEnabled()) {
        emit CommandRefused(id, ui.GetWhyDisabled());
        return false;
    }
    bool handled = false;
    // Counts nested executions so that a Post arriving through a modal loop inside the handler is
    // held back rather than run re-entrantly.
    ++m_depth;
    for (CCommandTarget* target : GetRoute(window)) {
        if (target->OnCmdMsg(id)) {
            handled = true;
            break;
        }
    }
    --m_depth;
    // Runs whether or not anything handled the command, because a handler may have changed the
    // state of other commands.
    UpdateAll();
    if (handled)
        emit CommandExecuted(id);
    if (m_depth == 0 && !m_deferred.empty()) {
        // Commands given while a handler was busy (a progress box lets the
        // event loop run) come now, one after the other.
        std::vector<Posted> deferred;
        // Swapping first means a Post made while the list is replayed lands in a fresh m_deferred
        // instead of the vector being walked.
        deferred.swap(m_deferred);
        for (const Posted& p : deferred)
            Post(p.id, p.hadWindow ? p.window.data() : nullptr, p.hadWindow);
    }
    return handled;
}

void CCommandRouter::Post(int id, QWidget* window) {
    // A null window here means the active window at execution time, so it is not treated as a
    // closed window.
    Post(id, window, window != nullptr);
}

void CCommandRouter::Post(int id, QWidget* window, bool hadWindow) {
    // A window that closed in the meantime takes its commands with it.
    if (hadWindow && !window)
        return;
    // The QPointer turns null if the window is destroyed before the queued call runs.
    QPointer<QWidget> origin(window);
    QMetaObject::invokeMethod(
        this,
        [this, id, origin, hadWindow] {
            // Checked again because the window may close between posting and running.
            if (hadWindow && !origin)
                return;
            // A command arriving while another still runs waits, and Execute replays it once the
            // depth is back at zero.
            if (m_depth > 0) {
                m_deferred.push_back({id, origin, hadWindow});
                return;
            }
            Execute(id, origin);
        },
        Qt::QueuedConnection);
}

QAction* CCommandRouter::CreateAction(int id, const QString& text, QWidget* window,
                                      QObject* parent) {
    auto* action = new QAction(text, parent);
    action->setProperty(kIdProperty, id);
    const CommandPrompt prompt = GetCommandPrompt(id);
    action->setStatusTip(prompt.status);
    // Without a prompt tooltip, the menu text becomes the tooltip: "開く(&O)...\tCtrl+O" loses the
    // '&' and everything from the tab on, giving "開く(O)...".
    if (!prompt.tooltip.isEmpty())
        action->setToolTip(prompt.tooltip);
    else
        action->setToolTip(QString(text).remove(QLatin1Char('&')).section(QLatin1Char('\t'), 0, 0));
    QPointer<QWidget> origin(window);
    connect(action, &QAction::triggered, this, [this, id, origin] { Post(id, origin); });
    // Registered so that UpdateAll keeps its enabled, checked and text state current.
    m_actions.push_back({action, window});
    return action;
}

void CCommandRouter::AddPane(int id, QLabel* pane, const QString& text) {
    m_panes.push_back({id, pane, text});
}

void CCommandRouter::WatchMenu(QMenu* menu) {
    // The refresh runs just before the menu opens, so its items show the current state.
    connect(menu, &QMenu::aboutToShow, this, &CCommandRouter::UpdateAll);
}

int CCommandRouter::GetActionId(const QAction* action) {
    // An action without the property gives an invalid QVariant, which converts to 0.
    return action ? action->property(kIdProperty).toInt() : 0;
}

void CCommandRouter::ApplyToAction(QAction* action, const CCmdUI& ui) const {
    action->setEnabled(ui.IsEnabled());
    // A check state only ever makes the action checkable; an action is never made uncheckable
    // here. The text and visibility likewise change only when an update handler set them.
    if (ui.GetCheck()) {
        action->setCheckable(true);
        action->setChecked(*ui.GetCheck());
    }
    if (ui.GetText())
        action->setText(*ui.GetText());
    if (ui.GetVisible())
        action->setVisible(*ui.GetVisible());
}

void CCommandRouter::UpdateAll() {
    // The flag is cleared first, so a ScheduleUpdate made during this pass schedules a new one.
    m_updateScheduled = false;
    // Drops entries whose action or pane has been destroyed, so the lists do not keep growing.
    std::erase_if(m_actions, [](const ActionItem& a) { return a.action.isNull(); });
    std::erase_if(m_panes, [](const PaneItem& p) { return p.pane.isNull(); });
    // Copies: an update handler must not change the lists, but be safe.
    const auto actions = m_actions;
    for (const ActionItem& item : actions)
        if (item.action)
            ApplyToAction(item.action, Query(GetActionId(item.action), item.window));
    const auto panes = m_panes;
    for (const PaneItem& item : panes) {
        if (!item.pane)
            continue;
        const CCmdUI ui = Query(item.id, item.pane->window());
        // While enabled, the pane shows the handler's text, or its fixed text when the handler set
        // none; while disabled it is empty.
        const QString text = ui.IsEnabled() ? ui.GetText().value_or(item.text) : QString();
        // Sets the text only when it differs, so an unchanged pane is not touched.
        if (item.pane->text() != text)
            item.pane->setText(text);
    }
}

void CCommandRouter::ScheduleUpdate() {
    if (m_updateScheduled)
        return;
    m_updateScheduled = true;
    // Many requests within one event-loop pass collapse into a single UpdateAll on the next pass.
    QTimer::singleShot(0, this, &CCommandRouter::UpdateAll);
}
