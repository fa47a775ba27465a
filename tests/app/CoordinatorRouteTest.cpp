/*
 * Checks the life of a simulated route: drafting, importing, saving, sending it to one or several
 * devices, estimating the position along it and clearing it. Most tests begin with withDraft,
 * which leaves a booted phone, a draft and an empty call list, then run one of the coordinator's
 * tasks and compare the exact commands the fake simulator received. The active route is the
 * coordinator's own record of which devices travel what since when, and later clears and place
 * changes work from it. Time passes through the fake scheduler, so arrival and position follow
 * from distance and speed.
 */
#include "CoordinatorFixture.h"

#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace sandlark::testing {
namespace {

using Op = FakeSimulator::Operation;
using namespace std::chrono_literals;

// The legs are about 614 m and 695 m long, together the 1.3 km seen in the status lines. At 6 m/s
// that takes about 218 s, at 14 m/s about 94 s.
const Route twoLegs{{{41.3851, 2.1734}, {41.3900, 2.1700}, {41.3950, 2.1650}}};

class CoordinatorRouteTest : public CoordinatorFixture {
public:
    // A draft ready to go to the phone, booted (a device that is not is booted first: see the location tests).
    WorkspaceCoordinator& withDraft(const Route& route = twoLegs)
    {
        WorkspaceCoordinator& made = prepare();
        simulator.setDevices({simulatorDevice(phone.udid, phone.name, QStringLiteral("Booted")), tablet});
        run(made.refreshDevices());
        made.setRouteDraft(route);
        simulator.clearCalls();
        return made;
    }

    // The QFile closes when the function returns, which flushes the bytes, so the caller can hand
    // the path to a reader at once.
    QString writeFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = directory.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    // Removed with its files when the fixture is destroyed, so each test starts with an empty
    // directory.
    QTemporaryDir directory;
};

// Point i lies at latitude 40 + i * 0.0001, and odd points are shifted 0.0001 east: point 3
// becomes 40.000300, 3.000130. The first point is thus exactly 40, 3, and the last can be computed
// from the number of points.
QByteArray gpxTrack(int points)
{
    QByteArray text = "<?xml version=\"1.0\"?>\n<gpx version=\"1.1\" creator=\"test\"><trk><trkseg>\n";
    for (int i = 0; i < points; ++i) {
        // A wiggly line northwards, so that simplifying has to keep many of its points.
        const double latitude = 40 + i * 0.0001;
        const double longitude = 3 + ((i % 2) ? 0.0001 : 0) + i * 0.00001;
        text += QStringLiteral("<trkpt lat=\"%1\" lon=\"%2\"/>\n").arg(latitude, 0, 'f', 6).arg(longitude, 0, 'f', 6).toUtf8();
    }
    return text + "</trkseg></trk></gpx>\n";
}

TEST_F(CoordinatorRouteTest, StartingSendsTheDraftAtTheSpeedAndTheStatusLineSaysSo)
{
    WorkspaceCoordinator& made = withDraft();
    made.setRouteSpeed(6);
    // The delay separates asking from accepting: startedAt has to be 2 s after the time noted
    // below, or the estimate would run ahead of the device.
    simulator.setDelay(Op::startRoute, 2s);
    scheduler.advance(1min);
    const Scheduler::TimePoint before = scheduler.now();
    QList<bool> working;
    QObject::connect(&made, &WorkspaceCoordinator::isLocationWorkingChanged, &made,
                     [&] { working.append(made.isLocationWorking()); });

    run(made.startRouteOnSimulator());

    // The speed is sent with one decimal and coordinates without trailing zeros, so 41.3900
    // arrives as 41.39.
    EXPECT_EQ(simulator.calls(), (QStringList{"startRoute UDID-PHONE 6.0 41.3851,2.1734 41.39,2.17 41.395,2.165"}));
    ASSERT_TRUE(made.activeRoute());
    EXPECT_EQ(made.activeRoute()->devices, (QList<RouteRun::Device>{{"UDID-PHONE", "iPhone 16 Pro"}}));
    EXPECT_EQ(made.activeRoute()->route, twoLegs);
    EXPECT_EQ(made.activeRoute()->metresPerSecond, 6);
    EXPECT_EQ(made.activeRoute()->startedAt, before + 2s) << "timed from the moment the device took it";
    EXPECT_EQ(made.statusMessage(), "Route running on iPhone 16 Pro: 1.3 km at 6 m/s");
    EXPECT_EQ(made.recoveryMessage(), std::nullopt);
    EXPECT_EQ(working, (QList<bool>{true, false}));

    // The estimated position moves along with the scheduler's clock, and stays at the end once there.
    EXPECT_EQ(made.routePosition(), twoLegs.waypoints.first());
    int moves = 0;
    QObject::connect(&made, &WorkspaceCoordinator::routePositionChanged, &made, [&] { ++moves; });
    scheduler.advance(100s);
    ASSERT_TRUE(made.routePosition());
    // 100 s at 6 m/s make 600 m, still on the first leg of about 614 m. The straight distance from
    // the first waypoint therefore equals the distance travelled; past the corner it would be
    // shorter.
    EXPECT_NEAR(RouteGeometry::distance(twoLegs.waypoints.first(), *made.routePosition()), 600, 1);
    EXPECT_EQ(moves, 100s / WorkspaceCoordinator::routePositionInterval);
    // An hour at 6 m/s would cover 21.6 km, far more than the route, so the estimate has to stop
    // at the last waypoint.
    scheduler.advance(1h);
    EXPECT_EQ(made.routePosition(), twoLegs.waypoints.last());
    EXPECT_EQ(made.statusMessage(),
              "The route on iPhone 16 Pro reached its last waypoint; the device stays there until cleared");
    EXPECT_TRUE(made.activeRoute()) << "the device keeps the route until it is cleared";
    moves = 0;
    scheduler.advance(1h);
    EXPECT_EQ(moves, 0) << "no more estimates once the device arrived";

    run(made.clearRouteOnSimulator());
    EXPECT_EQ(made.routePosition(), std::nullopt);
}

TEST_F(CoordinatorRouteTest, TheArrivalIsToldOnlyWhileTheStatusLineStillTellsOfTheRoute)
{
    WorkspaceCoordinator& made = withDraft();
    made.setRouteSpeed(14);
    run(made.startRouteOnSimulator());
    // Selecting a place puts its name on the status line. The arrival after about 94 s still moves
    // the position to the end but must not overwrite that newer message.
    made.selectLocation({1, 2}, QStringLiteral("Elsewhere"), false);

    scheduler.advance(1h);

    EXPECT_EQ(made.routePosition(), twoLegs.waypoints.last());
    EXPECT_EQ(made.statusMessage(), "Elsewhere");
}

TEST_F(CoordinatorRouteTest, RefusesARouteTheDeviceCannotTravel)
{
    const struct {
        const char* name;
        Route route;
        double speed;
        const char* status;
    } cases[] = {
        {"no waypoint", Route{}, 1.4, "A route needs at least two waypoints; this one has 0."},
        {"one waypoint", Route{{{1, 2}}}, 1.4, "A route needs at least two waypoints; this one has 1."},
    };
    for (const auto& c : cases) {
        WorkspaceCoordinator& made = withDraft(c.route);
        // The speed is a valid one, so the number of waypoints is the sole reason for the refusal.
        // It comes before any command, as the empty call list shows.
        made.setRouteSpeed(c.speed);
        run(made.startRouteOnSimulator());
        EXPECT_EQ(made.statusMessage(), c.status) << c.name;
        EXPECT_TRUE(made.recoveryMessage()) << c.name;
        EXPECT_TRUE(simulator.calls().isEmpty()) << c.name;
        EXPECT_FALSE(made.activeRoute()) << c.name;
        EXPECT_FALSE(made.canStartRoute()) << c.name;
    }
}

TEST_F(CoordinatorRouteTest, AFailedStartGoesToTheStatusLineAndLeavesNoRouteRunning)
{
    WorkspaceCoordinator& made = withDraft();
    // The first text of the error becomes the status message, the second the recovery message.
    simulator.fail(Op::startRoute, TestError("simctl failed", "Boot the device first."));

    run(made.startRouteOnSimulator());

    EXPECT_EQ(made.statusMessage(), "simctl failed");
    EXPECT_EQ(made.recoveryMessage(), "Boot the device first.");
    EXPECT_FALSE(made.activeRoute());
    EXPECT_FALSE(made.isLocationWorking());
}

TEST_F(CoordinatorRouteTest, ClearingEndsTheRouteOnTheDeviceItRunsOn)
{
    WorkspaceCoordinator& made = withDraft();
    run(made.startRouteOnSimulator());
    // With the tablet selected, clearing by selection would reach the wrong device. The command
    // has to go to the phone, which the active route names.
    made.setSelectedDeviceID(tablet.udid);
    simulator.clearCalls();

    run(made.clearRouteOnSimulator());

    EXPECT_EQ(simulator.calls(), (QStringList{"clearLocation UDID-PHONE"}));
    EXPECT_FALSE(made.activeRoute());
    EXPECT_EQ(made.statusMessage(), "Cleared route on iPhone 16 Pro");

    // A failed clear keeps the route.
    run(made.startRouteOnSimulator());
    // Forgetting the route after a failed clear would leave the device travelling with nothing to
    // clear it by, so the record stays.
    simulator.fail(Op::clearLocation, TestError("clear failed"));
    run(made.clearRouteOnSimulator());
    EXPECT_EQ(made.statusMessage(), "clear failed");
    EXPECT_TRUE(made.activeRoute());
}

TEST_F(CoordinatorRouteTest, AWorkspaceStopLeavesTheRouteRunningAndAStartDoesNotEndIt)
{
    WorkspaceCoordinator& made = startRunning();
    // Gives the workspace a place that a start could restore. Without one, the missing setLocation
    // further down would prove nothing.
    made.selectLocation({48.8584, 2.2945}, QStringLiteral("Eiffel Tower"), false);
    made.setRouteDraft(twoLegs);
    run(made.startRouteOnSimulator());
    simulator.clearCalls();

    made.stopWorkspace();

    EXPECT_EQ(made.phase(), WorkspacePhase::idle);
    EXPECT_TRUE(made.activeRoute());
    EXPECT_EQ(made.statusMessage(),
              "Stopped; external apps were left running and the route goes on on iPhone 16 Pro");
    EXPECT_TRUE(simulator.calls().filter("clearLocation").isEmpty());

    run(made.startWorkspace());
    EXPECT_EQ(made.phase(), WorkspacePhase::running);
    EXPECT_TRUE(simulator.calls().filter("setLocation").isEmpty()) << "restoring the place would end the route";
    EXPECT_TRUE(made.activeRoute());

    // Setting a place on that device does end it.
    run(made.setLocationOnSimulator());
    EXPECT_FALSE(made.activeRoute());
}

TEST_F(CoordinatorRouteTest, ImportsRouteFilesAndNamesWhatIsWrongWithABadOne)
{
    const struct {
        const char* name;
        const char* fileName;
        QByteArray bytes;
        qsizetype waypoints; // 0: refused
        const char* status;
    } cases[] = {
        {"GPX track", "walk.gpx",
         "<gpx version=\"1.1\"><trk><trkseg><trkpt lat=\"41.38\" lon=\"2.17\"/><trkpt lat=\"41.39\" lon=\"2.18\"/>"
         "</trkseg></trk></gpx>",
         2, "Imported a route of 1.4 km from walk.gpx"},
        {"GeoJSON line", "ride.geojson",
         R"({"type":"LineString","coordinates":[[2.17,41.38],[2.18,41.39],[2.19,41.40]]})", 3,
         "Imported a route of 2.8 km from ride.geojson"},
        {"malformed GPX", "broken.gpx", "<gpx version=\"1.1\">\n<trk><trkseg><trkpt lat=\"41\" lon=\"2\">\n</gpx>", 0,
         "broken.gpx: The route file is malformed at line 3"},
        {"latitude out of range", "far.geojson", R"({"type":"LineString","coordinates":[[2,41],[2,91]]})", 0,
         "far.geojson: The route file has a coordinate out of range at coordinates[1]"},
        {"a single point", "one.gpx", "<gpx version=\"1.1\"><wpt lat=\"1\" lon=\"2\"/></gpx>", 0,
         "one.gpx: A route needs at least two waypoints; the file holds 1."},
        {"no file", "missing.gpx", {}, 0, "missing.gpx: The route file could not be opened"},
    };
    for (const auto& c : cases) {
        WorkspaceCoordinator& made = withDraft();
        // The "no file" case has null bytes: its path is built but nothing is written there, so
        // opening it fails.
        const QString path = c.bytes.isNull() ? directory.filePath(c.fileName) : writeFile(c.fileName, c.bytes);

        run(made.importRoute(path));

        // Compares just the start, so a status may go on with further detail after the expected
        // text.
        EXPECT_TRUE(made.statusMessage().startsWith(c.status)) << c.name << ": " << made.statusMessage().toStdString();
        EXPECT_EQ(made.routeDraft().waypoints.size(), c.waypoints ? c.waypoints : twoLegs.waypoints.size()) << c.name;
        EXPECT_FALSE(made.isLocationWorking()) << c.name;
        // Importing only replaces the draft; nothing goes to a device until the route is started.
        EXPECT_TRUE(simulator.calls().isEmpty()) << c.name;
    }
}

TEST_F(CoordinatorRouteTest, ALongTrackIsSimplifiedToWhatTheCommandLineCarriesAndTheNoteSaysSo)
{
    WorkspaceCoordinator& made = withDraft();
    const QString path = writeFile("long.gpx", gpxTrack(8000));

    run(made.importRoute(path));

    const QList<Coordinate>& waypoints = made.routeDraft().waypoints;
    ASSERT_GE(waypoints.size(), 2);
    // Each waypoint becomes an argument of the start command, so 8000 points have to be thinned to
    // the limit. The two ends must survive: the last point is at latitude 40 + 7999 * 0.0001 =
    // 40.7999.
    EXPECT_LE(waypoints.size(), RouteLimits::maxCommandLineWaypoints);
    EXPECT_EQ(waypoints.first(), (Coordinate{40, 3}));
    EXPECT_NEAR(waypoints.last().latitude, 40 + 7999 * 0.0001, 1e-9);
    EXPECT_TRUE(made.routeNote().startsWith("8000 points in long.gpx, simplified to ")) << made.routeNote().toStdString();

    run(made.startRouteOnSimulator());
    ASSERT_EQ(simulator.calls().size(), 1);
    // The recorded call holds the operation, the device and the speed, three words, and then one
    // word for each waypoint. No waypoint is lost between draft and command.
    EXPECT_EQ(simulator.calls().first().split(' ').size(), 3 + waypoints.size());
}

TEST_F(CoordinatorRouteTest, StartingFromAFileTakesItsSpeedAndNothingStartsForARefusedFile)
{
    WorkspaceCoordinator& made = withDraft();
    const QString good = writeFile("good.geojson", R"({"type":"LineString","coordinates":[[2.17,41.38],[2.18,41.39]]})");
    // Valid GeoJSON, but a point is no line to travel, so the start ends with the import and no
    // command is sent.
    const QString bad = writeFile("bad.geojson", R"({"type":"Point","coordinates":[2.17,41.38]})");

    run(made.startRouteFromFile(bad, 3));
    EXPECT_TRUE(simulator.calls().isEmpty());
    EXPECT_FALSE(made.activeRoute());

    // The file is good but 400 m/s is above the limit of 300, so the speed alone stops the start.
    run(made.startRouteFromFile(good, 400));
    EXPECT_EQ(made.statusMessage(), "A route's speed must lie between 0.1 and 300 m/s.");
    EXPECT_TRUE(simulator.calls().isEmpty());

    // A start that succeeds also makes the given speed the current one, as if it had been set
    // before.
    run(made.startRouteFromFile(good, 14));
    EXPECT_EQ(simulator.calls(), (QStringList{"startRoute UDID-PHONE 14.0 41.38,2.17 41.39,2.18"}));
    EXPECT_EQ(made.routeSpeed(), 14);
    EXPECT_EQ(made.statusMessage(), "Route running on iPhone 16 Pro: 1.4 km at 14 m/s");
}

TEST_F(CoordinatorRouteTest, EditingTheDraftIgnoresWaypointsOffTheGlobeAndIndexesOutOfRange)
{
    // Uses prepare and not withDraft, so the draft is empty and the changes can be counted from
    // zero.
    WorkspaceCoordinator& made = prepare();
    int changes = 0;
    QObject::connect(&made, &WorkspaceCoordinator::routeDraftChanged, &made, [&] { ++changes; });

    made.addRouteWaypoint({1, 1});
    made.addRouteWaypoint({2, 2});
    made.addRouteWaypoint({3, 3});
    // Latitude 95 is off the globe, so the draft keeps three waypoints and index 3 is out of range
    // in the second move below. Longitude 181 is refused in the same way.
    made.addRouteWaypoint({95, 3});
    made.moveRouteWaypoint(1, {2.5, 2.5});
    made.moveRouteWaypoint(3, {4, 4});
    made.moveRouteWaypoint(0, {0, 181});
    made.removeRouteWaypoint(0);
    made.removeRouteWaypoint(-1);
    // After the first removal two waypoints are left, so index 2, valid a moment ago, is now out
    // of range.
    made.removeRouteWaypoint(2);
    made.setRouteSpeed(0);
    made.setRouteSpeed(std::numeric_limits<double>::infinity());

    EXPECT_EQ(made.routeDraft(), (Route{{{2.5, 2.5}, {3, 3}}}));
    // Three additions, one move and one removal. The refused edits change nothing and so must not
    // emit the signal.
    EXPECT_EQ(changes, 5);
    // Neither 0 nor infinity is taken as a speed, so the value from before stays.
    EXPECT_EQ(made.routeSpeed(), 1.4);
    EXPECT_TRUE(made.canStartRoute());
}

TEST_F(CoordinatorRouteTest, SavedRoutesAreNamedStoredAndPickedAgain)
{
    WorkspaceCoordinator& made = withDraft();
    made.saveRoute(QStringLiteral("  Old town  "));
    // 0.01 degrees along the equator is about 1.1 km. Saved without a name, this route is named
    // after its length.
    made.setRouteDraft(Route{{{0, 0}, {0, 0.01}}});
    made.saveRoute(QString());
    made.setRouteDraft(Route{{{5, 5}}});
    made.saveRoute(QStringLiteral("too short"));

    // The route with a single waypoint is not saved. The newest comes first, and the name given
    // with spaces around it is trimmed.
    ASSERT_EQ(made.savedRoutes().size(), 2);
    EXPECT_EQ(made.savedRoutes()[0].name, "Route of 1.1 km");
    EXPECT_EQ(made.savedRoutes()[1].name, "Old town");
    EXPECT_EQ(made.savedRoutes()[1].route, twoLegs);
    EXPECT_EQ(routes.load(), made.savedRoutes()) << "stored as they are shown";

    made.selectSavedRoute(made.savedRoutes()[1].id);
    EXPECT_EQ(made.routeDraft(), twoLegs);
    EXPECT_EQ(made.statusMessage(), "Old town");

    made.deleteSavedRoute(made.savedRoutes()[0].id);
    ASSERT_EQ(made.savedRoutes().size(), 1);
    EXPECT_EQ(made.statusMessage(), "Deleted route");

    // A new coordinator finds them again.
    coordinator.reset();
    WorkspaceCoordinator& again = makeCoordinator();
    ASSERT_EQ(again.savedRoutes().size(), 1);
    EXPECT_EQ(again.savedRoutes()[0].name, "Old town");
}

TEST_F(CoordinatorRouteTest, AnUnreadableStoredListIsKeptAsideAndNotLost)
{
    // Written before withDraft, so the stored list is already unreadable when the coordinator
    // comes to load it.
    defaults.setData(QStringLiteral("savedRoutes"), QByteArray("not json"));
    WorkspaceCoordinator& made = withDraft();
    EXPECT_TRUE(made.savedRoutes().isEmpty());

    // Saving writes the list again under the same key, the moment at which the unreadable bytes
    // would be lost without a copy.
    made.saveRoute(QStringLiteral("New"));

    ASSERT_EQ(made.savedRoutes().size(), 1);
    bool keptAside = false;
    // Looks for the old bytes under a key other than savedRoutes, without relying on what that key
    // is called.
    for (const QString& key : defaults.keys())
        keptAside = keptAside || (key != QLatin1String("savedRoutes") && defaults.data(key) == "not json");
    EXPECT_TRUE(keptAside);
}


// A named pipe holds the reader at the file until the test writes into it.
TEST_F(CoordinatorRouteTest, AStopEndsTheReadingOfARouteFileWithoutTakingItsRoute)
{
    WorkspaceCoordinator& made = withDraft();
    const QString path = directory.filePath("pipe.gpx");
    ASSERT_EQ(mkfifo(QFile::encodeName(path).constData(), 0600), 0);

    // Returns while the import is still going on, unlike run, so the test can stop the workspace
    // in the middle of it.
    made.requestImportRoute(path);
    EXPECT_TRUE(made.isLocationWorking());

    made.stopWorkspace();
    QFile writer(path);
    // Opening a pipe for writing waits until a reader has it open, so the import has to be reading
    // on its own while the test stands here.
    ASSERT_TRUE(writer.open(QIODevice::WriteOnly));
    // A complete, valid track: had the import not been given up, its ten points would have
    // replaced the draft.
    writer.write(gpxTrack(10));
    // Closing the writer gives the reader its end of file. runUntilIdle then lets what is left of
    // the import finish before the draft is checked.
    writer.close();
    scheduler.runUntilIdle();

    EXPECT_EQ(made.routeDraft(), twoLegs);
    EXPECT_TRUE(made.statusMessage().startsWith("Stopped")) << made.statusMessage().toStdString();
    EXPECT_FALSE(made.isLocationWorking());
}

} // namespace
TEST_F(CoordinatorRouteTest, OnAllDevicesEachTravelsItAndTheRecordSaysWhich)
{
    WorkspaceCoordinator& made = withDraft();
    // The commands and the names in the status line follow the order of this list, phone before
    // tablet.
    made.setWorkspaceDeviceIDs({phone.udid, tablet.udid});
    made.setLocationTarget(WorkspaceLocation::Target::allDevices);
    made.setRouteSpeed(6);

    run(made.startRouteOnSimulator());

    EXPECT_EQ(simulator.calls(), (QStringList{"startRoute UDID-PHONE 6.0 41.3851,2.1734 41.39,2.17 41.395,2.165",
                                              "startRoute UDID-TABLET 6.0 41.3851,2.1734 41.39,2.17 41.395,2.165"}));
    ASSERT_TRUE(made.activeRoute());
    EXPECT_EQ(made.activeRoute()->devices,
              (QList<RouteRun::Device>{{"UDID-PHONE", "iPhone 16 Pro"}, {"UDID-TABLET", "iPad Air"}}));
    EXPECT_EQ(made.statusMessage(), "Route running on iPhone 16 Pro and iPad Air: 1.3 km at 6 m/s");
    EXPECT_TRUE(made.location().routeRunsOn(tablet.udid));

    // A place set on the phone alone ends the route there; the tablet goes on.
    made.setLocationTarget(WorkspaceLocation::Target::deviceInUse);
    made.selectLocation({1, 1}, QStringLiteral("Pin"), false);
    run(made.setLocationOnSimulator());
    ASSERT_TRUE(made.activeRoute());
    EXPECT_EQ(made.activeRoute()->devices, (QList<RouteRun::Device>{{"UDID-TABLET", "iPad Air"}}));

    // Clear Route on this device, which no longer travels it: the route ends where it runs.
    simulator.clearCalls();
    run(made.clearRouteOnSimulator());
    EXPECT_EQ(simulator.calls(), (QStringList{"clearLocation UDID-TABLET"}));
    EXPECT_FALSE(made.activeRoute());
    EXPECT_EQ(made.statusMessage(), "Cleared route on iPad Air");
}

TEST_F(CoordinatorRouteTest, OnAllDevicesAFailureLeavesTheRouteOnTheOthers)
{
    WorkspaceCoordinator& made = withDraft();
    made.setWorkspaceDeviceIDs({phone.udid, tablet.udid});
    made.setLocationTarget(WorkspaceLocation::Target::allDevices);
    made.setRouteSpeed(6);
    // Fails for the phone only, the first to be asked, which shows that its failure does not keep
    // the tablet from starting.
    simulator.failOn(Op::startRoute, phone.udid, TestError("simctl failed", "Boot the device first."));

    run(made.startRouteOnSimulator());

    ASSERT_TRUE(made.activeRoute());
    EXPECT_EQ(made.activeRoute()->devices, (QList<RouteRun::Device>{{"UDID-TABLET", "iPad Air"}}));
    // The part before the semicolon tells what runs, the part after it names the device that
    // failed and its error. The recovery message comes from the same error.
    EXPECT_EQ(made.statusMessage(), "Route running on iPad Air: 1.3 km at 6 m/s; iPhone 16 Pro: simctl failed");
    EXPECT_EQ(made.recoveryMessage(), "Boot the device first.");

    // Clear Route on all devices: each of them, none booted for it.
    simulator.clearCalls();
    run(made.clearRouteOnSimulator());
    // The target is still allDevices, so the phone is cleared as well, although the record lists
    // only the tablet. With deviceInUse the command goes only where the route runs.
    EXPECT_EQ(simulator.calls(), (QStringList{"clearLocation UDID-PHONE", "clearLocation UDID-TABLET"}));
    EXPECT_FALSE(made.activeRoute());
    EXPECT_EQ(made.statusMessage(), "Cleared route on iPhone 16 Pro and iPad Air");
}

} // namespace sandlark::testing
