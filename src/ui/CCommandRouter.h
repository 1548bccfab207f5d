#pragma once

#include "ui/CCmdUI.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <vector>

class CCommandTarget;
class QAction;
class QLabel;
class QMenu;
class QWidget;

// Carries every command of the program from where it is given (menu item,
// toolbar button, context menu, key table, test) to the one class that
// handles it, and keeps the enabled and checked state of every menu item,
// toolbar button and status-bar pane up to date.
//
// A command is routed along the targets of the window it was given in: that
// window itself when it is a command target other than the main frame (a
// document child window), then the view, the document, the main frame and the
// application (the route function supplied by the application). The first
// target with a handler runs it. The state comes from the first target with
// an update handler; without one the command is enabled when some target
// handles it, and disabled when none does.
//
// UI thread only.
class CCommandRouter : public QObject {
    Q_OBJECT
public:
    using RouteFunction = std::function<std::vector<CCommandTarget*>(QWidget* window)>;

    explicit CCommandRouter(QObject* parent = nullptr);

    void SetRoute(RouteFunction route) { m_route = std::move(route); }
    // The targets a command given in `window` passes, in order. A null window
    // means the active window.
    std::vector<CCommandTarget*> GetRoute(QWidget* window = nullptr) const;

    // The state of `id` as the route of `window` sees it.
    CCmdUI Query(int id, QWidget* window = nullptr) const;
    bool IsEnabled(int id, QWidget* window = nullptr) const {
        return Query(id, window).IsEnabled();
    }

    // Runs the command now when it is enabled; false when it is disabled or
    // nobody handles it (CommandRefused then says why, if its update handler
    // knows). Refreshes the state of every command afterwards.
    bool Execute(int id, QWidget* window = nullptr);
    // Runs the command from the event loop: what UI elements use, so that a
    // handler may close the window whose menu or key gave the command. A
    // command posted while another one runs waits until that one is done.
    void Post(int id, QWidget* window = nullptr);

    // A menu item or toolbar button for `id` given in `window`: its text may
    // carry a shortcut text after a tab ("開く(&O)...\tCtrl+O"); its status
    // prompt and tooltip come from the command prompts. Owned by `parent`.
    QAction* CreateAction(int id, const QString& text, QWidget* window, QObject* parent);
    // A status-bar pane whose text is its update handler's, or `text` while
    // enabled and empty while disabled.
    void AddPane(int id, QLabel* pane, const QString& text);
    // Menus refresh their items just before they open.
    void WatchMenu(QMenu* menu);

    // Applies the current state to every registered action and pane.
    void UpdateAll();
    // UpdateAll from the event loop, once for any number of requests.
    void ScheduleUpdate();

    // The command id an action was created for; 0 for other actions.
    static int GetActionId(const QAction* action);

signals:
    // After a command ran (for status messages and tests).
    void CommandExecuted(int id);
    // A command was given while disabled (a key, or a menu item whose state
    // changed after it was chosen); `why` is empty when nobody said.
    void CommandRefused(int id, const QString& why);

private:
    struct ActionItem {
        QPointer<QAction> action;
        QPointer<QWidget> window;
    };
    struct PaneItem {
        int id;
        QPointer<QLabel> pane;
        QString text;
    };
    struct Posted {
        int id;
        QPointer<QWidget> window;
        bool hadWindow;
    };
    void Post(int id, QWidget* window, bool hadWindow);
    void ApplyToAction(QAction* action, const CCmdUI& ui) const;

    RouteFunction m_route;
    std::vector<ActionItem> m_actions;
    std::vector<PaneItem> m_panes;
    bool m_updateScheduled = false;
    int m_depth = 0; // commands running (nested through modal loops)
    std::vector<Posted> m_deferred;
};
