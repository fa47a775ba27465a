/*
 * Runs control requests against one WorkspaceCoordinator and turns what comes of them into a
 * ControlReply. execute() answers queries and window actions directly and passes commands that
 * change the workspace to runInTurn(), which lets one run at a time, in order of arrival. Such a
 * command typically makes the device list known, matches the requested device, drives the
 * coordinator, and reads the outcome back from its phase or status line. The queue is kept in
 * m_nextTurn, m_currentTurn and m_abandonedTurns, and turnEnded wakes those who wait.
 */
#include "control/ControlCommandHandler.h"

#include "app/ProjectWorkspace.h"
#include "app/WorkspaceCoordinator.h"
#include "control/DeviceMatch.h"
#include "control/ReplyContract.h"
#include "control/SignalWait.h"
#include "control/WorkspaceReport.h"
#include "core/ProjectRepository.h"
#include "core/URLNormalizer.h"

#include <QJsonArray>

#include <memory>

namespace sandlark {

namespace {

// Disconnects when the command's frame ends, however it ends.
class ScopedConnection {
public:
    explicit ScopedConnection(QMetaObject::Connection connection) : m_connection(std::move(connection)) {}
    // Not copyable: the first copy to end would cut the connection for the other.
    ScopedConnection(const ScopedConnection&) = delete;
    ScopedConnection& operator=(const ScopedConnection&) = delete;
    // The watcher in start() writes to a local variable through a reference, so the connection
    // must be gone before that variable is.
    ~ScopedConnection() { QObject::disconnect(m_connection); }

private:
    QMetaObject::Connection m_connection;
};

// Ends a command's turn when its frame ends, so that a frame destroyed while waiting frees the turn too.
class TurnGuard {
public:
    explicit TurnGuard(std::function<void()> end) : m_end(std::move(end)) {}
    // Not copyable, since a second guard would end the same turn twice and let two commands run
    // together.
    TurnGuard(const TurnGuard&) = delete;
    TurnGuard& operator=(const TurnGuard&) = delete;
    ~TurnGuard() { m_end(); }

private:
    std::function<void()> m_end;
};

// Decides who queues for a turn and whose status lines are held back until then. It must name the
// same commands as the switch in runInTurn(): one missing here trips the assertion in execute(),
// one missing there is answered as unsupported.
bool changesTheWorkspace(ControlCommand command)
{
    return command == ControlCommand::start || command == ControlCommand::reload || command == ControlCommand::stop ||
           command == ControlCommand::locationSet || command == ControlCommand::locationClear ||
           command == ControlCommand::locationRoute || command == ControlCommand::certificateAdd ||
           command == ControlCommand::certificateRemove || command == ControlCommand::resetPermissions;
}

// A refusal carries the code and the error's own words, without the workspace's status.
// failedWith() is for commands whose outcome is told by that status.
ControlReply refusal(const QString& code, const Error& error)
{
    return ControlReply::failure(WorkspaceReport::failure(code, error));
}

ControlReply refusal(const QString& code, const QString& status, const std::optional<QString>& recovery = {})
{
    return ControlReply::failure(WorkspaceReport::failure(code, status, recovery));
}

// The workspace's status as the reply of a command that failed with `code`.
ControlReply failedWith(const WorkspaceCoordinator& coordinator, const QString& code,
                        const std::optional<QString>& message = std::nullopt)
{
    return ControlReply::failure(ReplyContract::failed(WorkspaceReport::status(coordinator, false), code, message));
}

// What a route travels at unless the command says otherwise: walking pace.
double walkingPace()
{
    // first() needs a preset list with at least one entry, and the walking preset has to stay at
    // its head.
    return routeSpeedPresets().first().metresPerSecond;
}

} // namespace

// The window actions may be empty functions, for a process without a window: link(), quit() and
// show() test theirs before calling it.
ControlCommandHandler::ControlCommandHandler(WorkspaceCoordinator& coordinator, Scheduler& scheduler,
                                             WindowActions window, WorkspaceCapture* capture, QObject* parent)
    : QObject(parent), m_coordinator(coordinator), m_scheduler(scheduler), m_window(std::move(window)),
      m_captures(coordinator, capture)
{
}

// The request and the progress function are taken by value because the frame outlives the call
// that made it, across each wait below.
Task<ControlReply> ControlCommandHandler::execute(ControlRequest request, Progress progress)
{
    // A command waiting for its turn does not show the lines of the one before it.
    const auto ownLines = std::make_shared<bool>(!changesTheWorkspace(request.command));
    // The flag is shared between this lambda and runInTurn(), which sets it once the turn has
    // come. A reload queued behind a start therefore stays silent while that start reports its
    // steps. Commands that do not queue have it set from the beginning.
    const ScopedConnection statusLines(
        connect(&m_coordinator, &WorkspaceCoordinator::statusMessageChanged, this, [this, progress, ownLines] {
            if (!progress || !*ownLines)
                return;
            progress(m_coordinator.statusMessage());
            // The choice of page is the window's; the command waits for it.
            if (!m_coordinator.candidateTargets().isEmpty())
                progress(QStringLiteral("Waiting for the page to be chosen in the Sandlark window"));
        }));
    switch (request.command) {
    // The commands answered in this switch take no turn, so a status request gets its reply in the
    // middle of a long start.
    case ControlCommand::status:
        co_return ControlReply::success(WorkspaceReport::status(m_coordinator, true));
    case ControlCommand::devices: {
        ControlReply reply = co_await devices();
        co_return reply;
    }
    case ControlCommand::check: {
        ControlReply reply = co_await check();
        co_return reply;
    }
    case ControlCommand::projects:
        co_return projects();
    case ControlCommand::certificateList:
        co_return ControlReply::success(WorkspaceReport::certificates(m_coordinator));
    case ControlCommand::link:
        co_return link(request);
    case ControlCommand::show:
        co_return show();
    case ControlCommand::capture:
    case ControlCommand::recordStart:
    case ControlCommand::recordStop: {
        ControlReply reply = co_await m_captures.execute(std::move(request));
        co_return reply;
    }
    case ControlCommand::quit:
        co_return quit();
    case ControlCommand::cancelRun:
        // At once, not after the run it is about.
        if (isWorking(m_coordinator.phase()))
            m_coordinator.stopWorkspace();
        // A cancel that comes too late still succeeds and changes nothing. The running phase does
        // not count as working, as settle() relies on too, so a workspace that is already up stays
        // up.
        co_return ControlReply::success(WorkspaceReport::status(m_coordinator, true));
    default:
        break;
    }
    // Only commands that queue may fall through to here. A new command without a case above stops
    // a debug build at this point.
    Q_ASSERT(changesTheWorkspace(request.command));
    // A stop does not wait for a route file being read before it: it ends that reading.
    if (request.command == ControlCommand::stop)
        m_coordinator.cancelRouteImport();
    ControlReply reply = co_await runInTurn(std::move(request), progress, ownLines);
    co_return reply;
}

// Works like numbered tickets. With both counters at 5, a command takes 5 and goes on at once; the
// next takes 6 and waits until the end of turn 5 moves m_currentTurn to 6.
Task<ControlReply> ControlCommandHandler::runInTurn(ControlRequest request, Progress progress,
                                                    std::shared_ptr<bool> ownLines)
{
    const quint64 turn = m_nextTurn++;
    // Made before the first wait, so that the turn is given back on each way out: a reply, an
    // exception, or a frame destroyed while it still waits.
    const TurnGuard guard([this, turn] { endTurn(turn); });
    if (m_currentTurn != turn && progress)
        progress(QStringLiteral("Waiting for the command before this one to finish"));
    // turnEnded is emitted for whoever is next, so each waiting command compares its own number
    // before it goes on.
    auto myTurn =
        waitFor(m_scheduler, this, &ControlCommandHandler::turnEnded, [this, turn] { return m_currentTurn == turn; });
    co_await myTurn;
    *ownLines = true;
    switch (request.command) {
    case ControlCommand::start: {
        ControlReply reply = co_await start(std::move(request));
        co_return reply;
    }
    case ControlCommand::reload: {
        ControlReply reply = co_await reload(std::move(request));
        co_return reply;
    }
    // Takes its turn like the others, so it acts on the workspace as the commands before it left
    // it. Ending a run at once is what cancelRun is for.
    case ControlCommand::stop:
        m_coordinator.stopWorkspace();
        co_return ControlReply::success(WorkspaceReport::status(m_coordinator, true));
    case ControlCommand::locationSet:
    case ControlCommand::locationClear:
    case ControlCommand::locationRoute: {
        ControlReply reply = co_await runLocation(std::move(request));
        co_return reply;
    }
    case ControlCommand::certificateAdd: {
        ControlReply reply = co_await addCertificate(std::move(request), progress);
        co_return reply;
    }
    case ControlCommand::certificateRemove: {
        const bool removed = m_coordinator.removeCertificate(request.name.value_or(QString()));
        // Read after the removal, so that both replies list the certificates that are left.
        const QJsonObject report = WorkspaceReport::certificates(m_coordinator);
        if (!removed)
            co_return ControlReply::failure(ReplyContract::failed(report, QStringLiteral("certificateUnknown")));
        co_return ControlReply::success(report);
    }
    case ControlCommand::resetPermissions: {
        ControlReply reply = co_await resetPermissions(std::move(request));
        co_return reply;
    }
    default:
        // Reached only by a command that changesTheWorkspace() names and this switch does not.
        co_return refusal(QStringLiteral("unsupported"), QStringLiteral("This command cannot run here."));
    }
}

// Called by the guard of each command that took a number, whether it ran or not.
void ControlCommandHandler::endTurn(quint64 turn)
{
    // Moving on here would let the next command run beside the one whose turn it still is. The
    // number is kept, to be skipped when the count reaches it.
    if (turn != m_currentTurn) {
        // A command that never got its turn (its frame was destroyed while waiting).
        m_abandonedTurns.insert(turn);
        return;
    }
    ++m_currentTurn;
    // Skips the numbers nobody waits for any more. If turn 3 ends while 4 and 5 are abandoned, the
    // count goes to 4, then 5, then 6; stopping at 4 would leave 6 waiting for ever.
    while (m_abandonedTurns.erase(m_currentTurn) > 0)
        ++m_currentTurn;
    // Emitted after the skipping, so that the waiting commands compare their numbers with the
    // final one.
    Q_EMIT turnEnded();
}

// Works in a fixed order: project, address, devices, setup check, start, route. Each step may
// refuse the command with a code of its own, and success is judged from the phase once the work
// has settled.
Task<ControlReply> ControlCommandHandler::start(ControlRequest request)
{
    // The request goes in and comes back with the gaps filled from the project, so from here on
    // the address and device may be the project's.
    const ProjectStart project = co_await applyProject(std::move(request));
    if (project.refusal)
        co_return *project.refusal;
    request = project.request;
    // Normalized before a device is selected or the address field is set, so a refused address
    // leaves both as they were.
    std::optional<WebURL> address;
    if (request.url) {
        try {
            address = URLNormalizer::normalize(*request.url);
        } catch (const URLNormalizationError& error) {
            co_return refusal(QStringLiteral("invalidAddress"), error);
        }
    }
    // Several devices named on the command line: the first is picked, all of them are the workspace.
    if (!request.devices.isEmpty())
        request.device = request.devices.first();
    // One missing name is enough to have the whole list read again. The names are all matched
    // against the new list below.
    co_await knowDevices(firstUnlisted(request));
    // Has three meanings: no value leaves the workspace's devices as they are, an empty list means
    // the selected device alone, and a filled one names the devices.
    std::optional<QStringList> workspace = project.workspaceDeviceIDs;
    // Naming A and B selects A and makes the ids of both the workspace. Naming only A gives an
    // empty list. A project's device has already brought its own list, which the last condition
    // leaves alone.
    try {
        selectRequestedDevice(request);
        // One device named on the command line is the workspace alone (the project's own first device is not).
        if (request.devices.size() > 1)
            workspace = matchDevices(request.devices);
        else if (request.device && !workspace)
            workspace = QStringList();
    } catch (const DeviceMatchError& error) {
        co_return refusal(QStringLiteral("unknownDevice"), error);
    }
    // With no device requested the current selection is kept, so this is the case where there was
    // none either.
    if (!m_coordinator.selectedDevice())
        co_return refusal(QStringLiteral("noDevice"), QStringLiteral("No iOS simulator is available."),
                          QStringLiteral("Install an iOS Simulator runtime in Xcode > Settings > Components."));
    if (workspace)
        useWorkspaceDevices(*workspace);
    if (address)
        m_coordinator.setUrlInput(address->text());
    m_coordinator.setServerWaitForNextStart(request.waitForServer);
    // The start would take the rows of a check still under way (none, just after launch) as they are.
    co_await setupChecked();

    // A start refused before it began (setup incomplete, no device) leaves the phase where it was.
    bool began = false;
    // Without this, a start refused while an earlier run is up would find the phase still at
    // running and be reported as a success. Only a start that has passed through preflight counts
    // as begun.
    const ScopedConnection watch(connect(&m_coordinator, &WorkspaceCoordinator::phaseChanged, this, [this, &began] {
        began = began || m_coordinator.phase() == WorkspacePhase::preflight;
    }));
    co_await m_coordinator.startWorkspace();
    // The phase tells the outcome only when no work is under way, so it is not read before this
    // wait ends.
    co_await settle();
    const bool running = began && m_coordinator.phase() == WorkspacePhase::running;
    // The draft is set first because startRouteOnSimulator() takes no route as an argument. This
    // waits for the running phase, so a failed start begins no route.
    if (running && project.route) {
        m_coordinator.location().setRouteDraft(*project.route);
        co_await m_coordinator.location().startRouteOnSimulator();
    }
    if (running)
        co_return ControlReply::success(
            WorkspaceReport::withMissingDevices(WorkspaceReport::status(m_coordinator, true), project.missingDevices));
    // Tells a start held up by missing requirements from one that failed for another reason, which
    // falls through to startFailed.
    if (!allRequirementsSatisfied(m_coordinator.setupChecks())) {
        // The rows to complete come with it: a terminal does not show them otherwise.
        const QJsonObject checks = WorkspaceReport::checks(m_coordinator);
        QJsonObject report =
            ReplyContract::failed(WorkspaceReport::status(m_coordinator, false), QStringLiteral("setupIncomplete"),
                                  WorkspaceReport::setupSummary(m_coordinator));
        // Only the rows are taken over from the setup report; the other keys stay those of the
        // workspace's status.
        report.insert(QStringLiteral("checks"), checks.value(QLatin1String("checks")));
        co_return ControlReply::failure(report);
    }
    co_return failedWith(m_coordinator, QStringLiteral("startFailed"));
}

Task<ControlReply> ControlCommandHandler::reload(ControlRequest request)
{
    // The address is judged before the phase, so a bad one is named as such even when nothing
    // runs. It is put into the address field only after the phase check, so a refused reload
    // leaves the field alone.
    std::optional<WebURL> address;
    if (request.url) {
        try {
            address = URLNormalizer::normalize(*request.url);
        } catch (const URLNormalizationError& error) {
            co_return refusal(QStringLiteral("invalidAddress"), error);
        }
    }
    if (m_coordinator.phase() != WorkspacePhase::running)
        co_return refusal(QStringLiteral("notRunning"), QStringLiteral("The workspace is not running."),
                          QStringLiteral("Start it with: sandlark start"));
    if (address)
        m_coordinator.setUrlInput(address->text());
    co_await m_coordinator.reloadPage();
    // As in start(), the phase is read only after the work has ended. A reload that leaves the
    // running phase is reported with the workspace's own status.
    co_await settle();
    if (m_coordinator.phase() == WorkspacePhase::running)
        co_return ControlReply::success(WorkspaceReport::status(m_coordinator, true));
    co_return failedWith(m_coordinator, QStringLiteral("reloadFailed"));
}

// Takes one of three ways: several devices go to runLocationOnSeveral(), a device outside the
// workspace is handled on its own, and the device in use goes through the coordinator, which also
// updates the workspace's place and status line.
Task<ControlReply> ControlCommandHandler::runLocation(ControlRequest request)
{
    if (request.allDevices || !request.devices.isEmpty()) {
        ControlReply reply = co_await runLocationOnSeveral(std::move(request));
        co_return reply;
    }
    co_await knowDevices(request.device);
    // The device in use is the default; a device named in the request replaces it.
    std::optional<SimulatorDevice> device = m_coordinator.deviceInUse();
    if (request.device) {
        try {
            device = DeviceMatch::find(m_coordinator.devices(), *request.device);
        } catch (const DeviceMatchError& error) {
            co_return refusal(QStringLiteral("unknownDevice"), error);
        }
    }
    if (!device)
        co_return refusal(QStringLiteral("noDevice"), QStringLiteral("No iOS simulator is available."),
                          QStringLiteral("Install an iOS Simulator runtime in Xcode > Settings > Components."));
    const double speed = request.speed.value_or(walkingPace());
    // Another device than the workspace's: the workspace (its device, place, route, status) stays as it is.
    const std::optional<SimulatorDevice> inUse = m_coordinator.deviceInUse();
    // With no device in use, a named device counts as a foreign one as well.
    if (!inUse || device->udid != inUse->udid) {
        WorkspaceLocation& location = m_coordinator.location();
        WorkspaceLocation::DeviceOutcome outcome;
        // A locationSet request must carry a coordinate, as it is dereferenced without a test. A
        // missing file name, on the other hand, becomes an empty one.
        if (request.command == ControlCommand::locationSet)
            outcome = co_await location.setLocationOn(*device, *request.coordinate);
        else if (request.command == ControlCommand::locationClear)
            outcome = co_await location.clearLocationOn(*device);
        else
            outcome = co_await location.startRouteOn(*device, request.file.value_or(QString()), speed);
        // Put together by hand because the workspace's status says nothing about this device. The
        // recovery key is present even without advice, as null, so a script can rely on it.
        QJsonObject report{{QStringLiteral("ok"), outcome.succeeded},
                           {QStringLiteral("device"), WorkspaceReport::device(*device)},
                           {QStringLiteral("status"), outcome.status},
                           {QStringLiteral("recovery"),
                            outcome.recovery ? QJsonValue(*outcome.recovery) : QJsonValue(QJsonValue::Null)}};
        if (!outcome.succeeded)
            co_return ControlReply::failure(ReplyContract::failed(report, QStringLiteral("locationFailed")));
        co_return ControlReply::success(report);
    }
    // The outcome of these coordinator calls is read from the status line, so the texts compared
    // below must match the coordinator's word for word. For a device named "iPhone 15", setting a
    // place succeeds only with "Set location on iPhone 15".
    bool succeeded = false;
    if (request.command == ControlCommand::locationSet) {
        const Coordinate coordinate = *request.coordinate;
        // The place is selected first because setLocationOnSimulator() takes no coordinate.
        m_coordinator.selectLocation(coordinate, CoordinateFormatter::coordinatePair(coordinate), true);
        co_await m_coordinator.setLocationOnSimulator();
        succeeded = m_coordinator.statusMessage() == QStringLiteral("Set location on ") + device->name;
    } else if (request.command == ControlCommand::locationClear) {
        co_await m_coordinator.clearLocationOnSimulator();
        succeeded = m_coordinator.statusMessage() == QStringLiteral("Cleared location on ") + device->name;
    } else {
        co_await m_coordinator.startRouteFromFile(request.file.value_or(QString()), speed);
        // Only the beginning is compared, since more text follows the name. The colon keeps
        // "iPhone 15" from matching a line about "iPhone 15 Pro".
        succeeded = m_coordinator.statusMessage().startsWith(QStringLiteral("Route running on ") + device->name +
                                                             QLatin1Char(':'));
    }
    if (succeeded)
        co_return ControlReply::success(WorkspaceReport::status(m_coordinator, true));
    co_return failedWith(m_coordinator, QStringLiteral("locationFailed"));
}

namespace {

// Compares the udid and not the name, which two simulators may share.
bool holds(const QList<SimulatorDevice>& devices, const QString& udid)
{
    return std::any_of(devices.cbegin(), devices.cend(),
                       [&udid](const SimulatorDevice& device) { return device.udid == udid; });
}

// Uses the same keys as the report for a single foreign device, so both can be read alike.
QJsonObject deviceResult(const WorkspaceLocation::DeviceResult& result)
{
    return {
        {QStringLiteral("device"), WorkspaceReport::device(result.device)},
        {QStringLiteral("ok"), result.succeeded},
        {QStringLiteral("status"), result.status},
        {QStringLiteral("recovery"), result.recovery ? QJsonValue(*result.recovery) : QJsonValue(QJsonValue::Null)}};
}

} // namespace

// Resolves the request to a list of distinct devices, splits it into the workspace's own and the
// others, runs the command on both groups, and merges the results into one report.
Task<ControlReply> ControlCommandHandler::runLocationOnSeveral(ControlRequest request)
{
    // A name not listed yet: the list is read again once.
    std::optional<QString> unlisted;
    for (const QString& wanted : std::as_const(request.devices)) {
        if (!unlisted && !DeviceMatch::isListed(m_coordinator.devices(), wanted))
            unlisted = wanted;
    }
    co_await knowDevices(unlisted);
    QList<SimulatorDevice> devices;
    // The devices in use come first and the named ones follow, each once. With A and B in use,
    // asking for all devices plus B and C gives A, B, C.
    if (request.allDevices)
        devices = m_coordinator.devicesInUse();
    // The names are matched before any place is changed, so one unknown name refuses the command
    // with no device touched.
    for (const QString& wanted : std::as_const(request.devices)) {
        SimulatorDevice device;
        try {
            device = DeviceMatch::find(m_coordinator.devices(), wanted);
        } catch (const DeviceMatchError& error) {
            co_return refusal(QStringLiteral("unknownDevice"), error);
        }
        if (!holds(devices, device.udid))
            devices.append(device);
    }
    if (devices.isEmpty())
        co_return refusal(QStringLiteral("noDevice"), QStringLiteral("No iOS simulator is available."),
                          QStringLiteral("Install an iOS Simulator runtime in Xcode > Settings > Components."));
    // A single device takes the single-device path, so the reply has the same form however the
    // device was asked for. Clearing both fields matters: runLocation() would otherwise send the
    // request straight back here.
    if (devices.size() == 1) {
        request.device = devices.first().udid;
        request.devices.clear();
        request.allDevices = false;
        ControlReply reply = co_await runLocation(std::move(request));
        co_return reply;
    }

    // The workspace's own devices through the workspace (its place, recents, route and status line), the
    // others each on its own, as a single --device does.
    const QList<SimulatorDevice> inUse = m_coordinator.devicesInUse();
    QList<SimulatorDevice> ours;
    QList<SimulatorDevice> others;
    for (const SimulatorDevice& device : std::as_const(devices))
        (holds(inUse, device.udid) ? ours : others).append(device);
    WorkspaceLocation& location = m_coordinator.location();
    const double speed = request.speed.value_or(walkingPace());
    const QString file = request.file.value_or(QString());
    QList<WorkspaceLocation::DeviceResult> results;
    // As for a single device, the workspace's place is selected before it is set. The last branch
    // is the route, the only location command left.
    if (!ours.isEmpty() && request.command == ControlCommand::locationSet) {
        m_coordinator.selectLocation(*request.coordinate, CoordinateFormatter::coordinatePair(*request.coordinate),
                                     true);
        results = co_await location.setLocationOnDevices(ours);
    } else if (!ours.isEmpty() && request.command == ControlCommand::locationClear) {
        results = co_await location.clearLocationOnDevices(ours);
    } else if (!ours.isEmpty()) {
        results = co_await location.startRouteFromFileOn(file, speed, ours);
    }
    // One after the other: each device is finished before the next begins, and a failure does not
    // keep the later ones from being tried.
    for (const SimulatorDevice& device : std::as_const(others)) {
        WorkspaceLocation::DeviceOutcome outcome;
        if (request.command == ControlCommand::locationSet)
            outcome = co_await location.setLocationOn(device, *request.coordinate);
        else if (request.command == ControlCommand::locationClear)
            outcome = co_await location.clearLocationOn(device);
        else
            outcome = co_await location.startRouteOn(device, file, speed);
        results.append({device, outcome.succeeded, outcome.status, outcome.recovery});
    }

    QJsonArray each;
    QStringList lines;
    QStringList failures;
    std::optional<QString> recovery;
    // Goes through the requested devices and not the results, because the results hold the
    // workspace's own devices first. The report thus keeps the order of the request.
    for (const SimulatorDevice& device : std::as_const(devices)) {
        const auto result = std::find_if(results.cbegin(), results.cend(),
                                         [&device](const auto& one) { return one.device.udid == device.udid; });
        if (result == results.cend())
            continue;
        each.append(deviceResult(*result));
        // A failure line gets the device's name in front, to tell which one it was. A success line
        // is used as it stands.
        const QString named = result->device.name + QStringLiteral(": ") + result->status;
        lines.append(result->succeeded ? result->status : named);
        if (!result->succeeded)
            failures.append(named);
        // Keeps the first advice found. A failed device without any does not end the search, so a
        // later one may still supply it.
        if (!result->succeeded && !recovery)
            recovery = result->recovery;
    }
    QJsonObject report = WorkspaceReport::status(m_coordinator, failures.isEmpty());
    report.insert(QStringLiteral("devices"), each);
    // The workspace's lines tell of its own devices only.
    if (!others.isEmpty()) {
        // Replaces the status and recovery taken from the workspace with the lines of both groups.
        report.insert(QStringLiteral("status"), lines.join(QStringLiteral("; ")));
        report.insert(QStringLiteral("recovery"), recovery ? QJsonValue(*recovery) : QJsonValue(QJsonValue::Null));
    }
    // One failed device makes the whole command fail. The devices array still shows which ones
    // succeeded.
    if (!failures.isEmpty())
        co_return ControlReply::failure(
            ReplyContract::failed(report, QStringLiteral("locationFailed"), failures.join(QStringLiteral("; "))));
    co_return ControlReply::success(report);
}

// Returns no value when a device is selected and the caller may go on; otherwise the value is the
// reply the caller must give. It does the device part for addCertificate() and resetPermissions().
Task<std::optional<ControlReply>> ControlCommandHandler::selectDevice(ControlRequest request)
{
    co_await knowDevices(request.device);
    try {
        selectRequestedDevice(request);
    } catch (const DeviceMatchError& error) {
        co_return refusal(QStringLiteral("unknownDevice"), error);
    }
    if (!m_coordinator.selectedDevice())
        co_return refusal(QStringLiteral("noDevice"), QStringLiteral("No iOS simulator is available."),
                          QStringLiteral("Install an iOS Simulator runtime in Xcode > Settings > Components."));
    co_return std::nullopt;
}

Task<ControlReply> ControlCommandHandler::addCertificate(ControlRequest request, Progress progress)
{
    // The request is copied, not moved, because its file name is still needed below.
    const std::optional<ControlReply> refused = co_await selectDevice(request);
    if (refused)
        co_return *refused;
    const QString file = request.file.value_or(QString());
    // What is about to be trusted is said first.
    const std::optional<CertificateDetails> details = co_await m_coordinator.inspectCertificate(file);
    // No details means the file was not accepted. The command ends before anything is added, and
    // the workspace's status gives the reason.
    if (!details)
        co_return ControlReply::failure(
            ReplyContract::failed(WorkspaceReport::status(m_coordinator, false), QStringLiteral("certificateRefused")));
    // The date is given in UTC, so it is the same in each time zone: 00:30 on 1 January at UTC+2
    // prints as 31 December.
    if (progress)
        progress(QStringLiteral("%1, SHA-256 %2, expires %3")
                     .arg(details->subject, details->fingerprint,
                          details->expiresAt.toUTC().toString(QStringLiteral("yyyy-MM-dd"))));
    const bool wanted = co_await m_coordinator.addCertificate(file);
    QJsonObject report = WorkspaceReport::status(m_coordinator, wanted);
    // The certificate goes into the report before the outcome is tested, so a refusal names it
    // too.
    report.insert(QStringLiteral("certificate"), WorkspaceReport::certificate(details->wanted()));
    if (!wanted)
        co_return ControlReply::failure(ReplyContract::failed(report, QStringLiteral("certificateRefused")));
    co_return ControlReply::success(report);
}

Task<ControlReply> ControlCommandHandler::resetPermissions(ControlRequest request)
{
    const std::optional<ControlReply> refused = co_await selectDevice(request);
    if (refused)
        co_return *refused;
    // The call tells only whether it worked; the words for the person come from the workspace's
    // status in both replies.
    const bool reset = co_await m_coordinator.resetLocationPermission();
    if (!reset)
        co_return ControlReply::failure(ReplyContract::failed(WorkspaceReport::status(m_coordinator, false),
                                                              QStringLiteral("permissionResetFailed")));
    co_return ControlReply::success(WorkspaceReport::status(m_coordinator, true));
}

Task<ControlReply> ControlCommandHandler::devices()
{
    // Noted before the listing, so that a failed phase left by an earlier run is not taken for a
    // failed listing.
    const bool wasFailed = m_coordinator.phase() == WorkspacePhase::failed;
    // No name is given, so a list that is already filled is reported without being read again.
    co_await knowDevices();
    // A failed listing goes to the status line and the failed phase; the list stays as it was.
    if (m_coordinator.devices().isEmpty() && !wasFailed && m_coordinator.phase() == WorkspacePhase::failed)
        co_return failedWith(m_coordinator, QStringLiteral("devicesUnavailable"));
    co_return ControlReply::success(WorkspaceReport::devices(m_coordinator));
}

ControlReply ControlCommandHandler::projects() const
{
    if (!m_projects)
        return refusal(QStringLiteral("unsupported"), QStringLiteral("This command cannot run here."));
    const ProjectList list = m_projects->load();
    QJsonArray projects;
    for (const Project& project : list.projects) {
        // A project that gives no object is left out of the list and does not fail the command.
        if (const auto object = toJson(project))
            projects.append(*object);
    }
    // The number of unreadable projects goes along, so that a script can tell a short list from a
    // complete one.
    return ControlReply::success(
        QJsonObject{{QStringLiteral("ok"), true},
                    {QStringLiteral("projects"), projects},
                    {QStringLiteral("unreadable"), static_cast<qint64>(list.unreadable)}});
}

// Fills what the command line left open from a saved project, or from project data sent with the
// request. What the command line names wins. A refusal is returned inside the result, since the
// caller needs the changed request otherwise.
Task<ControlCommandHandler::ProjectStart> ControlCommandHandler::applyProject(ControlRequest request)
{
    if (!request.project && !request.projectData)
        co_return ProjectStart{request, std::nullopt, std::nullopt};
    if (!m_projects)
        co_return ProjectStart{request, std::nullopt,
                               refusal(QStringLiteral("unsupported"), QStringLiteral("Projects cannot be started here."))};
    // Data sent with the request goes before a name, and it is saved first, so the project can
    // later be started by name.
    std::optional<Project> project = request.projectData;
    if (project)
        m_projects->save(*project);
    else
        project = m_projects->find(*request.project);
    // Reached only when looking up by name, because project data would have set the value. That is
    // why request.project can be read here.
    if (!project)
        co_return ProjectStart{request, std::nullopt,
                               refusal(QStringLiteral("unknownProject"),
                                       QStringLiteral("No saved project is named \"%1\".").arg(*request.project),
                                       QStringLiteral("List them with: sandlark projects"))};
    if (!request.url)
        request.url = project->address;
    ProjectStart start{request, project->route, std::nullopt};
    // A device from the command line switches off the whole device list of the project, so the two
    // are never mixed.
    if (!request.device && request.devices.isEmpty() && !project->devices.isEmpty()) {
        co_await knowDevices();
        const ProjectWorkspace::ResolvedDevices devices =
            ProjectWorkspace::resolve(m_coordinator.devices(), project->devices);
        // None found: the first one is matched as a named device is, and refused with the candidates.
        start.request.device = devices.found.isEmpty() ? DeviceMatch::query(m_coordinator.devices(), project->devices.first())
                                                       : devices.found.first().udid;
        // The devices that were not found do not stop the start as long as one was; start() names
        // them in its reply.
        if (!devices.found.isEmpty()) {
            start.workspaceDeviceIDs = devices.workspaceDeviceIDs(*project);
            start.missingDevices = devices.missing;
        }
    }
    m_coordinator.setProject(project->name, project->pageRules);
    // A project without a place leaves the selected one as it is.
    if (project->location)
        m_coordinator.location().selectLocation(project->location->coordinate, project->location->name, true);
    co_return start;
}

// start() calls this whether or not a check is under way, so the wait has to end at once when the
// condition already holds.
Task<void> ControlCommandHandler::setupChecked()
{
    auto checked = waitFor(m_scheduler, &m_coordinator, &WorkspaceCoordinator::stateChanged,
                           [this] { return !m_coordinator.isCheckingSetup(); });
    co_await checked;
}

Task<ControlReply> ControlCommandHandler::check()
{
    // A check already under way is awaited, not repeated.
    if (m_coordinator.isCheckingSetup())
        co_await setupChecked();
    else
        co_await m_coordinator.runSetupChecks();
    // Built after either branch, so a caller that joined a check under way gets the same rows as
    // the one who began it.
    QJsonObject report = WorkspaceReport::checks(m_coordinator);
    if (m_simulatedMacState)
        report.insert(QStringLiteral("simulatedMacState"), *m_simulatedMacState);
    if (allRequirementsSatisfied(m_coordinator.setupChecks()))
        co_return ControlReply::success(report);
    co_return ControlReply::failure(
        ReplyContract::failed(report, QStringLiteral("setupIncomplete"), WorkspaceReport::setupSummary(m_coordinator)));
}

// Passes a start link to the window, which asks before anything starts. Success here means only
// that the question was put, not that a workspace runs.
ControlReply ControlCommandHandler::link(const ControlRequest& request)
{
    // A request without an address is parsed as empty text and has no way of its own.
    const std::optional<WorkspaceLink> parsed = WorkspaceLink::parse(request.url.value_or(QString()));
    if (!parsed)
        return refusal(QStringLiteral("invalidLink"), QStringLiteral("This is not a Sandlark start link."),
                       QStringLiteral("Use %1").arg(WorkspaceLink::expectedForm()));
    if (!m_window.confirmLink)
        return refusal(QStringLiteral("noWindow"), QStringLiteral("Links open in the Sandlark window."));
    // The window says why too; the one who handed the link over learns it here.
    m_window.confirmLink(*parsed);
    if (std::optional<ControlReply> refused = linkRefusal(*parsed))
        return *refused;
    return ControlReply::success(
        {{QStringLiteral("ok"), true},
         {QStringLiteral("status"), QStringLiteral("The Sandlark window asks before it starts.")}});
}

// Tries the address and the device without keeping either result, only to learn whether they would
// be refused. No value means there is no objection.
std::optional<ControlReply> ControlCommandHandler::linkRefusal(const WorkspaceLink& link) const
{
    if (link.url) {
        try {
            (void)URLNormalizer::normalize(*link.url);
        } catch (const URLNormalizationError& error) {
            return refusal(QStringLiteral("invalidAddress"), error);
        }
    }
    // While no device is known yet the start matches the device.
    if (link.device && !m_coordinator.devices().isEmpty()) {
        // find() reports an unknown device by throwing, so the device it returns is not needed.
        try {
            (void)DeviceMatch::find(m_coordinator.devices(), *link.device);
        } catch (const DeviceMatchError& error) {
            return refusal(QStringLiteral("unknownDevice"), error);
        }
    }
    return std::nullopt;
}

// The queued call holds its own copy of the window's function. Since this object is its context,
// Qt drops the call if the handler is destroyed first.
ControlReply ControlCommandHandler::quit()
{
    if (!m_window.quit)
        return refusal(QStringLiteral("noWindow"), QStringLiteral("There is no window to close."));
    // After this reply has gone out.
    QMetaObject::invokeMethod(
        this, [quit = m_window.quit] { quit(); }, Qt::QueuedConnection);
    return ControlReply::success(
        {{QStringLiteral("ok"), true}, {QStringLiteral("status"), QStringLiteral("Quitting Sandlark")}});
}

// Succeeds without a window action too, because the reply itself tells the caller that an instance
// is running.
ControlReply ControlCommandHandler::show()
{
    if (m_window.show)
        m_window.show();
    return ControlReply::success(
        {{QStringLiteral("ok"), true}, {QStringLiteral("status"), QStringLiteral("Sandlark is already running.")}});
}

// Makes sure there is a device list to match against, with as few readings as possible. A name
// that is still unknown afterwards is not reported here; the match that follows does that.
Task<void> ControlCommandHandler::knowDevices(std::optional<QString> wanted)
{
    // A reading under way is awaited, so that a second one is not started beside it.
    if (m_coordinator.isRefreshingDevices()) {
        auto refreshed = waitFor(m_scheduler, &m_coordinator, &WorkspaceCoordinator::stateChanged,
                                 [this] { return !m_coordinator.isRefreshingDevices(); });
        co_await refreshed;
    }
    // The list has just been read, so looking for the wanted name and reading once more would gain
    // nothing.
    if (m_coordinator.devices().isEmpty()) {
        co_await m_coordinator.refreshDevices();
        co_return;
    }
    // A simulator made since the last refresh: the list is read again once (never in the middle of a run).
    if (wanted && !isWorking(m_coordinator.phase()) && !DeviceMatch::isListed(m_coordinator.devices(), *wanted))
        co_await m_coordinator.refreshDevices();
}

// Waits until the phase is no longer a working one. It does not tell success from failure, so
// callers test the phase afterwards.
Task<void> ControlCommandHandler::settle()
{
    auto settled = waitFor(m_scheduler, &m_coordinator, &WorkspaceCoordinator::stateChanged,
                           [this] { return !isWorking(m_coordinator.phase()); });
    co_await settled;
}

// Picks the name knowDevices() should look for. With A listed and B not, asking for A and B gives
// B.
std::optional<QString> ControlCommandHandler::firstUnlisted(const ControlRequest& request) const
{
    for (const QString& name : request.devices) {
        if (!DeviceMatch::isListed(m_coordinator.devices(), name))
            return name;
    }
    // May be a device that is listed, or no value. knowDevices() tests it again, so neither causes
    // a needless reading.
    return request.device;
}

// Throws DeviceMatchError at the first name that cannot be matched, so the caller gets either a
// complete list or none.
QStringList ControlCommandHandler::matchDevices(const QStringList& names) const
{
    QStringList ids;
    for (const QString& name : names)
        ids.append(DeviceMatch::find(m_coordinator.devices(), name).udid);
    // A device given once by name and once by udid ends up in the list once. The first mention
    // keeps its position.
    ids.removeDuplicates();
    return ids;
}

void ControlCommandHandler::useWorkspaceDevices(const QStringList& ids)
{
    // The comparison includes the order, so changing A, B to B, A counts as a change and is
    // remembered.
    if (m_coordinator.workspaceDeviceIDs() == ids)
        return;
    m_coordinator.setWorkspaceDeviceIDs(ids);
    m_coordinator.rememberSelectedDevice();
}

// Does nothing without a requested device. An unknown one throws DeviceMatchError before the
// selection is touched, and the callers turn that into an unknownDevice refusal.
void ControlCommandHandler::selectRequestedDevice(const ControlRequest& request)
{
    if (!request.device)
        return;
    const SimulatorDevice device = DeviceMatch::find(m_coordinator.devices(), *request.device);
    // Asking for the device that is already selected changes nothing and saves nothing.
    if (m_coordinator.selectedDeviceID() != device.udid) {
        m_coordinator.setSelectedDeviceID(device.udid);
        m_coordinator.rememberSelectedDevice();
    }
}

} // namespace sandlark
