#pragma once

#include <QDialog>

class QLabel;

// The about box: the program icon, the version, the build line, the copyright
// and an OK button.
class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget* parent = nullptr);

    QLabel* GetBuildLabel() const { return m_build; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLabel* m_build;
};
