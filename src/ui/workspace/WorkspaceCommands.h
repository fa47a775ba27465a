#pragma once

#include <QObject>

class QAction;
class QMenu;
class QMenuBar;

namespace sandlark {

class AppIdentity;
class ApplicationServices;
class Pasteboard;
class UpdateChecker;
class WorkspaceCoordinator;

// The commands of the workspace window's main menu: the "Workspace" menu (start, open / reload, re-tile,
// stop, with their shortcuts) and the Help menu (update check, website, support mail, version
// information). Their enabling and labels follow the coordinator and the update checker.
class WorkspaceCommands final : public QObject {
    Q_OBJECT

public:
    // `opener` opens the addresses meant for the person at this desktop (website, support mail).
    WorkspaceCommands(WorkspaceCoordinator& coordinator, UpdateChecker& updateChecker, const AppIdentity& identity,
                      ApplicationServices& opener, Pasteboard& pasteboard, QObject* parent = nullptr);

    // Adds the "Workspace" and Help menus to the bar. "About Sandlark" and "Check for Updates…" lead the Help
    // menu; on a Mac they go to the application menu, where the platform keeps them.
    void install(QMenuBar& menuBar);

    QAction* startAction() const { return m_start; }
    QAction* reloadAction() const { return m_reload; }
    QAction* retileAction() const { return m_retile; }
    QAction* stopAction() const { return m_stop; }
    QAction* checkForUpdatesAction() const { return m_checkForUpdates; }
    QAction* aboutAction() const { return m_about; }
    QAction* websiteAction() const { return m_website; }
    QAction* emailSupportAction() const { return m_emailSupport; }
    QAction* copyVersionAction() const { return m_copyVersion; }

private:
    QAction* makeAction(const QString& text, const QString& objectName);
    void render();
    void copyVersionInformation();
    void showAbout();

    WorkspaceCoordinator& m_coordinator;
    UpdateChecker& m_updateChecker;
    const AppIdentity& m_identity;
    ApplicationServices& m_opener;
    Pasteboard& m_pasteboard;

    QAction* m_start = nullptr;
    QAction* m_reload = nullptr;
    QAction* m_retile = nullptr;
    QAction* m_stop = nullptr;
    QAction* m_checkForUpdates = nullptr;
    QAction* m_website = nullptr;
    QAction* m_emailSupport = nullptr;
    QAction* m_copyVersion = nullptr;
    QAction* m_about = nullptr;
    QWidget* m_aboutWindow = nullptr;
};

// "Check for Updates…", or "Checking for Updates…" while a check runs.
QString checkForUpdatesTitle(bool isChecking);

// The workspace actions that both the window's menus and the menu-bar menu offer.
struct WorkspaceActions {
    QAction* start;
    QAction* reload;
    QAction* retile;
    QAction* stop;
};

// Enables the actions from the coordinator's state.
void renderWorkspaceActions(const WorkspaceActions& actions, const WorkspaceCoordinator& coordinator);

} // namespace sandlark
