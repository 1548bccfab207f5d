#pragma once

#include "ui/CEnvironment.h"

#include <QDialog>

#include <array>
#include <cstdint>
#include <functional>

class QPushButton;

// "色設定": the display colours (the play modes' colours on the track sheet,
// the score view's play-position line, and the piano roll's notes, selected
// notes and lanes). Every choice is set in the
// environment, and so written to the profile, at once and shows at once;
// "ｷｬﾝｾﾙ" puts back the colours the dialog found when it opened. A preview
// shows a miniature track sheet and score with the current colours. Modal;
// UI thread only.
class CColorDlg : public QDialog {
public:
    // Pixels between the preview's sheet and its score.
    static constexpr int kScoreGap = 8;
    // Height of the preview's piano roll strip, under the sheet and score.
    static constexpr int kRollHeight = 44;

    // Asks the user for a colour, starting from `color`; true with the choice
    // in `color`, false for cancel. Tests put their own in place of the
    // desktop's colour dialog.
    using ColorChooser = std::function<bool(QWidget* parent, QColor& color)>;
    // Called after every change of a colour, so the windows show it at once.
    using Applied = std::function<void()>;

    CColorDlg(CEnvironment& env, QWidget* parent = nullptr, Applied applied = {});

    static void SetColorChooser(ColorChooser chooser);
    // Runs the colour button of a key, as a click on it does.
    void ChooseColor(CEnvironment::ColorKey key);
    QPushButton* GetColorButton(CEnvironment::ColorKey key) const {
        return m_buttons[static_cast<std::size_t>(key)];
    }
    QWidget* GetPreview() const;

    void reject() override;

private:
    class Preview;

    void Apply();

    CEnvironment& m_env;
    Applied m_applied;
    std::array<uint32_t, CEnvironment::kColorCount> m_original{};
    std::array<QPushButton*, CEnvironment::kColorCount> m_buttons{};
    Preview* m_preview;
};
