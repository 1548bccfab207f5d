/*
 * Tests CToolSlots, which opens a tool dialog for a command on Toggle and closes it on the next
 * Toggle of the same command, keeping one slot per command. For two command numbers, the fixture
 * registers a factory that records the command and makes a Qt::Tool dialog parented to the owner's
 * window and deleted on close. The registrations are set through a static call, so the destructor
 * clears both to keep tests apart.
 */
#include "doc/CToolOwner.h"
#include "doc/CToolSlots.h"

#include <gtest/gtest.h>

#include <QDialog>

namespace {

constexpr int kVolume = 32813;
constexpr int kScale = 32814;

class Owner : public CToolOwner {
public:
    // The owner window sits at 200,100 with size 800x600, which fixes where the dialog is placed.
    Owner() { window.setGeometry(200, 100, 800, 600); }
    QWidget* GetToolOwnerWindow() override { return &window; }
    CEditRange GetEditRange() const override { return {}; }
    QWidget window;
};

class ToolSlotsTest : public ::testing::Test {
protected:
    ToolSlotsTest() {
        for (int command : {kVolume, kScale})
            CToolSlots::SetFactory(command, [this](CToolOwner& owner, int c) {
                made.push_back(c);
                auto* dlg = new QDialog(owner.GetToolOwnerWindow(), Qt::Tool);
                dlg->setAttribute(Qt::WA_DeleteOnClose);
                return dlg;
            });
    }
    ~ToolSlotsTest() override {
        CToolSlots::SetFactory(kVolume, {});
        CToolSlots::SetFactory(kScale, {});
    }
    std::vector<int> made;
};

TEST_F(ToolSlotsTest, TheCommandOpensItsDialogAndClosesItWhenGivenAgain) {
    Owner owner;
    CToolSlots tools(owner);
    QWidget* volume = tools.Toggle(kVolume);
    ASSERT_NE(volume, nullptr);
    EXPECT_TRUE(volume->isVisible());
    EXPECT_TRUE(tools.IsOpen(kVolume));
    EXPECT_FALSE(tools.IsOpen(kScale));
    // Each command has its own slot.
    QWidget* scale = tools.Toggle(kScale);
    ASSERT_NE(scale, nullptr);
    EXPECT_NE(scale, volume);
    // Toggling an open command closes its dialog and returns null, leaving the other slot open.
    EXPECT_EQ(tools.Toggle(kVolume), nullptr);
    EXPECT_FALSE(tools.IsOpen(kVolume));
    EXPECT_TRUE(tools.IsOpen(kScale));
    EXPECT_EQ(made, (std::vector<int>{kVolume, kScale}));
}

TEST_F(ToolSlotsTest, ADialogThatClosesItselfEmptiesItsSlot) {
    Owner owner;
    CToolSlots tools(owner);
    QWidget* volume = tools.Toggle(kVolume);
    ASSERT_NE(volume, nullptr);
    // Deleting the dialog empties its slot, so the next Toggle builds a new one.
    delete volume; // "閉じる" with WA_DeleteOnClose ends the same way
    EXPECT_FALSE(tools.IsOpen(kVolume));
    EXPECT_NE(tools.Toggle(kVolume), nullptr);
}

// Half of the right edge 1000 is 500 and half of the bottom 700 is 350.
TEST_F(ToolSlotsTest, TheDialogIsPlacedAtHalfTheOwnersRightAndBottom) {
    Owner owner;
    CToolSlots tools(owner);
    QWidget* volume = tools.Toggle(kVolume);
    ASSERT_NE(volume, nullptr);
    // The owner spans x 200..1000, y 100..700.
    EXPECT_EQ(volume->pos(), QPoint(500, 350));
}

TEST_F(ToolSlotsTest, DialogsCloseWithTheirOwnerAndUnregisteredCommandsOpenNothing) {
    Owner owner;
    QPointer<QWidget> volume;
    {
        CToolSlots tools(owner);
        volume = tools.Toggle(kVolume);
        // 32819 has no factory, so Toggle opens nothing.
        EXPECT_EQ(tools.Toggle(32819), nullptr);
        EXPECT_FALSE(tools.IsOpen(32819));
    }
    // QPointer turns null once the dialog is deleted, which happens when the slots object goes out
    // of scope.
    EXPECT_TRUE(volume.isNull());
}

} // namespace
