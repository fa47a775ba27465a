#pragma once

#include <QObject>

class QAction;
class QActionGroup;
class QMenu;
class QMenuBar;

namespace sandlark {

class ApplicationServices;
class WorkspaceCapture;

// The capture commands of the window and the menu-bar menu: take a screenshot, start or stop a recording,
// copy, reveal and describe the last capture, and the capture settings (clean status bar, capture folder,
// recording limit). The "Capture" menu of the main menu holds them all; the toolbar and the menu-bar menu
// reuse the actions. Their enabling and labels follow the capture.
class CaptureCommands final : public QObject {
    Q_OBJECT

public:
    // `opener` shows the capture folder in the file manager.
    CaptureCommands(WorkspaceCapture& capture, ApplicationServices& opener, QObject* parent = nullptr);

    // Puts the "Capture" menu in the bar, before `before` (at the end without one).
    void install(QMenuBar& menuBar, QAction* before = nullptr);

    QAction* screenshotAction() const { return m_screenshot; }
    QAction* recordAction() const { return m_record; }
    QAction* copyCaptureAction() const { return m_copyCapture; }
    QAction* copyDetailsAction() const { return m_copyDetails; }
    QAction* revealAction() const { return m_reveal; }
    QAction* cleanStatusBarAction() const { return m_cleanStatusBar; }
    QAction* chooseFolderAction() const { return m_chooseFolder; }
    // One checkable action per choice of limit, in minutes.
    QList<QAction*> recordingLimitActions() const;

    // Shows the folder of the last capture (the capture folder before the first).
    void reveal();

private:
    QAction* makeAction(const QString& text, const QString& objectName);
    void render();
    void chooseFolder();

    WorkspaceCapture& m_capture;
    ApplicationServices& m_opener;
    QAction* m_screenshot = nullptr;
    QAction* m_record = nullptr;
    QAction* m_copyCapture = nullptr;
    QAction* m_copyDetails = nullptr;
    QAction* m_reveal = nullptr;
    QAction* m_cleanStatusBar = nullptr;
    QAction* m_chooseFolder = nullptr;
    QActionGroup* m_limits = nullptr;
};

// "Start Recording", or "Stop Recording" while one runs.
QString recordActionTitle(bool isRecording);

} // namespace sandlark
