/*
 * Fills the menu-bar menu and wires its items to the coordinator or to the window callback. Status
 * text and the state of the workspace commands are not tracked item by item: render derives them
 * anew from the coordinator, on stateChanged and again just before the menu opens. Capture
 * commands are added later through addCaptureActions, at a place the constructor keeps for them.
 */
#include "ui/workspace/MenuBarContentView.h"

#include "app/WorkspaceCoordinator.h"
#include "ui/workspace/WorkspaceCommands.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>

namespace sandlark {

MenuBarContentView::MenuBarContentView(WorkspaceCoordinator& coordinator, std::function<void()> openWindow,
                                       QObject* parent)
    : QObject(parent), m_coordinator(coordinator), m_openWindow(std::move(openWindow)),
      m_menu(std::make_unique<QMenu>(QStringLiteral("Sandlark")))
{
    setObjectName(QStringLiteral("menuBarContent"));
    m_menu->setObjectName(QStringLiteral("menuBarMenu"));

    m_status = addAction(QString(), QStringLiteral("menuBarStatusItem"));
    // Serves as a line of text, not a command, so it is disabled for good.
    m_status->setEnabled(false);
    m_open = addAction(QStringLiteral("Open Sandlark"), QStringLiteral("menuBarOpenItem"));
    connect(m_open, &QAction::triggered, this, [this] { m_openWindow(); });
    m_menu->addSeparator();

    m_start = addAction(QStringLiteral("Start Workspace"), QStringLiteral("menuBarStartItem"));
    connect(m_start, &QAction::triggered, this, [this] {
        // The window comes up before the start is requested, so it is already there for whatever
        // the start shows.
        m_openWindow();
        m_coordinator.requestStartWorkspace();
    });
    m_reload = addAction(QStringLiteral("Open / Reload Page"), QStringLiteral("menuBarReloadItem"));
    connect(m_reload, &QAction::triggered, &m_coordinator, &WorkspaceCoordinator::requestReloadPage);
    m_retile = addAction(QStringLiteral("Re-tile Windows"), QStringLiteral("menuBarRetileItem"));
    connect(m_retile, &QAction::triggered, &m_coordinator, &WorkspaceCoordinator::retile);
    m_stop = addAction(QStringLiteral("Stop Workspace"), QStringLiteral("menuBarStopItem"));
    connect(m_stop, &QAction::triggered, &m_coordinator, &WorkspaceCoordinator::stopWorkspace);
    // Kept as the insertion mark for addCaptureActions; the menu is otherwise built strictly from
    // top to bottom.
    m_beforeQuit = m_menu->addSeparator();

    m_quit = addAction(QStringLiteral("Quit Sandlark"), QStringLiteral("menuBarQuitItem"));
    m_quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    m_quit->setMenuRole(QAction::QuitRole);
    connect(m_quit, &QAction::triggered, this, &MenuBarContentView::quit);

    connect(&m_coordinator, &WorkspaceCoordinator::stateChanged, this, &MenuBarContentView::render);
    // Catches whatever changed without a signal since the last rendering.
    connect(m_menu.get(), &QMenu::aboutToShow, this, &MenuBarContentView::render);
    render();
}

MenuBarContentView::~MenuBarContentView() = default;

// The menu lists the given QAction objects themselves, so a new label or enabled state set by
// their maker shows here as well. Inserting does not transfer ownership.
void MenuBarContentView::addCaptureActions(const QList<QAction*>& actions)
{
    m_menu->insertActions(m_beforeQuit, actions);
    m_menu->insertSeparator(m_beforeQuit);
}

QAction* MenuBarContentView::addAction(const QString& text, const QString& objectName)
{
    QAction* action = m_menu->addAction(text);
    action->setObjectName(objectName);
    return action;
}

void MenuBarContentView::render()
{
    m_status->setText(QStringLiteral("Status: %1").arg(displayName(m_coordinator.phase())));
    renderWorkspaceActions({m_start, m_reload, m_retile, m_stop}, m_coordinator);
}

void MenuBarContentView::quit()
{
    // The tiled windows go back before the application ends.
    m_coordinator.stopWorkspace();
    QCoreApplication::quit();
}

} // namespace sandlark
