#pragma once

#include "ui/CEnvRecord.h"

#include <QDialog>

class CAsker;
class CEnvironment;
class CEnvKeyFn;
class CEnvKeyMTrk;
class QPushButton;
class QTabWidget;

// The key customisation sheet "操作キー カスタマイズ": the pages
// "MTrkウィンドウ" (the thirteen keys of the list windows) and "Fn KEY" (the
// step times of the function keys) edit a working copy of the whole
// environment record. OK and Apply copy it into the application's record and
// save the environment file; Cancel drops it. Problems are told through
// `asker`.
class CEnvDlg : public QDialog {
    Q_OBJECT
public:
    CEnvDlg(QWidget* parent, CEnvironment& env, CAsker& asker);
    ~CEnvDlg() override;

    CEnvRecord& GetWorkingCopy() { return m_work; }
    CAsker& GetAsker() const { return m_asker; }
    CEnvKeyMTrk* GetKeyPage() const { return m_keyPage; }
    CEnvKeyFn* GetFunctionKeyPage() const { return m_fnPage; }

    // The four key tables to their defaults.
    void SetDefaultKeys();
    // The 24 step pairs and the function-key count to their defaults.
    void SetDefaultFunctionKeys();

    // A page changed the working copy (Apply becomes available).
    void SetModified();
    bool IsModified() const;

    // Copies the working copy into the application's record and saves the
    // environment file; the pages lose their modified marks. False (and the
    // user is told why) when the file could not be written: the settings
    // then hold for this run only.
    bool Apply();

    void accept() override;

private:
    CEnvironment& m_env;
    CAsker& m_asker;
    CEnvRecord m_work;
    QTabWidget* m_tabs;
    CEnvKeyMTrk* m_keyPage;
    CEnvKeyFn* m_fnPage;
    QPushButton* m_applyButton;
};
