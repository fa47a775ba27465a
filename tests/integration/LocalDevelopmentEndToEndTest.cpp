// Local development against the simulated Mac, end to end on the Qt event loop: the real coordinator, simulator
// service, process runner, Safari inspector, arranger, probe and server probe, with a real server on 127.0.0.1.
#include "app/AXWorkspaceArranger.h"
#include "app/SafariAXInspector.h"
#include "app/SystemPreflightProbe.h"
#include "app/WorkspaceCoordinator.h"
#include "core/MemoryDefaultsStore.h"
#include "core/SimulatorControl.h"
#include "platform/qt/QtServerProbe.h"
#include "platform/simulated/SimulatedAccessibility.h"
#include "platform/simulated/SimulatedApplicationServices.h"
#include "platform/simulated/SimulatedMacStore.h"
#include "platform/simulated/SimulatedScreenList.h"
#include "platform/simulated/SimulatedSystemInfo.h"
#include "support/FakeHostWindow.h"
#include "support/QtPrinting.h"
#include "support/RunSync.h"
#include "support/ScriptedPlaceSearch.h"
#include "support/TestCertificate.h"
#include "support/TestHttpServer.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>

namespace sandlark::testing {
namespace {

using namespace std::chrono_literals;

// The folder comes from a macro that the build must define as a string literal, because
// QStringLiteral pastes its prefix onto the token it is given.
const QString simulatedBin = QStringLiteral(SANDLARK_SIMULATED_MAC_BIN);
// This ID must belong to a device of the default simulated state: phone() and the edits below
// dereference its lookup unchecked.
const QString phoneUdid = QStringLiteral("A1B2C3D4-0001-4000-8000-000000000001");

QString tool(const char* name)
{
    return simulatedBin + QLatin1Char('/') + QLatin1String(name);
}

// Builds the whole app around one state file. Members are declared in dependency order, because
// later ones take references to earlier ones, and C++ destroys them in reverse, so the coordinator
// goes first, while everything it refers to still exists. Each test gets a new fixture, hence its
// own temporary folder, Mac and defaults.
class LocalDevelopmentEndToEndTest : public ::testing::Test {
protected:
    LocalDevelopmentEndToEndTest()
    {
        // All members exist before this body runs, so the variable can name the file that store
        // uses. A tool started from this process inherits it, which is how an erase run by simtool
        // shows up in phone().
        qputenv("SANDLARK_SIMULATED_MAC_STATE", store.path().toUtf8());
        SimulatedMacState mac = SimulatedMacState::defaults();
        mac.safariRunning = true;
        store.write(mac);
        coordinator.setControlWindow(window);
    }
    // The variable belongs to the whole process and would outlast the fixture; the folder it
    // points into is deleted when directory is destroyed, after this body.
    ~LocalDevelopmentEndToEndTest() override { qunsetenv("SANDLARK_SIMULATED_MAC_STATE"); }

    SimulatedDevice phone() const { return *store.read().device(phoneUdid); }
    void change(const std::function<void(SimulatedMacState&)>& edit) { store.update(edit); }
    // Checks the Mac, lists the devices and picks the phone.
    void ready()
    {
        runOnEventLoop(coordinator.checkSetupAndRefreshDevices());
        coordinator.setSelectedDeviceID(phoneUdid);
    }
    void start(const QString& address)
    {
        coordinator.setUrlInput(address);
        runOnEventLoop(coordinator.startWorkspace());
    }
    // The page the inspector is attached to.
    std::optional<QString> inspectedPage() const
    {
        const SimulatedMacState mac = store.read();
        if (mac.inspectorWindows.isEmpty())
            return std::nullopt;
        // The last window in the list counts, and only the phone's pages are searched: an
        // inspector on another device's page gives nullopt, as does having no inspector at all.
        for (const SimulatedPage& page : mac.device(phoneUdid)->pages) {
            if (page.id == mac.inspectorWindows.last().pageId)
                return page.url;
        }
        return std::nullopt;
    }
    // Makes a certificate in a folder of its own, so two names do not share files. The constraints
    // text says whether it is an authority, CA:TRUE or CA:FALSE. A failure is recorded and gives
    // an empty path, and the calling test goes on.
    QString certificate(const QString& name, const QString& constraints)
    {
        const QString folder = directory.filePath(name);
        QDir().mkpath(folder);
        QString error;
        const std::optional<TestCertificate> made = TestCertificate::generate(folder, &error, name, constraints);
        if (!made)
            ADD_FAILURE() << error.toStdString();
        return made ? made->certificatePath : QString();
    }
    int simtool(const char* name, const QStringList& arguments)
    {
        // Blocks for up to 30 seconds. The result is -1 both when the tool does not finish in that
        // time and when it could not be started, since waitForFinished returns false for either.
        QProcess process;
        process.start(tool(name), arguments);
        return process.waitForFinished(30000) ? process.exitCode() : -1;
    }

    QTemporaryDir directory;
    SimulatedMacStore store{directory.filePath(QStringLiteral("mac.json"))};
    QtScheduler scheduler;
    FoundationProcessRunner simulatorRunner{scheduler};
    FoundationProcessRunner probeRunner{scheduler};
    SimctlService simulator{simulatorRunner, SimctlCommandBuilder(tool("xcrun"), tool("open")), scheduler};
    SimulatedAccessibility accessibility{store};
    SimulatedApplicationServices applications{store};
    SimulatedScreenList screens{store};
    SimulatedSystemInfo systemInfo{store};
    SafariAXInspector safari{accessibility, applications, screens, scheduler};
    AXWorkspaceArranger arranger{accessibility, applications, screens, scheduler};
    // The tool paths lead to the simulated tools, not to those of the system running the test. The
    // lambda looks up Xcode's path when it is called, not at construction.
    SystemPreflightProbe probe{probeRunner, systemInfo,
                               PreflightToolPaths{tool("xcrun"), tool("xcodebuild"), tool("xcode-select"),
                                                  tool("osascript")},
                               nullptr, [this] { return applications.applicationPath(QStringLiteral("com.apple.dt.Xcode")); }};
    MemoryDefaultsStore defaults;
    ProfileRepository profiles{defaults, QStringLiteral("workspaceProfile")};
    LocationRepository locations{defaults, QStringLiteral("favoriteLocations"), QStringLiteral("recentLocations"), 10};
    LocalDevelopmentRepository localDevelopment{defaults, QStringLiteral("localDevelopment")};
    QtServerProbe serverProbe{scheduler};
    ScriptedPlaceSearch places{scheduler};
    std::shared_ptr<FakeHostWindow> window = std::make_shared<FakeHostWindow>(Rect{100, 100, 640, 480});
    WorkspaceCoordinator coordinator{simulator, safari, arranger, probe, profiles, locations,
                                     WorkspaceCoordinator::Platform{scheduler, accessibility, applications, places,
                                                                    systemWallClock, nullptr, nullptr, &serverProbe,
                                                                    &localDevelopment}};
};

TEST_F(LocalDevelopmentEndToEndTest, AStartWaitsForAServerThatAnswersAfterThreeSecondsAndAttachesToItsPage)
{
    quint16 port = 0;
    {
        // Listening on port 0 makes the system choose a free port. The inner scope then closes the
        // listener, so connections are refused until the test's server takes the same port.
        QTcpServer reserve;
        ASSERT_TRUE(reserve.listen(QHostAddress::LocalHost, 0));
        port = reserve.serverPort();
    }
    TestHttpServer server;
    server.setResponse(QStringLiteral("/app"), TestHttpServer::Response::ok("<h1>dev</h1>"));
    // The development server comes up three seconds after the start began.
    QTimer::singleShot(3s, &server, [&server, port] { EXPECT_TRUE(server.listen(port)); });
    // Collects every status text, because the waiting message has been replaced by the time the
    // start returns and statusMessage() then gives only the latest.
    QStringList statuses;
    QObject::connect(&coordinator, &WorkspaceCoordinator::statusMessageChanged, &coordinator,
                     [&] { statuses.append(coordinator.statusMessage()); });
    // The timer above is already counting, so the checks use up part of its three seconds; it can
    // fire because this call and start() run the event loop.
    ready();
    const QString address = QStringLiteral("http://127.0.0.1:%1/app").arg(port);
    start(address);
    ASSERT_EQ(coordinator.phase(), WorkspacePhase::running) << coordinator.statusMessage().toStdString();
    EXPECT_TRUE(statuses.contains(QStringLiteral("Waiting for 127.0.0.1:%1 to answer\u2026 2 s").arg(port)));
    EXPECT_EQ(inspectedPage(), address);
    EXPECT_FALSE(server.requestHeads().isEmpty());
}

// The port is chosen and released as in the test above, but nothing listens on it again, so the
// wait can end only by running out.
TEST_F(LocalDevelopmentEndToEndTest, AServerThatNeverAnswersFailsWithItsAddressAndNothingOpens)
{
    quint16 port = 0;
    {
        QTcpServer reserve;
        ASSERT_TRUE(reserve.listen(QHostAddress::LocalHost, 0));
        port = reserve.serverPort();
    }
    coordinator.setServerWaitSeconds(2);
    ready();
    start(QStringLiteral("http://localhost:%1/").arg(port));
    EXPECT_EQ(coordinator.phase(), WorkspacePhase::failed);
    EXPECT_EQ(coordinator.statusMessage(),
              QStringLiteral("localhost:%1 did not answer within 2 s, so its page was not opened.").arg(port));
    EXPECT_TRUE(phone().pages.isEmpty());
}

TEST_F(LocalDevelopmentEndToEndTest, ACertificateAuthorityIsTrustedRefusedWhenNotOneAndTrustedAgainAfterAnErase)
{
    change([](SimulatedMacState& mac) { mac.device(phoneUdid)->state = QStringLiteral("Booted"); });
    ready();
    const QString authority = certificate(QStringLiteral("Dev CA"), QStringLiteral("critical,CA:TRUE"));
    const QString server = certificate(QStringLiteral("myapp.test"), QStringLiteral("CA:FALSE"));

    EXPECT_FALSE(runOnEventLoop(coordinator.addCertificate(server)));
    EXPECT_TRUE(phone().rootCertificates.isEmpty());
    EXPECT_TRUE(runOnEventLoop(coordinator.addCertificate(authority)));
    ASSERT_EQ(phone().rootCertificates.size(), 1) << coordinator.statusMessage().toStdString();
    const QString fingerprint = phone().rootCertificates.first();
    // The device's copy is raised to upper case and the coordinator's loses its colons before they
    // are compared: ab12 on the device matches AB:12 in the list.
    EXPECT_EQ(fingerprint.toUpper(),
              QString(coordinator.localDevelopment().certificates.first().fingerprint).remove(QLatin1Char(':')));

    // Erased: the device forgets it, and the next start trusts it again before the page opens.
    change([](SimulatedMacState& mac) { mac.device(phoneUdid)->state = QStringLiteral("Shutdown"); });
    // The real simctl refuses to erase a booted device, so the phone was marked Shutdown first.
    ASSERT_EQ(simtool("xcrun", {"simctl", "erase", phoneUdid}), 0);
    ASSERT_TRUE(phone().rootCertificates.isEmpty());
    // No server is set up for myapp.test, so a start that waited for one would fail; the wait is
    // skipped for this start.
    coordinator.setServerWaitForNextStart(false);
    start(QStringLiteral("https://myapp.test/"));
    EXPECT_EQ(coordinator.phase(), WorkspacePhase::running) << coordinator.statusMessage().toStdString();
    // The list must equal the single earlier fingerprint, so a different certificate or a second
    // copy would fail.
    EXPECT_EQ(phone().rootCertificates, QStringList{fingerprint});
}

TEST_F(LocalDevelopmentEndToEndTest, UseXcodeRepairsACommandLineToolsSelection)
{
    change([](SimulatedMacState& mac) {
        mac.developerDirectory = QString::fromLatin1(SimulatedMacState::commandLineToolsDirectory);
    });
    ready();
    ASSERT_FALSE(allRequirementsSatisfied(coordinator.setupChecks()));
    // The check is found by position, so inserting or reordering setup checks means changing this
    // index.
    const SetupCheck xcode = coordinator.setupChecks()[2];
    EXPECT_EQ(xcode.recoveryAction, SetupRecoveryAction::useXcode);
    EXPECT_TRUE(xcode.detail.contains(QStringLiteral("Command Line Tools"))) << xcode.detail.toStdString();
    start(QStringLiteral("example.com"));
    EXPECT_NE(coordinator.phase(), WorkspacePhase::running);

    // The action must also renew the setup checks, because the test reads them straight afterwards
    // without another ready().
    runOnEventLoop(coordinator.performSetupAction(SetupRecoveryAction::useXcode));
    EXPECT_EQ(store.read().developerDirectory, "/Applications/Xcode.app/Contents/Developer");
    EXPECT_TRUE(allRequirementsSatisfied(coordinator.setupChecks()));
    coordinator.setSelectedDeviceID(phoneUdid);
    start(QStringLiteral("example.com"));
    EXPECT_EQ(coordinator.phase(), WorkspacePhase::running) << coordinator.statusMessage().toStdString();
}

TEST_F(LocalDevelopmentEndToEndTest, AnEmptyJsonDeviceListIsReadFromTheTextListingAndSaidOnce)
{
    // Only the JSON list is made empty; devices must still be found, and the status must say where
    // they came from.
    change([](SimulatedMacState& mac) { mac.jsonDeviceListEmpty = true; });
    ready();
    ASSERT_FALSE(coordinator.devices().isEmpty());
    EXPECT_EQ(coordinator.statusMessage(),
              "simctl's JSON device list was empty; the devices come from its text listing");
    start(QStringLiteral("example.com"));
    EXPECT_EQ(coordinator.phase(), WorkspacePhase::running) << coordinator.statusMessage().toStdString();
}

TEST_F(LocalDevelopmentEndToEndTest, RestartSafariBringsTheMissingDeviceIntoTheDevelopMenuAndAttaches)
{
    // The phone runs but the Develop menu leaves it out, so the start fails to attach, the case in
    // which a Safari restart is offered.
    change([](SimulatedMacState& mac) {
        mac.device(phoneUdid)->state = QStringLiteral("Booted");
        mac.developMenuOmits = {phoneUdid};
    });
    ready();
    start(QStringLiteral("example.com/app"));
    ASSERT_EQ(coordinator.phase(), WorkspacePhase::failed);
    EXPECT_TRUE(coordinator.offersSafariRestart());
    // The test does not edit developMenuOmits again: the restart alone has to bring the phone back
    // into the menu.
    runOnEventLoop(coordinator.restartSafariAndAttach());
    EXPECT_EQ(coordinator.phase(), WorkspacePhase::running) << coordinator.statusMessage().toStdString();
    EXPECT_EQ(inspectedPage(), "http://example.com/app");
    EXPECT_TRUE(store.read().safariRunning);
}

TEST_F(LocalDevelopmentEndToEndTest, ResetLocationPermissionMakesSafariAskAgainOnAskAndAtEveryStart)
{
    change([](SimulatedMacState& mac) {
        mac.device(phoneUdid)->state = QStringLiteral("Booted");
        mac.device(phoneUdid)->locationPermissions = {QStringLiteral("com.apple.mobilesafari")};
    });
    ready();
    EXPECT_TRUE(runOnEventLoop(coordinator.resetLocationPermission()));
    EXPECT_TRUE(phone().locationPermissions.isEmpty());
    // The first reset emptied the list, so the permission is granted again; otherwise the last
    // check would pass even if the start reset nothing.
    change([](SimulatedMacState& mac) {
        mac.device(phoneUdid)->locationPermissions = {QStringLiteral("com.apple.mobilesafari")};
    });
    coordinator.setResetLocationPermissionOnStart(true);
    start(QStringLiteral("example.com"));
    EXPECT_EQ(coordinator.phase(), WorkspacePhase::running) << coordinator.statusMessage().toStdString();
    EXPECT_TRUE(phone().locationPermissions.isEmpty());
}

} // namespace
} // namespace sandlark::testing
