/*
 * Joins three sources of requests to one command handler: the control server, links handed over by
 * the system, and links passed to confirmLink directly. A link is parsed, checked against the
 * address rules and the known devices, and then shown as a question; the handler executes it only
 * when the start button is clicked. Questions, refusals and the note about links set aside all
 * pass through show(), which keeps the single open dialog in m_dialog, and dialogClosed() frees
 * that place again.
 */
#include "ui/shell/RemoteControl.h"

#include "app/WorkspaceCoordinator.h"
#include "control/DeviceMatch.h"
#include "core/URLNormalizer.h"
#include "ui/shell/Composition.h"
#include "ui/workspace/LinkConfirmation.h"
#include "ui/workspace/MenuBarContentView.h"
#include "ui/workspace/WorkspaceWindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDesktopServices>
#include <QFileOpenEvent>

namespace sandlark {

namespace {

const QString linkScheme = QStringLiteral("sandlark");

} // namespace

// The window actions go through the composition when they are called, not while this object is
// being built. The server is given the handler by reference, so m_handler has to stay declared
// before m_server.
RemoteControl::RemoteControl(Composition& composition, QObject* parent)
    : QObject(parent), m_composition(composition),
      m_handler(composition.coordinator(), composition.scheduler(),
                ControlCommandHandler::WindowActions{[this](const WorkspaceLink& link) { confirmLink(link); },
                                                     [this] { m_composition.window().open(); },
                                                     [this] { m_composition.menuBarContent().quit(); }},
                &composition.capture()),
      m_server(m_handler, composition.scheduler())
{
    m_handler.setProjects(&m_composition.projects());
    if (m_composition.isSimulatedMac())
        m_handler.setSimulatedMacState(m_composition.simulatedMacStatePath());
    // Qt invokes the handler by this name, so openUrl must remain a slot that takes one QUrl.
    QDesktopServices::setUrlHandler(linkScheme, this, "openUrl");
    qApp->installEventFilter(this);
    // The socket's troubles are the window's to tell: the terminal cannot hear them.
    connect(&m_server, &ControlServer::listeningChanged, this, [this](const QString& problem) {
        if (problem.isEmpty())
            m_composition.coordinator().tellOnStatusLine(QStringLiteral("Commands from the terminal reach this window again"), false);
        else
            m_composition.coordinator().tellOnStatusLine(
                QStringLiteral("Commands from the terminal cannot reach this window (%1); trying again").arg(problem), true);
    });
}

RemoteControl::~RemoteControl()
{
    // The registration is global to the process and would otherwise outlast this object.
    QDesktopServices::unsetUrlHandler(linkScheme);
    // The question was created with the window, which outlives this object, so it is removed here.
    // The QPointer is null if the question is already gone.
    if (m_confirmation)
        delete m_confirmation.data();
}

bool RemoteControl::listen(const QString& socketPath)
{
    return m_server.listen(socketPath);
}

void RemoteControl::openUrl(const QUrl& url)
{
    // The fully encoded form keeps percent escapes as escapes, so the parser decides what they
    // mean.
    const std::optional<WorkspaceLink> link = WorkspaceLink::parse(url.toString(QUrl::FullyEncoded));
    if (!link) {
        refuse(QStringLiteral("This is not a Sandlark start link."),
               QStringLiteral("Use %1").arg(WorkspaceLink::expectedForm()));
        return;
    }
    confirmLink(*link);
}

bool RemoteControl::eventFilter(QObject* watched, QEvent* event)
{
    // The system hands a link to a running application as an open event (macOS).
    if (event->type() == QEvent::FileOpen) {
        const QUrl url = static_cast<QFileOpenEvent*>(event)->url();
        if (url.scheme().compare(linkScheme, Qt::CaseInsensitive) == 0) {
            openUrl(url);
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

// Asked by confirmLink and refuse before they create a box. A true result means that the caller
// must drop its link, which has now been counted.
bool RemoteControl::setAsideWhileOneIsOpen()
{
    if (!m_dialog)
        return false;
    ++m_setAside;
    return true;
}

// Takes a box that is not open yet and returns while it is showing; the closing arrives through
// finished. The callers have made sure that no other box holds m_dialog.
void RemoteControl::show(QMessageBox* dialog)
{
    m_dialog = dialog;
    connect(dialog, &QDialog::finished, this, &RemoteControl::dialogClosed);
    dialog->open();
}

void RemoteControl::dialogClosed()
{
    // Cleared by hand because a box that deletes itself on close is destroyed only after finished,
    // and until then a new link would be set aside for a box that is already closed.
    m_dialog = nullptr;
    if (m_setAside == 0)
        return;
    // Reset before the note is shown, so links that come while the note is open are counted
    // afresh. With three links set aside, count is 3 and m_setAside is 0 again; if one more comes
    // now, closing the note raises another that speaks of 1 link.
    const int count = std::exchange(m_setAside, 0);
    auto* box = new QMessageBox(QMessageBox::Information, QStringLiteral("Start from a Link"),
                                count == 1 ? QStringLiteral("1 more link came while the last one was open; it was not used.")
                                           : QStringLiteral("%1 more links came while the last one was open; they were not used.").arg(count),
                                QMessageBox::Ok, &m_composition.window());
    box->setObjectName(QStringLiteral("linksSetAside"));
    box->setTextFormat(Qt::PlainText);
    box->setInformativeText(QStringLiteral("Open again the link you want."));
    box->setAttribute(Qt::WA_DeleteOnClose);
    show(box);
}

void RemoteControl::confirmLink(const WorkspaceLink& link)
{
    if (setAsideWhileOneIsOpen())
        return;
    const WorkspaceCoordinator& coordinator = m_composition.coordinator();
    // A link without an address is asked about with the address the coordinator holds now.
    QString address = coordinator.urlInput();
    if (link.url) {
        try {
            // Normalizing before the question is built means that an unusable address is refused
            // at once and never offered for a start.
            address = URLNormalizer::normalize(*link.url).text();
        } catch (const URLNormalizationError& error) {
            refuse(error.description(), error.recoverySuggestion());
            return;
        }
    }
    QString device;
    if (link.device) {
        device = *link.device;
        // The list may not be known yet; the start matches the device again either way.
        if (!coordinator.devices().isEmpty()) {
            try {
                device = DeviceMatch::find(coordinator.devices(), *link.device).displayName();
            } catch (const DeviceMatchError& error) {
                refuse(error.description(), error.recoverySuggestion());
                return;
            }
        }
    } else {
        // What the start goes by: the workspace's devices, else the selected one.
        QStringList names;
        // Two workspace devices are shown as both display names with a comma between them; with
        // none, the general wording stands in.
        for (const SimulatorDevice& listed : coordinator.workspaceDevices())
            names << listed.displayName();
        device = names.isEmpty() ? QStringLiteral("the selected simulator") : names.join(QStringLiteral(", "));
    }

    WorkspaceWindow& window = m_composition.window();
    window.open();
    m_confirmation = new LinkConfirmation(address, device, &window);
    // Built from the link itself, not from the address and device texts above, which serve only
    // the question. The lambda below keeps its own copy, because the link reference need not last
    // until the click.
    const ControlRequest request = link.startRequest();
    connect(m_confirmation->startButton(), &QAbstractButton::clicked, this,
            [this, request] { m_scope.spawn(startFromLink(this, request)); });
    show(m_confirmation);
}

// When confirmLink calls this, its own check has passed and it has opened nothing yet, so the
// refusal is shown and not counted as set aside.
void RemoteControl::refuse(const QString& status, const std::optional<QString>& recovery)
{
    if (setAsideWhileOneIsOpen())
        return;
    WorkspaceWindow& window = m_composition.window();
    window.open();
    auto* box =
        new QMessageBox(QMessageBox::Warning, QStringLiteral("Start from a Link"), status, QMessageBox::Ok, &window);
    box->setObjectName(QStringLiteral("linkRefusal"));
    box->setTextFormat(Qt::PlainText);
    if (recovery)
        box->setInformativeText(*recovery);
    box->setAttribute(Qt::WA_DeleteOnClose);
    show(box);
}

// Static, with the object passed as a pointer: the frame belongs to m_scope, which is destroyed
// before the handler used here. The request is taken by value so that it lives in the frame across
// the wait.
Task<void> RemoteControl::startFromLink(RemoteControl* control, ControlRequest request)
{
    const ControlReply reply = co_await control->m_handler.execute(std::move(request), {});
    // A refusal before the start began (the device list changed meanwhile) is not on the status line.
    if (reply.result.contains(QLatin1String("error")) && !reply.result.contains(QLatin1String("phase"))) {
        const QJsonValue recovery = reply.result.value(QLatin1String("recovery"));
        control->refuse(reply.result.value(QLatin1String("status")).toString(),
                        recovery.isString() ? std::optional<QString>(recovery.toString()) : std::nullopt);
    }
}

} // namespace sandlark
