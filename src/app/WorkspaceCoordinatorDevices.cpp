// The coordinator's workspace of several devices: a start boots them all at once, opens the address on each and
// attaches one Web Inspector per device through the Develop menu, one device after the other, then tiles them
// together. Reload, re-tile, stop and the monitor act on each device; a page choice is asked about one device.
#include "app/WorkspaceCoordinator.h"

#include "app/DeviceFailures.h"
#include "app/EndIfCancelled.h"
#include "app/WorkspaceAutomationError.h"
#include "core/WhenBoth.h"

#include <algorithm>
#include <vector>

namespace sandlark {

namespace {

const QString bootedState = QStringLiteral("Booted");

// The task's failure once it ended; none when it succeeded.
Task<std::exception_ptr> failureOf(Task<void> task)
{
    std::exception_ptr failure;
    try {
        co_await std::move(task);
    } catch (...) {
        failure = std::current_exception();
    }
    co_return failure;
}

// Awaits the tasks at once, all of them to their end; gives the failure of each (none where it succeeded), in
// list order.
Task<QList<std::exception_ptr>> failuresOfAll(std::vector<Task<void>> tasks)
{
    std::vector<Task<std::exception_ptr>> failures;
    for (Task<void>& task : tasks)
        failures.push_back(failureOf(std::move(task)));
    QList<std::exception_ptr> each = co_await whenAll(std::move(failures));
    co_return each;
}

} // namespace

std::optional<QString> WorkspaceCoordinator::candidateDeviceName() const
{
    if (!runsSeveral() || !m_choiceRun || m_candidateTargets.isEmpty())
        return std::nullopt;
    return m_choiceRun->device.name;
}

Task<void> WorkspaceCoordinator::onDevice(QString deviceName, Task<void> step)
{
    std::exception_ptr failure;
    try {
        co_await std::move(step);
    } catch (const RunCancelled&) {
        throw;
    } catch (const DeviceFailures&) {
        // Named already, by a step within.
        throw;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        throw DeviceFailures({{deviceName, failure}});
}

// --- Start ------------------------------------------------------------------------------------------

Task<void> WorkspaceCoordinator::runStartOnSeveral(QList<SimulatorDevice> devices)
{
    m_workspaceDevice = devices.first();
    m_deviceRuns.clear();
    for (const SimulatorDevice& device : devices) {
        auto run = std::make_shared<WorkspaceDeviceRun>();
        run->device = device;
        run->status = QStringLiteral("waiting");
        m_deviceRuns.append(std::move(run));
    }
    const WebURL url = co_await preflightSteps();

    moveTo(WorkspacePhase::booting);
    const bool allBooted = std::all_of(devices.cbegin(), devices.cend(),
                                       [](const SimulatorDevice& device) { return device.state == bootedState; });
    setStatusMessage((allBooted ? QStringLiteral("Preparing %1 devices") : QStringLiteral("Booting %1 devices"))
                         .arg(devices.size()));
    publishDeviceStatuses();
    // Each device boots and is waited for on its own, all at once; what failed on each is told together.
    const QList<DeviceRunRef> runs = m_deviceRuns;
    std::vector<Task<void>> boots;
    for (const DeviceRunRef& run : runs)
        boots.push_back(bootDevice(run));
    const QList<std::exception_ptr> bootFailures = co_await failuresOfAll(std::move(boots));
    co_await endIfCancelled();
    QList<DeviceFailures::Failure> failedBoots;
    for (qsizetype i = 0; i < runs.size(); ++i) {
        if (bootFailures.value(i))
            failedBoots.append({runs[i]->device.name, bootFailures.value(i)});
    }
    if (!failedBoots.isEmpty())
        throw DeviceFailures(std::move(failedBoots));
    if (m_workspaceDevice)
        m_workspaceDevice->state = bootedState;
    co_await whenBoth(endOf(launchSimulatorOnEach()), endOf(relistDevices()));
    co_await endIfCancelled();

    // A route under way is its device's position: restoring the place would end it.
    if (const std::optional<Coordinate> coordinate = m_location.selectedCoordinate()) {
        bool restored = false;
        for (const DeviceRunRef& run : m_deviceRuns) {
            if (m_location.routeRunsOn(run->device.udid))
                continue;
            setStatusMessage(QStringLiteral("Restoring ") + m_location.selectedLocationName());
            setDeviceStatus(run, QStringLiteral("restoring the location"));
            co_await onDevice(run->device.name, m_simulator.setLocation(run->device.udid, *coordinate));
            co_await endIfCancelled();
            restored = true;
        }
        if (restored)
            m_location.recordRecent(*coordinate);
    }

    if (m_localDevelopmentRepository)
        setLocalDevelopment(m_localDevelopmentRepository->load());
    for (const DeviceRunRef& run : m_deviceRuns) {
        co_await onDevice(run->device.name, prepareDevice(run->device));
        co_await endIfCancelled();
    }
    co_await waitForLocalServer(url);
    co_await endIfCancelled();

    moveTo(WorkspacePhase::openingPage);
    setStatusMessage(QStringLiteral("Opening ") + url.hostOrText() + QStringLiteral(" in simulated Safari"));
    co_await openAddressOnEach(url, false);

    moveTo(WorkspacePhase::attachingInspector);
    setStatusMessage(QStringLiteral("Waiting for Safari Web Inspector"));
    co_await attachEachDevice(url);
}

Task<void> WorkspaceCoordinator::bootDevice(DeviceRunRef run)
{
    const bool booted = run->device.state == bootedState;
    setDeviceStatus(run, booted ? QStringLiteral("preparing") : QStringLiteral("booting"));
    co_await m_simulator.boot(run->device);
    co_await endIfCancelled();
    co_await m_simulator.waitUntilBooted(run->device.udid);
    co_await endIfCancelled();
    run->device.state = bootedState;
    setDeviceStatus(run, QStringLiteral("booted"));
}

Task<void> WorkspaceCoordinator::launchSimulatorOnEach()
{
    // One after the other: each brings the one Simulator application up on its device.
    const QList<DeviceRunRef> runs = m_deviceRuns;
    for (const DeviceRunRef& run : runs) {
        setDeviceStatus(run, QStringLiteral("starting Simulator"));
        co_await onDevice(run->device.name, m_simulator.launchSimulator(run->device.udid));
        co_await endIfCancelled();
    }
}

// The pages each device lists before the address opens on it (else none, or with `withFallback` the pages it
// knew), then the address.
Task<void> WorkspaceCoordinator::openAddressOnEach(WebURL url, bool withFallback)
{
    const QList<DeviceRunRef> runs = m_deviceRuns;
    for (const DeviceRunRef& run : runs) {
        setDeviceStatus(run, QStringLiteral("opening the page"));
        const std::optional<QList<SafariTarget>> snapshot = co_await trySnapshot(run->device.name);
        co_await endIfCancelled();
        run->previous = snapshot.value_or(withFallback ? run->knownTargets : QList<SafariTarget>{});
        co_await onDevice(run->device.name, m_simulator.openURL(run->device.udid, url.text()));
        co_await endIfCancelled();
    }
}

Task<void> WorkspaceCoordinator::attachEachDevice(WebURL url)
{
    const QList<DeviceRunRef> runs = m_deviceRuns;
    for (const DeviceRunRef& run : runs)
        co_await onDevice(run->device.name, attachDevice(run, url));
    co_await finishSeveral();
}

Task<void> WorkspaceCoordinator::attachDevice(DeviceRunRef run, WebURL url)
{
    setDeviceStatus(run, QStringLiteral("waiting for the page"));
    TargetWait wait = co_await waitForTarget(run->device.name, run->previous, url, run);
    co_await endIfCancelled();
    co_await settleDevice(std::move(wait.decision), wait.inspectorOpened, run);
}

Task<void> WorkspaceCoordinator::settleDevice(SafariTargetDecision decision, bool inspectorOpened, DeviceRunRef run)
{
    switch (decision.kind()) {
    case SafariTargetDecision::Kind::attach:
        if (!inspectorOpened) {
            setDeviceStatus(run, QStringLiteral("attaching Web Inspector"));
            co_await m_safari.attach(*decision.target(), run->device.name);
            co_await endIfCancelled();
        }
        co_await closeOtherDevicesInspectors();
        co_await endIfCancelled();
        run->inspectedPage = decision.target();
        run->candidates.clear();
        setDeviceStatus(run, QStringLiteral("attached"));
        co_return;
    case SafariTargetDecision::Kind::ambiguous:
        // Asked once every other device had its turn.
        run->candidates = decision.candidates();
        setDeviceStatus(run, QStringLiteral("waiting for a page to be chosen"));
        co_return;
    case SafariTargetDecision::Kind::none:
        // Safari sometimes lists a booted device only after it is restarted.
        setOffersSafariRestart(m_snapshotMissedDevice);
        throw WorkspaceAutomationError::simulatorMenuUnavailable(run->device.name);
    }
}

Task<void> WorkspaceCoordinator::finishSeveral()
{
    for (const DeviceRunRef& run : m_deviceRuns) {
        if (!run->candidates.isEmpty()) {
            offerChoice(run, QStringLiteral("Choose the Safari page to inspect on ") + run->device.name,
                        QStringLiteral("Several new inspectable pages appeared together."));
            co_return;
        }
    }
    const std::shared_ptr<HostWindow> window = controlWindow();
    if (!window)
        throw WorkspaceAutomationError::inspectorWindowUnavailable();
    markWindowsMayBeTiled();
    co_await tileSeveral(window);
    co_await endIfCancelled();
    moveTo(WorkspacePhase::running);
    setInspectedPage(m_deviceRuns.isEmpty() ? std::nullopt : m_deviceRuns.first()->inspectedPage);
    setStatus(QStringLiteral("Workspace running"), std::nullopt);
    setCandidateTargets({});
    setEveryDeviceStatus(QStringLiteral("running"));
    startMonitoring(*m_workspaceDevice);
}

void WorkspaceCoordinator::offerChoice(DeviceRunRef run, const QString& status, const QString& recovery)
{
    m_choiceRun = run;
    setCandidateTargets(run->candidates);
    setStatus(status, recovery);
    setDeviceStatus(run, QStringLiteral("waiting for a page to be chosen"));
}

// --- Reload, re-tile, monitor -------------------------------------------------------------------------

Task<void> WorkspaceCoordinator::reloadSeveral()
{
    for (const DeviceRunRef& run : m_deviceRuns)
        run->candidates.clear();
    const WebURL url = beginReload();
    co_await openAddressOnEach(url, true);

    moveTo(WorkspacePhase::attachingInspector);
    co_await attachEachDevice(url);
}

Task<void> WorkspaceCoordinator::tileSeveral(std::shared_ptr<HostWindow> window)
{
    co_await m_arranger.tileDevices(std::move(window), deviceWindows(), m_profile.columnRatios);
}

QList<DeviceWindows> WorkspaceCoordinator::deviceWindows() const
{
    QList<DeviceWindows> windows;
    for (const DeviceRunRef& run : m_deviceRuns)
        windows.append({run->device.name, m_safari.inspectorWindowFor(run->device.name)});
    return windows;
}

Task<void> WorkspaceCoordinator::pollWorkspace(SimulatorDevice device)
{
    if (!runsSeveral()) {
        co_await pollTargets(std::move(device));
        co_return;
    }
    // Each device on its own: a new page on one re-attaches that one only.
    const QList<DeviceRunRef> runs = m_deviceRuns;
    for (const DeviceRunRef& run : runs) {
        const bool cancelled = co_await isCancelled();
        if (cancelled || !pollMayAct() || !m_deviceRuns.contains(run))
            co_return;
        co_await pollTargets(run->device, run);
    }
}

// --- Device lines -----------------------------------------------------------------------------------

void WorkspaceCoordinator::setDeviceStatus(const DeviceRunRef& run, QString text)
{
    // A run a stop forgot tells nothing any more.
    if (!m_deviceRuns.contains(run))
        return;
    run->status = std::move(text);
    publishDeviceStatuses();
}

void WorkspaceCoordinator::setEveryDeviceStatus(const QString& text)
{
    for (const DeviceRunRef& run : m_deviceRuns)
        run->status = text;
    publishDeviceStatuses();
}

void WorkspaceCoordinator::publishDeviceStatuses()
{
    QList<DeviceRunStatus> statuses;
    // Only while the workspace starts or runs: a failure's own lines say the rest.
    const bool underWay = m_phase != WorkspacePhase::idle && m_phase != WorkspacePhase::failed &&
                          m_phase != WorkspacePhase::preflight;
    if (underWay) {
        for (const DeviceRunRef& run : m_deviceRuns)
            statuses.append({run->device.name, run->status});
    }
    if (statuses == m_deviceStatuses)
        return;
    m_deviceStatuses = std::move(statuses);
    Q_EMIT stateChanged();
}

void WorkspaceCoordinator::forgetDeviceRuns()
{
    m_deviceRuns.clear();
    m_choiceRun.reset();
    publishDeviceStatuses();
}

} // namespace sandlark
