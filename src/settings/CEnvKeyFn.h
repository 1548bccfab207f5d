#pragma once

#include <QWidget>

class CEnvDlg;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTreeWidget;

// Page "Fn KEY" of the key customisation: the step time and duration (ticks,
// 0-9999) that each function key gives to step entry, and how many function
// keys the page lists (1-24).
class CEnvKeyFn : public QWidget {
    Q_OBJECT
public:
    explicit CEnvKeyFn(CEnvDlg& sheet);

    int GetSelectedRow() const;
    void SelectRow(int row);
    int GetRowCount() const;

    bool IsModified() const { return m_modified; }
    void SetModified(bool modified);

private:
    void Rebuild();
    void OnRowSelected();
    void OnStepChanged(int value);
    void OnDurationChanged(int value);
    void OnCountEdited(const QString& text);
    void OnDefault();
    void RefuseRange();

    CEnvDlg& m_sheet;
    bool m_modified = false;
    bool m_refusing = false;
    QTreeWidget* m_keys;
    QLabel* m_keyName;
    QSpinBox* m_step;
    QSpinBox* m_duration;
    QLineEdit* m_count;
    QPushButton* m_default;
};
