/*
 * Checks how the coordinator selects a place, keeps it in the profile, favorites and recents, and
 * sets or clears it on one or several simulators. Selecting changes the coordinator and the stored
 * profile; sending the place to a device is a separate task, which boots the device first if
 * needed. The tests make the fakes fail or delay single operations, then compare the recorded
 * simulator calls, the status and recovery lines and the stores. Stores and call log outlive a
 * coordinator replaced by makeCoordinator(), so tests that build several reset what they count.
 */
#include "CoordinatorFixture.h"

#include "core/SimulatorControlError.h"

namespace sandlark::testing {
namespace {

using Phase = WorkspacePhase;
using Op = FakeSimulator::Operation;
using namespace std::chrono_literals;

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class CoordinatorLocationTest : public CoordinatorFixture {};

TEST_F(CoordinatorLocationTest, SelectingAPlaceShowsItAndStoresItInTheProfile)
{
    WorkspaceCoordinator& made = prepare();
    // Kept for comparison: a selection has to bring a new identifier, even though the coordinate
    // and name are checked separately.
    const QUuid before = made.mapSelectionID();

    made.selectLocation({35.6762, 139.6503}, QStringLiteral("Tokyo"), true);

    EXPECT_EQ(made.selectedCoordinate(), (Coordinate{35.6762, 139.6503}));
    EXPECT_EQ(made.selectedLocationName(), "Tokyo");
    EXPECT_TRUE(made.recenterMapOnSelection());
    EXPECT_NE(made.mapSelectionID(), before);
    EXPECT_EQ(made.statusMessage(), "Tokyo");
    EXPECT_EQ(made.recoveryMessage(), std::nullopt);
    EXPECT_EQ(made.selectedCoordinateSummary(), "35.6762,139.6503");
    // Read from the store with no save in between, so selecting must itself have written the
    // profile.
    const WorkspaceProfile stored = profiles.load();
    EXPECT_EQ(stored.coordinate, (Coordinate{35.6762, 139.6503}));
    EXPECT_EQ(stored.locationName, "Tokyo");

    // The last argument belongs to this selection alone: false here replaces the true of the one
    // before.
    made.selectLocation({1, 2}, QStringLiteral("Dropped Pin"), false);
    EXPECT_FALSE(made.recenterMapOnSelection());
}

TEST_F(CoordinatorLocationTest, ResolvingASuggestionSelectsThePlace)
{
    struct Case {
        QString placeName;
        QString expectedName;
    };
    // The second place comes back without a name, so the title of the chosen suggestion,
    // "Brandenburger Tor", stands in for it.
    for (const Case& c : QList<Case>{{"Brandenburg Gate", "Brandenburg Gate"}, {"", "Brandenburger Tor"}}) {
        WorkspaceCoordinator& made = makeCoordinator();
        places.setResolvedPlace({c.placeName, {52.5163, 13.3777}});
        const PlaceCompletion completion{QStringLiteral("Brandenburger Tor"), QStringLiteral("Berlin"), 7};
        QList<bool> working;
        // Gathers each change of the flag. The list below must be exactly true, false: switched on
        // once and off once, with no flicker between.
        QObject::connect(&made, &WorkspaceCoordinator::isLocationWorkingChanged, &made,
                         [&] { working.append(made.isLocationWorking()); });

        run(made.resolveLocation(completion));

        EXPECT_EQ(places.resolved().last(), completion);
        EXPECT_EQ(made.selectedCoordinate(), (Coordinate{52.5163, 13.3777}));
        EXPECT_EQ(made.selectedLocationName(), c.expectedName);
        EXPECT_EQ(made.statusMessage(), c.expectedName);
        EXPECT_TRUE(made.recenterMapOnSelection());
        EXPECT_EQ(working, (QList<bool>{true, false}));
    }
}

TEST_F(CoordinatorLocationTest, AFailedSearchOnlySetsTheStatusLine)
{
    WorkspaceCoordinator& made = prepare();
    made.selectLocation({1, 2}, QStringLiteral("Old"), false);
    // A failed set first puts "advice" in the recovery line, so there is something the failed
    // search could wrongly clear.
    simulator.fail(Op::setLocation, TestError("failed", "advice"));
    run(made.setLocationOnSimulator());
    ASSERT_EQ(made.recoveryMessage(), "advice");
    places.failResolving(TestError("No matching location"));

    run(made.resolveLocation({QStringLiteral("Nowhere"), {}, {}}));

    EXPECT_EQ(made.statusMessage(), "No matching location");
    EXPECT_EQ(made.recoveryMessage(), "advice") << "the recovery line is not touched";
    EXPECT_EQ(made.selectedCoordinate(), (Coordinate{1, 2}));
    EXPECT_EQ(made.selectedLocationName(), "Old");
    EXPECT_FALSE(made.isLocationWorking());
}

TEST_F(CoordinatorLocationTest, SavingAFavoriteNamesItOrFallsBackToTheCoordinates)
{
    struct Case {
        QString name;
        QString expected;
    };
    // Names are trimmed: "  Office \n" becomes "Office", while " \t " has nothing left and the
    // coordinates "12.5,-7.25" serve as the name.
    for (const Case& c : QList<Case>{{"  Office \n", "Office"}, {" \t ", "12.5,-7.25"}}) {
        // Favorites are kept in the defaults and would survive into the second round, where the
        // list would then hold two. They are removed before the new coordinator is made.
        defaults.remove(QStringLiteral("favoriteLocations"));
        WorkspaceCoordinator& made = makeCoordinator();
        made.selectLocation({12.5, -7.25}, c.name, false);

        made.saveFavorite();

        ASSERT_EQ(made.favorites().size(), 1);
        EXPECT_EQ(made.favorites().first().name, c.expected);
        EXPECT_EQ(made.favorites().first().coordinate, (Coordinate{12.5, -7.25}));
        EXPECT_EQ(locations.loadFavorites(), made.favorites());
        EXPECT_EQ(made.statusMessage(), "Saved favorite");
    }
}

TEST_F(CoordinatorLocationTest, TheSamePlaceIsSavedOnceWithinTheRecentsTolerance)
{
    WorkspaceCoordinator& made = makeCoordinator();
    made.selectLocation({3, 4}, QStringLiteral("Cafe"), true);
    made.saveFavorite();
    // Nothing picked the favorite: it is found by comparing the selected coordinate with the saved
    // ones.
    ASSERT_TRUE(made.selectedFavorite().has_value());
    EXPECT_EQ(made.selectedFavorite()->id, made.favorites().first().id);

    // Each axis is off by 0.0000005, which still counts as the same place, and the different name
    // plays no part. Further down, 0.00001 on a single axis is enough for a second favorite.
    made.selectLocation({3.0000005, 3.9999995}, QStringLiteral("Cafe again"), true);
    EXPECT_TRUE(made.selectedFavorite().has_value()) << "within the tolerance";
    made.saveFavorite();
    EXPECT_EQ(made.favorites().size(), 1);
    EXPECT_EQ(locations.loadFavorites().size(), 1);
    EXPECT_EQ(made.statusMessage(), "Already a favorite");

    made.selectLocation({3.00001, 4}, QStringLiteral("Next door"), true);
    EXPECT_FALSE(made.selectedFavorite().has_value());
    made.saveFavorite();
    EXPECT_EQ(made.favorites().size(), 2);
}

TEST_F(CoordinatorLocationTest, AFavoriteSavedElsewhereIsNotAddedAgain)
{
    WorkspaceCoordinator& made = makeCoordinator();
    // Goes straight to the store after the coordinator was made, as another window would, so the
    // coordinator is not told of it.
    locations.addFavorite(QStringLiteral("From another window"), {3, 4});
    made.selectLocation({3, 4}, QStringLiteral("Cafe"), true);

    // Saving has to look at the store and not only at the coordinator's own list. The entry found
    // there wins and keeps its name; "Cafe" is dropped.
    made.saveFavorite();

    ASSERT_EQ(made.favorites().size(), 1);
    EXPECT_EQ(made.favorites().first().name, "From another window");
    EXPECT_EQ(locations.loadFavorites().size(), 1);
}

TEST_F(CoordinatorLocationTest, SavingWithoutACoordinateDoesNothing)
{
    WorkspaceCoordinator& made = makeCoordinator();
    made.saveFavorite();
    EXPECT_TRUE(made.favorites().isEmpty());
    // "Ready" is the line a new coordinator starts with, so the refused save wrote no status at
    // all.
    EXPECT_EQ(made.statusMessage(), "Ready");
}

TEST_F(CoordinatorLocationTest, DeletingAFavoriteKeepsTheSelection)
{
    WorkspaceCoordinator& made = makeCoordinator();
    made.selectLocation({3, 4}, QStringLiteral("Cafe"), true);
    made.saveFavorite();
    // Taken after the save, so that only the deletion could change it. An unchanged identifier
    // means the selection was not made anew.
    const QUuid selection = made.mapSelectionID();

    made.deleteFavorite(made.favorites().first().id);

    EXPECT_TRUE(made.favorites().isEmpty());
    EXPECT_TRUE(locations.loadFavorites().isEmpty());
    EXPECT_EQ(made.statusMessage(), "Deleted favorite");
    EXPECT_EQ(made.mapSelectionID(), selection);
    EXPECT_EQ(made.selectedCoordinate(), (Coordinate{3, 4}));
}

TEST_F(CoordinatorLocationTest, SettingTheLocationAppliesItAndAddsARecent)
{
    WorkspaceCoordinator& made = prepare();
    // The tablet is booted already, so the place goes to it without a boot.
    made.setSelectedDeviceID(tablet.udid);
    made.selectLocation({40.7128, -74.006}, QStringLiteral("New York"), true);

    run(made.setLocationOnSimulator());

    EXPECT_EQ(simulator.calls().last(), "setLocation UDID-TABLET 40.7128,-74.006");
    EXPECT_EQ(made.statusMessage(), "Set location on iPad Air");
    EXPECT_EQ(made.recoveryMessage(), std::nullopt);
    // The recent is added by setting the place on a device; selecting it above stored it in the
    // profile only.
    ASSERT_EQ(made.recents().size(), 1);
    EXPECT_EQ(made.recents().first().name, "New York");
    EXPECT_FALSE(made.isLocationWorking());
    EXPECT_EQ(made.phase(), Phase::idle);
}

TEST_F(CoordinatorLocationTest, AFailedSetKeepsEverythingButTheLines)
{
    // Starts from a running workspace to show that a failed location call does not end it: the
    // phase stays running while the two lines tell of the failure.
    WorkspaceCoordinator& made = startRunning();
    made.selectLocation({1, 1}, QStringLiteral("Pin"), false);
    simulator.fail(Op::setLocation, TestError("location set failed", "retry"));

    run(made.setLocationOnSimulator());

    EXPECT_EQ(made.statusMessage(), "location set failed");
    EXPECT_EQ(made.recoveryMessage(), "retry");
    // A place joins the recents only once a device has taken it.
    EXPECT_TRUE(made.recents().isEmpty());
    EXPECT_EQ(made.phase(), Phase::running);
    EXPECT_FALSE(made.isLocationWorking());
}

TEST_F(CoordinatorLocationTest, SettingWithoutDeviceOrCoordinateDoesNothing)
{
    // Here the phone is selected but no place is.
    WorkspaceCoordinator& withoutCoordinate = prepare();
    simulator.clearCalls();
    run(withoutCoordinate.setLocationOnSimulator());
    EXPECT_TRUE(simulator.calls().isEmpty());
    EXPECT_FALSE(withoutCoordinate.isLocationWorking());
    // The reverse case: a place, but no device, since nothing has refreshed the list. This call
    // replaces the coordinator, so the reference withoutCoordinate must not be used from here on.
    WorkspaceCoordinator& withoutDevice = makeCoordinator();
    withoutDevice.selectLocation({1, 1}, QStringLiteral("Pin"), false);
    // Selecting the pin wrote a status line of its own, which would spoil the check for an empty
    // list.
    clearRecords();
    run(withoutDevice.setLocationOnSimulator());
    run(withoutDevice.clearLocationOnSimulator());
    EXPECT_TRUE(simulator.calls().isEmpty());
    EXPECT_TRUE(statuses.isEmpty());
    EXPECT_FALSE(withoutDevice.isLocationWorking());
}

TEST_F(CoordinatorLocationTest, ClearingEmptiesTheSelectionAndTheProfile)
{
    WorkspaceCoordinator& made = prepare();
    made.selectLocation({5, 6}, QStringLiteral("Beach"), true);
    const QUuid before = made.mapSelectionID();

    run(made.clearLocationOnSimulator());

    EXPECT_EQ(simulator.calls().last(), "clearLocation UDID-PHONE");
    EXPECT_EQ(made.statusMessage(), "Cleared location on iPhone 16 Pro");
    EXPECT_EQ(made.selectedCoordinate(), std::nullopt);
    EXPECT_EQ(made.selectedCoordinateSummary(), "No location will be restored");
    EXPECT_NE(made.mapSelectionID(), before);
    EXPECT_EQ(profiles.load().coordinate, std::nullopt);
    // Only the coordinate is emptied; the name stays in the profile and in the selection. A stored
    // name is therefore no sign that a location will be restored.
    EXPECT_EQ(profiles.load().locationName, "Beach");
    EXPECT_EQ(made.selectedLocationName(), "Beach");
}

TEST_F(CoordinatorLocationTest, AFailedClearKeepsTheSelection)
{
    WorkspaceCoordinator& made = prepare();
    made.selectLocation({5, 6}, QStringLiteral("Beach"), true);
    simulator.fail(Op::clearLocation, TestError("clear failed"));

    run(made.clearLocationOnSimulator());

    EXPECT_EQ(made.statusMessage(), "clear failed");
    EXPECT_EQ(made.recoveryMessage(), std::nullopt);
    // The selection and the profile are emptied only after the device reports success, so they
    // still match what was last wanted.
    EXPECT_EQ(made.selectedCoordinate(), (Coordinate{5, 6}));
    EXPECT_EQ(profiles.load().coordinate, (Coordinate{5, 6}));
}

TEST_F(CoordinatorLocationTest, TwoAppliesInFlightReportInTheOrderTheyFinish)
{
    WorkspaceCoordinator& made = prepare();
    made.selectLocation({5, 6}, QStringLiteral("Beach"), true);
    // Only the set is slow. It starts first and takes 2 s, the clear starts 1 s later and ends at
    // once, so they finish in reverse order.
    simulator.setDelay(Op::setLocation, 2s);
    // The request methods return while the work goes on; run() would finish the set before the
    // clear could begin.
    made.requestSetLocationOnSimulator();
    scheduler.advance(1s);
    made.requestClearLocationOnSimulator();
    // Runs what is ready now without moving the clock, so the set still has a second to go.
    scheduler.advance(0s);
    EXPECT_EQ(made.statusMessage(), "Cleared location on iPhone 16 Pro");
    EXPECT_FALSE(made.isLocationWorking()) << "the flag shows progress; it does not wait for the other apply";

    scheduler.advance(2s);
    EXPECT_EQ(made.statusMessage(), "Set location on iPhone 16 Pro");
    // The late set still records its place, although the clear has emptied the selection in the
    // meantime.
    EXPECT_EQ(made.recents().size(), 1);
}

} // namespace
} // namespace sandlark::testing

namespace sandlark::testing {
namespace {

using CoordinatorBootFirstTest = CoordinatorFixture;

TEST_F(CoordinatorBootFirstTest, ALocationActionOnADeviceThatIsNotBootedBootsItFirstAndSaysSo)
{
    struct Case {
        const char* name;
        // Returns the action's task, so that one case can be run twice: once with the phone shut
        // down and once with it booted.
        std::function<Task<void>(WorkspaceCoordinator&)> act;
        QString lastCall;
        QString bootingStatus;
        QString doneStatus;
    };
    const QList<Case> cases{
        {"set", [](WorkspaceCoordinator& made) { return made.setLocationOnSimulator(); },
         QStringLiteral("setLocation UDID-PHONE 40.7128,-74.006"),
         QStringLiteral("Booting iPhone 16 Pro to set its location"), QStringLiteral("Set location on iPhone 16 Pro")},
        {"clear", [](WorkspaceCoordinator& made) { return made.clearLocationOnSimulator(); },
         QStringLiteral("clearLocation UDID-PHONE"), QStringLiteral("Booting iPhone 16 Pro to clear its location"),
         QStringLiteral("Cleared location on iPhone 16 Pro")},
    };
    for (const Case& item : cases) {
        simulator.clearCalls();
        WorkspaceCoordinator& made = prepare();
        // Guards the premise. prepare() lists the phone as not booted again, undoing the booted
        // list which the previous round left in the fake.
        ASSERT_FALSE(made.selectedDevice()->isBooted());
        made.selectLocation({40.7128, -74.006}, QStringLiteral("New York"), true);
        clearRecords();
        simulator.clearCalls();
        // The list read after the boot shows the phone booted.
        simulator.setDevices({simulatorDevice(phone.udid, phone.name, QStringLiteral("Booted")), tablet});

        run(item.act(made));
        // Lets work that outlasts the action finish, so that the calls and the device list are
        // settled before they are read.
        scheduler.runUntilIdle();

        const QStringList calls = simulator.calls();
        // Stops the test before at() reaches past a short list. The location call is only searched
        // for, because the new reading of the devices may come before it.
        ASSERT_GE(calls.size(), 3) << item.name;
        EXPECT_EQ(calls.at(0), "boot UDID-PHONE") << item.name;
        EXPECT_EQ(calls.at(1), "waitUntilBooted UDID-PHONE") << item.name;
        EXPECT_TRUE(calls.contains(item.lastCall)) << item.name;
        EXPECT_TRUE(statuses.contains(item.bootingStatus)) << item.name;
        EXPECT_EQ(made.statusMessage(), item.doneStatus) << item.name;
        EXPECT_TRUE(made.selectedDevice()->isBooted()) << item.name;

        // Booted now: the next action goes straight to the device.
        simulator.clearCalls();
        run(item.act(made));
        // The whole list is compared: a second boot, wait or device listing would fail here.
        EXPECT_EQ(simulator.calls(), QStringList{item.lastCall}) << item.name;
    }
}

TEST_F(CoordinatorBootFirstTest, AFailedBootIsTheActionsFailureAndTheLocationIsNotSent)
{
    WorkspaceCoordinator& made = prepare();
    made.selectLocation({40.7128, -74.006}, QStringLiteral("New York"), true);
    simulator.clearCalls();
    const QStringList arguments{QStringLiteral("simctl"), QStringLiteral("boot"), phone.udid};
    // The error carries the command, its exit code and its output. The status line expected below
    // uses the output alone, led by the device's name.
    simulator.fail(Op::boot, SimulatorControlError::commandFailed(
                                 QStringLiteral("xcrun simctl boot UDID-PHONE"), 164,
                                 QStringLiteral("Unable to boot device because it cannot be located on disk."),
                                 arguments));
    run(made.setLocationOnSimulator());
    // Exactly one call: after the failed boot there is neither a wait for it nor an attempt to set
    // the location.
    EXPECT_EQ(simulator.calls(), QStringList{"boot UDID-PHONE"});
    EXPECT_EQ(made.statusMessage(),
              "Couldn't boot iPhone 16 Pro: Unable to boot device because it cannot be located on disk.");
    EXPECT_TRUE(made.recents().isEmpty());
}

} // namespace
// --- A workspace of several devices -------------------------------------------------------------------

class CoordinatorSeveralDevicesLocationTest : public CoordinatorFixture {
public:
    // The phone (not booted) and the tablet (booted) in the workspace, the phone in use, a place selected.
    WorkspaceCoordinator& withBoth()
    {
        WorkspaceCoordinator& made = prepare();
        made.setWorkspaceDeviceIDs({phone.udid, tablet.udid});
        made.selectLocation({48.8584, 2.2945}, QStringLiteral("Eiffel Tower"), true);
        // Both records are cleared last, because listing the devices and selecting the place leave
        // entries in them.
        simulator.clearCalls();
        clearRecords();
        return made;
    }
};

TEST_F(CoordinatorSeveralDevicesLocationTest, TheDeviceInUseAloneUnlessAllDevicesAreChosen)
{
    WorkspaceCoordinator& made = withBoth();
    EXPECT_EQ(made.locationTarget(), WorkspaceLocation::Target::deviceInUse);

    run(made.setLocationOnSimulator());
    // The full sequence for a device that is not booted: boot, wait, read the list again, then
    // set. The tablet does not appear, although it belongs to the workspace.
    EXPECT_EQ(simulator.calls(), (QStringList{"boot UDID-PHONE", "waitUntilBooted UDID-PHONE", "availableIOSDevices",
                                              "setLocation UDID-PHONE 48.8584,2.2945"}));
    EXPECT_EQ(made.statusMessage(), "Set location on iPhone 16 Pro");

    int changes = 0;
    QObject::connect(&made, &WorkspaceCoordinator::locationTargetChanged, &made, [&] { ++changes; });
    made.setLocationTarget(WorkspaceLocation::Target::allDevices);
    EXPECT_EQ(changes, 1);
    simulator.clearCalls();
    // Each device takes 2 s, so one after the other would need 4 s. The 2 s expected below are
    // possible only if both run together.
    simulator.setDelay(Op::setLocation, 2s);
    const Scheduler::TimePoint before = scheduler.now();

    run(made.setLocationOnSimulator());

    EXPECT_EQ(scheduler.now() - before, 2s) << "both devices take it at the same time";
    EXPECT_TRUE(simulator.calls().contains("setLocation UDID-PHONE 48.8584,2.2945"));
    EXPECT_TRUE(simulator.calls().contains("setLocation UDID-TABLET 48.8584,2.2945"));
    EXPECT_FALSE(simulator.calls().contains("boot UDID-TABLET")) << "the tablet was booted already";
    EXPECT_EQ(made.statusMessage(), "Set location on iPhone 16 Pro and iPad Air");
    EXPECT_EQ(made.recoveryMessage(), std::nullopt);
    // The place has been set three times by now, once on the phone and then on both devices, and
    // still makes a single recent.
    EXPECT_EQ(made.recents().size(), 1);
    EXPECT_FALSE(made.isLocationWorking());

    // A workspace of one device: all of them is that one, with its usual line.
    made.setWorkspaceDeviceIDs({});
    run(made.setLocationOnSimulator());
    EXPECT_EQ(made.statusMessage(), "Set location on iPhone 16 Pro");
}

TEST_F(CoordinatorSeveralDevicesLocationTest, AFailureOnOneDeviceIsToldByNameBesideTheOthersSuccess)
{
    WorkspaceCoordinator& made = withBoth();
    made.setLocationTarget(WorkspaceLocation::Target::allDevices);
    // Fails for the tablet's identifier alone, so the phone still takes the same place.
    simulator.failOn(Op::setLocation, tablet.udid, TestError("location set failed", "retry"));

    const QList<WorkspaceLocation::DeviceResult> results =
        runSync(scheduler, made.location().setLocationOnDevices(made.location().targetDevices()));

    // The success comes first, then each failure led by its device's name. The recovery line is
    // the failed device's.
    EXPECT_EQ(made.statusMessage(), "Set location on iPhone 16 Pro; iPad Air: location set failed");
    EXPECT_EQ(made.recoveryMessage(), "retry");
    EXPECT_TRUE(made.statusShowsProblem());
    EXPECT_EQ(made.recents().size(), 1) << "the phone took the place";
    // Asserted before the indexing. The results keep the order of the workspace: the phone, then
    // the tablet.
    ASSERT_EQ(results.size(), 2);
    EXPECT_EQ(results[0].device.udid, phone.udid);
    EXPECT_TRUE(results[0].succeeded);
    EXPECT_EQ(results[0].status, "Set location on iPhone 16 Pro");
    EXPECT_EQ(results[1].device.udid, tablet.udid);
    EXPECT_FALSE(results[1].succeeded);
    // A device's own status does not name it; the name is added when the results are joined into
    // one line.
    EXPECT_EQ(results[1].status, "location set failed");
    EXPECT_EQ(results[1].recovery, "retry");

    // Failing everywhere: each device's failure, and nothing recorded.
    simulator.failOn(Op::setLocation, phone.udid, TestError("no phone"));
    made.selectLocation({1, 1}, QStringLiteral("Pin"), false);
    run(made.setLocationOnSimulator());
    EXPECT_EQ(made.statusMessage(), "iPhone 16 Pro: no phone; iPad Air: location set failed");
    // The single recent is the Eiffel Tower from before; the pin, which no device took, was not
    // added.
    EXPECT_EQ(made.recents().size(), 1);
}

TEST_F(CoordinatorSeveralDevicesLocationTest, TheDetailsHoldEachFailedDevicesWholeTextByName)
{
    WorkspaceCoordinator& made = withBoth();
    made.setLocationTarget(WorkspaceLocation::Target::allDevices);
    const QStringList arguments{QStringLiteral("simctl"), QStringLiteral("location"), phone.udid,
                                QStringLiteral("set"), QStringLiteral("48.8584,2.2945")};
    // Its output has two lines, so the whole text cannot be mistaken for a short one-line status.
    const SimulatorControlError phoneFailure = SimulatorControlError::commandFailed(
        QStringLiteral("xcrun simctl location UDID-PHONE set 48.8584,2.2945"), 2,
        QStringLiteral("An error was encountered processing the command (domain=com.apple.CoreSimulator, code=405):\n"
                       "Unable to lookup in current state: Shutdown"),
        arguments);

    run(made.setLocationOnSimulator());
    EXPECT_EQ(made.statusDetails(), std::nullopt) << "nothing failed";

    simulator.failOn(Op::setLocation, tablet.udid, TestError("location set failed", "retry"));
    run(made.setLocationOnSimulator());
    EXPECT_EQ(made.statusMessage(), "Set location on iPhone 16 Pro; iPad Air: location set failed");
    EXPECT_EQ(made.statusDetails(), "iPad Air: location set failed");

    simulator.failOn(Op::setLocation, phone.udid, phoneFailure);
    run(made.setLocationOnSimulator());
    // The entries follow the order of the workspace and are parted by a blank line. The tablet's
    // failure set earlier is still in force.
    EXPECT_EQ(made.statusDetails(),
              "iPhone 16 Pro: " + phoneFailure.description() + "\n\niPad Air: location set failed")
        << "each failed device's whole text, led by its name";

    // One device keeps the details it always had.
    made.setWorkspaceDeviceIDs({});
    run(made.setLocationOnSimulator());
    // The phone still fails, but a single device's details carry no leading name.
    EXPECT_EQ(made.statusDetails(), phoneFailure.description());
}

TEST_F(CoordinatorSeveralDevicesLocationTest, ClearingOnAllDevicesEmptiesTheSelectionOnceOneTookIt)
{
    WorkspaceCoordinator& made = withBoth();
    made.setLocationTarget(WorkspaceLocation::Target::allDevices);
    // The phone is the device in use, yet its failure does not keep the selection: the tablet's
    // success is enough to empty it and the profile.
    simulator.failOn(Op::clearLocation, phone.udid, TestError("clear failed"));

    run(made.clearLocationOnSimulator());

    EXPECT_TRUE(simulator.calls().contains("clearLocation UDID-TABLET"));
    // Successes are told before failures, even though the phone stands first in the workspace.
    EXPECT_EQ(made.statusMessage(), "Cleared location on iPad Air; iPhone 16 Pro: clear failed");
    EXPECT_EQ(made.selectedCoordinate(), std::nullopt);
    EXPECT_EQ(profiles.load().coordinate, std::nullopt);

    simulator.failOn(Op::clearLocation, tablet.udid, TestError("clear failed too"));
    // Selected anew, because the clear above emptied the selection. The phone's failure still
    // holds, so now both devices refuse and the place has to stay.
    made.selectLocation({5, 6}, QStringLiteral("Beach"), true);
    run(made.clearLocationOnSimulator());
    EXPECT_EQ(made.selectedCoordinate(), (Coordinate{5, 6})) << "no device cleared it";
}

} // namespace sandlark::testing
