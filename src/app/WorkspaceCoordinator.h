#pragma once

#include "app/DevelopmentCertificate.h"
#include "app/SafariInspecting.h"
#include "app/SystemPreflightProbing.h"
#include "app/WorkspaceArranging.h"
#include "app/WorkspaceDeviceRun.h"
#include "app/WorkspaceLocation.h"
#include "core/Async.h"
#include "core/AsyncLatch.h"
#include "core/LocalDevelopment.h"
#include "core/Models.h"
#include "core/PageRule.h"
#include "core/Project.h"
#include "core/Persistence.h"
#include "core/ProfileWriter.h"
#include "core/SafariTargets.h"
#include "core/SetupChecks.h"
#include "core/SimulatorControl.h"
#include "core/URLNormalizer.h"
#include "core/WallClock.h"
#include "core/WorkspaceState.h"
#include "platform/AccessibilityApi.h"
#include "platform/ApplicationServices.h"
#include "platform/HostWindow.h"
#include "platform/PlaceSearch.h"
#include "platform/ServerProbe.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace sandlark {

// The one object that holds the workflow state of the application (devices and selection, page address,
// phase, status and recovery lines, setup rows, candidate pages) and sequences every step of a workspace
// run: setup checks, device refresh, start, inspector attach, the background monitor, re-tile, reload, stop.
// The location actions and the routes are its WorkspaceLocation's; the coordinator publishes their state
// and operations under its own names, so that the views and the command line talk to one object.
//
// Observing: every published property has a change signal of its own, emitted after the value changed
// (a read from the slot sees the new value), and every change of any property, derived ones included,
// is followed by stateChanged(). Derived properties (selectedDevice, canStart, canReload, canRetile,
// canStop, selectedCoordinateSummary) notify through stateChanged() only. canRetile also depends on the
// control window, which may close without telling the coordinator: views re-read it on stateChanged().
//
// Operations: each asynchronous operation exists twice.
// - `Task<void> name()`: the coroutine itself, for tests and for composing operations. It never fails:
//   failures end on the status and recovery lines (and, where the workflow says so, in phase `failed`).
// - `void requestName()`: a fire-and-forget slot for the views; it spawns `name()` into the
//   coordinator's own task scope and returns at once. Tasks still suspended when the coordinator is
//   destroyed are destroyed with it and never resume.
// Synchronous operations (stopWorkspace, retile, selectLocation, ...) are plain slots; retile starts a
// short run of its own, unless a run is in flight already.
//
// One run at a time: a start, a reload, the attach of a chosen page, the monitor's attach and a re-tiling
// are runs. The coordinator owns the cancellation of the run in flight; a stop, a new start, a reload and the
// coordinator's end cancel it, and a cancelled run acts no more after its next suspension point (no command,
// no window move, no phase move, no status text). A command already running may finish; its result is dropped.
//
// Everything runs on the UI thread of `scheduler`. The collaborators must outlive the coordinator.
class WorkspaceCoordinator final : public QObject, private WorkspaceLocation::Host {
    Q_OBJECT
    Q_PROPERTY(QList<sandlark::SimulatorDevice> devices READ devices NOTIFY devicesChanged)
    Q_PROPERTY(std::optional<QString> selectedDeviceID READ selectedDeviceID WRITE setSelectedDeviceID NOTIFY
                   selectedDeviceIDChanged)
    Q_PROPERTY(QStringList workspaceDeviceIDs READ workspaceDeviceIDs WRITE setWorkspaceDeviceIDs NOTIFY
                   workspaceDeviceIDsChanged)
    Q_PROPERTY(QString urlInput READ urlInput WRITE setUrlInput NOTIFY urlInputChanged)
    Q_PROPERTY(sandlark::WorkspacePhase phase READ phase NOTIFY phaseChanged)
    Q_PROPERTY(QString statusMessage READ statusMessage NOTIFY statusMessageChanged)
    Q_PROPERTY(std::optional<QString> recoveryMessage READ recoveryMessage NOTIFY recoveryMessageChanged)
    Q_PROPERTY(bool isRefreshingDevices READ isRefreshingDevices NOTIFY isRefreshingDevicesChanged)
    Q_PROPERTY(bool isLocationWorking READ isLocationWorking NOTIFY isLocationWorkingChanged)
    Q_PROPERTY(
        std::optional<sandlark::Coordinate> selectedCoordinate READ selectedCoordinate NOTIFY selectedCoordinateChanged)
    Q_PROPERTY(QString selectedLocationName READ selectedLocationName NOTIFY selectedLocationNameChanged)
    Q_PROPERTY(QUuid mapSelectionID READ mapSelectionID NOTIFY mapSelectionIDChanged)
    Q_PROPERTY(bool recenterMapOnSelection READ recenterMapOnSelection NOTIFY recenterMapOnSelectionChanged)
    Q_PROPERTY(QList<sandlark::StoredLocation> favorites READ favorites NOTIFY favoritesChanged)
    Q_PROPERTY(QList<sandlark::StoredLocation> recents READ recents NOTIFY recentsChanged)
    Q_PROPERTY(QList<sandlark::SafariTarget> candidateTargets READ candidateTargets NOTIFY candidateTargetsChanged)
    Q_PROPERTY(QList<sandlark::SetupCheck> setupChecks READ setupChecks NOTIFY setupChecksChanged)
    Q_PROPERTY(bool isCheckingSetup READ isCheckingSetup NOTIFY isCheckingSetupChanged)
    Q_PROPERTY(std::optional<sandlark::SimulatorDevice> selectedDevice READ selectedDevice NOTIFY stateChanged)
    Q_PROPERTY(bool canStart READ canStart NOTIFY stateChanged)
    Q_PROPERTY(bool canReload READ canReload NOTIFY stateChanged)
    Q_PROPERTY(bool canRetile READ canRetile NOTIFY stateChanged)
    Q_PROPERTY(bool canStop READ canStop NOTIFY stateChanged)
    Q_PROPERTY(QString selectedCoordinateSummary READ selectedCoordinateSummary NOTIFY stateChanged)

public:
    // What the platform layer supplies besides the six collaborators.
    struct Platform {
        Scheduler& scheduler;
        // The trust check before a start and during the setup checks, and the permission request.
        AccessibilityApi& accessibility;
        // Addresses and applications opened by the setup recovery actions.
        ApplicationServices& applications;
        // Resolves a place-search suggestion into a place.
        PlaceSearch& placeSearch;
        // "Now" for the profile's lastUsedAt.
        WallClock clock = systemWallClock;
        // Where saved routes are kept; without one no route can be saved.
        RouteRepository* routes = nullptr;
        // Saves the profile off this thread; without one the profile is saved here and now.
        ProfileWriter* profileWriter = nullptr;
        // Asks a development server whether it answers; without one a start never waits for it.
        ServerProbe* serverProbe = nullptr;
        // Where the local development settings are kept; without one they are the defaults, kept in memory.
        LocalDevelopmentRepository* localDevelopment = nullptr;
        // The folder that `mkcert -CAROOT` names, when mkcert is installed; asked once, by the first setup check.
        std::function<Task<std::optional<QString>>()> mkcertAuthorityFolder = nullptr;
        // Changes the stored lists off this thread; without one they are changed here and now.
        SettingsWriter* settingsWriter = nullptr;
    };

    // A workspace holds one device (the selected one) or a list of up to this many.
    static constexpr int maximumWorkspaceDevices = 4;

    // One device of a workspace of several while it starts or runs: its name and what it is doing now.
    struct DeviceRunStatus {
        QString deviceName;
        QString text;
        bool operator==(const DeviceRunStatus&) const = default;
    };

    static constexpr int targetWaitRounds = 40;
    static constexpr auto targetWaitPause = std::chrono::milliseconds(250);
    static constexpr auto monitorPause = std::chrono::milliseconds(2000);
    // The longest wait for a freshly started Safari to show its Develop menu, and how often it is asked.
    static constexpr auto safariSettlePause = std::chrono::milliseconds(300);
    static constexpr auto developMenuPollInterval = std::chrono::milliseconds(50);
    static constexpr auto setupActionPause = std::chrono::milliseconds(500);
    // How long a quitting Safari is given to go before it is started again, and how often it is asked.
    static constexpr auto safariQuitLimit = std::chrono::milliseconds(5000);
    static constexpr auto safariQuitPollInterval = std::chrono::milliseconds(100);
    static constexpr auto safariBundleIdentifier = "com.apple.Safari";
    static constexpr auto mobileSafariBundleIdentifier = "com.apple.mobilesafari";
    static constexpr auto routePositionInterval = WorkspaceLocation::routePositionInterval;

    // Loads the profile, favorites and recents. Starts no task and runs no command.
    WorkspaceCoordinator(SimulatorControlling& simulator, SafariInspecting& safari, WorkspaceArranging& arranger,
                         SystemPreflightProbing& preflightProbe, ProfileRepository& profileRepository,
                         LocationRepository& locationRepository, Platform platform, QObject* parent = nullptr);
    ~WorkspaceCoordinator() override;

    // --- Published state ---
    const QList<SimulatorDevice>& devices() const { return m_devices; }
    const std::optional<QString>& selectedDeviceID() const { return m_selectedDeviceID; }
    const QString& urlInput() const { return m_urlInput; }
    WorkspacePhase phase() const { return m_phase; }
    const QString& statusMessage() const override { return m_statusMessage; }
    const std::optional<QString>& recoveryMessage() const { return m_recoveryMessage; }
    // Whether the status line reports a problem (a failure, a refused start, incomplete setup) rather than
    // progress, a result or a question; notifies through stateChanged().
    bool statusShowsProblem() const { return m_statusShowsProblem; }
    // The whole text behind a status line that tells a failure in short (a failed command's line, status and
    // message); none for any other status. Notifies through stateChanged().
    const std::optional<QString>& statusDetails() const { return m_statusDetails; }
    // The page the Web Inspector was last attached to, while the workspace runs on it; notifies through
    // stateChanged().
    const std::optional<SafariTarget>& inspectedPage() const { return m_inspectedPage; }
    bool isRefreshingDevices() const { return m_isRefreshingDevices; }
    bool isLocationWorking() const { return m_location.isLocationWorking(); }
    const std::optional<Coordinate>& selectedCoordinate() const { return m_location.selectedCoordinate(); }
    const QString& selectedLocationName() const { return m_location.selectedLocationName(); }
    const QUuid& mapSelectionID() const { return m_location.mapSelectionID(); }
    bool recenterMapOnSelection() const { return m_location.recenterMapOnSelection(); }
    const QList<StoredLocation>& favorites() const { return m_location.favorites(); }
    const QList<StoredLocation>& recents() const { return m_location.recents(); }
    // The favorite at the selected place (within the recents' tolerance), if any.
    std::optional<StoredLocation> selectedFavorite() const { return m_location.selectedFavorite(); }
    const QList<SafariTarget>& candidateTargets() const { return m_candidateTargets; }
    // In a workspace of several devices, the device whose page candidateTargets() offers; none otherwise.
    // Notifies with candidateTargetsChanged().
    std::optional<QString> candidateDeviceName() const;
    const QList<SetupCheck>& setupChecks() const { return m_setupChecks; }
    bool isCheckingSetup() const { return m_isCheckingSetup; }

    // The devices added to the workspace, in their order (identifiers); empty while the workspace is the
    // selected device alone.
    const QStringList& workspaceDeviceIDs() const { return m_workspaceDeviceIDs; }
    // One entry per device of a workspace of several while it starts or runs; empty otherwise. Notifies
    // through stateChanged().
    const QList<DeviceRunStatus>& deviceStatuses() const { return m_deviceStatuses; }

    // --- Derived state ---
    // The selected device, else the first listed device, else none.
    std::optional<SimulatorDevice> selectedDevice() const;
    // What the next start runs on: the added devices that are listed, in their order, else the selected device
    // alone (none without one).
    QList<SimulatorDevice> workspaceDevices() const;
    // The devices the actions act on: while a workspace runs (or starts), the ones it started on; otherwise
    // workspaceDevices().
    QList<SimulatorDevice> devicesInUse() const override;
    // The device the actions act on: while a workspace runs (or starts), the one it started on, whatever the
    // picker shows now; otherwise the selected device.
    std::optional<SimulatorDevice> deviceInUse() const override;
    bool canStart() const;
    bool canReload() const;
    bool canRetile() const;
    bool canStop() const;
    // The coordinate pair of the selection, or "No location will be restored".
    QString selectedCoordinateSummary() const;

    // --- Other state, read-only ---
    const WorkspaceProfile& profile() const { return m_profile; }
    const QList<SafariTarget>& knownTargets() const { return m_knownTargets; }
    const std::optional<WebURL>& activeURL() const { return m_activeURL; }
    // The control window while it is alive; none once it closed or was never set.
    std::shared_ptr<HostWindow> controlWindow() const;
    // Whether the background monitor is running (started by an attach, ended by a stop or a start).
    bool isMonitoring() const;

    // --- Routes (each notifies through its own signal and stateChanged()) ---
    // The route being put together: clicked, imported or picked from the saved ones.
    const Route& routeDraft() const { return m_location.routeDraft(); }
    // Metres per second for the next start; walking pace at first.
    double routeSpeed() const { return m_location.routeSpeed(); }
    // What the panel tells about the draft (where it came from, whether it was simplified); may be empty.
    const QString& routeNote() const { return m_location.routeNote(); }
    // The route the device was last sent along, until it is cleared. A workspace stop keeps it.
    const std::optional<RouteRun>& activeRoute() const { return m_location.activeRoute(); }
    const QList<SavedRoute>& savedRoutes() const { return m_location.savedRoutes(); }
    // Where the device is expected to be on the active route, from its speed and the time since it started;
    // renewed every routePositionInterval until the device reaches the last waypoint.
    const std::optional<Coordinate>& routePosition() const { return m_location.routePosition(); }
    // A device to send it to, at least two waypoints, and no location action under way.
    bool canStartRoute() const { return m_location.canStartRoute(); }
    // Where Set Location, Clear, Start Route and Clear Route go: the device in use or every device in use.
    WorkspaceLocation::Target locationTarget() const { return m_location.target(); }
    void setLocationTarget(WorkspaceLocation::Target target) { m_location.setTarget(target); }

    // --- Written by the views ---
    void setSelectedDeviceID(const std::optional<QString>& deviceID);
    // Duplicates and identifiers past maximumWorkspaceDevices are dropped; the order is kept.
    void setWorkspaceDeviceIDs(QStringList deviceIDs);
    void setUrlInput(const QString& text);
    // Kept weakly: the coordinator never keeps the window alive.
    void setControlWindow(std::weak_ptr<HostWindow> window);
    // The project's rules that pick the page to inspect where the choice would otherwise be the user's.
    void setPageRules(QList<PageRule> rules);
    const QList<PageRule>& pageRules() const { return m_pageRules; }
    // The saved project the workspace was last set up from, and its rules.
    void setProject(QString name, QList<PageRule> rules);
    const QString& projectName() const { return m_projectName; }

    // --- Asynchronous operations (coroutines; each never fails) ---
    Task<void> runSetupChecks();
    Task<void> performSetupAction(SetupRecoveryAction action);
    Task<void> refreshDevices();
    Task<void> startWorkspace();
    Task<void> reloadPage();
    Task<void> chooseInspectorTarget(SafariTarget target);
    Task<void> resolveLocation(PlaceCompletion completion);
    Task<void> setLocationOnSimulator();
    Task<void> clearLocationOnSimulator();
    // The first look when the control window appears: the setup checks, then the device refresh.
    Task<void> checkSetupAndRefreshDevices();

    // --- Local development (each notifies through localDevelopmentChanged() and stateChanged()) ---
    // The settings as last read or changed.
    const LocalDevelopmentSettings& localDevelopment() const { return m_localDevelopment; }
    void setWaitForServer(bool wait);
    // Clamped to 1 s … LocalDevelopmentSettings::longestServerWaitSeconds.
    void setServerWaitSeconds(int seconds);
    void setResetLocationPermissionOnStart(bool reset);
    // The next start waits for a server on this machine (true), opens its page at once (false), or goes by
    // the setting (none).
    void setServerWaitForNextStart(std::optional<bool> wait);
    // Makes Safari on the selected device ask for the location permission again; says so on the status line.
    // Whether it did.
    Task<bool> resetLocationPermission();
    // Reads a certificate file off this thread to show it before it is added; a file that cannot be trusted
    // is refused on the status line (none).
    Task<std::optional<CertificateDetails>> inspectCertificate(QString path);
    // Remembers the certificate in the file as wanted and adds it to the selected device when it is booted
    // (a start adds every wanted certificate to its device). Refusals and the outcome go to the status line.
    // Whether it is wanted now.
    Task<bool> addCertificate(QString path);
    // Forgets a wanted certificate, named by its fingerprint (or a unique start of it) or its subject. Devices
    // that trust it keep it until they are erased. Whether one was forgotten.
    bool removeCertificate(const QString& fingerprintOrSubject);
    // mkcert's root certificate file, when mkcert names a folder that holds one.
    const std::optional<QString>& mkcertAuthority() const { return m_mkcertAuthority; }
    // Whether the last run failed because the booted device was missing from Safari's Develop menu: then
    // restartSafariAndAttach() is offered.
    bool offersSafariRestart() const { return m_offersSafariRestart; }
    // Quits Safari, starts it again in the background and tries the attach once more.
    Task<void> restartSafariAndAttach();
    // Reads a GPX or GeoJSON file (off the UI thread) into the draft, simplified when the command line
    // could not carry it; a refused file is reported on the status line and leaves the draft as it was.
    Task<void> importRoute(QString path);
    // Sends the draft to the selected device at routeSpeed().
    Task<void> startRouteOnSimulator();
    // importRoute, then startRouteOnSimulator at the speed: nothing starts when the file is refused.
    Task<void> startRouteFromFile(QString path, double metresPerSecond);
    // Ends the route on the device it was sent to (the selected device when none runs).
    Task<void> clearRouteOnSimulator();
    // The location actions on a device other than the workspace's: the workspace does not change.
    WorkspaceLocation& location() { return m_location; }

    // A line about the window's own machinery (the command line's socket, say) on the status line.
    void tellOnStatusLine(const QString& text, bool isProblem)
    {
        if (isProblem)
            reportProblem(text);
        else
            setStatusMessage(text);
    }

public Q_SLOTS:
    // Fire-and-forget forms of the asynchronous operations.
    void requestRunSetupChecks();
    void requestSetupAction(sandlark::SetupRecoveryAction action);
    void requestRefreshDevices();
    void requestStartWorkspace();
    void requestReloadPage();
    void requestChooseInspectorTarget(const sandlark::SafariTarget& target);
    void requestResolveLocation(const sandlark::PlaceCompletion& completion);
    void requestSetLocationOnSimulator();
    void requestClearLocationOnSimulator();
    void requestCheckSetupAndRefreshDevices();
    void requestResetLocationPermission();
    void requestAddCertificate(const QString& path);
    void requestRestartSafariAndAttach();
    void requestImportRoute(const QString& path);
    void requestStartRouteOnSimulator();
    void requestClearRouteOnSimulator();

    // Synchronous operations.
    // Also ends a route file being read: its route is not taken.
    void stopWorkspace();
    // Ends the reading of a route file in flight, if any; its route is not taken.
    void cancelRouteImport() { m_location.cancelRouteImport(); }
    void retile();
    // Saves the profile: the selected device and the workspace's devices with it.
    void rememberSelectedDevice();
    void activateSafari();
    void selectLocation(const sandlark::Coordinate& coordinate, const QString& name, bool recenter);
    // Saves the selected place once: a place that is a favorite already is not added again.
    void saveFavorite();
    void deleteFavorite(const QUuid& id);

    // Editing the route draft. An index out of range or a waypoint off the globe changes nothing.
    void setRouteDraft(const sandlark::Route& route);
    void addRouteWaypoint(const sandlark::Coordinate& waypoint);
    void moveRouteWaypoint(qsizetype index, const sandlark::Coordinate& waypoint);
    void removeRouteWaypoint(qsizetype index);
    // Ignored unless finite and within RouteLimits.
    void setRouteSpeed(double metresPerSecond);
    // Saves the draft (two waypoints or more) under the name, or under its length when the name is blank.
    void saveRoute(const QString& name);
    void deleteSavedRoute(const QUuid& id);
    // Makes a saved route the draft.
    void selectSavedRoute(const QUuid& id);

Q_SIGNALS:
    void devicesChanged();
    void selectedDeviceIDChanged();
    void workspaceDeviceIDsChanged();
    void urlInputChanged();
    void phaseChanged();
    void statusMessageChanged();
    void recoveryMessageChanged();
    void isRefreshingDevicesChanged();
    void isLocationWorkingChanged();
    void selectedCoordinateChanged();
    void selectedLocationNameChanged();
    void mapSelectionIDChanged();
    void recenterMapOnSelectionChanged();
    void favoritesChanged();
    void recentsChanged();
    void candidateTargetsChanged();
    // setProject named another project, or gave the same one other rules.
    void projectChanged();
    void setupChecksChanged();
    void isCheckingSetupChanged();
    void routeDraftChanged();
    // A route read from a file became the draft (after routeDraftChanged): the map shows it.
    void routeImported();
    void routeSpeedChanged();
    void routeNoteChanged();
    void activeRouteChanged();
    void savedRoutesChanged();
    void routePositionChanged();
    void locationTargetChanged();
    // After any change of the published or derived state.
    void stateChanged();
    void localDevelopmentChanged();
    void mkcertAuthorityChanged();
    void offersSafariRestartChanged();

private:
    // Target discovery and attach.
    struct TargetWait {
        SafariTargetDecision decision = SafariTargetDecision::none();
        bool inspectorOpened = false; // the decision's page was opened in the menu that found it
    };
    SafariTargetDecision decideTarget(const QList<SafariTarget>& previous, const QList<SafariTarget>& current,
                                      const std::optional<WebURL>& requestedURL) const;
    // With `run` (one device of several) the pages it learns are that device's, and its line tells of them.
    Task<TargetWait> waitForTarget(QString deviceName, QList<SafariTarget> previous,
                                   std::optional<WebURL> requestedURL, DeviceRunRef run = nullptr);
    Task<void> handleTargetDecision(SafariTargetDecision decision, SimulatorDevice device,
                                    bool inspectorOpened = false, DeviceRunRef run = nullptr);
    Task<void> attach(SafariTarget target, SimulatorDevice device, DeviceRunRef run = nullptr);
    // The rest of an attach once the page's inspector is open: tiling, running, monitoring.
    Task<void> inspectorAttached(SafariTarget target, SimulatorDevice device, DeviceRunRef run = nullptr);
    // Closes the inspectors that earlier attaches opened for devices that are not the workspace's now.
    Task<void> closeOtherDevicesInspectors();
    void startMonitoring(const SimulatorDevice& device);
    // One poll of the monitor: of the one device, or of each device of several in turn.
    Task<void> pollWorkspace(SimulatorDevice device);
    Task<void> pollTargets(SimulatorDevice device, DeviceRunRef run = nullptr);
    bool pollMayAct() const;
    static Task<void> rethrown(std::exception_ptr failure);
    static Task<void> monitor(QPointer<WorkspaceCoordinator> coordinator, SimulatorDevice device, Scheduler* scheduler);
    Task<std::optional<QList<SafariTarget>>> trySnapshot(QString deviceName);

    // Local development, before the page opens: the wanted certificates, the location permission, the server.
    Task<void> prepareLocalDevelopment(SimulatorDevice device, WebURL url);
    // What each device gets before the page opens: the wanted certificates and the permission reset.
    Task<void> prepareDevice(SimulatorDevice device);
    Task<void> addWantedCertificates(SimulatorDevice device);
    Task<void> waitForLocalServer(WebURL url);
    Task<void> restartSafariSteps(SimulatorDevice device);
    Task<void> quitSafari();
    Task<void> findMkcertAuthority();
    void changeLocalDevelopment(const std::function<void(LocalDevelopmentSettings&)>& change);
    void setOffersSafariRestart(bool offers);
    void setLocalDevelopment(LocalDevelopmentSettings settings);
    // The status line once the device list came from the text listing (said once).
    void tellOfTextListing();

    Task<bool> safariDeveloperFeatures(bool safariJustStarted);

    // Runs: each throws its failures to ownRun, which reports them unless the run was cancelled.
    Task<void> ownRun(Task<void> steps);
    Task<void> failOnError(Task<void> steps);
    void cancelRunInFlight();
    Task<void> startSteps();
    Task<void> runStart(SimulatorDevice device);
    // Trust, the address, Safari and its Develop menu: the steps of `preflight`. Gives the address.
    Task<WebURL> preflightSteps();
    // The steps every reload takes before it opens the address: the pending choice withdrawn, trust checked, the
    // address normalised and remembered, the phase at openingPage. Throws when trust is missing.
    WebURL beginReload();
    Task<void> reloadSteps(SimulatorDevice device);
    Task<void> chooseSteps(SafariTarget target, SimulatorDevice device, DeviceRunRef run = nullptr);

    // A workspace of several devices (WorkspaceCoordinatorDevices.cpp).
    bool runsSeveral() const { return !m_deviceRuns.isEmpty(); }
    Task<void> runStartOnSeveral(QList<SimulatorDevice> devices);
    Task<void> bootDevice(DeviceRunRef run);
    Task<void> launchSimulatorOnEach();
    Task<void> openAddressOnEach(WebURL url, bool withFallback);
    Task<void> reloadSeveral();
    // The wait for each device's page, one device after the other (the Develop menu is one), then finishSeveral.
    Task<void> attachEachDevice(WebURL url);
    // One device's step of a workspace of several: what fails in it is told as that device's failure.
    static Task<void> onDevice(QString deviceName, Task<void> step);
    // The wait for one device's page and its decision.
    Task<void> attachDevice(DeviceRunRef run, WebURL url);
    // The device's decision without tiling: its inspector opened, its choice kept, or its failure.
    Task<void> settleDevice(SafariTargetDecision decision, bool inspectorOpened, DeviceRunRef run);
    // Once every device has its inspector: tiling, running, monitoring; else the next device's choice is asked.
    Task<void> finishSeveral();
    Task<void> tileSeveral(std::shared_ptr<HostWindow> window);
    QList<DeviceWindows> deviceWindows() const;
    void offerChoice(DeviceRunRef run, const QString& status, const QString& recovery);
    void setDeviceStatus(const DeviceRunRef& run, QString text);
    void setEveryDeviceStatus(const QString& text);
    void publishDeviceStatuses();
    void forgetDeviceRuns();
    Task<void> retileSteps(std::shared_ptr<HostWindow> window, QString deviceName);
    // Stop without cancelling the run in flight: windows back, the run forgotten, idle.
    void returnToIdle();

    // The setup checks; the status line tells of them only when asked and never once the task was cancelled.
    Task<void> checkSetup(bool reportOnStatusLine);
    // The checks a start goes by: the check in flight when there is one, else a check of its own.
    Task<void> checkSetupForStart();
    // The device list again without a word on the status line; a failed listing keeps the old one.
    Task<void> relistDevices();
    // Takes a listed set of devices and keeps a listed device selected.
    void adoptDevices(QList<SimulatorDevice> listed);
    Task<void> openXcode();
    void requestAccessibility();
    void openAddress(const QString& address);

    // Moves the phase; throws WorkspaceTransitionError when the move is refused.
    void moveTo(WorkspacePhase next);
    void fail(std::exception_ptr error);
    // The two lines as fail() sets them, without touching the phase.
    void showError(std::exception_ptr error) override;
    FailureTexts plainTexts(const std::exception_ptr& error) const override;
    void deviceBooted() override;
    // A status line that reports a problem: a later device refresh does not replace it with "Ready".
    void reportProblem(const QString& status, std::optional<QString> recovery) override;
    void reportProblem(const QString& status, std::optional<QString> recovery,
                       std::optional<QString> details) override;
    void reportProblem(const QString& status) override;
    void persistProfile() override;
    void setStatus(const QString& status, std::optional<QString> recovery) override;
    void setStatus(const QString& status);
    // The status line after a workspace stop, while a route goes on.
    void tellRouteGoesOn();
    void spawn(Task<void> task);

    // Setters of the published state: each emits its own signal and stateChanged() when the value changes.
    template <typename T> void assign(T& member, T value, void (WorkspaceCoordinator::*changed)());
    void setDevices(QList<SimulatorDevice> devices);
    void setPhase(WorkspacePhase phase);
    void setStatusMessage(QString text) override;
    void setStatusShowsProblem(bool value);
    void setInspectedPage(std::optional<SafariTarget> page);
    // Before a tiling: from then on a stop has windows to put back.
    void markWindowsMayBeTiled();
    void setStatusDetails(std::optional<QString> details);
    void setRecoveryMessage(std::optional<QString> text);
    void setIsRefreshingDevices(bool value);
    void setCandidateTargets(QList<SafariTarget> targets);
    void setSetupChecks(QList<SetupCheck> checks);
    void setIsCheckingSetup(bool value);
    // The Xcode the facts found, for the repair that selects it.
    void noteSetupFacts(const SetupFacts& facts);

    // The location's signals as the coordinator's own.
    void relayLocationSignals();

    SimulatorControlling& m_simulator;
    SafariInspecting& m_safari;
    WorkspaceArranging& m_arranger;
    SystemPreflightProbing& m_preflightProbe;
    ProfileRepository& m_profileRepository;
    Scheduler& m_scheduler;
    AccessibilityApi& m_accessibility;
    ApplicationServices& m_applications;
    WallClock m_clock;

    WorkspaceProfile m_profile;
    WorkspaceStateMachine m_stateMachine{WorkspacePhase::idle};

    QList<SimulatorDevice> m_devices;
    std::optional<QString> m_selectedDeviceID;
    QStringList m_workspaceDeviceIDs;
    QList<DeviceRunStatus> m_deviceStatuses;
    // The devices of a workspace of several, in list order, from its start until it stops; empty for one device.
    QList<DeviceRunRef> m_deviceRuns;
    // The device candidateTargets() are for, in a workspace of several.
    DeviceRunRef m_choiceRun;
    QString m_urlInput;
    WorkspacePhase m_phase = WorkspacePhase::idle;
    QString m_statusMessage;
    std::optional<QString> m_recoveryMessage;
    bool m_isRefreshingDevices = false;
    QList<SafariTarget> m_candidateTargets;
    QList<PageRule> m_pageRules;
    QString m_projectName = defaultProjectName();
    QList<SetupCheck> m_setupChecks;
    bool m_isCheckingSetup = false;
    // Opens when the setup check in flight ends; none between checks.
    std::shared_ptr<AsyncLatch> m_setupCheckEnded;
    ProfileWriter* m_profileWriter = nullptr;
    // After the profile: it starts from the place the profile remembers.
    WorkspaceLocation m_location;

    std::weak_ptr<HostWindow> m_controlWindow;
    QList<SafariTarget> m_knownTargets;
    std::optional<WebURL> m_activeURL;
    std::optional<TaskHandle> m_monitorTask;
    // The cancellation of the start, reload or page choice in flight; none between runs.
    std::shared_ptr<CancellationState> m_run;
    // Whether the status line reports a problem (a failure, a refused start, incomplete setup).
    bool m_statusShowsProblem = false;
    std::optional<QString> m_statusDetails;
    std::optional<SafariTarget> m_inspectedPage;
    // The device the workspace started on, until it stops.
    std::optional<SimulatorDevice> m_workspaceDevice;
    // Whether a tiling was asked since the last restore.
    bool m_windowsMayBeTiled = false;

    ServerProbe* m_serverProbe = nullptr;
    LocalDevelopmentRepository* m_localDevelopmentRepository = nullptr;
    LocalDevelopmentSettings m_localDevelopment;
    std::optional<bool> m_serverWaitForNextStart;
    // The override the start in flight took.
    std::optional<bool> m_serverWaitThisStart;
    std::function<Task<std::optional<QString>>()> m_mkcertAuthorityFolder;
    std::optional<QString> m_mkcertAuthority;
    bool m_mkcertAsked = false;
    // Whether the last snapshot failed because the device was missing from the Develop menu.
    bool m_snapshotMissedDevice = false;
    bool m_offersSafariRestart = false;
    bool m_toldOfTextListing = false;
    // The Xcode that the last setup check found while the Command Line Tools were selected.
    std::optional<QString> m_xcodeToSelect;
    // Reads certificate files (waits for one in progress when destroyed).
    QThreadPool m_certificateReader;

    // Last: its frames use everything above and die first.
    TaskScope m_scope;
};

} // namespace sandlark
