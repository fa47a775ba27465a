/*
 * Creates the actions of the main menu, puts them into the Workspace and Help menus and keeps
 * their state up to date. The constructor wires the actions to the coordinator, the update checker
 * and the other services; install then places the same actions in a menu bar. State flows one way:
 * a signal from the coordinator or the update checker leads to render, which reads both again and
 * sets enabling and text. The About window reuses two of the actions for its buttons.
 */
#include "ui/workspace/WorkspaceCommands.h"

#include "app/AppIdentity.h"
#include "app/UpdateChecker.h"
#include "app/WorkspaceCoordinator.h"
#include "platform/ApplicationServices.h"
#include "platform/Pasteboard.h"

#include "ui/widgets/ControlStyles.h"
#include "ui/widgets/SymbolIcons.h"

#include <QAction>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace sandlark {

// Used for the first text of the action as well as for each later render, so that the two cannot
// drift apart.
QString checkForUpdatesTitle(bool isChecking)
{
    return isChecking ? QStringLiteral("Checking for Updates…") : QStringLiteral("Check for Updates…");
}

// Works on whatever four actions it is given, so that separate menus follow the same rules. None
// of the pointers may be null.
void renderWorkspaceActions(const WorkspaceActions& actions, const WorkspaceCoordinator& coordinator)
{
    // Start has a condition of its own besides canStart: it is disabled while the workspace runs,
    // whatever canStart says.
    actions.start->setEnabled(coordinator.canStart() && coordinator.phase() != WorkspacePhase::running);
    actions.reload->setEnabled(coordinator.canReload());
    actions.retile->setEnabled(coordinator.canRetile());
    actions.stop->setEnabled(coordinator.canStop());
}

// The services are kept as references and must outlive this object. The state signals are
// connected after the actions exist, since render uses the actions without checking for null.
WorkspaceCommands::WorkspaceCommands(WorkspaceCoordinator& coordinator, UpdateChecker& updateChecker,
                                     const AppIdentity& identity, ApplicationServices& opener, Pasteboard& pasteboard,
                                     QObject* parent)
    : QObject(parent), m_coordinator(coordinator), m_updateChecker(updateChecker), m_identity(identity),
      m_opener(opener), m_pasteboard(pasteboard)
{
    setObjectName(QStringLiteral("workspaceCommands"));
    m_start = makeAction(QStringLiteral("Start Workspace"), QStringLiteral("startWorkspaceAction"));
    // Qt maps CTRL to the Command key on macOS, so this is Command+Return there.
    m_start->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return));
    connect(m_start, &QAction::triggered, &m_coordinator, &WorkspaceCoordinator::requestStartWorkspace);

    m_reload = makeAction(QStringLiteral("Open / Reload Page"), QStringLiteral("reloadPageAction"));
    m_reload->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R));
    connect(m_reload, &QAction::triggered, &m_coordinator, &WorkspaceCoordinator::requestReloadPage);

    m_retile = makeAction(QStringLiteral("Re-tile Windows"), QStringLiteral("retileWindowsAction"));
    m_retile->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_T));
    connect(m_retile, &QAction::triggered, &m_coordinator, &WorkspaceCoordinator::retile);

    m_stop = makeAction(QStringLiteral("Stop Workspace"), QStringLiteral("stopWorkspaceAction"));
    m_stop->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Period));
    connect(m_stop, &QAction::triggered, &m_coordinator, &WorkspaceCoordinator::stopWorkspace);

    m_about = makeAction(QStringLiteral("About Sandlark"), QStringLiteral("aboutAction"));
    // With this role Qt moves the entry to the application menu on macOS, whichever menu it was
    // added to.
    m_about->setMenuRole(QAction::AboutRole);
    connect(m_about, &QAction::triggered, this, &WorkspaceCommands::showAbout);

    m_checkForUpdates = makeAction(checkForUpdatesTitle(false), QStringLiteral("checkForUpdatesAction"));
    // An explicit role replaces Qt's default of guessing the role from the text, which changes
    // here while a check runs.
    m_checkForUpdates->setMenuRole(QAction::ApplicationSpecificRole);
    // The lambda drops the checked flag that triggered carries.
    connect(m_checkForUpdates, &QAction::triggered, this, [this] { m_updateChecker.startManualCheck(); });

    m_website = makeAction(QStringLiteral("Sandlark Website"), QStringLiteral("websiteAction"));
    connect(m_website, &QAction::triggered, this, [this] { m_opener.openAddress(m_identity.websiteURL()); });

    m_emailSupport = makeAction(QStringLiteral("Email Support"), QStringLiteral("emailSupportAction"));
    connect(m_emailSupport, &QAction::triggered, this, [this] {
        // Without a support address the action does nothing.
        if (const std::optional<QUrl>& address = m_identity.supportEmailURL())
            m_opener.openAddress(*address);
    });

    m_copyVersion = makeAction(QStringLiteral("Copy Version Information"), QStringLiteral("copyVersionAction"));
    connect(m_copyVersion, &QAction::triggered, this, &WorkspaceCommands::copyVersionInformation);

    connect(&m_coordinator, &WorkspaceCoordinator::stateChanged, this, &WorkspaceCommands::render);
    connect(&m_updateChecker, &UpdateChecker::isCheckingChanged, this, &WorkspaceCommands::render);
    // Sets the first state, as no signal has arrived yet.
    render();
}

// This object becomes the parent and owns the action. A menu that shows the action does not own
// it, so one action can serve several places.
QAction* WorkspaceCommands::makeAction(const QString& text, const QString& objectName)
{
    auto* action = new QAction(text, this);
    action->setObjectName(objectName);
    return action;
}

// The menus belong to the bar, the actions stay with this object. Each call adds another pair of
// menus, so call it once for a bar.
void WorkspaceCommands::install(QMenuBar& menuBar)
{
    QMenu* workspace = menuBar.addMenu(QStringLiteral("Workspace"));
    workspace->setObjectName(QStringLiteral("workspaceMenu"));
    workspace->addAction(m_start);
    workspace->addAction(m_reload);
    workspace->addAction(m_retile);
    workspace->addSeparator();
    workspace->addAction(m_stop);

    QMenu* help = menuBar.addMenu(QStringLiteral("Help"));
    help->setObjectName(QStringLiteral("helpMenu"));
    help->addAction(m_about);
    help->addAction(m_checkForUpdates);
    help->addSeparator();
    help->addAction(m_website);
    help->addAction(m_emailSupport);
    help->addSeparator();
    help->addAction(m_copyVersion);
}

// Reads the whole state afresh at each signal, so it does not matter which signal came or how many
// were missed.
void WorkspaceCommands::render()
{
    // The order must match the fields of WorkspaceActions: start, reload, retile, stop. All four
    // have the same type, so the compiler would not notice a swap.
    renderWorkspaceActions({m_start, m_reload, m_retile, m_stop}, m_coordinator);
    const bool checking = m_updateChecker.isChecking();
    m_checkForUpdates->setText(checkForUpdatesTitle(checking));
    // Disabled during a check, so that the menu cannot start a second one.
    m_checkForUpdates->setEnabled(!checking);
}

// A small window of its own (not modal: nothing waits on it) with the version, the build and the links.
void WorkspaceCommands::showAbout()
{
    // Built at the first request and kept. Closing the dialog hides it without deleting it, so
    // later calls show the same window again.
    if (!m_aboutWindow) {
        // The parent of this object need not be a widget; the cast then gives null and the dialog
        // has no parent window.
        auto* parentWindow = qobject_cast<QWidget*>(parent());
        auto* about = new QDialog(parentWindow);
        about->setObjectName(QStringLiteral("aboutWindow"));
        about->setWindowTitle(QStringLiteral("About Sandlark"));
        auto* layout = new QVBoxLayout(about);
        layout->setSpacing(8);
        layout->setContentsMargins(24, 20, 24, 16);
        auto* icon = new QLabel(about);
        icon->setPixmap(SymbolIcons::applicationIcon().pixmap(64));
        layout->addWidget(icon, 0, Qt::AlignHCenter);
        QLabel* name = ControlStyles::label(QStringLiteral("Sandlark"), QStringLiteral("aboutName"), about);
        name->setFont(ControlStyles::titleTwo(QFont::DemiBold));
        layout->addWidget(name, 0, Qt::AlignHCenter);
        QLabel* version = ControlStyles::label(
            QStringLiteral("Version %1 (build %2)").arg(m_identity.version(), m_identity.buildNumber()),
            QStringLiteral("aboutVersion"), about);
        // Selectable, so that the version can be copied from the window.
        version->setTextInteractionFlags(Qt::TextSelectableByMouse);
        layout->addWidget(version, 0, Qt::AlignHCenter);
        QLabel* purpose = ControlStyles::label(QStringLiteral("Web testing workspace for iOS Simulator"),
                                               QStringLiteral("aboutPurpose"), about);
        layout->addWidget(purpose, 0, Qt::AlignHCenter);
        auto* links = new QHBoxLayout;
        links->addStretch(1);
        // The buttons take text and effect from the menu actions. The object name is joined as it
        // stands: "websiteAction" gives "aboutwebsiteAction".
        for (QAction* link : {m_website, m_emailSupport}) {
            QPushButton* button = ControlStyles::borderedButton(link->text(), QString(),
                                                                QStringLiteral("about") + link->objectName(), about);
            // Triggering the action, and not its effect directly, keeps button and menu entry on
            // one path.
            connect(button, &QPushButton::clicked, link, &QAction::trigger);
            links->addWidget(button);
        }
        links->addStretch(1);
        layout->addLayout(links);
        m_aboutWindow = about;
    }
    // show changes nothing for a window already open, so raise and activateWindow are needed to
    // bring it to the front.
    m_aboutWindow->show();
    m_aboutWindow->raise();
    m_aboutWindow->activateWindow();
}

// Gives one line to paste: version 1.2 with build 34 becomes "Sandlark 1.2 (34)".
void WorkspaceCommands::copyVersionInformation()
{
    m_pasteboard.setText(QStringLiteral("Sandlark %1 (%2)").arg(m_identity.version(), m_identity.buildNumber()));
}

} // namespace sandlark
