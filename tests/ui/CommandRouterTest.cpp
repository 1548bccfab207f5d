/*
 * Checks how CCommandRouter dispatches numeric command ids over a route of CCommandTarget objects,
 * each with a static map of run and update handlers. The route here is a Derived target, whose map
 * chains to First's, followed by Second; a command runs on the first target that handles it, the
 * first update handler decides its state, and an id nobody handles is disabled. Actions and posted
 * commands run later from the event loop, are dropped when their window is gone, and wait while
 * another command is still running.
 */
#include "ui/CCommandRouter.h"
#include "ui/CCommandTarget.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QWidget>

#include <string>
#include <vector>

namespace {

// Every handler appends here, so tests see which handler ran and in what order; each test clears
// it first.
std::vector<std::string> g_log;

class First : public CCommandTarget {
public:
    void On1() { g_log.push_back("first:1"); }
    void OnRange(int id) { g_log.push_back("first:" + std::to_string(id)); }
    void OnUpdateDisable(CCmdUI& ui) { ui.Enable(false); }

protected:
    // An entry is an id with a run handler, an id with only an update handler, or an id range
    // whose handler receives the id.
    const CCommandMap& GetCommandMap() const override {
        static const CCommandMap map{{
            {1, &First::On1},
            {2, nullptr, &First::OnUpdateDisable},
            {10, 12, &First::OnRange},
        }};
        return map;
    }
};

class Second : public CCommandTarget {
public:
    void On1() { g_log.push_back("second:1"); }
    void On2() { g_log.push_back("second:2"); }
    void On3() { g_log.push_back("second:3"); }
    void OnUpdate3(CCmdUI& ui) { ui.SetCheck(true); }
    void OnUpdate4(CCmdUI& ui) { ui.SetText(QStringLiteral("pane")); }

protected:
    const CCommandMap& GetCommandMap() const override {
        static const CCommandMap map{{
            {1, &Second::On1},
            {2, &Second::On2},
            {3, &Second::On3, &Second::OnUpdate3},
            {4, nullptr, &Second::OnUpdate4},
        }};
        return map;
    }
};

class Derived : public First {
public:
    void On5() { g_log.push_back("derived:5"); }

protected:
    const CCommandMap& GetCommandMap() const override {
        // The second argument chains Derived's map to First's, so a Derived target also answers 1,
        // 2 and 10 to 12.
        static const CCommandMap map({{5, &Derived::On5}}, &First::GetCommandMap());
        return map;
    }
};

class CommandRouterTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_log.clear();
        // The route ignores the window and yields the Derived target ahead of Second, so First's
        // entries win where both define an id.
        m_router.SetRoute([this](QWidget*) {
            return std::vector<CCommandTarget*>{&m_derived, &m_second};
        });
    }
    Derived m_derived;
    Second m_second;
    CCommandRouter m_router;
};

// Id 1 runs on Derived through First's map, 5 exists only in Derived, and 3 only in Second.
TEST_F(CommandRouterTest, TheFirstTargetWithAHandlerRunsIt) {
    EXPECT_TRUE(m_router.Execute(1));
    EXPECT_TRUE(m_router.Execute(5));
    EXPECT_TRUE(m_router.Execute(3));
    EXPECT_EQ(g_log, (std::vector<std::string>{"first:1", "derived:5", "second:3"}));
}

TEST_F(CommandRouterTest, RangeHandlersAreGivenTheId) {
    EXPECT_TRUE(m_router.Execute(11));
    EXPECT_EQ(g_log, (std::vector<std::string>{"first:11"}));
}

// First's update handler disables 2, so Second's On2 never runs even though Second would handle
// it.
TEST_F(CommandRouterTest, TheFirstUpdateHandlerDecidesAndADisabledCommandDoesNotRun) {
    EXPECT_FALSE(m_router.Query(2).IsEnabled());
    EXPECT_FALSE(m_router.Execute(2));
    EXPECT_TRUE(g_log.empty());

    // Second's update for 3 sets a check, present and true; id 4 has no run handler, yet its
    // update still sets text.
    const CCmdUI three = m_router.Query(3);
    EXPECT_TRUE(three.IsEnabled());
    ASSERT_TRUE(three.GetCheck());
    EXPECT_TRUE(*three.GetCheck());
    EXPECT_EQ(m_router.Query(4).GetText().value_or(QString()), QStringLiteral("pane"));
}

TEST_F(CommandRouterTest, ACommandNobodyHandlesIsDisabled) {
    EXPECT_TRUE(m_router.Query(1).IsEnabled());
    EXPECT_FALSE(m_router.Query(99).IsEnabled());
    EXPECT_FALSE(m_router.Execute(99));
}

TEST_F(CommandRouterTest, ActionsFollowTheStateAndPostTheirCommand) {
    QWidget owner;
    QAction* unhandled = m_router.CreateAction(99, QStringLiteral("x"), &owner, &owner);
    QAction* checked = m_router.CreateAction(3, QStringLiteral("y\tCtrl+Y"), &owner, &owner);
    // UpdateAll applies each action's queried state, so the unhandled 99 is disabled and 3 is
    // enabled and checked.
    m_router.UpdateAll();
    EXPECT_FALSE(unhandled->isEnabled());
    EXPECT_TRUE(checked->isEnabled());
    EXPECT_TRUE(checked->isChecked());
    EXPECT_EQ(CCommandRouter::GetActionId(checked), 3);

    checked->trigger();
    EXPECT_TRUE(g_log.empty()); // posted, not run inside the menu's handler
    QApplication::processEvents();
    EXPECT_EQ(g_log, (std::vector<std::string>{"second:3"}));
}

TEST_F(CommandRouterTest, APostedCommandOfAClosedWindowIsDropped) {
    auto* window = new QWidget;
    // The command is queued for window; deleting the window before the event loop runs means it is
    // never executed.
    m_router.Post(1, window);
    delete window;
    QApplication::processEvents();
    EXPECT_TRUE(g_log.empty());
}

} // namespace

namespace {

class Busy : public CCommandTarget {
public:
    CCommandRouter* router = nullptr;
    // Posts another command and then runs a nested event loop before finishing.
    void OnBusy() {
        g_log.push_back("busy:start");
        router->Post(1);
        QApplication::processEvents(); // as a progress box would
        g_log.push_back("busy:end");
    }
    void On1() { g_log.push_back("1"); }

protected:
    const CCommandMap& GetCommandMap() const override {
        static const CCommandMap map{{{1, &Busy::On1}, {2, &Busy::OnBusy}}};
        return map;
    }
};

// The post made inside OnBusy's own processEvents is not run there: 1 appears only after busy:end,
// once OnBusy has returned and the outer loop runs again.
TEST(CommandRouterNestingTest, ACommandPostedWhileAnotherRunsWaitsForIt) {
    g_log.clear();
    Busy busy;
    CCommandRouter router;
    busy.router = &router;
    router.SetRoute([&busy](QWidget*) { return std::vector<CCommandTarget*>{&busy}; });
    router.Post(2);
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_EQ(g_log, (std::vector<std::string>{"busy:start", "busy:end", "1"}));
}

} // namespace
