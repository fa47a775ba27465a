#pragma once

#include "app/DiagnosticReport.h"
#include "core/Async.h"
#include "control/LaunchOptions.h"

#include <QString>
#include <QThreadPool>

#include <functional>
#include <memory>

class QSystemTrayIcon;

namespace sandlark {

class AccessibilityApi;
class AccessibilityGrantMemory;
class AccessibilityPermission;
class AppIdentity;
class ApplicationServices;
class AXWorkspaceArranger;
class BundleInfo;
class CommandRunning;
class DefaultsStore;
class HttpClient;
class LocalDevelopmentRepository;
class LocationRepository;
class MapTileClient;
class RouteRepository;
class MenuBarContentView;
class Pasteboard;
class PlaceSearch;
class ProfileRepository;
class ProjectPageRules;
class ProjectRepository;
class ProfileWriter;
class SettingsWriter;
class SafariAXInspector;
class Scheduler;
class ScreenList;
class ServerProbe;
class SimctlService;
class SimulatedDesktopWindows;
class SystemInfo;
class SystemPreflightProbe;
class UpdateChecker;
class RecordingQuitGuard;
class WorkspaceCapture;
class WorkspaceCoordinator;
class WorkspaceWindow;

// The composition root: the one place where the object graph of the application is built and the concrete
// services are chosen. Everything lives as long as the composition.
//
// On the simulated Mac the developer tools are the simulated ones (the child tools learn the state file
// through SANDLARK_SIMULATED_MAC_STATE), and Safari, the Simulator, the accessibility interface and the
// system facts come from the same state; the window title and header say "Simulated Mac". The screens are
// always this display's, so that the simulated windows are tiled where a person sees them.
class Composition {
public:
    static constexpr auto simulatedMacNotice = "Simulated Mac";

    // window: everything, the window and the menu-bar item included (needs the QApplication).
    // headless: the coordinator and its services only, for commands that need no window (needs only a
    // QCoreApplication); window(), menuBarContent(), updateChecker() and start() are not available.
    enum class Mode { window, headless };

    explicit Composition(const LaunchOptions& options, Mode mode = Mode::window);
    ~Composition();
    Composition(const Composition&) = delete;
    Composition& operator=(const Composition&) = delete;

    bool isSimulatedMac() const { return m_simulatedMac; }
    // The simulated Mac's state file; empty on the host.
    const QString& simulatedMacStatePath() const { return m_statePath; }
    // The folder of the tools used as xcrun, xcodebuild and open.
    const QString& toolsFolder() const { return m_toolsFolder; }

    Scheduler& scheduler() const { return *m_scheduler; }
    WorkspaceCoordinator& coordinator() const { return *m_coordinator; }
    ProjectRepository& projects() const { return *m_projects; }
    UpdateChecker& updateChecker() const { return *m_updateChecker; }
    // Screenshots and recordings of the workspace's devices (window mode only).
    WorkspaceCapture& capture() const { return *m_capture; }
    WorkspaceWindow& window() const { return *m_window; }
    MenuBarContentView& menuBarContent() const { return *m_menuBarContent; }
    PlaceSearch& placeSearch() const { return *m_placeSearch; }
    // What `sandlark diagnose` reads: this composition's platform services and tools.
    DiagnosticReport::Sources diagnosticSources() const;
    // The menu-bar item; none when the desktop has no tray.
    QSystemTrayIcon* trayIcon() const { return m_trayIcon.get(); }

    // Shows the workspace window, the menu-bar item (or, without a tray, its menu in the window) and, on
    // the simulated Mac with `showSimulatedWindows`, the simulated windows.
    void start(bool showSimulatedWindows);

    // Writes the default project that the window shows, if nothing is stored yet (the window does so on the
    // turn after its first drawing; anything that reads the projects before then calls it first).
    void makeDefaultProject();

    // The default state file of the simulated Mac: in the per-user application data folder.
    static QString defaultSimulatedMacStatePath();

private:
    void composePlatform(const LaunchOptions& options);
    // The saved projects, the default one made from the profile on the first start (in a window, shown at
    // once and made by makeDefaultProject after the first drawing).
    void composeProjects(Mode mode);
    void composeStreetLayer();
    Task<void> loadBaseMap();

    bool m_simulatedMac = false;
    QString m_statePath;
    QString m_toolsFolder;

    std::unique_ptr<Scheduler> m_scheduler;
    std::unique_ptr<AccessibilityApi> m_accessibility;
    std::unique_ptr<ApplicationServices> m_applications;
    std::unique_ptr<ApplicationServices> m_desktopOpener;
    std::unique_ptr<ScreenList> m_screens;
    std::unique_ptr<SystemInfo> m_systemInfo;
    std::unique_ptr<Pasteboard> m_pasteboard;
    std::unique_ptr<DefaultsStore> m_defaults;

    std::unique_ptr<CommandRunning> m_simulatorRunner;
    std::unique_ptr<SimctlService> m_simulator;
    std::unique_ptr<SafariAXInspector> m_safari;
    std::unique_ptr<AXWorkspaceArranger> m_arranger;
    std::unique_ptr<CommandRunning> m_probeRunner;
    std::unique_ptr<AccessibilityGrantMemory> m_grants;
    std::unique_ptr<SystemPreflightProbe> m_probe;
    std::unique_ptr<ProfileRepository> m_profiles;
    std::unique_ptr<ProfileWriter> m_profileWriter;
    std::unique_ptr<LocationRepository> m_locations;
    std::unique_ptr<RouteRepository> m_routes;
    std::unique_ptr<ProjectRepository> m_projects;
    std::unique_ptr<PlaceSearch> m_placeSearch;
    std::unique_ptr<ServerProbe> m_serverProbe;
    std::unique_ptr<LocalDevelopmentRepository> m_localDevelopment;
    std::function<void()> m_preparePlaceSearch; // readies the place search ahead of its first query, if it can
    std::unique_ptr<WorkspaceCoordinator> m_coordinator;
    std::unique_ptr<ProjectPageRules> m_pageRules;
    // After the coordinator, so that it goes first: its last tries may still post to the coordinator.
    std::unique_ptr<SettingsWriter> m_settingsWriter;

    std::unique_ptr<BundleInfo> m_bundle;
    std::unique_ptr<AppIdentity> m_identity;
    std::unique_ptr<HttpClient> m_http;
    std::unique_ptr<MapTileClient> m_mapTiles; // outlives the window, whose map uses it
    std::unique_ptr<UpdateChecker> m_updateChecker;
    std::unique_ptr<AccessibilityPermission> m_accessibilityPermission;
    // Uses the coordinator; the window and the menus use it.
    std::unique_ptr<WorkspaceCapture> m_capture;
    std::unique_ptr<RecordingQuitGuard> m_quitGuard;

    std::unique_ptr<WorkspaceWindow> m_window;
    std::unique_ptr<MenuBarContentView> m_menuBarContent;
    std::unique_ptr<QSystemTrayIcon> m_trayIcon;
    std::unique_ptr<SimulatedDesktopWindows> m_simulatedWindows;
    // Start-up work off the UI thread: the image-format plugins and the bundled base map (waits for it when
    // destroyed, before the scheduler goes).
    QThreadPool m_startupWorker;
    // Last: its frames go before anything they use.
    TaskScope m_tasks;
};

} // namespace sandlark
