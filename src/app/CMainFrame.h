#pragma once

#include "ui/CCommandTarget.h"

#include <QMainWindow>

#include <map>
#include <utility>
#include <vector>

class CZAVApp;
class CZAVDoc;
class CZAVView;
class QLabel;
class QToolBar;

// The main window: menu bar, the main toolbar, the MIDI connection bar, the
// status bar with its message pane and indicators, and the view as its
// client. It restores its placement ("MainWindowPlace") and bar layout
// ("MainBar") from the profile and saves both when it closes; files dropped
// on it are opened.
class CMainFrame : public QMainWindow, public CCommandTarget {
    Q_OBJECT
public:
    CMainFrame(CZAVApp& app, CZAVDoc& doc);
    ~CMainFrame() override;

    CZAVView* GetView() const { return m_view; }
    QToolBar* GetToolBar() const { return m_toolBar; }
    QToolBar* GetMidiBar() const { return m_midiBar; }

    // Applies the saved placement (when all six keys are there) and returns
    // whether the window is to start maximised.
    bool RestorePlacement();
    void SavePlacement();
    void LoadBarState();
    void SaveBarState();

    // A message in the message pane; it stays until the next prompt, after
    // which the idle prompt returns.
    void ShowMessage(const QString& text);
    void UpdateTitle();

    // The text of a status-bar indicator pane (for tests).
    QString GetPaneText(int id) const;

protected:
    const CCommandMap& GetCommandMap() const override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    QMenu* createPopupMenu() override;

private:
    void CreateMenus();
    void CreateToolBars();
    void CreateStatusBar();
    void OnViewMidiBar();
    void OnUpdateViewMidiBar(CCmdUI& ui);
    void OnViewToolBar();
    void OnUpdateViewToolBar(CCmdUI& ui);
    void OnViewStatusBar();
    void OnUpdateViewStatusBar(CCmdUI& ui);
    void OnUpdateKeyIndicator(CCmdUI& ui);
    void OnSetKeyCustomize();
    void OnSetColor();
    // The main window's action for a command (menu item and toolbar button
    // share it).
    QAction* GetAction(int id);

    CZAVApp& m_app;
    CZAVDoc& m_doc;
    CZAVView* m_view;
    QToolBar* m_toolBar = nullptr;
    QToolBar* m_midiBar = nullptr;
    std::vector<std::pair<int, QLabel*>> m_panes;
    std::map<int, QAction*> m_actions;
};
