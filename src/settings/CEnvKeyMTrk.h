#pragma once

#include <QWidget>

class CEnvDlg;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QTreeWidget;

// Page "MTrkウィンドウ" of the key customisation: the key function of each of
// the thirteen keys, in the table chosen by the SHIFT and CTRL boxes. "更新"
// gives the selected key the chosen function (and, with the paired-key box,
// its partner the opposite one).
class CEnvKeyMTrk : public QWidget {
    Q_OBJECT
public:
    explicit CEnvKeyMTrk(CEnvDlg& sheet);

    // The key table being edited: (SHIFT ? 4 : 0) + (CTRL ? 8 : 0).
    int GetModifierValue() const;
    int GetSelectedRow() const;
    void SelectRow(int row);
    // The function text shown in a row.
    QString GetRowText(int row) const;

    bool IsModified() const { return m_modified; }
    void SetModified(bool modified);

private:
    void ShowTable();
    void ShowRow(int row);
    void OnRowSelected();
    void OnUpdate();
    void OnDefault();

    CEnvDlg& m_sheet;
    bool m_modified = false;
    QTreeWidget* m_keys;
    QCheckBox* m_shift;
    QCheckBox* m_ctrl;
    QLabel* m_keyName;
    QComboBox* m_functions;
    QPushButton* m_update;
    QCheckBox* m_paired;
    QPushButton* m_default;
};
