#pragma once

#include <QString>

#include <optional>

// What an update handler says about one command: enabled (and, when not, why
// not), checked, and for status-bar panes and the recent-file entries the
// text (and whether the item shows at all). The router applies it to every
// menu item, toolbar button and pane of the command.
class CCmdUI {
public:
    explicit CCmdUI(int id) : m_id(id) {}

    int GetId() const { return m_id; }

    void Enable(bool on = true) { m_enabled = on; }
    // Disabled, and the reason that a key giving the command anyway is told.
    void Disable(const QString& why) {
        m_enabled = false;
        m_whyDisabled = why;
    }
    void SetCheck(bool on = true) { m_checked = on; }
    void SetText(const QString& text) { m_text = text; }
    void SetVisible(bool on) { m_visible = on; }

    bool IsEnabled() const { return m_enabled; }
    // Empty when no reason was given or the command is enabled.
    QString GetWhyDisabled() const { return m_enabled ? QString() : m_whyDisabled; }
    // Nothing when no handler spoke of a check mark (the item is not checkable).
    const std::optional<bool>& GetCheck() const { return m_checked; }
    const std::optional<QString>& GetText() const { return m_text; }
    const std::optional<bool>& GetVisible() const { return m_visible; }

private:
    int m_id;
    bool m_enabled = true;
    QString m_whyDisabled;
    std::optional<bool> m_checked;
    std::optional<QString> m_text;
    std::optional<bool> m_visible;
};
