/*
 * Runs the coordinator through the needs of local web development: waiting for a server, trusting
 * certificates, resetting the location permission, choosing Xcode, restarting Safari and finding
 * an authority in a folder. Each test builds a coordinator, tells the fakes how to answer, runs a
 * task in virtual time, then reads the phase, the status line and the simulator's recorded calls.
 * That call log grows until clearCalls(), so a count covers everything since the last clearing.
 * Certificates are real files which openssl writes into a temporary directory owned by the test
 * class.
 */
#include "app/ServerWait.h"
#include "support/TestCertificate.h"

#include "CoordinatorFixture.h"

#include <QDir>
#include <QTemporaryDir>

namespace sandlark::testing {
namespace {

using namespace std::chrono_literals;

const QString devServer = QStringLiteral("http://localhost:3000/app");

// Takes the folder by value, so the coroutine's frame owns a copy. A lambda that was itself a
// coroutine would reach its captures through the closure, which may be gone when the body resumes.
Task<std::optional<QString>> readyFolder(QString folder)
{
    co_return folder;
}

// Adds certificates and searches in the simulator's call log. The searches go by prefix because a
// recorded call is one string: the operation, then the device and its arguments.
class CoordinatorLocalDevelopmentTest : public CoordinatorFixture {
protected:
    // A certificate file made by openssl: an authority, or a server's own certificate.
    QString certificateFile(const QString& name, bool authority)
    {
        // A folder for each name keeps the files of two certificates made in one test apart.
        const QString folder = certificates.filePath(name);
        QDir().mkpath(folder);
        QString error;
        // The name also becomes the certificate's subject, which the tests expect back in status
        // lines such as "Dev CA is trusted on iPad Air".
        const std::optional<TestCertificate> made = TestCertificate::generate(
            folder, &error, name, authority ? QStringLiteral("critical,CA:TRUE") : QStringLiteral("CA:FALSE"));
        // ADD_FAILURE marks the test as failed but carries on; an ASSERT macro returns without a
        // value and so cannot be used in a method that returns a string. The caller then gets an
        // empty path.
        if (!made)
            ADD_FAILURE() << error.toStdString();
        return made ? made->certificatePath : QString();
    }
    // The prefix sets how narrow the count is: "openURL" counts every device, "addRootCertificate
    // UDID-PHONE " the phone alone.
    qsizetype callsStartingWith(const QString& prefix) const
    {
        return std::count_if(simulator.calls().cbegin(), simulator.calls().cend(),
                             [&prefix](const QString& call) { return call.startsWith(prefix); });
    }
    // Gives the first match, or -1 for none. Since -1 is less than every real index, comparing two
    // results proves an order only if the earlier call is also checked to exist.
    qsizetype indexOfCall(const QString& prefix) const
    {
        for (qsizetype i = 0; i < simulator.calls().size(); ++i) {
            if (simulator.calls()[i].startsWith(prefix))
                return i;
        }
        return -1;
    }

    // Removes its files when destroyed, which happens before the fixture's coordinator goes, as
    // members of the derived class are destroyed first.
    QTemporaryDir certificates;
};

TEST_F(CoordinatorLocalDevelopmentTest, AStartWaitsForALocalServerAndOpensThePageOnceItAnswers)
{
    WorkspaceCoordinator& subject = prepare();
    subject.setUrlInput(devServer);
    // The probe takes a point on the scheduler's clock, not a delay, so the time already elapsed
    // is added to the three seconds.
    serverProbe.answerAfter(scheduler.elapsed() + 3s);
    const Scheduler::Duration before = scheduler.elapsed();
    // Checks the time at the moment of the call. A check after the run could not tell a late
    // opening from an early one followed by a slow attach.
    simulator.setOnCall([&](const QString& call) {
        if (call.startsWith(QStringLiteral("openURL"))) {
            EXPECT_GE(scheduler.elapsed() - before, 3s) << "opened before the server answered";
        }
    });
    run(subject.startWorkspace());
    EXPECT_EQ(subject.phase(), WorkspacePhase::running) << subject.statusMessage().toStdString();
    EXPECT_TRUE(statuses.contains(QStringLiteral("Waiting for localhost:3000 to answer\u2026")));
    // The server answers after 3 s, so the line must have been rewritten with its count at 2 s.
    EXPECT_TRUE(statuses.contains(QStringLiteral("Waiting for localhost:3000 to answer\u2026 2 s")));
    EXPECT_EQ(serverProbe.asked().first().toString(), devServer);
    // Questions to the server never overlap: the next one waits for the previous answer.
    EXPECT_EQ(serverProbe.mostInFlight(), 1);
    EXPECT_EQ(callsStartingWith(QStringLiteral("openURL")), 1);
}

TEST_F(CoordinatorLocalDevelopmentTest, AServerThatNeverAnswersFailsTheStartWithItsAddress)
{
    WorkspaceCoordinator& subject = prepare();
    subject.setUrlInput(devServer);
    subject.setServerWaitSeconds(5);
    serverProbe.neverAnswer();
    const Scheduler::Duration before = scheduler.elapsed();
    run(subject.startWorkspace());
    EXPECT_EQ(subject.phase(), WorkspacePhase::failed);
    EXPECT_EQ(subject.statusMessage(), "localhost:3000 did not answer within 5 s, so its page was not opened.");
    ASSERT_TRUE(subject.recoveryMessage().has_value());
    EXPECT_TRUE(subject.recoveryMessage()->contains(QStringLiteral("development server")));
    // A lower bound, because other steps of the start may take virtual time as well.
    EXPECT_GE(scheduler.elapsed() - before, 5s);
    EXPECT_EQ(callsStartingWith(QStringLiteral("openURL")), 0);
}

TEST_F(CoordinatorLocalDevelopmentTest, AStopEndsTheWaitAndNothingOpens)
{
    WorkspaceCoordinator& subject = prepare();
    subject.setUrlInput(devServer);
    serverProbe.neverAnswer();
    // Only requested, not run to its end: run() would return after the wait was over and leave no
    // moment for the stop.
    subject.requestStartWorkspace();
    // Asserted, because a stop before the wait began would prove nothing about ending it.
    ASSERT_TRUE(scheduler.runUntil(
        [&] { return subject.statusMessage().startsWith(QStringLiteral("Waiting for localhost:3000")); }));
    scheduler.advance(2s);
    subject.stopWorkspace();
    // Counted after the stop. One more question is allowed below for a poll already under way,
    // while a wait that went on would ask many times in 60 s.
    const qsizetype asked = serverProbe.asked().size();
    scheduler.advance(60s);
    EXPECT_EQ(subject.phase(), WorkspacePhase::idle);
    EXPECT_EQ(subject.statusMessage(), "Stopped; external apps were left running");
    EXPECT_LE(serverProbe.asked().size(), asked + 1);
    EXPECT_EQ(callsStartingWith(QStringLiteral("openURL")), 0);
}

TEST_F(CoordinatorLocalDevelopmentTest, OtherHostsTheSettingAndTheCommandLineOpenAtOnce)
{
    // An empty nextStart leaves the choice to the setting; a value overrules it. The last field
    // tells whether the probe must be asked at all.
    const struct {
        const char* name;
        QString address;
        bool setting;
        std::optional<bool> nextStart;
        bool waits;
    } cases[] = {
        {"another host", QStringLiteral("https://example.com/"), true, std::nullopt, false},
        {"the setting off", devServer, false, std::nullopt, false},
        {"--no-wait", devServer, true, false, false},
        {"--wait over the setting", devServer, false, true, true},
        {"a .test host", QStringLiteral("https://myapp.test/"), true, std::nullopt, true},
    };
    for (const auto& c : cases) {
        // Each round replaces the coordinator but keeps the fakes, so the probe's list of
        // questions goes on growing and is compared with its size before the start.
        WorkspaceCoordinator& subject = prepare();
        subject.setUrlInput(c.address);
        subject.setWaitForServer(c.setting);
        subject.setServerWaitForNextStart(c.nextStart);
        // This moment has already come, so the first question is answered and a case that waits
        // costs no time.
        serverProbe.answerAfter(0s);
        const qsizetype asked = serverProbe.asked().size();
        run(subject.startWorkspace());
        EXPECT_EQ(subject.phase(), WorkspacePhase::running) << c.name;
        EXPECT_EQ(serverProbe.asked().size() > asked, c.waits) << c.name;
        // The command line's choice holds for one start only.
        const qsizetype askedAfter = serverProbe.asked().size();
        // With the override used up, the setting decides again: "--no-wait" now asks the probe and
        // "--wait over the setting" no longer does.
        run(subject.startWorkspace());
        EXPECT_EQ(serverProbe.asked().size() > askedAfter, c.setting && c.address != "https://example.com/") << c.name;
    }
}

TEST_F(CoordinatorLocalDevelopmentTest, AnAuthorityIsTrustedNowAndAgainAtEveryStartWhileAServerCertificateIsRefused)
{
    WorkspaceCoordinator& subject = prepare();
    subject.setSelectedDeviceID(tablet.udid); // booted
    const QString authority = certificateFile(QStringLiteral("Dev CA"), true);
    const QString server = certificateFile(QStringLiteral("myapp.test"), false);

    // Tried before the authority, while the list of wanted certificates is still empty, so that a
    // refused file leaving a trace would show.
    EXPECT_FALSE(runSync(scheduler, subject.addCertificate(server)));
    EXPECT_EQ(subject.statusMessage(), "myapp.test is not a certificate authority, so a device cannot trust it as a root.");
    EXPECT_TRUE(subject.localDevelopment().certificates.isEmpty());
    EXPECT_EQ(callsStartingWith(QStringLiteral("addRootCertificate")), 0);

    EXPECT_TRUE(runSync(scheduler, subject.addCertificate(authority)));
    EXPECT_EQ(subject.statusMessage(), "Dev CA is trusted on iPad Air; every start trusts it again");
    ASSERT_EQ(subject.localDevelopment().certificates.size(), 1);
    EXPECT_EQ(subject.localDevelopment().certificates.first().subject, "Dev CA");
    EXPECT_EQ(localDevelopment.load(), subject.localDevelopment()) << "kept in the store";
    EXPECT_EQ(callsStartingWith(QStringLiteral("addRootCertificate UDID-TABLET ")), 1);
    // Added twice, wanted once.
    EXPECT_TRUE(runSync(scheduler, subject.addCertificate(authority)));
    EXPECT_EQ(subject.localDevelopment().certificates.size(), 1);

    // A start on another device (erased or new) trusts it there before the page opens.
    subject.setSelectedDeviceID(phone.udid);
    // Drops the tablet's calls; otherwise the order check below would find the trust given there
    // instead of the phone's.
    simulator.clearCalls();
    run(subject.startWorkspace());
    EXPECT_EQ(subject.phase(), WorkspacePhase::running);
    EXPECT_EQ(callsStartingWith(QStringLiteral("addRootCertificate UDID-PHONE ")), 1);
    EXPECT_LT(indexOfCall(QStringLiteral("addRootCertificate")), indexOfCall(QStringLiteral("openURL")));

    const QString fingerprint = subject.localDevelopment().certificates.first().fingerprint;
    EXPECT_FALSE(subject.removeCertificate(QStringLiteral("No such CA")));
    // The first eleven characters of the fingerprint are enough to name the certificate.
    EXPECT_TRUE(subject.removeCertificate(fingerprint.left(11)));
    EXPECT_TRUE(subject.localDevelopment().certificates.isEmpty());
    simulator.clearCalls();
    run(subject.startWorkspace());
    EXPECT_EQ(callsStartingWith(QStringLiteral("addRootCertificate")), 0);
}

TEST_F(CoordinatorLocalDevelopmentTest, AWantedCertificateWaitsForAShutDownDevice)
{
    WorkspaceCoordinator& subject = prepare();
    // The phone is not booted, so true means that the certificate is wanted, not that a device has
    // it yet.
    EXPECT_TRUE(runSync(scheduler, subject.addCertificate(certificateFile(QStringLiteral("Dev CA"), true))));
    EXPECT_EQ(subject.statusMessage(), "Dev CA will be trusted on iPhone 16 Pro when the workspace starts");
    EXPECT_EQ(callsStartingWith(QStringLiteral("addRootCertificate")), 0);
}

TEST_F(CoordinatorLocalDevelopmentTest, TheLocationPermissionIsResetOnAskAndAtEveryStartWhenChecked)
{
    WorkspaceCoordinator& subject = prepare();
    EXPECT_TRUE(runSync(scheduler, subject.resetLocationPermission()));
    EXPECT_EQ(simulator.calls().last(), "resetLocationPermission UDID-PHONE com.apple.mobilesafari");
    EXPECT_EQ(subject.statusMessage(), "Reset Safari's location permission on iPhone 16 Pro: pages ask again");

    // The failure lasts until succeed() lifts it, which has to happen before the starts below.
    simulator.fail(FakeSimulator::Operation::resetLocationPermission, TestError(QStringLiteral("device not booted")));
    EXPECT_FALSE(runSync(scheduler, subject.resetLocationPermission()));
    EXPECT_EQ(subject.statusMessage(), "device not booted");
    simulator.succeed(FakeSimulator::Operation::resetLocationPermission);

    simulator.clearCalls();
    run(subject.startWorkspace());
    EXPECT_EQ(callsStartingWith(QStringLiteral("resetLocationPermission")), 0);
    subject.setResetLocationPermissionOnStart(true);
    EXPECT_TRUE(localDevelopment.load().resetLocationPermissionOnStart);
    simulator.clearCalls();
    run(subject.startWorkspace());
    EXPECT_EQ(subject.phase(), WorkspacePhase::running);
    const qsizetype reset = indexOfCall(QStringLiteral("resetLocationPermission UDID-PHONE com.apple.mobilesafari"));
    // Without this check a missing reset, index -1, would pass as earlier than openURL.
    ASSERT_GE(reset, 0);
    EXPECT_LT(reset, indexOfCall(QStringLiteral("openURL")));
}

TEST_F(CoordinatorLocalDevelopmentTest, UseXcodeSelectsTheXcodeFoundAndChecksAgain)
{
    // A ready Mac with four facts changed: the command line tools are selected, while an Xcode
    // exists elsewhere.
    SetupFacts toolsSelected = FakeProbe::readyMac();
    toolsSelected.xcodeVersion.reset();
    toolsSelected.simctlAvailable = false;
    toolsSelected.developerDirectory = QStringLiteral("/Library/Developer/CommandLineTools");
    toolsSelected.xcodeFoundAt = QStringLiteral("/Applications/Xcode.app");
    probe.setFacts(toolsSelected);
    WorkspaceCoordinator& subject = prepare();
    run(subject.runSetupChecks());
    ASSERT_FALSE(allRequirementsSatisfied(subject.setupChecks()));
    EXPECT_EQ(subject.setupChecks()[2].recoveryAction, SetupRecoveryAction::useXcode);

    // The administrator prompt is cancelled: the row stays, and the status line says why.
    probe.setOnUseXcode([](const QString&) { return std::optional<QString>(QStringLiteral("User canceled. (-128)")); });
    run(subject.performSetupAction(SetupRecoveryAction::useXcode));
    EXPECT_EQ(subject.statusMessage(), "Xcode was not selected: User canceled. (-128)");
    EXPECT_FALSE(allRequirementsSatisfied(subject.setupChecks()));

    // The handler's result is the error text, empty on success. It also changes the facts, so that
    // the check made after the selection finds a ready Mac.
    probe.setOnUseXcode([this](const QString&) {
        probe.setFacts(FakeProbe::readyMac());
        return std::optional<QString>();
    });
    run(subject.performSetupAction(SetupRecoveryAction::useXcode));
    EXPECT_EQ(probe.xcodeSelections(), (QStringList{"/Applications/Xcode.app", "/Applications/Xcode.app"}));
    EXPECT_TRUE(allRequirementsSatisfied(subject.setupChecks()));
    run(subject.startWorkspace());
    EXPECT_EQ(subject.phase(), WorkspacePhase::running);
}

TEST_F(CoordinatorLocalDevelopmentTest, ADeviceListFromTheTextListingIsToldOnce)
{
    simulator.setDevices({phone, tablet});
    simulator.setListReadFromText(true);
    // Not prepare(), which refreshes the devices itself and clears the records, and so would use
    // up the single notice.
    WorkspaceCoordinator& subject = makeCoordinator();
    run(subject.refreshDevices());
    EXPECT_EQ(subject.devices().size(), 2);
    EXPECT_EQ(subject.statusMessage(), "simctl's JSON device list was empty; the devices come from its text listing");
    run(subject.refreshDevices());
    EXPECT_EQ(subject.statusMessage(), "Ready");
    EXPECT_EQ(statuses.count(QStringLiteral("simctl's JSON device list was empty; the devices come from its text "
                                            "listing")),
              1);
}

TEST_F(CoordinatorLocalDevelopmentTest, RestartSafariIsOfferedForADeviceMissingFromTheDevelopMenuAndAttachesAfterIt)
{
    WorkspaceCoordinator& subject = prepare();
    applications.addRunningApplication({4101, QStringLiteral("com.apple.Safari")});
    safari.fail(FakeSafari::Operation::snapshotTargets,
                WorkspaceAutomationError::simulatorMenuUnavailable(phone.name));
    // Only quitting Safari lifts the failure, so the attach below can succeed only after a real
    // restart.
    applications.setOnTerminate([this](const QString&) { safari.succeed(FakeSafari::Operation::snapshotTargets); });
    run(subject.startWorkspace());
    EXPECT_EQ(subject.phase(), WorkspacePhase::failed);
    EXPECT_EQ(subject.statusMessage(), "iPhone 16 Pro is not listed in Safari's Develop menu yet.");
    EXPECT_TRUE(subject.offersSafariRestart());

    run(subject.restartSafariAndAttach());
    EXPECT_EQ(applications.terminations().size(), 1);
    EXPECT_EQ(subject.phase(), WorkspacePhase::running) << subject.statusMessage().toStdString();
    EXPECT_FALSE(subject.offersSafariRestart());
    ASSERT_FALSE(safari.attached().isEmpty());
    EXPECT_EQ(safari.attached().last(), examplePage);
    EXPECT_TRUE(statuses.contains(QStringLiteral("Restarting Safari")));
}

TEST_F(CoordinatorLocalDevelopmentTest, OtherFailuresOfferNoRestart)
{
    WorkspaceCoordinator& subject = prepare();
    // Safari lists the device but no page ever shows up for it.
    simulator.setOnOpenURL({});
    run(subject.startWorkspace());
    EXPECT_EQ(subject.phase(), WorkspacePhase::failed);
    EXPECT_FALSE(subject.offersSafariRestart());
    // Where no restart is offered, asking for one must leave Safari running.
    run(subject.restartSafariAndAttach());
    EXPECT_TRUE(applications.terminations().isEmpty());
}

TEST_F(CoordinatorLocalDevelopmentTest, MkcertsAuthorityIsOfferedWhenItsFolderHoldsOne)
{
    const QString folder = certificates.filePath(QStringLiteral("mkcert"));
    QDir().mkpath(folder);
    QFile::copy(certificateFile(QStringLiteral("mkcert development CA"), true),
                QDir(folder).filePath(QStringLiteral("rootCA.pem")));
    int asked = 0;
    mkcertAuthorityFolder = [&asked, folder]() -> Task<std::optional<QString>> {
        ++asked;
        return readyFolder(folder);
    };
    WorkspaceCoordinator& subject = makeCoordinator();
    run(subject.runSetupChecks());
    scheduler.runUntilIdle();
    run(subject.runSetupChecks());
    scheduler.runUntilIdle();
    // Two rounds of checks, one lookup: the folder is not asked for again.
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(subject.mkcertAuthority(), QDir(folder).filePath(QStringLiteral("rootCA.pem")));
}

} // namespace
} // namespace sandlark::testing
