#pragma once

#include <QObject>

#include <functional>
#include <memory>

class QAction;
class QMenu;

namespace sandlark {

class UpdateChecker;
class WorkspaceCoordinator;

// The pull-down menu of the menu-bar item: the status line, "Open Sandlark", the four workspace commands and
// Quit. Items that need the window (Open, Start) bring the workspace window up first, through `openWindow`. The
// update check and About are the window's (in the application menu), offered once.
class MenuBarContentView final : public QObject {
    Q_OBJECT

public:
    MenuBarContentView(WorkspaceCoordinator& coordinator, std::function<void()> openWindow,
                       QObject* parent = nullptr);
    ~MenuBarContentView() override;

    QMenu* menu() const { return m_menu.get(); }
    // What its Quit item does (also for `sandlark quit`): the workspace stops, then the application ends.
    void quit();

    // Offers the window's capture commands (screenshot, recording) after the workspace commands.
    void addCaptureActions(const QList<QAction*>& actions);

private:
    QAction* addAction(const QString& text, const QString& objectName);
    void render();

    WorkspaceCoordinator& m_coordinator;
    std::function<void()> m_openWindow;
    std::unique_ptr<QMenu> m_menu;

    QAction* m_status = nullptr;
    QAction* m_open = nullptr;
    QAction* m_start = nullptr;
    QAction* m_reload = nullptr;
    QAction* m_retile = nullptr;
    QAction* m_stop = nullptr;
    // The separator above Quit: capture commands go before it.
    QAction* m_beforeQuit = nullptr;
    QAction* m_quit = nullptr;
};

} // namespace sandlark
