#include "ui/shell/Composition.h"

#include "app/AXWorkspaceArranger.h"
#include "app/AccessibilityGrantMemory.h"
#include "app/AccessibilityPermission.h"
#include "app/ProjectPageRules.h"
#include "app/ProjectWorkspace.h"
#include "app/AppIdentity.h"
#include "app/BuildBundleInfo.h"
#include "app/MkcertAuthority.h"
#include "app/WorkspaceCapture.h"
#include "app/WorkspaceCaptureLink.h"
#include "app/SafariAXInspector.h"
#include "app/SystemPreflightProbe.h"
#include "app/UpdateChecker.h"
#include "app/WorkspaceCoordinator.h"
#include "core/Persistence.h"
#include "core/SimulatorControl.h"
#include "platform/qt/NoAccessibility.h"
#include "core/SettingsWriter.h"
#include "platform/qt/QSettingsDefaultsStore.h"
#include "platform/qt/QtApplicationServices.h"
#include "platform/qt/QtHttpClient.h"
#include "platform/qt/QtMapTileClient.h"
#include "platform/qt/QtPasteboard.h"
#include "platform/qt/QtScreenList.h"
#include "platform/qt/QtServerProbe.h"
#include "platform/qt/QtSystemInfo.h"
#include "platform/simulated/SimulatedAccessibility.h"
#include "platform/simulated/SimulatedApplicationServices.h"
#include "platform/simulated/SimulatedSystemInfo.h"
#include "ui/workspace/MenuBarContentView.h"
#include "ui/shell/RecordingQuitGuard.h"
#include "ui/shell/SimulatedDesktopWindows.h"
#include "ui/workspace/CaptureCommands.h"
#include "ui/widgets/ControlStyles.h"
#include "ui/widgets/SymbolIcons.h"
#include "map/BaseMap.h"
#include "ui/location/LocationMapView.h"
#include "ui/location/LocationPanel.h"
#include "map/StreetTileLayer.h"
#include "ui/workspace/PageRuleOffer.h"
#include "ui/workspace/WorkspaceView.h"
#include "ui/workspace/WorkspaceWindow.h"

#if defined(Q_OS_MACOS)
#include "platform/macos/MacAccessibility.h"
#include "platform/macos/MacApplicationServices.h"
#include "platform/macos/MacPlaceSearch.h"
#else
#include "platform/geonames/GeonamesPlaceSearch.h"
#endif

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QImageReader>
#include <QMenuBar>
#include <QProcessEnvironment>
#include <QSettings>
#include <QStandardPaths>
#include <QSystemTrayIcon>

namespace sandlark {

namespace {

const QString organizationName = QStringLiteral("Sandlark");
const QString applicationName = QStringLiteral("Sandlark");
const QString stateVariable = QStringLiteral("SANDLARK_SIMULATED_MAC_STATE");

// Beside the executable when installed that way, else the build tree's folder.
QString simulatedToolsFolder()
{
    const QString beside = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("simulated-mac/bin"));
    if (QFileInfo(beside).isDir())
        return beside;
    return QStringLiteral(SANDLARK_SIMULATED_MAC_BIN);
}

// The user's settings. On macOS the native store is the system's preferences, which know nothing of Qt's
// test mode; there a test's settings go to a file in the test's own configuration folder instead.
std::unique_ptr<QSettings> openSettings()
{
#if defined(Q_OS_MACOS)
    if (QStandardPaths::isTestModeEnabled()) {
        const QDir folder(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
        return std::make_unique<QSettings>(folder.filePath(QStringLiteral("Sandlark/Sandlark.ini")),
                                           QSettings::IniFormat);
    }
#endif
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, organizationName,
                                       applicationName);
}

// Qt's raster drawing splits every fill taller than 96 rows into one task per 64 rows on its global thread
// pool, which has a thread per core. The window's tall, narrow fills (a scroll bar, an outline) are a few
// thousand pixels each: for them the wake-ups cost more than the split saves, and the window's first drawing
// would start a thread per task. Two threads keep a split for large fills. (Our own work has pools of its own.)
constexpr int drawingThreads = 2;

// Qt's image reader asks every image-format plugin about a format before it tries its own readers, so the
// first image read loads all of the plugins; the menu bar reads one as it is made. One read of nothing,
// on a worker while the window is being made, has them loaded before then.
void loadImageFormatPlugins()
{
    QBuffer nothing;
    nothing.open(QIODevice::ReadOnly);
    QImageReader(&nothing, "png").canRead();
}

std::optional<QString> settingText(const QString& key)
{
    const QVariant value = openSettings()->value(key);
    if (!value.isValid())
        return std::nullopt;
    return value.toString();
}

// The Develop menu's pauses: ended early unless SANDLARK_FIXED_MENU_PAUSES=1 or the setting FixedMenuPauses
// (true) asks for the whole fixed pauses, as for a Safari whose menus change slowly.
MenuPauses menuPauses()
{
    const QString variable = qEnvironmentVariable("SANDLARK_FIXED_MENU_PAUSES");
    if (!variable.isEmpty())
        return variable == QLatin1String("1") ? MenuPauses::fixed : MenuPauses::endEarly;
    const std::optional<QString> setting = settingText(QStringLiteral("FixedMenuPauses"));
    const bool fixed = setting && (setting->compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 ||
                                   *setting == QLatin1String("1"));
    return fixed ? MenuPauses::fixed : MenuPauses::endEarly;
}

} // namespace

DiagnosticReport::Sources Composition::diagnosticSources() const
{
    const QDir tools(m_toolsFolder);
    return DiagnosticReport::Sources{*m_scheduler,
                                     *m_accessibility,
                                     *m_applications,
                                     *m_screens,
                                     *m_probe,
                                     *m_probeRunner,
                                     tools.filePath(QStringLiteral("xcode-select")),
                                     tools.filePath(QStringLiteral("xcrun")),
                                     m_simulatedMac ? QString::fromLatin1(simulatedMacNotice) : QSysInfo::prettyProductName()};
}

QString Composition::defaultSimulatedMacStatePath()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return QDir(folder).filePath(QStringLiteral("simulated-mac.json"));
}

Composition::Composition(const LaunchOptions& options, Mode mode)
{
    if (mode == Mode::window) {
        QThreadPool::globalInstance()->setMaxThreadCount(drawingThreads);
        m_startupWorker.start(&loadImageFormatPlugins);
        // The captions' size needs the platform's smallest readable font size, asked once for the process (here
        // the first look-up in fontconfig's substitutions, which made the window's first drawing half a
        // millisecond later): asked here, most of the look-up is done by the time the window makes its first caption.
        // The body text's first measure finds its font (fontconfig's match, kept by the font database for the
        // process) and reads its file: done here, the window's first label finds both ready.
        m_startupWorker.start([] {
            ControlStyles::captionPointSize();
            QFontMetricsF(QApplication::font()).horizontalAdvance(QStringLiteral("Sandlark"));
        });
    }
    m_scheduler = std::make_unique<QtScheduler>();
    composePlatform(options);
    m_desktopOpener = std::make_unique<QtApplicationServices>();
    m_screens = std::make_unique<QtScreenList>();
    m_pasteboard = std::make_unique<QtPasteboard>();
    m_defaults = std::make_unique<QSettingsDefaultsStore>(openSettings());

    const QString xcrun = QDir(m_toolsFolder).filePath(QStringLiteral("xcrun"));
    const QString open = QDir(m_toolsFolder).filePath(QStringLiteral("open"));
    const QString xcodebuild = QDir(m_toolsFolder).filePath(QStringLiteral("xcodebuild"));
    const QString xcodeSelect = QDir(m_toolsFolder).filePath(QStringLiteral("xcode-select"));
    const QString osascript = QDir(m_toolsFolder).filePath(QStringLiteral("osascript"));

    m_simulatorRunner = std::make_unique<FoundationProcessRunner>(*m_scheduler);
    m_simulator = std::make_unique<SimctlService>(*m_simulatorRunner, SimctlCommandBuilder(xcrun, open), *m_scheduler);
    m_safari =
        std::make_unique<SafariAXInspector>(*m_accessibility, *m_applications, *m_screens, *m_scheduler, menuPauses());
    m_arranger = std::make_unique<AXWorkspaceArranger>(*m_accessibility, *m_applications, *m_screens, *m_scheduler);
    m_probeRunner = std::make_unique<FoundationProcessRunner>(*m_scheduler);
    // The simulated Mac's grant is its own: it says nothing about the permission of the real one.
    m_grants = std::make_unique<AccessibilityGrantMemory>(
        *m_defaults, m_simulatedMac ? QStringLiteral("simulatedMacAccessibilityGranted")
                                    : QStringLiteral("accessibilityGranted"));
    m_probe = std::make_unique<SystemPreflightProbe>(
        *m_probeRunner, *m_systemInfo, PreflightToolPaths{xcrun, xcodebuild, xcodeSelect, osascript}, m_grants.get(),
        [applications = m_applications.get()] {
            return applications->applicationPath(QStringLiteral("com.apple.dt.Xcode"));
        });
    m_profiles = std::make_unique<ProfileRepository>(*m_defaults, QStringLiteral("workspaceProfile"));
    // A settings object of its own, made on the writer's thread: QSettings must not be shared across threads.
    m_profileWriter = std::make_unique<ProfileWriter>([] { return std::make_unique<QSettingsDefaultsStore>(openSettings()); },
                                                      m_profiles->key());
    m_locations = std::make_unique<LocationRepository>(*m_defaults, QStringLiteral("favoriteLocations"),
                                                       QStringLiteral("recentLocations"), 10);
    m_routes = std::make_unique<RouteRepository>(*m_defaults, QStringLiteral("savedRoutes"));
    m_settingsWriter = std::make_unique<SettingsWriter>(
        [] { return std::make_unique<QSettingsDefaultsStore>(openSettings()); }, *m_scheduler, [this](bool held) {
            if (!m_coordinator)
                return;
            if (held)
                m_coordinator->tellOnStatusLine(
                    QStringLiteral("The settings are held by another program: changes are kept and saved once they are free"),
                    true);
            else
                m_coordinator->tellOnStatusLine(QStringLiteral("The settings are free again: the changes kept are saved"),
                                                false);
        });
#if defined(Q_OS_MACOS)
    m_placeSearch = std::make_unique<MacPlaceSearch>(*m_scheduler);
#else
    auto gazetteer = std::make_unique<GeonamesPlaceSearch>(*m_scheduler);
    m_preparePlaceSearch = [search = gazetteer.get()] { search->prepare(); };
    m_placeSearch = std::move(gazetteer);
#endif
    m_serverProbe = std::make_unique<QtServerProbe>(*m_scheduler);
    m_localDevelopment = std::make_unique<LocalDevelopmentRepository>(*m_defaults, QStringLiteral("localDevelopment"));
    // The simulated Mac has no mkcert of its own; this machine's would name an authority of this machine.
    std::function<Task<std::optional<QString>>()> mkcertFolder;
    if (const std::optional<QString> mkcert = m_simulatedMac ? std::nullopt : MkcertAuthority::findProgram())
        mkcertFolder = [runner = m_probeRunner.get(), program = *mkcert] {
            return MkcertAuthority::folder(*runner, program);
        };
    m_coordinator = std::make_unique<WorkspaceCoordinator>(
        *m_simulator, *m_safari, *m_arranger, *m_probe, *m_profiles, *m_locations,
        WorkspaceCoordinator::Platform{*m_scheduler, *m_accessibility, *m_applications, *m_placeSearch,
                                       systemWallClock, m_routes.get(), m_profileWriter.get(), m_serverProbe.get(),
                                       m_localDevelopment.get(), std::move(mkcertFolder), m_settingsWriter.get()});
    composeProjects(mode);
    if (mode == Mode::headless)
        return;

    m_bundle = std::make_unique<BuildBundleInfo>();
    m_identity = std::make_unique<AppIdentity>(
        *m_bundle, AppIdentitySettings::resolve(AppIdentitySettings::builtIn(),
                                                QProcessEnvironment::systemEnvironment(), &settingText));
    m_http = std::make_unique<QtHttpClient>(*m_scheduler);
    m_updateChecker = std::make_unique<UpdateChecker>(m_identity->updateManifestURL(), *m_http, *m_identity);
    m_accessibilityPermission = std::make_unique<AccessibilityPermission>(*m_accessibility, *m_applications);
    m_capture = std::make_unique<WorkspaceCapture>(
        WorkspaceCapture::Services{*m_simulator, *m_scheduler, *m_pasteboard, *m_defaults, m_identity->version()},
        [coordinator = m_coordinator.get()](std::optional<QString> deviceID) {
            return workspaceCaptureSubjects(*coordinator, deviceID);
        });
    stopRecordingWhenWorkspaceStops(*m_coordinator, *m_capture);
    m_quitGuard = std::make_unique<RecordingQuitGuard>(*m_capture);

    m_window = std::make_unique<WorkspaceWindow>(
        WorkspaceWindow::Services{*m_coordinator, *m_updateChecker, *m_accessibilityPermission, *m_identity,
                                  *m_desktopOpener, *m_pasteboard, *m_placeSearch, *m_scheduler,
                                  nullptr, m_capture.get()},
        m_simulatedMac ? QString::fromLatin1(simulatedMacNotice) : QString());
    // The base map is not needed for the first drawing: the map shows water until it arrives.
    // Nor is the place search's index: it is made on the search's worker once the window is drawn.
    QObject::connect(m_window.get(), &WorkspaceWindow::firstDrawn, m_window.get(), [this] {
        makeDefaultProject();
        m_tasks.spawn(loadBaseMap());
        if (m_preparePlaceSearch)
            m_preparePlaceSearch();
    });
    m_pageRules = std::make_unique<ProjectPageRules>(*m_coordinator, *m_projects);
    m_window->view().addProjectMenu(*m_projects);
    m_window->view().pageRuleOffer().setRemember(
        [rules = m_pageRules.get()](const SafariTarget& target) { return rules->remember(target); });
    composeStreetLayer();
    WorkspaceWindow* window = m_window.get();
    m_menuBarContent =
        std::make_unique<MenuBarContentView>(*m_coordinator, [window] { window->open(); });
    if (CaptureCommands* capture = m_window->captureCommands())
        m_menuBarContent->addCaptureActions({capture->screenshotAction(), capture->recordAction()});
}

Task<void> Composition::loadBaseMap()
{
    std::shared_ptr<const BaseMap> baseMap =
        co_await runInBackground(*m_scheduler, &BaseMap::loadBundled, &m_startupWorker);
    if (LocationMapView* map = m_window->locationPanel().map())
        map->setBaseMap(std::move(baseMap));
}

// The map's optional street layer: the tile server the settings name (MapTileURLTemplate, MapTileAttribution),
// OpenStreetMap's standard tiles otherwise, with its answers cached in the per-user cache folder.
void Composition::composeProjects(Mode mode)
{
    m_projects = std::make_unique<ProjectRepository>(*m_defaults, QStringLiteral("projects"));
    // The window shows the default project at once and writes it (a settings write, a few milliseconds)
    // after its first drawing.
    const ProjectList list = mode == Mode::window ? m_projects->loadOrDefault(m_profiles->load(), {})
                                                  : m_projects->loadCreatingDefault(m_profiles->load(), {});
    for (const Project& project : list.projects) {
        if (project.name.compare(defaultProjectName(), Qt::CaseInsensitive) == 0) {
            m_coordinator->setProject(project.name, project.pageRules);
            break;
        }
    }
    // The devices are not listed yet: the default project keeps the device by its UDID until they are.
    QObject::connect(m_coordinator.get(), &WorkspaceCoordinator::devicesChanged, m_coordinator.get(), [this] {
        // Made here already if the devices are listed before the window is first drawn.
        for (const Project& project : m_projects->loadCreatingDefault(m_profiles->load(), {}).projects) {
            if (const auto named = ProjectWorkspace::withDevicesNamed(project, m_coordinator->devices()))
                m_projects->save(*named);
        }
    });
}

void Composition::makeDefaultProject()
{
    m_projects->loadCreatingDefault(m_profiles->load(), {});
}

void Composition::composeStreetLayer()
{
    const QString cache =
        QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation)).filePath(QStringLiteral("map-tiles"));
    m_mapTiles = std::make_unique<QtMapTileClient>(*m_scheduler, cache,
                                                   (QStringLiteral("Sandlark/") + m_identity->version()).toUtf8());
    const StreetTileSource source = StreetTileSource::resolve(settingText(QStringLiteral("MapTileURLTemplate")),
                                                              settingText(QStringLiteral("MapTileAttribution")));
    QObject::connect(m_window.get(), &WorkspaceWindow::locationPanelMade, m_window.get(),
                     [this, source](LocationPanel& panel) {
                         if (LocationMapView* map = panel.map())
                             map->setStreetLayer(std::make_unique<StreetTileLayer>(*m_mapTiles, *m_scheduler, source));
                     });
}

void Composition::composePlatform(const LaunchOptions& options)
{
    if (options.platform == LaunchOptions::Platform::host) {
        m_toolsFolder = QStringLiteral("/usr/bin");
#if defined(Q_OS_MACOS)
        m_accessibility = std::make_unique<MacAccessibility>();
        m_applications = std::make_unique<MacApplicationServices>(*m_scheduler);
#else
        m_accessibility = std::make_unique<NoAccessibility>();
        m_applications = std::make_unique<QtApplicationServices>();
#endif
        m_systemInfo = std::make_unique<QtSystemInfo>();
        return;
    }
    m_simulatedMac = true;
    m_statePath = options.simulatedMacState;
    if (m_statePath.isEmpty())
        m_statePath = qEnvironmentVariable(stateVariable.toUtf8().constData());
    if (m_statePath.isEmpty())
        m_statePath = defaultSimulatedMacStatePath();
    m_statePath = QFileInfo(m_statePath).absoluteFilePath();
    QDir().mkpath(QFileInfo(m_statePath).absolutePath());
    // The simulated tools run as child processes and find the state through the environment they inherit.
    qputenv(stateVariable.toUtf8().constData(), m_statePath.toUtf8());
    m_toolsFolder = simulatedToolsFolder();

    const SimulatedMacStore store(m_statePath);
    m_accessibility = std::make_unique<SimulatedAccessibility>(store);
    m_applications = std::make_unique<SimulatedApplicationServices>(store);
    m_systemInfo = std::make_unique<SimulatedSystemInfo>(store);
}

Composition::~Composition()
{
    // The windows and menus go before the coordinator and the checker they show.
    m_simulatedWindows.reset();
    m_trayIcon.reset();
    m_menuBarContent.reset();
    m_window.reset();
    m_quitGuard.reset();
}

void Composition::start(bool showSimulatedWindows)
{
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        m_trayIcon = std::make_unique<QSystemTrayIcon>(SymbolIcons::menuBarIcon(Qt::black));
        m_trayIcon->setObjectName(QStringLiteral("menuBarItem"));
        m_trayIcon->setToolTip(QStringLiteral("Sandlark"));
        m_trayIcon->setContextMenu(m_menuBarContent->menu());
#ifndef Q_OS_MACOS
        // A click pulls the menu down, as the menu bar does on the Mac.
        QObject::connect(m_trayIcon.get(), &QSystemTrayIcon::activated, m_menuBarContent->menu(),
                         [menu = m_menuBarContent->menu()](QSystemTrayIcon::ActivationReason reason) {
                             if (reason == QSystemTrayIcon::Trigger)
                                 menu->popup(QCursor::pos());
                         });
#endif
        m_trayIcon->show();
        // The application lives on in the menu bar when its window closes.
        QApplication::setQuitOnLastWindowClosed(false);
    } else {
        // Without a tray, the menu-bar menu is the window's first menu.
        QMenuBar* bar = m_window->menuBar();
        bar->insertMenu(bar->actions().value(0), m_menuBarContent->menu());
    }
    if (m_simulatedMac && showSimulatedWindows)
        m_simulatedWindows = std::make_unique<SimulatedDesktopWindows>(SimulatedMacStore(m_statePath));
    m_window->open();
}

} // namespace sandlark
