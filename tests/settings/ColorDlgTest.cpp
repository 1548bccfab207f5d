/*
 * Tests the colour settings dialog against a profile in a temporary directory, with the system
 * colour picker replaced by a fixture lambda that counts each request and returns m_choice or,
 * when it is empty, reports a cancel. Each test builds a CColorDlg over the fixture's environment,
 * picks colours through its buttons or ChooseColor, and then checks three places: the environment,
 * the profile as a fresh reader sees it on disk, and pixels grabbed from the preview. The tests
 * show that a choice is written to the profile at once, that accept keeps it, and that reject puts
 * the profile and environment back.
 */
#include "layout/ScoreLayout.h"
#include "settings/CColorDlg.h"

#include "util/CIniProfile.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

namespace {

class ColorDlgTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        m_profile.Attach(std::filesystem::path(m_dir.filePath("zav.ini").toStdString()));
        // A non-default PlaySolo colour is written before Load, so the cancel test can show that
        // reject restores this stored value rather than the built-in default.
        m_profile.WriteString("Color", "PlaySolo", "00ff00");
        m_env.SetProfile(&m_profile);
        m_env.Load();
        // Returning false stands for the user cancelling the picker; the chosen colour is written
        // through the reference only when m_choice holds one.
        CColorDlg::SetColorChooser([this](QWidget*, QColor& color) {
            ++m_asked;
            if (!m_choice)
                return false;
            color = *m_choice;
            return true;
        });
    }
    // The chooser lambda captures this, so it is cleared before the fixture is destroyed.
    void TearDown() override { CColorDlg::SetColorChooser({}); }

    // The profile as a new run would read it.
    std::string Stored(const char* key) const {
        // A new CIniProfile reads the file itself, so only what the dialog actually wrote to disk
        // is seen.
        CIniProfile fresh(m_profile.GetFile());
        return fresh.GetString("Color", key, "");
    }

    QTemporaryDir m_dir;
    CIniProfile m_profile;
    CEnvironment m_env;
    std::optional<QColor> m_choice;
    int m_asked = 0;
    int m_applied = 0;
};

TEST_F(ColorDlgTest, ChoiceIsStoredAtOnceAndCancelRestoresTheProfile) {
    // The callback runs once for each applied choice and again on reject, which is why m_applied
    // goes from 1 to 2.
    CColorDlg dlg(m_env, nullptr, [this] { ++m_applied; });
    m_choice = QColor(0x12, 0x34, 0x56);
    QTest::mouseClick(dlg.GetColorButton(CEnvironment::kPlaySolo), Qt::LeftButton);
    EXPECT_EQ(m_asked, 1);
    EXPECT_EQ(Stored("PlaySolo"), "563412"); // 0x00BBGGRR
    EXPECT_EQ(m_env.GetColor(CEnvironment::kPlaySolo), *m_choice);
    EXPECT_EQ(m_applied, 1);

    // Reject writes the starting value back to both the profile and the environment.
    dlg.reject();
    EXPECT_EQ(Stored("PlaySolo"), "00ff00");
    EXPECT_EQ(m_env.GetColorRef(CEnvironment::kPlaySolo), 0x00ff00u);
    EXPECT_EQ(m_applied, 2);
}

TEST_F(ColorDlgTest, OkKeepsTheChoiceAndAChooserCancelChangesNothing) {
    CColorDlg dlg(m_env);
    // With no choice the picker reports a cancel, so the colour must stay at its default even
    // though the picker was asked.
    m_choice.reset();
    dlg.ChooseColor(CEnvironment::kPlayMute);
    EXPECT_EQ(m_asked, 1);
    EXPECT_EQ(m_env.GetColorRef(CEnvironment::kPlayMute),
              CEnvironment::GetDefaultColor(CEnvironment::kPlayMute));
    m_choice = QColor(Qt::blue);
    dlg.ChooseColor(CEnvironment::kPlayMute);
    dlg.accept();
    // Blue is stored as "ff0000" because the text holds blue, green and red in that order.
    EXPECT_EQ(Stored("PlayMute"), "ff0000");
}

TEST_F(ColorDlgTest, TimeBarChoiceRepaintsThePreviewLine) {
    CColorDlg dlg(m_env);
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    // The point is rebuilt from the preview's own layout: the sheet part's width, the gap, the
    // 2-pixel frame and the score's left offset for the first tick.
    QWidget* preview = dlg.GetPreview();
    // The score part follows the sheet part, 2 pixels inside its frame; the
    // line is where the score view draws it at the first tick.
    const int sheetWidth = std::min(preview->width() / 2 - 1, 12 * m_env.GetCharWidth() + 16 + 2);
    const QPoint line(sheetWidth + CColorDlg::kScoreGap + 2 + ScoreLayout::kPositionLeft,
                      preview->height() / 2 - 44);
    auto pixel = [&] { return QColor(preview->grab().toImage().pixel(line)); };
    EXPECT_EQ(pixel(), m_env.GetColor(CEnvironment::kTimeBar));
    m_choice = QColor(0, 200, 0);
    QTest::mouseClick(dlg.GetColorButton(CEnvironment::kTimeBar), Qt::LeftButton);
    EXPECT_EQ(pixel(), *m_choice);
    dlg.reject();
}

TEST_F(ColorDlgTest, PianoRollRolesAreChosenStoredAndPutBackOnCancel) {
    CColorDlg dlg(m_env);
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    struct Role {
        CEnvironment::ColorKey key;
        const char* name;
    } roles[] = {{CEnvironment::kRollNote, "RollNote"},
                 {CEnvironment::kRollSelected, "RollSelected"},
                 {CEnvironment::kRollLane, "RollLane"}};
    // One colour serves all three roles: 10, 20, 30 is stored as "1e140a", that is 30, 20, 10 in
    // hex.
    m_choice = QColor(10, 20, 30);
    for (const Role& r : roles) {
        QTest::mouseClick(dlg.GetColorButton(r.key), Qt::LeftButton);
        EXPECT_EQ(m_env.GetColor(r.key), *m_choice) << r.name;
        EXPECT_EQ(Stored(r.name), "1e140a") << r.name;
    }
    // The preview's roll strip shows the selected-note colour.
    const QImage image = dlg.GetPreview()->grab().toImage();
    bool seen = false;
    // Only the bottom kRollHeight rows are scanned, which is where the roll strip sits.
    for (int y = image.height() - CColorDlg::kRollHeight; y < image.height() && !seen; ++y)
        for (int x = 0; x < image.width() && !seen; ++x)
            seen = QColor(image.pixel(x, y)) == *m_choice;
    EXPECT_TRUE(seen);
    dlg.reject();
    // After reject every roll role is back at its default, because none of them was set in the
    // profile before the test.
    for (const Role& r : roles)
        EXPECT_EQ(m_env.GetColorRef(r.key), CEnvironment::GetDefaultColor(r.key)) << r.name;
}

} // namespace
