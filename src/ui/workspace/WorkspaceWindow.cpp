#include "ui/workspace/WorkspaceWindow.h"

#include "app/AppIdentity.h"
#include "app/LocationSearchCompleter.h"
#include "app/UpdateChecker.h"
#include "core/Scheduler.h"
#include "platform/ApplicationServices.h"
#include "ui/location/LocationPanel.h"
#include "ui/widgets/PaletteFollower.h"
#include "ui/widgets/SymbolIcons.h"
#include "ui/workspace/CaptureBar.h"
#include "ui/workspace/CaptureCommands.h"
#include "ui/workspace/WorkspaceCommands.h"
#include "ui/workspace/WorkspaceView.h"

#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QToolBar>
#include <QWindow>

namespace sandlark {

WorkspaceWindow::WorkspaceWindow(Services services, const QString& platformNotice, QWidget* parent)
    : QMainWindow(parent), m_services(services)
{
    setObjectName(QStringLiteral("workspaceWindow"));
    // The product name last: where the platform adds the application's name to a title, it sees it there
    // already and does not add it a second time.
    setWindowTitle(platformNotice.isEmpty() ? QStringLiteral("Sandlark")
                                            : QStringLiteral("%1 — Sandlark").arg(platformNotice));
    setWindowIcon(SymbolIcons::applicationIcon());
    // Every disabled control of the window dimmed alike, and every text in its role's colour, in either palette.
    new PaletteFollower(this);
    const auto makeLocationPanel = [this](QWidget& view) {
        // The view owns the search completer for its whole life.
        auto* completer = new LocationSearchCompleter(m_services.placeSearch, m_services.scheduler, &view);
        m_locationPanel = new LocationPanel(m_services.coordinator, *completer, m_services.baseMap);
        Q_EMIT locationPanelMade(*m_locationPanel);
        return m_locationPanel;
    };
    m_view = new WorkspaceView(services.coordinator, services.accessibilityPermission, makeLocationPanel,
                               platformNotice, this);
    setCentralWidget(m_view);
    m_commands = new WorkspaceCommands(services.coordinator, services.updateChecker, services.identity, services.opener,
                                       services.pasteboard, this);
    m_commands->install(*menuBar());
    if (services.capture) {
        m_captureCommands = new CaptureCommands(*services.capture, services.opener, this);
        // Between the workspace's menu and Help.
        m_captureCommands->install(*menuBar(), menuBar()->actions().value(1));
        QToolBar* toolBar = addToolBar(QStringLiteral("Capture"));
        toolBar->setObjectName(QStringLiteral("captureToolBar"));
        toolBar->setMovable(false);
        toolBar->addWidget(new CaptureBar(*services.capture, *m_captureCommands, services.scheduler, toolBar));
    }
    resize(430, 860);

    connect(&m_services.updateChecker, &UpdateChecker::presentedAlertChanged, this,
            &WorkspaceWindow::presentUpdateAlert);
}

WorkspaceWindow::~WorkspaceWindow() = default;

LocationPanel& WorkspaceWindow::locationPanel()
{
    m_view->addLocationPanel();
    return *m_locationPanel;
}

void WorkspaceWindow::open()
{
    if (isMinimized())
        showNormal();
    else
        show();
    raise();
    activateWindow();
}

void WorkspaceWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (m_waitingForFirstExposure && windowHandle())
        windowHandle()->installEventFilter(this);
}

bool WorkspaceWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (m_waitingForFirstExposure && watched == windowHandle() && event->type() == QEvent::Expose &&
        windowHandle()->isExposed()) {
        // The window draws itself while this exposure is handled; the check starts after that.
        m_waitingForFirstExposure = false;
        windowHandle()->removeEventFilter(this);
        // The first look at the Mac starts on the turn after the first drawing (its child processes run while
        // the rest is made); what is below the fold is made then too, before the work that waited for it.
        m_services.scheduler.post([window = QPointer<WorkspaceWindow>(this)] {
            if (window)
                window->m_view->startFirstLook();
        });
        m_services.scheduler.post([window = QPointer<WorkspaceWindow>(this)] {
            if (window)
                window->m_view->addLocationPanel();
        });
        m_services.scheduler.post([checker = QPointer<UpdateChecker>(&m_services.updateChecker)] {
            // At most once per process: the checker keeps the flag.
            if (checker)
                checker->startAutomaticCheck();
        });
        m_services.scheduler.post([window = QPointer<WorkspaceWindow>(this)] {
            if (window)
                Q_EMIT window->firstDrawn();
        });
    }
    return QMainWindow::eventFilter(watched, event);
}

void WorkspaceWindow::presentUpdateAlert()
{
    const std::optional<UpdateAlert>& alert = m_services.updateChecker.presentedAlert();
    if (m_alertBox) {
        // A newer outcome replaces the alert on screen; the old box no longer dismisses anything.
        QMessageBox* old = m_alertBox;
        m_alertBox = nullptr;
        old->disconnect(this);
        old->close();
        old->deleteLater();
    }
    if (!alert)
        return;
    if (!isVisible())
        open();
    const UpdateAlertPresentation presentation = alert->presentation(m_services.identity.versionInformation());
    auto* box = new QMessageBox(this);
    box->setObjectName(QStringLiteral("updateAlert"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    box->setTextFormat(Qt::PlainText);
    box->setIcon(alert->kind() == UpdateAlert::Kind::failed ? QMessageBox::Warning : QMessageBox::Information);
    box->setWindowTitle(presentation.title);
    // One plain-text body: the informative text of a message box would guess at rich text.
    box->setText(presentation.message.isEmpty() ? presentation.title
                                                : presentation.title + QStringLiteral("\n\n") + presentation.message);
    // Behind "Show Details…": the failure's own words, plain and selectable.
    if (presentation.details)
        box->setDetailedText(*presentation.details);
    QPushButton* defaultButton = box->addButton(presentation.defaultButton, QMessageBox::AcceptRole);
    defaultButton->setObjectName(QStringLiteral("updateAlertDefaultButton"));
    box->setDefaultButton(defaultButton);
    if (presentation.cancelButton) {
        QPushButton* cancel = box->addButton(*presentation.cancelButton, QMessageBox::RejectRole);
        cancel->setObjectName(QStringLiteral("updateAlertCancelButton"));
        box->setEscapeButton(cancel);
    }
    connect(box, &QMessageBox::finished, this, [this, box, defaultButton, presentation] {
        if (box->clickedButton() == defaultButton && presentation.defaultButtonOpens)
            m_services.opener.openAddress(*presentation.defaultButtonOpens);
        alertFinished(box);
    });
    m_alertBox = box;
    box->open();
}

void WorkspaceWindow::alertFinished(QMessageBox* box)
{
    if (m_alertBox != box)
        return;
    m_alertBox = nullptr;
    m_services.updateChecker.dismissAlert();
}

} // namespace sandlark
