/*
 * Sends requests to a ControlCommandHandler and checks the JSON reply together with what happened
 * to the workspace coordinator and the fake simulator. A typical test gets a coordinator from the
 * fixture, builds a handler over it and the shared scheduler, and calls execute(), which runs the
 * command to its end. Tests that look into the middle of a command spawn keep() in a TaskScope
 * instead and step the scheduler until a condition holds. What the simulator, Safari and setup
 * probe fakes are told beforehand decides what a command meets, and the simulator's recorded calls
 * show what reached the devices, and in which order.
 */
#include "control/ControlCommandHandler.h"
#include "control/CommandOutput.h"
#include "core/MemoryDefaultsStore.h"
#include "core/ProjectRepository.h"
#include "core/SimulatorControlError.h"

#include "app/CoordinatorFixture.h"

#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>

#include <algorithm>

namespace sandlark::testing {
namespace {

// Stores the reply when the command has ended, so an empty optional tells a test that it is still
// under way. The handler and the target are held by pointer across the wait and must outlive the
// task. The request and the progress function are taken by value, which keeps them in the
// coroutine's own frame after the caller's temporaries are gone.
Task<void> keep(ControlCommandHandler* handler, ControlRequest request, std::optional<ControlReply>* into,
                ControlCommandHandler::Progress progress = {})
{
    ControlReply reply = co_await handler->execute(std::move(request), std::move(progress));
    into->emplace(std::move(reply));
}

// Adds to the coordinator fixture what the handler tests share: a short way to build requests, a
// blocking call and a record of the progress lines.
class ControlCommandHandlerTest : public CoordinatorFixture {
public:
    // Fills the request by position, so the order of its leading members matters here.
    // Coordinates, files, speeds, projects and device lists are assigned afterwards by the tests
    // that need them.
    ControlRequest request(ControlCommand command, std::optional<QString> device = {},
                           std::optional<QString> url = {}) const
    {
        return ControlRequest{command, std::move(device), std::move(url), {}, {}, {}};
    }

    // Blocks until the handler's task is done by running the fake scheduler, so a command that
    // waits for something outside itself needs keep() instead.
    ControlReply execute(ControlCommandHandler& handler, ControlRequest sent)
    {
        return runSync(scheduler, handler.execute(std::move(sent), [this](const QString& line) { progress << line; }));
    }

    // Lines pile up over the calls of a test; nothing empties the list in between.
    QStringList progress;
};

TEST_F(ControlCommandHandlerTest, StartsOnTheNamedDeviceAndReportsTheStatusLinesOnTheWay)
{
    WorkspaceCoordinator& coordinator = prepare();
    ControlCommandHandler handler(coordinator, scheduler);

    const ControlReply reply = execute(handler, request(ControlCommand::start, "ipad air", " example.com/docs "));

    EXPECT_EQ(reply.kind, ControlReply::Kind::result);
    EXPECT_EQ(reply.exitCode, 0);
    EXPECT_EQ(coordinator.phase(), WorkspacePhase::running);
    EXPECT_EQ(coordinator.selectedDeviceID(), tablet.udid);
    EXPECT_EQ(coordinator.urlInput(), "http://example.com/docs");
    EXPECT_EQ(reply.result.value("phase"), "running");
    EXPECT_EQ(reply.result.value("device").toObject().value("udid"), tablet.udid);
    EXPECT_EQ(reply.result.value("address"), "http://example.com/docs");
    EXPECT_TRUE(progress.contains("Preparing iPad Air")) << progress.join(" | ").toStdString();
    // The last line sent on the way is the status the window ends up showing, so the terminal and
    // the window agree.
    EXPECT_EQ(progress.last(), coordinator.statusMessage());
}

TEST_F(ControlCommandHandlerTest, ADeviceMadeSinceTheLastRefreshIsFoundByListingTheDevicesAgain)
{
    WorkspaceCoordinator& coordinator = prepare();
    ControlCommandHandler handler(coordinator, scheduler);
    // A copy of the phone with another UDID and name, so it keeps the same runtime and cannot be
    // mistaken for the original.
    SimulatorDevice made = phone;
    made.udid = QStringLiteral("0D0D0D0D-0000-4000-8000-00000000000D");
    made.name = QStringLiteral("iPhone Made Today");
    // The coordinator took its list in prepare(), before this change, so it does not know the
    // third device when the request arrives.
    simulator.setDevices({phone, tablet, made});

    ControlRequest located = request(ControlCommand::locationSet, "iphone made today");
    located.coordinate = Coordinate{48.8584, 2.2945};
    const ControlReply reply = execute(handler, located);

    EXPECT_EQ(reply.exitCode, 0) << reply.result.value("status").toString().toStdString();
    EXPECT_TRUE(simulator.calls().contains("setLocation " + made.udid + " 48.8584,2.2945"));
    // The fresh list stays with the coordinator: two devices before the command, three after it.
    EXPECT_EQ(coordinator.devices().size(), 3);
}

TEST_F(ControlCommandHandlerTest, RefusesWhatItCannotUseBeforeTouchingTheWorkspace)
{
    // The second phone shares its name with the fixture's phone, which makes "iPhone 16 Pro"
    // ambiguous further down.
    simulator.setDevices({phone, tablet, simulatorDevice("UDID-PHONE-2", "iPhone 16 Pro")});
    WorkspaceCoordinator& coordinator = makeCoordinator();
    run(coordinator.refreshDevices());
    coordinator.setUrlInput(QStringLiteral("example.com"));
    // Forgets the listing just made by the refresh, so that the check at the end counts what the
    // handler itself asked for.
    simulator.clearCalls();
    ControlCommandHandler handler(coordinator, scheduler);

    // Pairs a request with its refusal: a code for programs, a sentence for people, and the number
    // of devices offered instead.
    struct Case {
        ControlRequest request;
        QString error;
        QString status;
        qsizetype candidates;
    };
    // The candidates follow from the kind of refusal. "Pixel 9" matches nothing, so the three
    // devices there are get offered; the shared name offers the two that bear it; an address or a
    // stopped workspace has nothing to do with devices and offers none.
    const Case cases[] = {
        {request(ControlCommand::start, {}, "ftp://files.example.com"), "invalidAddress",
         "The ftp URL scheme is not supported.", 0},
        {request(ControlCommand::start, {}, "   "), "invalidAddress", "Enter a webpage URL.", 0},
        {request(ControlCommand::start, "Pixel 9"), "unknownDevice",
         "No simulator device is named \"Pixel 9\" or has that UDID.", 3},
        {request(ControlCommand::start, "iPhone 16 Pro"), "unknownDevice",
         "2 simulator devices are named \"iPhone 16 Pro\".", 2},
        {request(ControlCommand::reload), "notRunning", "The workspace is not running.", 0},
    };
    // The requests go through one handler and one coordinator in turn, so a change left behind by
    // one of them would show in the checks after the loop.
    for (const Case& testCase : cases) {
        const ControlReply reply = execute(handler, testCase.request);
        EXPECT_EQ(reply.exitCode, 1) << testCase.status.toStdString();
        EXPECT_EQ(reply.result.value("error"), testCase.error);
        EXPECT_EQ(reply.result.value("status"), testCase.status);
        // A reply without the key reads as an empty array, so zero also covers refusals that leave
        // the candidates out.
        EXPECT_EQ(reply.result.value("candidates").toArray().size(), testCase.candidates)
            << testCase.status.toStdString();
    }
    EXPECT_EQ(coordinator.phase(), WorkspacePhase::idle);
    EXPECT_EQ(coordinator.urlInput(), "example.com");
    EXPECT_EQ(coordinator.selectedDeviceID(), phone.udid);
    // Only the device list was read again, once, for the name nobody has.
    EXPECT_EQ(simulator.calls(), QStringList{QStringLiteral("availableIOSDevices")})
        << simulator.calls().join(" | ").toStdString();
}

TEST_F(ControlCommandHandlerTest, TheAmbiguityNamesEachCandidateByItsUdid)
{
    WorkspaceCoordinator& coordinator = prepare();
    // Replaces the list with two phones of one name and runtime, so that their display names are
    // equal too and the UDID is what tells them apart.
    simulator.setDevices({phone, simulatorDevice("UDID-PHONE-2", "iPhone 16 Pro")});
    run(coordinator.refreshDevices());
    ControlCommandHandler handler(coordinator, scheduler);

    const ControlReply reply = execute(handler, request(ControlCommand::start, "iPhone 16 Pro"));

    EXPECT_EQ(reply.result.value("recovery"), "Choose one by its UDID: UDID-PHONE (iPhone 16 Pro — iOS 18.2); "
                                              "UDID-PHONE-2 (iPhone 16 Pro — iOS 18.2)");
    // Following the advice works, even with the UDID typed in lower case, because a UDID is
    // compared before the ambiguity of names can matter.
    const ControlReply byUdid = execute(handler, request(ControlCommand::start, "udid-phone-2", "example.com"));
    EXPECT_EQ(byUdid.exitCode, 0) << byUdid.result.value("status").toString().toStdString();
    EXPECT_EQ(coordinator.selectedDeviceID(), "UDID-PHONE-2");
}

TEST_F(ControlCommandHandlerTest, AStartTheCoordinatorRefusesOrFailsExitsWithOne)
{
    // The workspace runs before the first request, so the phase alone cannot tell whether a later
    // start succeeded.
    WorkspaceCoordinator& coordinator = startRunning();
    ControlCommandHandler handler(coordinator, scheduler);

    // Refused while running: the phase stays running, but this start did not happen.
    SetupFacts noXcode = FakeProbe::readyMac();
    // Without a version the setup check counts Xcode as missing, which is enough to stop a start.
    noXcode.xcodeVersion.reset();
    probe.setFacts(noXcode);
    const ControlReply refused = execute(handler, request(ControlCommand::start));
    // The exit code must come from this start and not from the phase, which still reads running
    // from the earlier one.
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(coordinator.phase(), WorkspacePhase::running);
    EXPECT_EQ(refused.result.value("status"), "Complete the setup items above before starting");
    // With the setup rows, which the terminal does not show otherwise.
    const QJsonArray rows = refused.result.value("checks").toArray();
    // The row is looked up by its id, so this test does not depend on the order of the rows.
    const auto xcode = std::find_if(rows.begin(), rows.end(),
                                    [](const QJsonValue& row) { return row.toObject().value("id") == "xcode"; });
    // Has to end the test on failure, because the next line reads through the iterator.
    ASSERT_NE(xcode, rows.end());
    EXPECT_EQ(xcode->toObject().value("state"), "failed");

    probe.setFacts(FakeProbe::readyMac());
    // The setup passes again, so this start gets as far as booting. The error's first text comes
    // back as the status and its second as the recovery.
    simulator.fail(FakeSimulator::Operation::boot, TestError("The device would not boot.", "Erase it."));
    const ControlReply failed = execute(handler, request(ControlCommand::start));
    EXPECT_EQ(failed.exitCode, 1);
    EXPECT_EQ(failed.result.value("phase"), "failed");
    EXPECT_EQ(failed.result.value("status"), "The device would not boot.");
    EXPECT_EQ(failed.result.value("recovery"), "Erase it.");
    // The setup rows accompany a refusal over the setup; here the setup was fine and the device
    // failed.
    EXPECT_FALSE(failed.result.contains("checks"));
}

TEST_F(ControlCommandHandlerTest, AStartWaitsForThePageChosenInTheWindowAndSaysSo)
{
    WorkspaceCoordinator& coordinator = prepare();
    const SafariTarget first = safariPage("page-2", "Tab one");
    const SafariTarget second = safariPage("page-3", "Tab two");
    // Two pages turn up once the address is opened, so the coordinator cannot settle on one by
    // itself and offers both.
    simulator.setOnOpenURL([&](const QString&, const QString&) { safari.setPages(phone.name, {first, second}); });
    ControlCommandHandler handler(coordinator, scheduler);
    // Declared before the scope, and so destroyed after it: the spawned task writes here through a
    // pointer.
    std::optional<ControlReply> reply;
    TaskScope scope;
    scope.spawn(
        keep(&handler, request(ControlCommand::start), &reply, [this](const QString& line) { progress << line; }));
    // Stops the scheduler at the moment the choice is open. Waiting for the reply here would not
    // work, since nothing has chosen a page yet.
    scheduler.runUntil([&] { return !coordinator.candidateTargets().isEmpty(); });

    EXPECT_FALSE(reply.has_value());
    EXPECT_EQ(progress.last(), "Waiting for the page to be chosen in the Sandlark window")
        << progress.join(" | ").toStdString();

    // Plays the user's click as a second task. The waiting start then goes on and delivers its
    // reply through keep().
    scope.spawn(coordinator.chooseInspectorTarget(second));
    scheduler.runUntil([&] { return reply.has_value(); });
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(reply->exitCode, 0);
    EXPECT_EQ(reply->result.value("phase"), "running");
}

TEST_F(ControlCommandHandlerTest, CommandsThatChangeTheWorkspaceRunOneAfterAnother)
{
    WorkspaceCoordinator& coordinator = prepare();
    ControlCommandHandler handler(coordinator, scheduler);
    std::optional<ControlReply> first;
    std::optional<ControlReply> second;
    std::optional<ControlReply> status;
    std::exception_ptr escaped;
    // An exception that leaves a spawned task has no caller to reach, so the scope hands it over
    // here and the test looks at it after the run.
    TaskScope scope([&escaped](std::exception_ptr error) { escaped = error; });
    QStringList secondLines;
    // Spawning runs a task up to its first wait, so the order of these lines is the order in which
    // the commands reach the handler. It is also why the status has its reply before the scheduler
    // has taken a step.
    scope.spawn(keep(&handler, request(ControlCommand::start, "iPhone 16 Pro"), &first));
    scope.spawn(keep(&handler, request(ControlCommand::start, "iPad Air"), &second,
                     [&secondLines](const QString& line) { secondLines << line; }));
    scope.spawn(keep(&handler, request(ControlCommand::status), &status));

    // A question answers at once, while the first start is still under way.
    ASSERT_TRUE(status.has_value());
    EXPECT_FALSE(first.has_value());
    // Both starts have to end: the second cannot begin until the first has given way.
    scheduler.runUntil([&] { return first && second; });
    ASSERT_FALSE(escaped);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->exitCode, 0);
    EXPECT_EQ(first->result.value("device").toObject().value("name"), "iPhone 16 Pro");
    EXPECT_EQ(second->exitCode, 0);
    EXPECT_EQ(second->result.value("device").toObject().value("name"), "iPad Air");
    // The second start began only after the first had ended: it stopped the running workspace first.
    const qsizetype firstBoot = simulator.calls().indexOf("boot UDID-PHONE");
    // The calls are recorded in the order they were made, so their positions can be compared like
    // times. The tablet may boot only after the phone has opened its page.
    const qsizetype secondBoot = simulator.calls().indexOf("boot UDID-TABLET");
    ASSERT_GE(firstBoot, 0);
    EXPECT_GT(secondBoot, simulator.calls().indexOf(QStringLiteral("openURL UDID-PHONE http://example.com")));
    // The second command showed that it waited, then only its own lines.
    ASSERT_FALSE(secondLines.isEmpty());
    EXPECT_EQ(secondLines.first(), "Waiting for the command before this one to finish");
    // Progress goes to the command it belongs to; the first start's booting line must not reach
    // whoever sent the second.
    EXPECT_FALSE(secondLines.contains("Booting iPhone 16 Pro")) << secondLines.join(" | ").toStdString();
    EXPECT_TRUE(secondLines.contains("Preparing iPad Air")) << secondLines.join(" | ").toStdString();
}

TEST_F(ControlCommandHandlerTest, AProjectStartsWithItsAddressDeviceRulesAndPlace)
{
    WorkspaceCoordinator& coordinator = prepare();
    MemoryDefaultsStore store;
    // The handler is given a pointer to the repository, so the repository is declared first and
    // outlives it.
    ProjectRepository projects(store, QStringLiteral("projects"));
    Project shop;
    shop.name = QStringLiteral("Shop");
    shop.address = QStringLiteral("localhost:5173");
    // Saved on another Mac: its UDID is unknown here, the name and runtime find the device.
    shop.devices = {{tablet.name, QStringLiteral("iOS 18.2"), QStringLiteral("UDID-ELSEWHERE")}};
    // Latitude comes first, as in the simulator call "53.54,9.98" expected below.
    shop.location = ProjectPlace{QStringLiteral("Harbour"), {53.54, 9.98}};
    shop.pageRules = {{QStringLiteral("http://localhost:5173/*")}};
    projects.save(shop);
    ControlCommandHandler handler(coordinator, scheduler);
    handler.setProjects(&projects);

    ControlRequest started = request(ControlCommand::start);
    // In lower case on purpose: the saved name is "Shop", and the lookup ignores case.
    started.project = QStringLiteral("shop");
    const ControlReply reply = execute(handler, started);

    EXPECT_EQ(reply.exitCode, 0) << reply.result.value("status").toString().toStdString();
    EXPECT_EQ(coordinator.selectedDeviceID(), tablet.udid);
    // The project keeps the address as it was entered; the scheme is added when the start puts it
    // into the workspace.
    EXPECT_EQ(coordinator.urlInput(), "http://localhost:5173");
    // The request carried nothing but a project name, so the rules, the place, the device and the
    // address can only have come from the saved project.
    EXPECT_EQ(coordinator.pageRules(), shop.pageRules);
    EXPECT_EQ(coordinator.selectedCoordinate(), (Coordinate{53.54, 9.98}));
    EXPECT_TRUE(simulator.calls().contains("setLocation " + tablet.udid + " 53.54,9.98")) << "put there by the start";

    const ControlReply listed = execute(handler, request(ControlCommand::projects));
    EXPECT_EQ(listed.exitCode, 0);
    EXPECT_EQ(listed.result.value("projects").toArray().first().toObject().value("name"), "Shop");
    // Counts saved entries that could not be read, so that a damaged one is reported next to the
    // good ones.
    EXPECT_EQ(listed.result.value("unreadable"), 0);
    // Printed from the same JSON that the reply carries, with two spaces between the columns and
    // the address as saved, without a scheme.
    EXPECT_EQ(CommandOutput::text(ControlCommand::projects, listed.result),
              "Shop  localhost:5173  iPad Air (iOS 18.2)  1 page rule\n");

    ControlRequest missing = request(ControlCommand::start);
    // No such project is saved. The lookup fails before anything is stopped, so the run from the
    // first request goes on.
    missing.project = QStringLiteral("Blog");
    const ControlReply refused = execute(handler, missing);
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(refused.result.value("error"), "unknownProject");
    EXPECT_EQ(coordinator.phase(), WorkspacePhase::running) << "the running workspace is left alone";
}

TEST_F(ControlCommandHandlerTest, AProjectOfSeveralDevicesStartsOnThoseFoundAndNamesTheOneMissing)
{
    // A third device, so that the project can have two devices that are found while another one
    // present, the phone, stays out of it.
    const SimulatorDevice small = simulatorDevice("UDID-SMALL", "iPhone 13 mini");
    WorkspaceCoordinator& coordinator = prepare();
    simulator.setDevices({phone, tablet, small});
    run(coordinator.refreshDevices());
    // Safari lists the page on whichever device opened it.
    simulator.setOnOpenURL([this, small](const QString& udid, const QString&) {
        for (const SimulatorDevice& device : {phone, tablet, small}) {
            // Opening the address on a device a second time must not list the same page twice
            // there.
            if (device.udid == udid && !safari.pages(device.name).contains(nextPage))
                safari.addPage(device.name, nextPage);
        }
    });
    MemoryDefaultsStore store;
    ProjectRepository projects(store, QStringLiteral("projects"));
    ControlCommandHandler handler(coordinator, scheduler);
    handler.setProjects(&projects);
    Project team;
    team.name = QStringLiteral("Team");
    team.address = QStringLiteral("http://localhost:8080");
    // Three ways to be matched: by name and runtime with no UDID saved, not at all because no such
    // device exists here, and by name and runtime after the saved UDID turned out to be unknown.
    team.devices = {{small.name, QStringLiteral("iOS 18.2"), std::nullopt},
                    {QStringLiteral("iPad mini"), QStringLiteral("iOS 17.5"), std::nullopt},
                    {tablet.name, QStringLiteral("iOS 18.2"), QStringLiteral("UDID-ELSEWHERE")}};
    projects.save(team);

    ControlRequest started = request(ControlCommand::start);
    started.project = QStringLiteral("Team");
    const ControlReply reply = execute(handler, started);

    EXPECT_EQ(reply.exitCode, 0) << reply.result.value("status").toString().toStdString();
    // The missing middle device is dropped and the others keep the project's order. The first one
    // found becomes the selected device.
    EXPECT_EQ(coordinator.workspaceDeviceIDs(), (QStringList{small.udid, tablet.udid}));
    EXPECT_EQ(coordinator.selectedDeviceID(), small.udid);
    EXPECT_EQ(profiles.load().workspaceDeviceUDIDs, (QStringList{small.udid, tablet.udid})) << "remembered";
    const QJsonArray missing = reply.result.value("missingDevices").toArray();
    ASSERT_EQ(missing.size(), 1);
    EXPECT_EQ(missing.first().toObject().value("name"), "iPad mini");
    // An unsaved UDID is written as null. A key left out would read as undefined, which is not
    // equal to null.
    EXPECT_EQ(missing.first().toObject().value("udid"), QJsonValue::Null);
    EXPECT_TRUE(CommandOutput::text(ControlCommand::start, reply.result)
                    .contains("\nNot on this Mac: iPad mini (iOS 17.5). The project's other devices are used.\n"))
        << CommandOutput::text(ControlCommand::start, reply.result).toStdString();

    // A device named beside the project wins: the workspace is that device alone.
    started.device = phone.name;
    const ControlReply alone = execute(handler, started);
    EXPECT_EQ(alone.exitCode, 0);
    // A workspace of one device keeps its list of devices empty and is described by the selected
    // device alone.
    EXPECT_TRUE(coordinator.workspaceDeviceIDs().isEmpty());
    EXPECT_EQ(coordinator.selectedDeviceID(), phone.udid);
    EXPECT_FALSE(alone.result.contains("missingDevices"));

    // None of its devices here: refused as a device that cannot be matched, with the candidates.
    team.devices = {team.devices[1]};
    // Saving under the same name replaces the earlier project, so Team now names the iPad mini and
    // nothing else.
    projects.save(team);
    // The device named beside the project has to go, or it would win again and the start would
    // succeed.
    started.device.reset();
    const ControlReply refused = execute(handler, started);
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(refused.result.value("error"), "unknownDevice");
    // The candidates are the three devices on this Mac, not those of the project.
    EXPECT_EQ(refused.result.value("candidates").toArray().size(), 3);
}

TEST_F(ControlCommandHandlerTest, StartsOnSeveralNamedDevicesInTheirOrderAndRefusesOneNobodyHas)
{
    WorkspaceCoordinator& coordinator = prepare();
    ControlCommandHandler handler(coordinator, scheduler);

    ControlRequest started = request(ControlCommand::start);
    // Three entries for two devices: the first and the last both mean the tablet, once in lower
    // case and once by its real name, and the phone is given by UDID. The repeated tablet is
    // dropped and keeps its first place.
    started.devices = {QStringLiteral("ipad air"), phone.udid, tablet.name};
    const ControlReply reply = execute(handler, started);

    EXPECT_EQ(reply.exitCode, 0) << reply.result.value("status").toString().toStdString();
    EXPECT_EQ(coordinator.workspaceDeviceIDs(), (QStringList{tablet.udid, phone.udid})) << "each device once";
    EXPECT_EQ(coordinator.selectedDeviceID(), tablet.udid);
    EXPECT_EQ(coordinator.phase(), WorkspacePhase::running);

    // The phone would be found, but one unknown name refuses the whole request, so the workspace
    // does not move to the phone alone.
    started.devices = {phone.name, QStringLiteral("Pixel 9")};
    const ControlReply refused = execute(handler, started);
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(refused.result.value("error"), "unknownDevice");
    EXPECT_EQ(coordinator.workspaceDeviceIDs(), (QStringList{tablet.udid, phone.udid})) << "left as it was";
}

TEST_F(ControlCommandHandlerTest, AProjectFromAFileIsSavedAndItsGivenUrlAndDeviceWin)
{
    WorkspaceCoordinator& coordinator = prepare();
    MemoryDefaultsStore store;
    ProjectRepository projects(store, QStringLiteral("projects"));
    ControlCommandHandler handler(coordinator, scheduler);
    handler.setProjects(&projects);
    Project team;
    team.name = QStringLiteral("Team");
    team.address = QStringLiteral("http://localhost:8080");
    team.devices = {{tablet.name, QString(), std::nullopt}};

    // The device and the address are set next to a project that names others for both, to show
    // which of them counts.
    ControlRequest started = request(ControlCommand::start, phone.name, QStringLiteral("example.com"));
    // The project travels inside the request instead of being looked up by name; the repository is
    // still empty at this point.
    started.projectData = team;
    const ControlReply reply = execute(handler, started);

    EXPECT_EQ(reply.exitCode, 0) << reply.result.value("status").toString().toStdString();
    EXPECT_EQ(coordinator.selectedDeviceID(), phone.udid);
    EXPECT_EQ(coordinator.urlInput(), "http://example.com");
    // Saved just as it was sent. The given address and device apply to this start and do not leak
    // into the stored project.
    EXPECT_EQ(projects.find(QStringLiteral("Team")), team);
}

TEST_F(ControlCommandHandlerTest, CheckAndDevicesReportTheRowsAndTheList)
{
    simulator.setDevices({phone, tablet});
    SetupFacts noXcode = FakeProbe::readyMac();
    noXcode.xcodeVersion.reset();
    probe.setFacts(noXcode);
    // The coordinator is made without refreshing, so it has no device list until a command asks
    // for one.
    WorkspaceCoordinator& coordinator = makeCoordinator();
    ControlCommandHandler handler(coordinator, scheduler);

    const ControlReply check = execute(handler, request(ControlCommand::check));
    // One failed row is enough for exit code 1, so a script can rely on the code without reading
    // the rows.
    EXPECT_EQ(check.exitCode, 1);
    EXPECT_EQ(check.result.value("ready"), false);
    const QJsonArray rows = check.result.value("checks").toArray();
    // The rows come in a fixed order, which the positions below rely on; the size is asserted
    // first so that they exist.
    ASSERT_EQ(rows.size(), 7);
    EXPECT_EQ(rows[2].toObject().value("id"), "xcode");
    EXPECT_EQ(rows[2].toObject().value("state"), "failed");
    EXPECT_EQ(rows[2].toObject().value("actionTitle"), "Get Xcode");
    // A row with nothing to offer carries null as its action and does not leave the key out.
    EXPECT_EQ(rows[0].toObject().value("action"), QJsonValue::Null);

    probe.setFacts(FakeProbe::readyMac());
    // The facts are probed again for each check, so the same handler answers differently once
    // Xcode is there.
    EXPECT_EQ(execute(handler, request(ControlCommand::check)).exitCode, 0);

    // No list yet: the devices are listed first.
    const ControlReply devices = execute(handler, request(ControlCommand::devices));
    EXPECT_EQ(devices.exitCode, 0);
    const QJsonArray listed = devices.result.value("devices").toArray();
    ASSERT_EQ(listed.size(), 2);
    EXPECT_EQ(listed[0].toObject().value("displayName"), phone.displayName());
    // Being selected and being booted are separate: the phone is selected although the tablet is
    // the booted device checked below.
    EXPECT_EQ(listed[0].toObject().value("selected"), true);
    EXPECT_EQ(listed[1].toObject().value("booted"), true);
    EXPECT_EQ(listed[1].toObject().value("selected"), false);
}

TEST_F(ControlCommandHandlerTest, ANamedDeviceGetsTheLocationAndTheWorkspaceStaysAsItIs)
{
    WorkspaceCoordinator& coordinator = prepare();
    ControlCommandHandler handler(coordinator, scheduler);
    // Taken before the command, to compare with afterwards.
    const std::optional<QString> device = coordinator.selectedDeviceID();
    const QString status = coordinator.statusMessage();
    // The tablet is not the workspace's selected device, so the command goes to the simulator
    // directly and passes the coordinator's own state by.
    ControlRequest set = request(ControlCommand::locationSet, "iPad Air");
    set.coordinate = Coordinate{48.8584, 2.2945};

    const ControlReply reply = execute(handler, set);
    EXPECT_EQ(reply.exitCode, 0);
    EXPECT_EQ(reply.result.value("status"), "Set location on iPad Air");
    EXPECT_EQ(reply.result.value("device").toObject().value("udid"), tablet.udid);
    EXPECT_TRUE(simulator.calls().contains("setLocation UDID-TABLET 48.8584,2.2945"))
        << simulator.calls().join(" | ").toStdString();
    // Nothing of the workspace moved: its device, its place, its recents, its status line.
    EXPECT_EQ(coordinator.selectedDeviceID(), device);
    EXPECT_EQ(coordinator.selectedCoordinate(), std::nullopt);
    EXPECT_TRUE(coordinator.recents().isEmpty());
    EXPECT_EQ(coordinator.statusMessage(), status);

    // The failure stays set until it is lifted with succeed() below; otherwise the last clear of
    // this test would fail as well.
    simulator.fail(FakeSimulator::Operation::clearLocation, TestError("No such device."));
    const ControlReply failed = execute(handler, request(ControlCommand::locationClear, "iPad Air"));
    EXPECT_EQ(failed.exitCode, 1);
    EXPECT_EQ(failed.result.value("error"), "locationFailed");
    EXPECT_EQ(failed.result.value("message"), "No such device.");
    // The error went to the caller in the reply, and the window's status line does not mention it.
    EXPECT_EQ(coordinator.statusMessage(), status);
    simulator.succeed(FakeSimulator::Operation::clearLocation);

    // Without --device: the workspace's device, through the workspace.
    set.device.reset();
    // The same coordinate as before, now without a device. This time the place belongs to the
    // workspace, so the reply reports it and clearing it empties the coordinator's selected
    // coordinate.
    const ControlReply own = execute(handler, set);
    EXPECT_EQ(own.exitCode, 0);
    EXPECT_EQ(own.result.value("location").toObject().value("latitude"), 48.8584);
    EXPECT_EQ(execute(handler, request(ControlCommand::locationClear)).exitCode, 0);
    EXPECT_EQ(coordinator.selectedCoordinate(), std::nullopt);
}

TEST_F(ControlCommandHandlerTest, SeveralDevicesEachGetTheLocationAndTheReplyTellsOfEach)
{
    WorkspaceCoordinator& coordinator = prepare();
    ControlCommandHandler handler(coordinator, scheduler);
    ControlRequest set = request(ControlCommand::locationSet);
    set.coordinate = Coordinate{48.8584, 2.2945};

    // Named one by one, the tablet outside the workspace: it leaves the workspace as it is.
    set.devices = QStringList{"iPhone 16 Pro", "UDID-TABLET"};
    // One device is given by name and one by UDID. The single texts are joined with "; " in the
    // order of the request, and the reply also lists an entry for each device.
    const ControlReply named = execute(handler, set);
    EXPECT_EQ(named.exitCode, 0);
    EXPECT_EQ(named.result.value("status"), "Set location on iPhone 16 Pro; Set location on iPad Air");
    const QJsonArray each = named.result.value("devices").toArray();
    ASSERT_EQ(each.size(), 2);
    EXPECT_EQ(each[0].toObject().value("device").toObject().value("udid"), phone.udid);
    EXPECT_EQ(each[1].toObject().value("device").toObject().value("udid"), tablet.udid);
    EXPECT_EQ(each[1].toObject().value("status"), "Set location on iPad Air");
    EXPECT_EQ(coordinator.statusMessage(), "Set location on iPhone 16 Pro") << "the workspace's line tells of its own";
    EXPECT_EQ(coordinator.selectedCoordinate(), (Coordinate{48.8584, 2.2945}));
    // Fails for the tablet alone, so the same request now succeeds on one device and fails on the
    // other.
    simulator.failOn(FakeSimulator::Operation::setLocation, tablet.udid, TestError("No such device.", "Boot it."));
    const ControlReply mixed = execute(handler, set);
    // A partial failure counts as a failure, even though the phone did get its location.
    EXPECT_EQ(mixed.exitCode, 1);
    EXPECT_EQ(mixed.result.value("status"), "Set location on iPhone 16 Pro; iPad Air: No such device.");
    EXPECT_EQ(mixed.result.value("recovery"), "Boot it.") << "the failed device's advice, not the workspace's";

    // --all: every device of the workspace, through it; a failure on one is named beside the other's success.
    coordinator.setWorkspaceDeviceIDs({phone.udid, tablet.udid});
    // The names are emptied so that the request relies on the flag alone; the tablet still fails
    // from before.
    set.devices.clear();
    set.allDevices = true;
    const ControlReply all = execute(handler, set);
    EXPECT_EQ(all.exitCode, 1);
    EXPECT_EQ(all.result.value("error"), "locationFailed");
    EXPECT_EQ(all.result.value("message"), "iPad Air: No such device.");
    // The status tells of both devices, while the message above holds just the failure, prefixed
    // with the device's name.
    EXPECT_EQ(all.result.value("status"), "Set location on iPhone 16 Pro; iPad Air: No such device.");
    EXPECT_EQ(all.result.value("phase"), "idle");
    EXPECT_TRUE(all.result.value("devices").toArray()[0].toObject().value("ok").toBool());
    EXPECT_FALSE(all.result.value("devices").toArray()[1].toObject().value("ok").toBool());

    // A name that matches none is refused by that name before anything is sent.
    simulator.clearCalls();
    set.allDevices = false;
    // The first name is good and the second is not. Names are resolved before the first call goes
    // out, so the tablet gets nothing either and no device is left half done.
    set.devices = QStringList{"iPad Air", "Pixel 9"};
    const ControlReply unknown = execute(handler, set);
    EXPECT_EQ(unknown.result.value("error"), "unknownDevice");
    EXPECT_TRUE(unknown.result.value("message").toString().contains("\"Pixel 9\""));
    EXPECT_FALSE(simulator.calls().join(" ").contains("setLocation"));
}

TEST_F(ControlCommandHandlerTest, ARouteOnEveryDeviceOfTheWorkspaceIsReportedWithItsDevices)
{
    WorkspaceCoordinator& coordinator = prepare();
    coordinator.setWorkspaceDeviceIDs({phone.udid, tablet.udid});
    ControlCommandHandler handler(coordinator, scheduler);
    QTemporaryDir directory;
    const QString path = directory.filePath("walk.geojson");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // GeoJSON puts the longitude first: [2.17,41.38] is latitude 41.38, longitude 2.17.
    file.write(R"({"type":"LineString","coordinates":[[2.17,41.38],[2.18,41.39]]})");
    // Closing writes out the buffered text; the handler opens the file again by its path.
    file.close();
    ControlRequest route = request(ControlCommand::locationRoute);
    route.file = path;
    // In metres per second, as the status text below shows.
    route.speed = 6;
    route.allDevices = true;

    const ControlReply reply = execute(handler, route);

    EXPECT_EQ(reply.exitCode, 0);
    EXPECT_EQ(reply.result.value("status"), "Route running on iPhone 16 Pro and iPad Air: 1.4 km at 6 m/s");
    const QJsonObject reported = reply.result.value("route").toObject();
    // The route names the first device as its own and lists both under "devices".
    EXPECT_EQ(reported.value("udid"), phone.udid);
    EXPECT_EQ(reported.value("devices").toArray().size(), 2);
    EXPECT_EQ(reported.value("devices").toArray()[1].toObject().value("name"), "iPad Air");

    // Clearing on all of them ends it everywhere.
    ControlRequest clear = request(ControlCommand::locationClear);
    clear.allDevices = true;
    EXPECT_EQ(execute(handler, clear).exitCode, 0);
    // One clear ends the workspace's route as a whole, so no route stays active for the second
    // device.
    EXPECT_EQ(coordinator.activeRoute(), std::nullopt);
    EXPECT_EQ(coordinator.statusMessage(), "Cleared location on iPhone 16 Pro and iPad Air");
}

TEST_F(ControlCommandHandlerTest, StartsARouteFromAFileOnTheNamedDeviceAndRefusesABadFile)
{
    WorkspaceCoordinator& coordinator = prepare();
    ControlCommandHandler handler(coordinator, scheduler);
    QTemporaryDir directory;
    const QString good = directory.filePath("walk.geojson");
    const QString bad = directory.filePath("broken.gpx");
    QFile goodFile(good);
    ASSERT_TRUE(goodFile.open(QIODevice::WriteOnly));
    goodFile.write(R"({"type":"LineString","coordinates":[[2.17,41.38],[2.18,41.39]]})");
    goodFile.close();
    QFile badFile(bad);
    ASSERT_TRUE(badFile.open(QIODevice::WriteOnly));
    // The latitude is not a number, so the file is well-formed XML but has no usable point.
    badFile.write("<gpx><trk><trkseg><trkpt lat=\"x\" lon=\"2\"/></trkseg></trk></gpx>");
    badFile.close();

    ControlRequest route = request(ControlCommand::locationRoute, "iPad Air");
    route.file = good;
    route.speed = 6;
    const ControlReply reply = execute(handler, route);
    EXPECT_EQ(reply.exitCode, 0);
    EXPECT_EQ(reply.result.value("status"), "Route running on iPad Air: 1.4 km at 6 m/s");
    // The call holds the UDID, the speed with one decimal, and the points turned round to latitude
    // first: [2.17,41.38] in the file arrives as 41.38,2.17.
    EXPECT_EQ(simulator.calls().last(), "startRoute UDID-TABLET 6.0 41.38,2.17 41.39,2.18");
    // The workspace's route and draft are its own.
    EXPECT_EQ(coordinator.activeRoute(), std::nullopt);
    EXPECT_TRUE(coordinator.routeDraft().waypoints.isEmpty());

    route.file = bad;
    const ControlReply refused = execute(handler, route);
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(refused.result.value("error"), "locationFailed");
    // The message starts with the bare file name, without its folder. Only the beginning is
    // compared, so the wording of the position stays free.
    EXPECT_TRUE(refused.result.value("status").toString().startsWith("broken.gpx: The route file is malformed at "))
        << refused.result.value("status").toString().toStdString();
    // Ends the tablet's route, which the refused file had left running.
    EXPECT_EQ(execute(handler, request(ControlCommand::locationClear, "iPad Air")).exitCode, 0);

    // On the workspace's device the route is the workspace's, and walking pace unless the command says
    // otherwise, whatever speed was used last.
    route.device.reset();
    route.file = good;
    ASSERT_EQ(execute(handler, route).exitCode, 0);
    // Asked for in a separate status request, so the route must have been kept by the workspace
    // and not just echoed in the reply to the start.
    const QJsonObject reported = execute(handler, request(ControlCommand::status)).result.value("route").toObject();
    EXPECT_EQ(reported.value("udid"), phone.udid);
    EXPECT_EQ(reported.value("speed"), 6);
    EXPECT_EQ(reported.value("waypoints"), 2);
    // From the two points: 0.01 degrees of latitude is about 1112 m, and 0.01 degrees of longitude
    // at 41.4 degrees north about 834 m, which makes a diagonal of roughly 1390 m.
    EXPECT_NEAR(reported.value("lengthMetres").toDouble(), 1389, 5);
    EXPECT_EQ(execute(handler, request(ControlCommand::locationClear)).exitCode, 0);
    EXPECT_TRUE(execute(handler, request(ControlCommand::status)).result.value("route").isNull());
    // With no speed given the next call shows 1.4, not the 6 of the run before.
    route.speed.reset();
    ASSERT_EQ(execute(handler, route).exitCode, 0);
    EXPECT_EQ(simulator.calls().last(), "startRoute UDID-PHONE 1.4 41.38,2.17 41.39,2.18");
}

TEST_F(ControlCommandHandlerTest, ALinkGoesToTheWindowAndNeverStartsByItself)
{
    WorkspaceCoordinator& coordinator = prepare();
    std::optional<WorkspaceLink> asked;
    // The third argument is a group of three callbacks. The first receives a link that may be
    // offered; the other two do nothing here.
    ControlCommandHandler handler(coordinator, scheduler,
                                  {[&asked](const WorkspaceLink& link) { asked = link; }, [] {}, [] {}});
    ControlRequest link = request(ControlCommand::link);
    // The query is percent-encoded, so "iPad%20Air" reaches the window as "iPad Air".
    link.url = QStringLiteral("sandlark://start?url=example.org&device=iPad%20Air");

    const ControlReply reply = execute(handler, link);
    EXPECT_EQ(reply.exitCode, 0);
    ASSERT_TRUE(asked.has_value());
    // Handed over as written, without a scheme.
    EXPECT_EQ(asked->url, "example.org");
    EXPECT_EQ(asked->device, "iPad Air");
    // Accepting the link succeeded, yet the workspace has not moved: starting is left to the
    // window.
    EXPECT_EQ(coordinator.phase(), WorkspacePhase::idle);

    // What the window refuses to offer fails the hand-over too.
    struct Case {
        const char* link;
        const char* error;
    };
    // A link whose action is not accepted, an address whose decoded scheme is file, and a device
    // that no simulator bears. They show that a link is checked for its form, its address and its
    // device.
    const Case refused[] = {
        {"sandlark://stop", "invalidLink"},
        {"sandlark://start?url=file%3A%2F%2F%2Fetc%2Fpasswd", "invalidAddress"},
        {"sandlark://start?device=Pixel", "unknownDevice"},
    };
    for (const Case& testCase : refused) {
        link.url = QString::fromUtf8(testCase.link);
        const ControlReply reply = execute(handler, link);
        EXPECT_EQ(reply.exitCode, 1) << testCase.link;
        EXPECT_EQ(reply.result.value("error"), testCase.error) << testCase.link;
    }
    EXPECT_EQ(coordinator.phase(), WorkspacePhase::idle);
}

} // namespace
} // namespace sandlark::testing

namespace sandlark::testing {
namespace {

using ControlStatusReportTest = ControlCommandHandlerTest;

// The suite name is an alias of the handler fixture, so these results are listed under a name of
// their own with the same setup and helpers.
TEST_F(ControlStatusReportTest, StatusNamesTheInspectedPageAndAFailureKeepsItsWholeTextInTheDetails)
{
    WorkspaceCoordinator& coordinator = startRunning();
    ControlCommandHandler handler(coordinator, scheduler);

    const ControlReply running = execute(handler, request(ControlCommand::status));
    EXPECT_EQ(running.result.value("inspectedPage"), nextPage.title);
    // Nothing has failed yet, so the details are null while the key stays in the reply.
    EXPECT_EQ(running.result.value("details"), QJsonValue::Null);
    EXPECT_TRUE(CommandOutput::text(ControlCommand::status, running.result)
                    .contains(QStringLiteral("Inspecting: ") + nextPage.title + QLatin1Char('\n')));

    const QStringList arguments{QStringLiteral("simctl"), QStringLiteral("boot"), phone.udid};
    // Built like a real failed tool call: the command line, the exit status 164, an error text of
    // two lines and the arguments. The first line is general wording and the second holds the
    // cause.
    const SimulatorControlError error = SimulatorControlError::commandFailed(
        QStringLiteral("/usr/bin/xcrun simctl boot ") + phone.udid, 164,
        QStringLiteral("An error was encountered processing the command (domain=x, code=405):\nUnable to boot device "
                       "because it cannot be located on disk."),
        arguments);
    simulator.fail(FakeSimulator::Operation::boot, error);
    coordinator.stopWorkspace();
    const ControlReply failed = execute(handler, request(ControlCommand::start));
    EXPECT_EQ(failed.exitCode, 1);
    // The short status takes the cause from the second line and names the device by its name
    // instead of its UDID.
    EXPECT_EQ(failed.result.value("status"),
              "Couldn't boot iPhone 16 Pro: Unable to boot device because it cannot be located on disk.");
    // The full description is kept here, so shortening the status loses nothing.
    EXPECT_EQ(failed.result.value("details"), error.description());
    // The page inspected before the stop must not appear in the reply of a start that failed.
    EXPECT_EQ(failed.result.value("inspectedPage"), QJsonValue::Null);
    // The terminal shows the one clean line, not the tool's line breaks.
    const QString shown = CommandOutput::text(ControlCommand::start, failed.result);
    EXPECT_TRUE(shown.startsWith(QStringLiteral("Couldn't boot iPhone 16 Pro: Unable to boot device"))) << shown.toStdString();
    // U+FFFD is the Unicode replacement character; finding it would mean that a character of the
    // text had been swapped out on the way to the terminal.
    EXPECT_FALSE(shown.contains(QChar(0xFFFD))) << shown.toStdString();
}

} // namespace
} // namespace sandlark::testing
