/*
 * Drives the workspace from setup checks to a monitored Web Inspector. Start, reload, re-tile and
 * page choice go through ownRun(), which keeps their cancellation state in m_run; a newer run or a
 * stop cancels it, and the steps check for that after waiting. A start passes preflight, booting,
 * opening the page and waiting for its inspector; inspectorAttached() then tiles the windows and
 * starts the monitor, whose polls stand back while m_run is set. Errors leave a run through
 * failOnError() and become status texts. Setters publish state by signals, and location calls are
 * passed on to m_location.
 */
#include "app/WorkspaceCoordinator.h"

#include "app/AccessibilityPermission.h"
#include "app/DeviceFailures.h"
#include "app/EndIfCancelled.h"
#include "app/ErrorTexts.h"
#include "app/FailureTexts.h"
#include "app/WorkspaceAutomationError.h"
#include "core/DefaultDevice.h"
#include "core/SimulatorControlError.h"
#include "core/WhenBoth.h"

#include <QUrl>

#include <algorithm>

namespace sandlark {

namespace {

const QString xcodeBundleIdentifier = QStringLiteral("com.apple.dt.Xcode");
const QString softwareUpdateAddress =
    QStringLiteral("x-apple.systempreferences:com.apple.Software-Update-Settings.extension");
const QString xcodeAppStoreAddress = QStringLiteral("https://apps.apple.com/app/xcode/id497799835");

// What the status line shows outside text cut to; a longer or many-lined text has details to show.
constexpr qsizetype oneLineLength = 120;

// A failed command is told by what failed and why; its whole description goes to the details. Advice on the
// developer tools is given only where the setup rows point to them.
FailureTexts plainTextsOf(const std::exception_ptr& error, const QList<SimulatorDevice>& devices,
                        const QList<SetupCheck>& setupChecks)
{
    // Worked out before the error is sorted by type, as the fallback for the branches that have
    // nothing better to say.
    const ErrorTexts texts = textsOf(error);
    std::optional<QString> details;
    try {
        std::rethrow_exception(error);
    } catch (const DeviceFailures& failures) {
        // Told as the first failure alone, with every device's whole text behind it.
        QList<DeviceFailureTexts> named;
        // Each device's error goes through this same function, so a failed command inside the
        // group gets its plain text too.
        for (const DeviceFailures::Failure& failure : failures.failures())
            named.append({failure.deviceName, plainTextsOf(failure.error, devices, setupChecks)});
        // Without a single failure there is no first one to show.
        if (named.isEmpty())
            return {texts.description, texts.recoverySuggestion, std::nullopt};
        return {named.first().texts.status, named.first().texts.recovery, severalDevicesDetails(named)};
    } catch (const SimulatorControlError& failed) {
        if (failed.kind() != SimulatorControlError::Kind::commandFailed)
            return {texts.description, texts.recoverySuggestion, std::nullopt};
        // Stays empty when the command names no device or one that is not listed; the name is
        // found by UDID.
        QString deviceName;
        if (const std::optional<QString> id = failed.deviceID()) {
            for (const SimulatorDevice& device : devices) {
                if (device.udid == *id)
                    deviceName = device.name;
            }
        }
        // One row that has not passed is enough for the advice on the developer tools to have
        // something to point at.
        const bool setupPointsToTools = std::any_of(setupChecks.cbegin(), setupChecks.cend(), [](const SetupCheck& check) {
            return check.state != SetupCheckState::passed;
        });
        // Advice known for this very failure comes first. Without it, an open setup row brings the
        // tool advice, and with the rows all passed the user is told to try again and read the
        // details.
        std::optional<QString> recovery = failed.knownRecovery();
        if (!recovery)
            recovery = setupPointsToTools ? failed.recoverySuggestion()
                                          : QStringLiteral("Try again. If it fails again, the details hold the "
                                                           "tool's whole message.");
        return {failed.plainDescription(deviceName), std::move(recovery), failed.description()};
    } catch (...) {
    }
    // A single line of 120 characters is shown without details; 121 characters, or one line break,
    // put the whole text there as well.
    if (texts.description.contains(QLatin1Char('\n')) || texts.description.size() > oneLineLength)
        details = texts.description;
    return {texts.description, texts.recoverySuggestion, std::move(details)};
}

bool isPermissionMissing(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const DeviceFailures& failures) {
        // One device without the permission is enough, because the permission belongs to this
        // process and not to a device.
        return std::any_of(failures.failures().cbegin(), failures.failures().cend(),
                           [](const DeviceFailures::Failure& failure) { return isPermissionMissing(failure.error); });
    } catch (const WorkspaceAutomationError& automation) {
        return automation.kind() == WorkspaceAutomationError::Kind::accessibilityPermissionMissing;
    } catch (...) {
        return false;
    }
}

// A started device as the list shows it now, while it is listed; booted once the start booted it, whatever a
// list read before that says.
SimulatorDevice listedFormOf(const SimulatorDevice& started, const QList<SimulatorDevice>& listed)
{
    // The list's entry replaces the copy taken at the start, but a booted state survives. If the
    // start booted the device and an older listing says "Shutdown", the result has the listed name
    // and the state "Booted".
    SimulatorDevice device = started;
    for (const SimulatorDevice& each : listed) {
        if (each.udid == device.udid)
            device = each;
    }
    if (started.isBooted())
        device.state = started.state;
    return device;
}

} // namespace

WorkspaceCoordinator::WorkspaceCoordinator(SimulatorControlling& simulator, SafariInspecting& safari,
                                           WorkspaceArranging& arranger, SystemPreflightProbing& preflightProbe,
                                           ProfileRepository& profileRepository, LocationRepository& locationRepository,
                                           Platform platform, QObject* parent)
    : QObject(parent), m_simulator(simulator), m_safari(safari), m_arranger(arranger), m_preflightProbe(preflightProbe),
      m_profileRepository(profileRepository), m_scheduler(platform.scheduler), m_accessibility(platform.accessibility),
      m_applications(platform.applications),
      m_clock(platform.clock ? std::move(platform.clock) : WallClock(systemWallClock)),
      m_profile(profileRepository.load()), m_selectedDeviceID(m_profile.selectedDeviceUDID),
      m_urlInput(m_profile.pageURL), m_statusMessage(QStringLiteral("Ready")), m_profileWriter(platform.profileWriter),
      m_location({*this, simulator, locationRepository, platform.placeSearch, platform.scheduler, platform.routes,
                  platform.settingsWriter},
                 m_profile.coordinate, m_profile.locationName)
{
    // The location is a member with signals of its own; they are connected before anything else
    // changes state here.
    relayLocationSignals();
    m_serverProbe = platform.serverProbe;
    m_localDevelopmentRepository = platform.localDevelopment;
    m_mkcertAuthorityFolder = std::move(platform.mkcertAuthorityFolder);
    // Local development is optional: without a repository the settings keep their initial value.
    if (m_localDevelopmentRepository)
        m_localDevelopment = m_localDevelopmentRepository->load();
    // Goes through the setter so that duplicates or too long a list in the stored profile are
    // trimmed in the same way as a choice made in a view.
    setWorkspaceDeviceIDs(m_profile.workspaceDeviceUDIDs);
}

void WorkspaceCoordinator::relayLocationSignals()
{
    // Connects signal to signal, so that views listen to the coordinator alone. A new signal of
    // the location stays unseen by them until it gets a line here.
    const auto relay = [this](void (WorkspaceLocation::*from)(), void (WorkspaceCoordinator::*to)()) {
        connect(&m_location, from, this, to);
    };
    relay(&WorkspaceLocation::isLocationWorkingChanged, &WorkspaceCoordinator::isLocationWorkingChanged);
    relay(&WorkspaceLocation::selectedCoordinateChanged, &WorkspaceCoordinator::selectedCoordinateChanged);
    relay(&WorkspaceLocation::selectedLocationNameChanged, &WorkspaceCoordinator::selectedLocationNameChanged);
    relay(&WorkspaceLocation::mapSelectionIDChanged, &WorkspaceCoordinator::mapSelectionIDChanged);
    relay(&WorkspaceLocation::recenterMapOnSelectionChanged, &WorkspaceCoordinator::recenterMapOnSelectionChanged);
    relay(&WorkspaceLocation::favoritesChanged, &WorkspaceCoordinator::favoritesChanged);
    relay(&WorkspaceLocation::recentsChanged, &WorkspaceCoordinator::recentsChanged);
    relay(&WorkspaceLocation::routeDraftChanged, &WorkspaceCoordinator::routeDraftChanged);
    relay(&WorkspaceLocation::routeImported, &WorkspaceCoordinator::routeImported);
    relay(&WorkspaceLocation::routeSpeedChanged, &WorkspaceCoordinator::routeSpeedChanged);
    relay(&WorkspaceLocation::routeNoteChanged, &WorkspaceCoordinator::routeNoteChanged);
    relay(&WorkspaceLocation::activeRouteChanged, &WorkspaceCoordinator::activeRouteChanged);
    relay(&WorkspaceLocation::savedRoutesChanged, &WorkspaceCoordinator::savedRoutesChanged);
    relay(&WorkspaceLocation::routePositionChanged, &WorkspaceCoordinator::routePositionChanged);
    relay(&WorkspaceLocation::targetChanged, &WorkspaceCoordinator::locationTargetChanged);
    relay(&WorkspaceLocation::stateChanged, &WorkspaceCoordinator::stateChanged);
}

WorkspaceCoordinator::~WorkspaceCoordinator()
{
    // Cancelled before their frames go, so that work they started (a command, say) learns of it.
    cancelRunInFlight();
    // The reader's pool waits for its job when it goes: a cancelled one ends at its next check.
    cancelRouteImport();
    // Reaches the remaining tasks, such as the monitor and the fire-and-forget calls, which are
    // not tied to m_run.
    m_scope.cancelAll();
}

// --- Derived state ---------------------------------------------------------------------------------

std::optional<SimulatorDevice> WorkspaceCoordinator::selectedDevice() const
{
    // Has no value only for an empty list. A remembered device that is not listed gives way to the
    // first one, and m_selectedDeviceID is left as it is.
    if (m_devices.isEmpty())
        return std::nullopt;
    if (m_selectedDeviceID) {
        const auto found = std::find_if(m_devices.cbegin(), m_devices.cend(), [this](const SimulatorDevice& device) {
            return device.udid == *m_selectedDeviceID;
        });
        if (found != m_devices.cend())
            return *found;
    }
    return m_devices.first();
}

QList<SimulatorDevice> WorkspaceCoordinator::workspaceDevices() const
{
    // Keeps the order of the chosen ids and leaves out those not listed: A, B, C without B gives
    // A, C. If none is left, the selected device stands in, so the result is empty only when no
    // device is listed.
    QList<SimulatorDevice> chosen;
    for (const QString& id : m_workspaceDeviceIDs) {
        const auto found = std::find_if(m_devices.cbegin(), m_devices.cend(),
                                        [&id](const SimulatorDevice& device) { return device.udid == id; });
        if (found != m_devices.cend())
            chosen.append(*found);
    }
    if (chosen.isEmpty()) {
        if (const std::optional<SimulatorDevice> selected = selectedDevice())
            chosen.append(*selected);
    }
    return chosen;
}

QList<SimulatorDevice> WorkspaceCoordinator::devicesInUse() const
{
    // Before a start and after a failure these are the devices the next start would use; in
    // between, those the workspace was started on.
    if (!m_workspaceDevice || m_phase == WorkspacePhase::idle || m_phase == WorkspacePhase::failed)
        return workspaceDevices();
    // deviceInUse() has a value here, since the test above has ruled out the cases in which it
    // falls back to the selection.
    if (!runsSeveral())
        return {*deviceInUse()};
    QList<SimulatorDevice> inUse;
    for (const DeviceRunRef& run : m_deviceRuns)
        inUse.append(listedFormOf(run->device, m_devices));
    return inUse;
}

bool WorkspaceCoordinator::canStart() const
{
    // A start is also allowed from running and failed, where it replaces what is there. The phases
    // in between belong to a run that has not finished.
    const bool phaseAllows =
        m_phase == WorkspacePhase::idle || m_phase == WorkspacePhase::running || m_phase == WorkspacePhase::failed;
    return selectedDevice().has_value() && allRequirementsSatisfied(m_setupChecks) && phaseAllows;
}

bool WorkspaceCoordinator::canReload() const
{
    return selectedDevice().has_value() && m_phase == WorkspacePhase::running;
}

bool WorkspaceCoordinator::canRetile() const
{
    // Needs the control window as well, because tiling places the other windows together with it.
    return m_phase == WorkspacePhase::running && controlWindow() != nullptr;
}

bool WorkspaceCoordinator::canStop() const
{
    // After a failure there is something to stop only where windows may still stand tiled.
    if (m_phase == WorkspacePhase::failed)
        return m_windowsMayBeTiled || m_run != nullptr;
    return m_phase != WorkspacePhase::idle;
}

std::optional<SimulatorDevice> WorkspaceCoordinator::deviceInUse() const
{
    // While a workspace is up its own device counts, even after the picker has moved on. Reload,
    // re-tile and page choice rely on this so that they do not switch devices halfway.
    if (!m_workspaceDevice || m_phase == WorkspacePhase::idle || m_phase == WorkspacePhase::failed)
        return selectedDevice();
    return listedFormOf(*m_workspaceDevice, m_devices);
}

QString WorkspaceCoordinator::selectedCoordinateSummary() const
{
    return m_location.selectedCoordinateSummary();
}

std::shared_ptr<HostWindow> WorkspaceCoordinator::controlWindow() const
{
    // The window is held weakly, so the coordinator does not keep it open. One that is gone and
    // one that still exists but is closed both give null.
    std::shared_ptr<HostWindow> window = m_controlWindow.lock();
    if (!window || !window->isAlive())
        return nullptr;
    return window;
}

bool WorkspaceCoordinator::isMonitoring() const
{
    // A cancelled monitor counts as ended at once, though its coroutine may still have to wake up
    // to notice.
    return m_monitorTask && !m_monitorTask->isDone() && !m_monitorTask->isCancelled();
}

// --- Written by the views --------------------------------------------------------------------------

void WorkspaceCoordinator::setSelectedDeviceID(const std::optional<QString>& deviceID)
{
    // A workspace of several goes by its own list, not by the picker.
    const bool workspaceInUse =
        m_workspaceDevice && !runsSeveral() && m_phase != WorkspacePhase::idle && m_phase != WorkspacePhase::failed;
    // Compared before assign(), which overwrites the old value.
    const bool changed = m_selectedDeviceID != deviceID;
    assign(m_selectedDeviceID, deviceID, &WorkspaceCoordinator::selectedDeviceIDChanged);
    // The workspace goes on with the device it started on: the choice is for the next start.
    const std::optional<SimulatorDevice> chosen = selectedDevice();
    // Has a value whenever workspaceInUse is true, and the condition tests that before it reads
    // inUse. Running on A and picking B gives "B is used from the next start; the workspace goes
    // on with A".
    const std::optional<SimulatorDevice> inUse = deviceInUse();
    if (changed && workspaceInUse && chosen && chosen->udid != inUse->udid)
        setStatus(QStringLiteral("%1 is used from the next start; the workspace goes on with %2")
                      .arg(chosen->name, inUse->name),
                  std::nullopt);
}

void WorkspaceCoordinator::setWorkspaceDeviceIDs(QStringList deviceIDs)
{
    // Duplicates go before the list is cut: with a limit of two, A, A, B keeps A and B, while
    // cutting first would lose B.
    deviceIDs.removeDuplicates();
    if (deviceIDs.size() > maximumWorkspaceDevices)
        deviceIDs.resize(maximumWorkspaceDevices);
    assign(m_workspaceDeviceIDs, deviceIDs, &WorkspaceCoordinator::workspaceDeviceIDsChanged);
}

void WorkspaceCoordinator::setUrlInput(const QString& text)
{
    assign(m_urlInput, text, &WorkspaceCoordinator::urlInputChanged);
}

void WorkspaceCoordinator::setControlWindow(std::weak_ptr<HostWindow> window)
{
    m_controlWindow = std::move(window);
    // canRetile() depends on the window, so the views have to ask again.
    Q_EMIT stateChanged();
}

// --- Small operations ------------------------------------------------------------------------------

void WorkspaceCoordinator::rememberSelectedDevice()
{
    persistProfile();
}

void WorkspaceCoordinator::activateSafari()
{
    m_safari.activateSafari();
}

// --- Setup checks and device refresh ---------------------------------------------------------------

Task<void> WorkspaceCoordinator::runSetupChecks()
{
    co_await checkSetup(true);
}

Task<void> WorkspaceCoordinator::checkSetup(bool reportOnStatusLine)
{
    // One check at a time: a second call returns at once without new rows. A caller that needs the
    // result waits on m_setupCheckEnded instead.
    if (m_isCheckingSetup)
        co_return;
    // Held locally as well as in the member, so that it can still be opened after the member has
    // been reset.
    const auto ended = std::make_shared<AsyncLatch>(m_scheduler);
    m_setupCheckEnded = ended;
    setIsCheckingSetup(true);
    // While a start is under way its steps have the status line.
    if (reportOnStatusLine && !isWorking(m_phase))
        setStatus(QStringLiteral("Checking this Mac"), std::nullopt);

    SetupFacts facts;
    // Without the permission Safari is not started and its menu is not read; the probe is told so
    // and gathers the rest.
    if (!m_accessibility.isProcessTrusted()) {
        facts = co_await m_preflightProbe.facts(false, std::nullopt);
    } else {
        bool safariRunning = true;
        bool safariJustStarted = false;
        try {
            safariJustStarted = co_await m_safari.ensureSafariRunning();
        } catch (...) {
            // A Safari that does not start is a finding for the setup rows and does not end the
            // check.
            safariRunning = false;
        }
        if (!safariRunning) {
            facts = co_await m_preflightProbe.facts(true, false);
        } else {
            // The Develop menu is read (and waited for after a launch) while the developer tools are probed.
            auto [developerFeatures, probed] = co_await whenBoth(safariDeveloperFeatures(safariJustStarted),
                                                                 m_preflightProbe.facts(true, std::nullopt));
            facts = std::move(probed);
            // The probe was given no answer about the developer features, so the one read beside
            // it is filled in here.
            facts.safariDeveloperFeatures = developerFeatures;
        }
    }
    const bool cancelled = co_await isCancelled();
    // The facts are published even after a cancel, since they are true of this Mac either way; the
    // cancel matters for the status line below.
    noteSetupFacts(facts);
    setSetupChecks(SetupCheckEvaluator::evaluate(facts));

    if (!reportOnStatusLine || cancelled || isWorking(m_phase)) {
        // The rows are facts; the status line belongs to whoever ended the run.
    } else if (allRequirementsSatisfied(m_setupChecks)) {
        setStatus(m_devices.isEmpty() ? QStringLiteral("Setup ready; looking for simulators")
                                      : QStringLiteral("Ready"));
    } else {
        reportProblem(QStringLiteral("Complete the setup items above"),
                      QStringLiteral("Use the action beside each missing requirement, then click Check Again."));
    }
    if (m_setupCheckEnded == ended)
        m_setupCheckEnded.reset();
    // The member and the flag are reset before the latch opens. A waiter may start its own check
    // as soon as it resumes, and with the flag still set that check would be refused.
    setIsCheckingSetup(false);
    ended->open();
}

Task<void> WorkspaceCoordinator::checkSetupForStart()
{
    // Rows from before the check in flight would be stale, and a second check at once is refused.
    if (const std::shared_ptr<AsyncLatch> ended = m_setupCheckEnded) {
        // The check just awaited has published fresh rows, so the start reads those and runs no
        // second check.
        co_await ended->wait();
        co_return;
    }
    co_await runSetupChecks();
}

// A running Safari answers at once. One that was just started may not show its menus yet, so it is asked
// again for a short while; the wait ends early when the task is cancelled.
Task<bool> WorkspaceCoordinator::safariDeveloperFeatures(bool safariJustStarted)
{
    // The limit for the whole wait, not for one round.
    const Scheduler::TimePoint deadline = m_scheduler.now() + safariSettlePause;
    for (;;) {
        const bool available = co_await m_safari.developerFeaturesAvailable();
        const Scheduler::Duration left = deadline - m_scheduler.now();
        // A Safari that was already running gets one read, whatever the answer.
        if (available || !safariJustStarted || left <= Scheduler::Duration::zero())
            co_return available;
        const bool cancelled = co_await isCancelled();
        if (cancelled)
            co_return available;
        // The sleep is cut to the time left, so the last one ends at the deadline and is followed
        // by one final read.
        co_await sandlark::sleep(m_scheduler, std::min<Scheduler::Duration>(developMenuPollInterval, left));
    }
}

// Carries out the action of a setup row, then pauses and checks the setup again, so that the row
// shows what came of it. Doing nothing and a refused Xcode selection leave early, without a new
// check.
Task<void> WorkspaceCoordinator::performSetupAction(SetupRecoveryAction action)
{
    switch (action) {
    case SetupRecoveryAction::none:
        co_return;
    case SetupRecoveryAction::openSoftwareUpdate:
        openAddress(softwareUpdateAddress);
        break;
    case SetupRecoveryAction::openXcodeDownload:
        openAddress(xcodeAppStoreAddress);
        break;
    case SetupRecoveryAction::openXcode:
        co_await openXcode();
        break;
    case SetupRecoveryAction::requestAccessibility:
        requestAccessibility();
        break;
    case SetupRecoveryAction::useXcode:
        // With no Xcode noted for selection there is nothing to switch, and the new check alone
        // follows.
        if (m_xcodeToSelect) {
            const std::optional<QString> refused = co_await m_preflightProbe.useXcode(*m_xcodeToSelect);
            // Leaves here so that the reason for the refusal stays on the status line; a new check
            // would write its own text over it.
            if (refused) {
                reportProblem(QStringLiteral("Xcode was not selected: ") + *refused,
                              QStringLiteral("Use Xcode asks for an administrator's password; or run sudo "
                                             "xcode-select -s ") +
                                  *m_xcodeToSelect + QStringLiteral(" in Terminal."));
                co_return;
            }
        }
        break;
    case SetupRecoveryAction::openSafari:
        try {
            co_await m_safari.ensureSafariRunning();
        } catch (...) {
            // The re-check below shows whether Safari came up.
        }
        m_safari.activateSafari();
        break;
    }

    // The actions hand over to other applications and may still be taking effect when their calls
    // return, so the Mac is read after a pause.
    co_await sandlark::sleep(m_scheduler, setupActionPause);
    // A check in flight may have read the Mac before the action: check again once it ended.
    if (const std::shared_ptr<AsyncLatch> ended = m_setupCheckEnded)
        co_await ended->wait();
    co_await runSetupChecks();
    // An empty list may be the result of the requirement that was missing, so it is read once the
    // requirements are met. A list that is there already is left alone.
    if (allRequirementsSatisfied(m_setupChecks) && m_devices.isEmpty())
        co_await refreshDevices();
}

Task<void> WorkspaceCoordinator::openXcode()
{
    const std::optional<QString> path = m_applications.applicationPath(xcodeBundleIdentifier);
    // Without an installed Xcode the App Store page takes its place.
    if (!path) {
        openAddress(xcodeAppStoreAddress);
        co_return;
    }
    try {
        co_await m_applications.openApplication(*path, true);
    } catch (...) {
        // Ignored: the re-check that follows shows the outcome.
    }
}

void WorkspaceCoordinator::requestAccessibility()
{
    AccessibilityPermission(m_accessibility, m_applications).requestIfNeeded();
}

void WorkspaceCoordinator::openAddress(const QString& address)
{
    const QUrl url(address, QUrl::StrictMode);
    // An address that strict parsing rejects opens nothing.
    if (url.isValid())
        m_applications.openAddress(url);
}

Task<void> WorkspaceCoordinator::refreshDevices()
{
    // The flag is shared with relistDevices(), so the two do not list at the same time; the later
    // call returns without a list.
    if (m_isRefreshingDevices)
        co_return;
    setIsRefreshingDevices(true);

    QList<SimulatorDevice> listed;
    std::exception_ptr error;
    try {
        listed = co_await m_simulator.availableIOSDevices();
    } catch (...) {
        // Kept for after the try block, where it is told in one of two ways depending on whether a
        // run is in flight.
        error = std::current_exception();
    }
    if (error) {
        // A run in flight owns the phase: failing it here would leave the run to trip over its next move.
        if (m_run)
            showError(error);
        else
            fail(error);
        setIsRefreshingDevices(false);
        co_return;
    }

    adoptDevices(listed);
    if (listed.isEmpty()) {
        reportProblem(QStringLiteral("No available iOS simulators"),
                      QStringLiteral("Install an iOS Simulator runtime from Xcode > Settings > Components."));
    } else if (m_phase == WorkspacePhase::idle && !m_statusShowsProblem) {
        // Written only over an idle line without a problem, so that neither a failure text nor the
        // progress of a run is lost.
        setStatusMessage(QStringLiteral("Ready"));
    }
    tellOfTextListing();
    setIsRefreshingDevices(false);
}

// The quiet form of refreshDevices() for use during a run: a failure changes neither phase nor
// status line.
Task<void> WorkspaceCoordinator::relistDevices()
{
    if (m_isRefreshingDevices)
        co_return;
    setIsRefreshingDevices(true);
    std::optional<QList<SimulatorDevice>> listed;
    try {
        listed = co_await m_simulator.availableIOSDevices();
    } catch (...) {
        // The old list stays; the run does not depend on it.
        listed.reset();
    }
    const bool cancelled = co_await isCancelled();
    // A list that arrives after the run was cancelled is dropped, but the flag below is lowered
    // all the same; otherwise no later refresh would get in.
    if (listed && !cancelled)
        adoptDevices(*listed);
    setIsRefreshingDevices(false);
}

void WorkspaceCoordinator::adoptDevices(QList<SimulatorDevice> listed)
{
    // The list is set before the selection, because setSelectedDeviceID() looks the device up in
    // it.
    setDevices(listed);
    if (listed.isEmpty()) {
        // The choice is cleared without being stored here, so the profile on disk still has the
        // device from before the list came back empty.
        setSelectedDeviceID(std::nullopt);
        return;
    }
    // A selection that is still listed is left untouched, and the profile is not written.
    const bool stillListed =
        m_selectedDeviceID && std::any_of(listed.cbegin(), listed.cend(), [this](const SimulatorDevice& device) {
            return device.udid == *m_selectedDeviceID;
        });
    if (!stillListed) {
        // The list keeps its order. With nothing remembered the choice is the likeliest phone to test on; a
        // remembered device that is gone gives way to the first one listed.
        setSelectedDeviceID(m_selectedDeviceID ? listed.first().udid : defaultDevice(listed)->udid);
        persistProfile();
    }
}

Task<void> WorkspaceCoordinator::checkSetupAndRefreshDevices()
{
    co_await runSetupChecks();
    co_await refreshDevices();
}

// --- Start, reload, re-tile, stop ------------------------------------------------------------------

Task<void> WorkspaceCoordinator::startWorkspace()
{
    // A start replaces the run in flight: that run is stopped first, so that it acts no more.
    if (m_run)
        stopWorkspace();
    co_await ownRun(startSteps());
}

Task<void> WorkspaceCoordinator::ownRun(Task<void> steps)
{
    // Cancels the run before this one, so two sets of steps do not drive the phase and the windows
    // at once.
    cancelRunInFlight();
    const auto run = std::make_shared<CancellationState>();
    m_run = run;
    co_await failOnError(std::move(steps)).withCancellation(run);
    // By now m_run may belong to a newer run. If B started while A waited for a boot, A comes back
    // here, finds B's state and must leave it, or a stop could no longer cancel B.
    if (m_run == run) {
        m_run.reset();
        // Nothing in flight any more: Stop, say, may have nothing left to stop.
        Q_EMIT stateChanged();
    }
}

// Where the exceptions of a run's steps end. A failure is shown once, and nothing is thrown on to
// whoever awaits the run.
Task<void> WorkspaceCoordinator::failOnError(Task<void> steps)
{
    std::exception_ptr failure;
    try {
        co_await std::move(steps);
    } catch (...) {
        failure = std::current_exception();
    }
    // A cancelled run says nothing: neither its own end nor the late failure of a command it awaited.
    const bool cancelled = co_await isCancelled();
    if (!failure || cancelled)
        co_return;
    // Told first, then checked again without the status line, so that the new rows do not push the
    // failure text away.
    fail(failure);
    // The setup rows still say the permission was there: they are checked again.
    if (isPermissionMissing(failure))
        co_await checkSetup(false);
}

void WorkspaceCoordinator::cancelRunInFlight()
{
    // The member is emptied before the cancel, so code that resumes because of it already sees no
    // run in flight.
    if (m_run)
        std::exchange(m_run, {})->cancel();
}

Task<void> WorkspaceCoordinator::startSteps()
{
    // Taken now, so that a start refused below does not pass it on to the next one.
    m_serverWaitThisStart = std::exchange(m_serverWaitForNextStart, std::nullopt);
    // The rows are read anew for each start, as the permission or the tools may have changed since
    // the last check.
    co_await checkSetupForStart();
    co_await endIfCancelled();
    if (!allRequirementsSatisfied(m_setupChecks)) {
        // Told as a problem without an exception, so the phase stays where it was and a running
        // workspace goes on.
        reportProblem(QStringLiteral("Complete the setup items above before starting"),
                      QStringLiteral("Fix the failed checks, then click Check Again."));
        co_return;
    }
    const std::optional<SimulatorDevice> device = selectedDevice();
    if (!device) {
        reportProblem(QStringLiteral("Choose an iOS simulator"));
        co_return;
    }
    // The old monitor polls the device of the old workspace and would act on the new one's phase.
    if (m_monitorTask)
        m_monitorTask->cancel();
    setCandidateTargets({});
    setRecoveryMessage(std::nullopt);
    setOffersSafariRestart(false);
    // A restart from running or failed first puts the windows back and clears the old state, so
    // that the phases below begin at idle.
    if (m_phase != WorkspacePhase::idle)
        returnToIdle();
    const QList<SimulatorDevice> devices = workspaceDevices();
    // One device in the list is the workspace's device, whichever the picker shows.
    if (devices.size() > 1)
        co_await runStartOnSeveral(devices);
    else
        co_await runStart(devices.isEmpty() ? *device : devices.first());
}

Task<void> WorkspaceCoordinator::runStart(SimulatorDevice device)
{
    // Set before the first wait, so that deviceInUse() answers with this device as soon as the
    // phase leaves idle.
    m_workspaceDevice = device;
    const WebURL url = co_await preflightSteps();

    moveTo(WorkspacePhase::booting);
    // Decides the wording alone: boot() is called for a booted device as well.
    const bool booted = device.state == QStringLiteral("Booted");
    setStatusMessage((booted ? QStringLiteral("Preparing ") : QStringLiteral("Booting ")) + device.name);
    co_await m_simulator.boot(device);
    co_await endIfCancelled();
    co_await m_simulator.waitUntilBooted(device.udid);
    co_await endIfCancelled();
    // A stop may have cleared the device meanwhile. The state is noted so that listedFormOf()
    // still shows it as booted if an older list says otherwise.
    if (m_workspaceDevice)
        m_workspaceDevice->state = QStringLiteral("Booted");
    // While the Simulator comes up on the device, the device list is read again: the picker shows it booted.
    // A failed launch is still the start's failure; the list is read all the same.
    co_await whenBoth(endOf(m_simulator.launchSimulator(device.udid)), endOf(relistDevices()));
    co_await endIfCancelled();

    // A route under way is the device's position: restoring the place would end it.
    const std::optional<Coordinate> coordinate = m_location.selectedCoordinate();
    // Without a chosen place nothing is sent, and the device keeps the position it has.
    if (coordinate && !m_location.routeRunsOn(device.udid)) {
        setStatusMessage(QStringLiteral("Restoring ") + m_location.selectedLocationName());
        co_await m_simulator.setLocation(device.udid, *coordinate);
        co_await endIfCancelled();
        // Recorded after the simulator has taken the place, so that a failed attempt does not
        // enter the recent ones.
        m_location.recordRecent(*coordinate);
    }

    co_await prepareLocalDevelopment(device, url);
    co_await endIfCancelled();

    moveTo(WorkspacePhase::openingPage);
    setStatusMessage(QStringLiteral("Opening ") + url.hostOrText() + QStringLiteral(" in simulated Safari"));
    // Read before the page is opened: the pages that are there already are what the new one is
    // told apart from.
    const std::optional<QList<SafariTarget>> snapshot = co_await trySnapshot(device.name);
    co_await endIfCancelled();
    // A snapshot that failed counts as no earlier pages, because a new workspace has no older list
    // to fall back on.
    const QList<SafariTarget> previous = snapshot.value_or(QList<SafariTarget>{});
    co_await m_simulator.openURL(device.udid, url.text());
    co_await endIfCancelled();

    moveTo(WorkspacePhase::attachingInspector);
    setStatusMessage(QStringLiteral("Waiting for Safari Web Inspector"));
    TargetWait wait = co_await waitForTarget(device.name, previous, url);
    co_await endIfCancelled();
    // A page that the wait has already pressed is not pressed a second time; inspectorOpened
    // carries that on.
    co_await handleTargetDecision(std::move(wait.decision), device, wait.inspectorOpened);
}

Task<WebURL> WorkspaceCoordinator::preflightSteps()
{
    // Entering the phase comes first, so that a failure in the checks below is one of a start
    // under way.
    moveTo(WorkspacePhase::preflight);
    setStatusMessage(QStringLiteral("Checking Xcode, Safari, and permissions"));
    // Tested before Safari is touched, since its menus cannot be read without the permission.
    if (!m_accessibility.isProcessTrusted())
        throw WorkspaceAutomationError::accessibilityPermissionMissing();

    // The normalised address is what gets opened, and it also goes back into the field and the
    // profile, so all three agree.
    const WebURL url = URLNormalizer::normalize(m_urlInput);
    m_activeURL = url;
    setUrlInput(url.text());

    const bool safariJustStarted = co_await m_safari.ensureSafariRunning();
    co_await endIfCancelled();
    const bool developerFeatures = co_await safariDeveloperFeatures(safariJustStarted);
    co_await endIfCancelled();
    if (!developerFeatures)
        throw WorkspaceAutomationError::safariDeveloperFeaturesMissing();
    // Stored after the checks have passed, so that an attempt that fails above leaves the profile
    // as it was.
    persistProfile();
    co_return url;
}

Task<void> WorkspaceCoordinator::reloadPage()
{
    // Goes by the device the workspace runs on, so picking another one does not redirect the
    // reload.
    const std::optional<SimulatorDevice> device = deviceInUse();
    if (!device)
        co_return;
    if (runsSeveral())
        co_await ownRun(reloadSeveral());
    else
        co_await ownRun(reloadSteps(*device));
}

WebURL WorkspaceCoordinator::beginReload()
{
    // A pending choice is withdrawn first: picking from it now would attach beside the reload.
    if (!m_candidateTargets.isEmpty()) {
        setCandidateTargets({});
        setRecoveryMessage(std::nullopt);
    }
    if (!m_accessibility.isProcessTrusted())
        throw WorkspaceAutomationError::accessibilityPermissionMissing();

    const WebURL url = URLNormalizer::normalize(m_urlInput);
    m_activeURL = url;
    setUrlInput(url.text());
    persistProfile();

    // The phase moves after the permission and the address have been dealt with; an exception
    // above leaves it as it was for failOnError() to handle.
    moveTo(WorkspacePhase::openingPage);
    setStatusMessage(QStringLiteral("Opening ") + url.hostOrText());
    return url;
}

Task<void> WorkspaceCoordinator::reloadSteps(SimulatorDevice device)
{
    const WebURL url = beginReload();
    const std::optional<QList<SafariTarget>> snapshot = co_await trySnapshot(device.name);
    co_await endIfCancelled();
    // Unlike a start, a reload can fall back on the pages last seen. With an empty list instead,
    // pages that have long been open would look new.
    const QList<SafariTarget> previous = snapshot.value_or(m_knownTargets);
    co_await m_simulator.openURL(device.udid, url.text());
    co_await endIfCancelled();

    moveTo(WorkspacePhase::attachingInspector);
    TargetWait wait = co_await waitForTarget(device.name, previous, url);
    co_await endIfCancelled();
    co_await handleTargetDecision(std::move(wait.decision), device, wait.inspectorOpened);
}

void WorkspaceCoordinator::retile()
{
    const std::optional<SimulatorDevice> device = deviceInUse();
    const std::shared_ptr<HostWindow> window = controlWindow();
    // A run in flight tiles the windows itself when it gets there.
    if (!device || !window || m_run)
        return;
    // Runs as a run of its own, so a stop or a start cancels it and the polls wait for it.
    spawn(ownRun(retileSteps(window, device->name)));
}

Task<void> WorkspaceCoordinator::retileSteps(std::shared_ptr<HostWindow> window, QString deviceName)
{
    std::exception_ptr failure;
    try {
        // Marked before tiling, because an attempt that fails halfway may already have moved
        // windows, and canStop() has to allow putting them back.
        markWindowsMayBeTiled();
        if (runsSeveral())
            co_await tileSeveral(std::move(window));
        else
            co_await m_arranger.tile(std::move(window), deviceName, m_safari.managedInspectorWindow(),
                                     m_profile.columnRatios);
    } catch (...) {
        // Kept until the cancellation has been checked, so that a re-tiling that was stopped shows
        // no error.
        failure = std::current_exception();
    }
    co_await endIfCancelled();
    // A failed re-tiling leaves the workspace running: the error is told, the phase stays.
    if (failure)
        showError(failure);
    else
        setStatus(QStringLiteral("Workspace re-tiled"), std::nullopt);
}

void WorkspaceCoordinator::stopWorkspace()
{
    // The run goes first, so that its steps do not act on a workspace that is already being taken
    // down.
    cancelRunInFlight();
    setOffersSafariRestart(false);
    cancelRouteImport();
    returnToIdle();
    // Comes last, as it replaces the status that returnToIdle() has just written.
    tellRouteGoesOn();
}

// Shared by a stop and by a start that replaces a workspace. It does not cancel m_run, because in
// the second case that run is the caller; stopWorkspace() does so itself.
void WorkspaceCoordinator::returnToIdle()
{
    if (m_monitorTask) {
        m_monitorTask->cancel();
        m_monitorTask.reset();
    }
    // Restoring the windows goes on in the background, so this method returns without waiting for
    // it.
    spawn(m_arranger.restore());
    m_windowsMayBeTiled = false;
    m_workspaceDevice.reset();
    forgetDeviceRuns();
    m_knownTargets.clear();
    setCandidateTargets({});
    setInspectedPage(std::nullopt);
    m_activeURL.reset();
    if (m_phase != WorkspacePhase::idle) {
        try {
            moveTo(WorkspacePhase::idle);
        } catch (const WorkspaceTransitionError&) {
            // Every phase allows the move back to idle.
        }
    }
    setStatus(QStringLiteral("Stopped; external apps were left running"), std::nullopt);
}

void WorkspaceCoordinator::tellRouteGoesOn()
{
    // A stop does not end a route, so the user is told which devices are still moving.
    if (const std::optional<RouteRun>& route = m_location.activeRoute())
        setStatus(QStringLiteral("Stopped; external apps were left running and the route goes on on ") +
                      route->deviceNames(),
                  std::nullopt);
}

// --- Target discovery and attach -------------------------------------------------------------------

Task<std::optional<QList<SafariTarget>>> WorkspaceCoordinator::trySnapshot(QString deviceName)
{
    std::optional<QList<SafariTarget>> snapshot;
    // Cleared for each snapshot, so that the offer to restart Safari rests on the latest look at
    // the menu.
    m_snapshotMissedDevice = false;
    try {
        snapshot = co_await m_safari.snapshotTargets(deviceName);
    } catch (const WorkspaceAutomationError& error) {
        // Tells a device that Safari does not list from other failures; the first is the case in
        // which a restart of Safari is offered.
        m_snapshotMissedDevice = error.kind() == WorkspaceAutomationError::Kind::simulatorMenuUnavailable;
        snapshot.reset();
    } catch (...) {
        // A failed snapshot is never fatal: callers fall back or skip the round.
        snapshot.reset();
    }
    co_return snapshot;
}

SafariTargetDecision WorkspaceCoordinator::decideTarget(const QList<SafariTarget>& previous,
                                                       const QList<SafariTarget>& current,
                                                       const std::optional<WebURL>& requestedURL) const
{
    // The selector compares the two lists, and the project's page rules then have the last word on
    // its decision.
    return PageRules::apply(m_pageRules, SafariTargetSelector::decide(previous, current, requestedURL));
}

void WorkspaceCoordinator::setPageRules(QList<PageRule> rules)
{
    m_pageRules = std::move(rules);
}

void WorkspaceCoordinator::setProject(QString name, QList<PageRule> rules)
{
    // Unchanged values emit nothing. setPageRules() changes the rules without a signal.
    if (m_projectName == name && m_pageRules == rules)
        return;
    m_projectName = std::move(name);
    m_pageRules = std::move(rules);
    Q_EMIT projectChanged();
}

Task<WorkspaceCoordinator::TargetWait> WorkspaceCoordinator::waitForTarget(QString deviceName,
                                                                          QList<SafariTarget> previous,
                                                                          std::optional<WebURL> requestedURL,
                                                                          DeviceRunRef run)
{
    // Points into the device's own run when there are several, else to the shared list, so one
    // device's pages do not pass for those of another.
    QList<SafariTarget>& known = run ? run->knownTargets : m_knownTargets;
    QList<SafariTarget> latest;
    // Ends as soon as a round decides; otherwise the wait is bounded by the number of rounds and
    // the pause after each.
    for (int round = 0; round < targetWaitRounds; ++round) {
        const bool cancelled = co_await isCancelled();
        if (cancelled)
            co_return TargetWait{};
        // A page the round decides on is pressed in the menu its snapshot opened, saving a walk of the menu.
        std::optional<SafariTargetDecision> decided;
        // Called back with the pages of the open menu. Returning a page has it pressed; returning
        // nothing leaves the menu alone. It refers to this coroutine's locals, which outlive the
        // call because the call is awaited here.
        SafariTargetChoice choose = [this, &decided, &latest, &previous, &requestedURL, &known,
                                     &run](const QList<SafariTarget>& current) -> std::optional<SafariTarget> {
            latest = current;
            // Without trust the page could not be pressed: the check below tells why.
            if (!m_accessibility.isProcessTrusted())
                return std::nullopt;
            // The comparison is with the pages from before the opening in each round, so a page
            // that takes several rounds to show up still counts as new.
            SafariTargetDecision decision = decideTarget(previous, current, requestedURL);
            if (decision.kind() == SafariTargetDecision::Kind::none)
                return std::nullopt;
            // The known pages move on only with a decision, so an undecided round does not swallow
            // a page that later rounds have to recognise.
            known = current;
            decided = decision;
            // An ambiguous result ends the wait too, but nothing is pressed: the user has to
            // choose.
            if (decision.kind() != SafariTargetDecision::Kind::attach)
                return std::nullopt;
            if (run)
                setDeviceStatus(run, QStringLiteral("attaching Web Inspector"));
            else
                setStatusMessage(QStringLiteral("Attaching Web Inspector to ") + decision.target()->title);
            return decision.target();
        };
        std::exception_ptr attachFailure;
        m_snapshotMissedDevice = false;
        try {
            co_await m_safari.snapshotThenAttach(deviceName, choose);
        } catch (const WorkspaceAutomationError& error) {
            // Once pages have been read the device was in the menu, so a later failure of the
            // press does not count as a missing device.
            m_snapshotMissedDevice =
                !decided && error.kind() == WorkspaceAutomationError::Kind::simulatorMenuUnavailable;
            if (decided && decided->kind() == SafariTargetDecision::Kind::attach)
                attachFailure = std::current_exception();
        } catch (...) {
            // A failed snapshot is never fatal (the round is skipped); a failed attach is.
            if (decided && decided->kind() == SafariTargetDecision::Kind::attach)
                attachFailure = std::current_exception();
        }
        if (attachFailure)
            std::rethrow_exception(attachFailure);
        // True when a page was handed over to be pressed. A failure of that press has been thrown
        // on by now, so the inspector was opened.
        const bool opened = decided && decided->kind() == SafariTargetDecision::Kind::attach;
        const bool cancelledMeanwhile = co_await isCancelled();
        // After a press the result is returned despite a cancel; runStart() and reloadSteps()
        // check for the cancel themselves.
        if (cancelledMeanwhile && !opened)
            co_return TargetWait{};
        // Without trust Safari cannot be read: waiting out the rounds would end in the wrong text.
        if (!opened && !m_accessibility.isProcessTrusted())
            throw WorkspaceAutomationError::accessibilityPermissionMissing();
        if (decided)
            co_return TargetWait{*decided, opened};
        co_await sandlark::sleep(m_scheduler, targetWaitPause);
    }
    // The rounds found nothing new, perhaps because Safari reused an open tab: with P before and P
    // after, nothing stands out. The last list is therefore judged once more against an empty one,
    // which lets P be considered. Nothing has been pressed yet, hence the false.
    SafariTargetDecision decision = decideTarget({}, latest, requestedURL);
    known = latest;
    co_return TargetWait{decision, false};
}

Task<void> WorkspaceCoordinator::handleTargetDecision(SafariTargetDecision decision, SimulatorDevice device,
                                                      bool inspectorOpened, DeviceRunRef run)
{
    // With several devices a decision settles this device's share, and finishSeveral() then looks
    // at the whole.
    if (run) {
        co_await onDevice(device.name, settleDevice(std::move(decision), inspectorOpened, run));
        co_await finishSeveral();
        co_return;
    }
    switch (decision.kind()) {
    case SafariTargetDecision::Kind::attach:
        if (inspectorOpened)
            co_await inspectorAttached(*decision.target(), device);
        else
            co_await attach(*decision.target(), device);
        co_return;
    // The run ends here without an error and leaves the phase as it is. chooseInspectorTarget()
    // goes on from the candidates, which it can do because m_run is empty again by then.
    case SafariTargetDecision::Kind::ambiguous:
        setCandidateTargets(decision.candidates());
        setStatus(QStringLiteral("Choose the Safari page to inspect"),
                  QStringLiteral("Several new inspectable pages appeared together."));
        co_return;
    case SafariTargetDecision::Kind::none:
        // Safari sometimes lists a booted device only after it is restarted.
        setOffersSafariRestart(m_snapshotMissedDevice);
        throw WorkspaceAutomationError::simulatorMenuUnavailable(device.name);
    }
}

Task<void> WorkspaceCoordinator::attach(SafariTarget target, SimulatorDevice device, DeviceRunRef run)
{
    if (run) {
        setStatusMessage(QStringLiteral("Attaching Web Inspector to %1 on %2").arg(target.title, device.name));
        setDeviceStatus(run, QStringLiteral("attaching Web Inspector"));
    } else {
        setStatusMessage(QStringLiteral("Attaching Web Inspector to ") + target.title);
    }
    if (run)
        co_await onDevice(device.name, m_safari.attach(target, device.name));
    else
        co_await m_safari.attach(target, device.name);
    // The remaining steps are the same for a page pressed here and one pressed by a wait or a
    // poll.
    co_await inspectorAttached(std::move(target), std::move(device), std::move(run));
}

Task<void> WorkspaceCoordinator::inspectorAttached(SafariTarget target, SimulatorDevice device, DeviceRunRef run)
{
    co_await endIfCancelled();
    if (run) {
        run->inspectedPage = target;
        setDeviceStatus(run, QStringLiteral("attached"));
        co_await finishSeveral();
        co_return;
    }
    // Inspectors of devices outside the workspace are closed before tiling, so that they do not
    // stand among the tiled windows.
    co_await closeOtherDevicesInspectors();
    co_await endIfCancelled();
    // Looked up this late because the window may have been closed during the waits before.
    const std::shared_ptr<HostWindow> window = controlWindow();
    if (!window)
        throw WorkspaceAutomationError::inspectorWindowUnavailable();
    markWindowsMayBeTiled();
    co_await m_arranger.tile(window, device.name, m_safari.managedInspectorWindow(), m_profile.columnRatios);
    co_await endIfCancelled();
    // Reached after the tiling has worked, so running means that the inspector is attached and the
    // windows are in place.
    moveTo(WorkspacePhase::running);
    setInspectedPage(target);
    setStatus(QStringLiteral("Workspace running"), std::nullopt);
    setCandidateTargets({});
    // Last, since the first poll expects the running phase and no pending candidates.
    startMonitoring(device);
}

Task<void> WorkspaceCoordinator::chooseInspectorTarget(SafariTarget target)
{
    // The choice is for the device in use, not for whatever the picker shows now.
    const std::optional<SimulatorDevice> device = deviceInUse();
    // While a run is in flight the choice is stale: that run withdrew it or is about to decide.
    if (!device || m_run)
        co_return;
    if (!runsSeveral()) {
        co_await ownRun(chooseSteps(std::move(target), *device));
        co_return;
    }
    // Of several devices, the one the choice was asked about is attached, and no other.
    const DeviceRunRef run = m_choiceRun;
    if (!run || m_candidateTargets.isEmpty())
        co_return;
    co_await ownRun(chooseSteps(std::move(target), run->device, run));
}

Task<void> WorkspaceCoordinator::chooseSteps(SafariTarget target, SimulatorDevice device, DeviceRunRef run)
{
    // Emptied before the first wait, so the same choice cannot be taken twice.
    setCandidateTargets({});
    if (run)
        run->candidates.clear();
    // A choice offered by a poll is made while the workspace runs. One offered during a start
    // finds the phase at attachingInspector already and needs no move.
    if (m_phase == WorkspacePhase::running)
        moveTo(WorkspacePhase::attachingInspector);
    co_await attach(std::move(target), std::move(device), std::move(run));
}

Task<void> WorkspaceCoordinator::closeOtherDevicesInspectors()
{
    // The devices whose inspectors stay: those of the runs, or the single workspace device when
    // there are no runs.
    QStringList names;
    for (const DeviceRunRef& run : m_deviceRuns)
        names.append(run->device.name);
    if (names.isEmpty() && m_workspaceDevice)
        names.append(m_workspaceDevice->name);
    co_await m_safari.closeInspectorsExcept(names);
}

void WorkspaceCoordinator::startMonitoring(const SimulatorDevice& device)
{
    // One monitor at a time; two would poll the same menus side by side.
    if (m_monitorTask)
        m_monitorTask->cancel();
    m_monitorTask = m_scope.spawn(monitor(QPointer<WorkspaceCoordinator>(this), device, &m_scheduler));
}

Task<void> WorkspaceCoordinator::monitor(QPointer<WorkspaceCoordinator> coordinator, SimulatorDevice device,
                                         Scheduler* scheduler)
{
    // Pauses first and polls afterwards, as the workspace has just been read when monitoring
    // starts. The cancellation is checked on both sides of the sleep, so a stop during the pause
    // brings no further poll.
    for (;;) {
        const bool cancelledBeforePause = co_await isCancelled();
        if (cancelledBeforePause)
            co_return;
        co_await sandlark::sleep(*scheduler, monitorPause);
        const bool cancelled = co_await isCancelled();
        // The coordinator may be gone after the sleep. The scheduler is passed on its own so that
        // the sleep itself does not go through the coordinator.
        if (cancelled || coordinator.isNull())
            co_return;
        co_await coordinator->pollWorkspace(device);
    }
}

bool WorkspaceCoordinator::pollMayAct() const
{
    // Polls stand aside for a run in flight and for a pending choice.
    return m_phase == WorkspacePhase::running && m_candidateTargets.isEmpty() && !m_run;
}

Task<void> WorkspaceCoordinator::pollTargets(SimulatorDevice device, DeviceRunRef run)
{
    // Tested here, again when Safari has answered, and once more before a choice is offered, as
    // each wait gives the user time to stop or reload.
    if (!pollMayAct())
        co_return;
    QList<SafariTarget>& known = run ? run->knownTargets : m_knownTargets;
    if (!m_accessibility.isProcessTrusted()) {
        // Said, not hidden: without trust every later poll, reload and stop would fail unseen.
        fail(std::make_exception_ptr(WorkspaceAutomationError::accessibilityPermissionMissing()));
        co_await checkSetup(false);
        co_return;
    }
    // Read before the snapshot, so that a page to attach to is pressed in the menu the snapshot opened.
    bool inspectorPresent = false;
    if (run)
        inspectorPresent = co_await m_safari.inspectorIsPresentFor(device.name);
    else
        inspectorPresent = co_await m_safari.managedInspectorIsPresent();
    std::optional<SafariTargetDecision> decided;
    std::optional<QList<SafariTarget>> snapshot;
    // The attach is a run from its press on: a start, stop or reload meanwhile stops it as it stops any run.
    std::shared_ptr<CancellationState> attachRun;
    SafariTargetChoice choose = [this, &decided, &snapshot, &attachRun, &known, &run, &device,
                                 inspectorPresent](const QList<SafariTarget>& current) -> std::optional<SafariTarget> {
        snapshot = current;
        // A stop (or a reload, or a pending choice) while Safari answered makes this poll stale: acting on it
        // would offer pages or fail a workspace that is no longer running.
        if (!pollMayAct())
            return std::nullopt;
        // With the inspector open, only pages beyond the known ones matter. With it closed the
        // comparison is with an empty list, so the page that was inspected can be attached again:
        // known {P} and current {P} would otherwise show nothing new.
        decided = decideTarget(inspectorPresent ? known : QList<SafariTarget>{}, current, m_activeURL);
        if (decided->kind() != SafariTargetDecision::Kind::attach)
            return std::nullopt;
        if (inspectorPresent)
            known = current;
        // m_run is set before the page is returned for pressing, so no moment is left in which a
        // stop could miss the attach.
        attachRun = std::make_shared<CancellationState>();
        m_run = attachRun;
        try {
            moveTo(WorkspacePhase::attachingInspector);
        } catch (const WorkspaceTransitionError&) {
            // Ignored: the attach goes on from whatever phase the workspace is in.
        }
        if (run) {
            setStatusMessage(
                QStringLiteral("Attaching Web Inspector to %1 on %2").arg(decided->target()->title, device.name));
            setDeviceStatus(run, QStringLiteral("attaching Web Inspector"));
        } else {
            setStatusMessage(QStringLiteral("Attaching Web Inspector to ") + decided->target()->title);
        }
        return decided->target();
    };
    std::exception_ptr failure;
    try {
        co_await m_safari.snapshotThenAttach(device.name, choose);
    } catch (...) {
        failure = std::current_exception();
    }
    // Says that a page was handed over, not that the press worked; failure holds that.
    const bool opened = decided && decided->kind() == SafariTargetDecision::Kind::attach;
    const bool cancelled = co_await isCancelled();
    if (opened) {
        // Stopped since the press: the run that stopped it goes on alone.
        if (m_run != attachRun || attachRun->isCancelled())
            co_return;
        // The rest of the attach, or the press's failure, is told as a run's.
        m_run.reset();
        // The token has to be out of m_run by now, since ownRun() cancels whatever it finds there.
        // A failed press goes through rethrown(), so that it is reported like the failure of any
        // other run.
        if (failure && run)
            co_await ownRun(onDevice(device.name, rethrown(failure)));
        else if (failure)
            co_await ownRun(rethrown(failure));
        else
            co_await ownRun(inspectorAttached(*decided->target(), device, run));
        co_return;
    }
    // A poll that could not read Safari passes without a word; the next one tries again.
    if (failure || !snapshot || !decided || cancelled || !pollMayAct())
        co_return;

    // The inspector is gone and no single page could be chosen. That is handled as at a start:
    // several pages are offered, and none at all fails the workspace.
    if (!inspectorPresent) {
        try {
            moveTo(WorkspacePhase::attachingInspector);
        } catch (const WorkspaceTransitionError&) {
            // Ignored: the decision is handled from whatever phase the run is in.
        }
        co_await ownRun(handleTargetDecision(*decided, device, false, run));
        co_return;
    }

    // Taken over before the choice is offered, so that the pages on offer do not count as new
    // again at the next poll.
    known = *snapshot;
    if (decided->kind() == SafariTargetDecision::Kind::ambiguous && run) {
        // Kept with the run as well, because the choice belongs to this one device among several.
        run->candidates = decided->candidates();
        offerChoice(run, QStringLiteral("Choose the newest Safari page on ") + device.name,
                    QStringLiteral("More than one inspectable page appeared."));
    } else if (decided->kind() == SafariTargetDecision::Kind::ambiguous) {
        setCandidateTargets(decided->candidates());
        setStatus(QStringLiteral("Choose the newest Safari page"),
                  QStringLiteral("More than one inspectable page appeared."));
    }
}

Task<void> WorkspaceCoordinator::rethrown(std::exception_ptr failure)
{
    // The co_return after this makes the function a coroutine, so the exception comes out where
    // the task is awaited and not at the call. ownRun() can then take it like other steps.
    std::rethrow_exception(failure);
    co_return;
}

// --- Location actions and routes: the location's ----------------------------------------------------

Task<void> WorkspaceCoordinator::resolveLocation(PlaceCompletion completion)
{
    // These calls hand back the location's own task and add no run: m_run stays as it is, so a
    // workspace stop does not cancel them through it.
    return m_location.resolveLocation(std::move(completion));
}
Task<void> WorkspaceCoordinator::setLocationOnSimulator()
{
    return m_location.setLocationOnSimulator();
}
Task<void> WorkspaceCoordinator::clearLocationOnSimulator()
{
    return m_location.clearLocationOnSimulator();
}
Task<void> WorkspaceCoordinator::importRoute(QString path)
{
    return m_location.importRoute(std::move(path));
}
Task<void> WorkspaceCoordinator::startRouteOnSimulator()
{
    return m_location.startRouteOnSimulator();
}
Task<void> WorkspaceCoordinator::startRouteFromFile(QString path, double metresPerSecond)
{
    return m_location.startRouteFromFile(std::move(path), metresPerSecond);
}
Task<void> WorkspaceCoordinator::clearRouteOnSimulator()
{
    return m_location.clearRouteOnSimulator();
}
void WorkspaceCoordinator::selectLocation(const Coordinate& coordinate, const QString& name, bool recenter)
{
    m_location.selectLocation(coordinate, name, recenter);
}
void WorkspaceCoordinator::saveFavorite()
{
    m_location.saveFavorite();
}
void WorkspaceCoordinator::deleteFavorite(const QUuid& id)
{
    m_location.deleteFavorite(id);
}
void WorkspaceCoordinator::setRouteDraft(const Route& route)
{
    m_location.setRouteDraft(route);
}
void WorkspaceCoordinator::addRouteWaypoint(const Coordinate& waypoint)
{
    m_location.addRouteWaypoint(waypoint);
}
void WorkspaceCoordinator::moveRouteWaypoint(qsizetype index, const Coordinate& waypoint)
{
    m_location.moveRouteWaypoint(index, waypoint);
}
void WorkspaceCoordinator::removeRouteWaypoint(qsizetype index)
{
    m_location.removeRouteWaypoint(index);
}
void WorkspaceCoordinator::setRouteSpeed(double metresPerSecond)
{
    m_location.setRouteSpeed(metresPerSecond);
}
void WorkspaceCoordinator::saveRoute(const QString& name)
{
    m_location.saveRoute(name);
}
void WorkspaceCoordinator::deleteSavedRoute(const QUuid& id)
{
    m_location.deleteSavedRoute(id);
}
void WorkspaceCoordinator::selectSavedRoute(const QUuid& id)
{
    m_location.selectSavedRoute(id);
}

// --- Fire-and-forget forms -------------------------------------------------------------------------

void WorkspaceCoordinator::spawn(Task<void> task)
{
    // The scope owns the task from here on, and the destructor cancels what is still going.
    m_scope.spawn(std::move(task));
}

void WorkspaceCoordinator::requestRunSetupChecks()
{
    // The request forms start the coroutine of the same purpose and return before it has finished;
    // its result shows in the published state and the status line.
    spawn(runSetupChecks());
}
void WorkspaceCoordinator::requestSetupAction(SetupRecoveryAction action)
{
    spawn(performSetupAction(action));
}
void WorkspaceCoordinator::requestRefreshDevices()
{
    spawn(refreshDevices());
}
void WorkspaceCoordinator::requestStartWorkspace()
{
    spawn(startWorkspace());
}
void WorkspaceCoordinator::requestReloadPage()
{
    spawn(reloadPage());
}
void WorkspaceCoordinator::requestChooseInspectorTarget(const SafariTarget& target)
{
    // The target reaches the coroutine as a copy, so the caller's object need not outlive the
    // slot.
    spawn(chooseInspectorTarget(target));
}
void WorkspaceCoordinator::requestResolveLocation(const PlaceCompletion& completion)
{
    spawn(resolveLocation(completion));
}
void WorkspaceCoordinator::requestSetLocationOnSimulator()
{
    spawn(setLocationOnSimulator());
}
void WorkspaceCoordinator::requestClearLocationOnSimulator()
{
    spawn(clearLocationOnSimulator());
}
void WorkspaceCoordinator::requestCheckSetupAndRefreshDevices()
{
    spawn(checkSetupAndRefreshDevices());
}
void WorkspaceCoordinator::requestImportRoute(const QString& path)
{
    spawn(importRoute(path));
}
void WorkspaceCoordinator::requestStartRouteOnSimulator()
{
    spawn(startRouteOnSimulator());
}
void WorkspaceCoordinator::requestClearRouteOnSimulator()
{
    spawn(clearRouteOnSimulator());
}

// --- Phase, failures, profile ----------------------------------------------------------------------

void WorkspaceCoordinator::moveTo(WorkspacePhase next)
{
    // A move that the state machine refuses throws here, so the published phase below changes only
    // with an allowed one.
    m_stateMachine.transition(next);
    setPhase(m_stateMachine.phase());
}

void WorkspaceCoordinator::fail(std::exception_ptr error)
{
    // Failing leaves the windows tiled and the monitor alive: the polls do nothing outside the
    // running phase, and canStop() still offers a stop if windows were tiled.
    setInspectedPage(std::nullopt);
    if (m_phase != WorkspacePhase::failed) {
        try {
            moveTo(WorkspacePhase::failed);
        } catch (const WorkspaceTransitionError&) {
            // Ignored: the two lines below still report the failure.
        }
    }
    // Comes after the phase has moved, so that the devices' statuses are published for the failed
    // state.
    publishDeviceStatuses();
    showError(std::move(error));
}

void WorkspaceCoordinator::showError(std::exception_ptr error)
{
    FailureTexts texts = plainTextsOf(error, m_devices, m_setupChecks);
    reportProblem(texts.status, std::move(texts.recovery));
    // The details follow the status, because setting a new status line clears the old details.
    setStatusDetails(std::move(texts.details));
}

FailureTexts WorkspaceCoordinator::plainTexts(const std::exception_ptr& error) const
{
    return plainTextsOf(error, m_devices, m_setupChecks);
}

void WorkspaceCoordinator::reportProblem(const QString& status, std::optional<QString> recovery)
{
    setStatus(status, std::move(recovery));
    // Has to come after setStatus(), which lowers this mark along with the old line.
    setStatusShowsProblem(true);
}

void WorkspaceCoordinator::reportProblem(const QString& status, std::optional<QString> recovery,
                                         std::optional<QString> details)
{
    reportProblem(status, std::move(recovery));
    setStatusDetails(std::move(details));
}

// Leaves the recovery message alone, unlike the forms that take one.
void WorkspaceCoordinator::reportProblem(const QString& status)
{
    setStatusMessage(status);
    setStatusShowsProblem(true);
}

void WorkspaceCoordinator::persistProfile()
{
    // Based on the stored profile, not ours: what another instance saved there (the column ratios) stays.
    ProfileWriter::Change change =
        [deviceID = m_selectedDeviceID, deviceIDs = m_workspaceDeviceIDs, url = m_urlInput,
         coordinate = m_location.selectedCoordinate(), name = m_location.selectedLocationName(),
         now = m_clock()](WorkspaceProfile& profile) {
            profile.selectedDeviceUDID = deviceID;
            profile.workspaceDeviceUDIDs = deviceIDs;
            profile.pageURL = url;
            profile.coordinate = coordinate;
            profile.locationName = name;
            profile.lastUsedAt = now;
        };
    // Without a writer the profile is updated at once, and ours becomes what was stored, including
    // what another instance had put there.
    if (!m_profileWriter) {
        m_profile = m_profileRepository.update(change);
        return;
    }
    // With a writer our copy is changed first and the stored one through the writer. The order is
    // needed because the change is moved away in the next step.
    change(m_profile);
    m_profileWriter->update(std::move(change));
}

void WorkspaceCoordinator::setStatus(const QString& status, std::optional<QString> recovery)
{
    setStatusMessage(status);
    setRecoveryMessage(std::move(recovery));
}

void WorkspaceCoordinator::setStatus(const QString& status)
{
    // This form keeps the recovery message that is there; pass std::nullopt to the other one to
    // clear it.
    setStatusMessage(status);
}

// --- Setters of the published state ----------------------------------------------------------------

template <typename T> void WorkspaceCoordinator::assign(T& member, T value, void (WorkspaceCoordinator::*changed)())
{
    // An equal value sends no signal, which also ends the echo when a view writes back what it was
    // just told.
    if (member == value)
        return;
    member = std::move(value);
    // The member has its new value before either signal, so a slot that reads the getter sees it.
    // The specific signal comes first, then the general one.
    Q_EMIT(this->*changed)();
    Q_EMIT stateChanged();
}

void WorkspaceCoordinator::setDevices(QList<SimulatorDevice> devices)
{
    assign(m_devices, std::move(devices), &WorkspaceCoordinator::devicesChanged);
}
void WorkspaceCoordinator::setPhase(WorkspacePhase phase)
{
    assign(m_phase, phase, &WorkspaceCoordinator::phaseChanged);
}
void WorkspaceCoordinator::setStatusMessage(QString text)
{
    // A new line of status has none of the old one's details, and is no problem until it is reported as one.
    m_statusDetails.reset();
    // Both are set directly, without their setters, so that listeners do not see a half-changed
    // status in between.
    m_statusShowsProblem = false;
    assign(m_statusMessage, std::move(text), &WorkspaceCoordinator::statusMessageChanged);
    // Sent even when the text is the same, because the details or the problem mark may have been
    // cleared; assign() would keep quiet about that.
    Q_EMIT stateChanged();
}
void WorkspaceCoordinator::deviceBooted()
{
    // Reads the list again in the background; a refresh already under way makes this do nothing.
    spawn(relistDevices());
}

void WorkspaceCoordinator::markWindowsMayBeTiled()
{
    // returnToIdle() lowers the mark again when it has the windows restored.
    if (m_windowsMayBeTiled)
        return;
    m_windowsMayBeTiled = true;
    Q_EMIT stateChanged();
}
void WorkspaceCoordinator::setInspectedPage(std::optional<SafariTarget> page)
{
    if (m_inspectedPage == page)
        return;
    m_inspectedPage = std::move(page);
    // The page has no signal of its own; listeners learn of it through stateChanged().
    Q_EMIT stateChanged();
}
void WorkspaceCoordinator::setStatusShowsProblem(bool value)
{
    if (m_statusShowsProblem == value)
        return;
    m_statusShowsProblem = value;
    Q_EMIT stateChanged();
}
void WorkspaceCoordinator::setStatusDetails(std::optional<QString> details)
{
    if (m_statusDetails == details)
        return;
    m_statusDetails = std::move(details);
    Q_EMIT stateChanged();
}
void WorkspaceCoordinator::setRecoveryMessage(std::optional<QString> text)
{
    assign(m_recoveryMessage, std::move(text), &WorkspaceCoordinator::recoveryMessageChanged);
}
void WorkspaceCoordinator::setIsRefreshingDevices(bool value)
{
    assign(m_isRefreshingDevices, value, &WorkspaceCoordinator::isRefreshingDevicesChanged);
}
void WorkspaceCoordinator::setCandidateTargets(QList<SafariTarget> targets)
{
    // An empty list withdraws a pending choice and lets the polls act again.
    assign(m_candidateTargets, std::move(targets), &WorkspaceCoordinator::candidateTargetsChanged);
}
void WorkspaceCoordinator::setSetupChecks(QList<SetupCheck> checks)
{
    assign(m_setupChecks, std::move(checks), &WorkspaceCoordinator::setupChecksChanged);
}
void WorkspaceCoordinator::setIsCheckingSetup(bool value)
{
    assign(m_isCheckingSetup, value, &WorkspaceCoordinator::isCheckingSetupChanged);
}

void WorkspaceCoordinator::setLocalDevelopment(LocalDevelopmentSettings settings)
{
    assign(m_localDevelopment, std::move(settings), &WorkspaceCoordinator::localDevelopmentChanged);
}
void WorkspaceCoordinator::setOffersSafariRestart(bool offers)
{
    // A start and a stop withdraw the offer; handleTargetDecision() makes it when the last look
    // found the device missing from Safari's menu.
    assign(m_offersSafariRestart, offers, &WorkspaceCoordinator::offersSafariRestartChanged);
}

} // namespace sandlark
