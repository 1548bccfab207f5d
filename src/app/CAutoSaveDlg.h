#pragma once

#include <QDialog>

class QSpinBox;

// "ZAV:自動保存": the minutes between autosaves (0: off).
class CAutoSaveDlg : public QDialog {
    Q_OBJECT
public:
    CAutoSaveDlg(QWidget* parent, int minutes);

    int GetMinutes() const;
    void SetMinutes(int minutes);

private:
    QSpinBox* m_minutes;
};
