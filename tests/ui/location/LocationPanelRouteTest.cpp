// The location panel's route mode: editing the draft on the map, the route controls and the Routes tab.
#include "ui/location/LocationPanel.h"

#include "app/LocationSearchCompleter.h"
#include "app/WorkspaceCoordinator.h"
#include "support/FakeWorkspace.h"
#include "support/QtPrinting.h"
#include "support/RunSync.h"
#include "map/BaseMap.h"
#include "ui/widgets/ElidedLabel.h"
#include "ui/location/LocationMapView.h"
#include "ui/location/RouteControls.h"
#include "ui/location/RouteOverlay.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace sandlark::testing {
namespace {

using namespace std::chrono_literals;

// The device is booted and the only one listed, so the coordinator has a target for the routes
// that the tests start.
const SimulatorDevice phone =
    simulatorDevice(QStringLiteral("UDID-PHONE"), QStringLiteral("iPhone 16 Pro"), QStringLiteral("Booted"));

// The fake simulator, the scheduler and the place search come from FakeWorkspace. The tests act on
// the panel as a user would and check the effect on the coordinator's draft, the overlay and the
// simulator's list of calls.
class LocationPanelRouteTest : public ::testing::Test, public FakeWorkspace {
protected:
    LocationPanelRouteTest()
    {
        simulator.setDevices({phone});
        coordinator = makeCoordinator();
        // Runs the refresh to its end, so the panel is built when the device is already known. The
        // calls it made are then cleared, which leaves each test with its own calls in the list.
        runSync(scheduler, coordinator->refreshDevices());
        simulator.clearCalls();
        panel = std::make_unique<LocationPanel>(*coordinator, completer, BaseMap::loadBundled());
        panel->resize(430, 760);
        panel->show();
    }
    ~LocationPanelRouteTest() override
    {
        // The panel holds references to the coordinator and the completer, so it goes first.
        // Widgets that were handed to deleteLater() are then deleted while both still exist,
        // instead of in a later test.
        panel.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // A missing child is recorded as a failure and null is returned, because GoogleTest's ASSERT
    // macros cannot be used in a function that returns a value. Callers that use the pointer
    // directly rely on the name being right.
    template <typename T = QWidget> T* child(const QString& name) const
    {
        T* found = panel->findChild<T*>(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }
    // The Routes tab has index 2. There is no separate switch: choosing the tab turns route mode
    // on, and choosing another turns it off.
    void enterRouteMode() { child<QTabWidget>(QStringLiteral("savedLocationsTabs"))->setCurrentIndex(2); }
    void click(QWidget* widget) { QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center()); }
    void clickMap(QPoint point, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mouseClick(panel->map(), button, Qt::NoModifier, point);
    }
    // Rounded to whole pixels, so a waypoint can be compared exactly with the point that was
    // clicked.
    QPoint pixelOf(const Coordinate& coordinate) const
    {
        return panel->map()->viewport().pointFor(coordinate).toPoint();
    }
    QString text(const QString& name) const { return child<QLabel>(name)->text(); }
    bool enabled(const QString& name) const { return child(name)->isEnabled(); }
    // Advances the clock by zero: work that is due now can run, while a route under way makes no
    // progress.
    void settle() { scheduler.advance(Scheduler::Duration::zero()); }

    // Members are destroyed in reverse order, so the panel has to stay last, after the completer
    // and the coordinator it refers to.
    LocationSearchCompleter completer{places, scheduler};
    std::unique_ptr<WorkspaceCoordinator> coordinator;
    std::unique_ptr<LocationPanel> panel;
};

TEST_F(LocationPanelRouteTest, TheRoutesTabTurnsRouteModeOnAndOff)
{
    EXPECT_FALSE(panel->isRouteMode());
    // Looked up with findChild() rather than child(), since the controls may not exist before
    // route mode is first turned on, and child() would report that as a failure.
    const QWidget* controls = panel->findChild<QWidget*>(QStringLiteral("routeControls"));
    EXPECT_TRUE(!controls || !controls->isVisible());
    EXPECT_TRUE(child(QStringLiteral("setLocationButton"))->isVisible());

    enterRouteMode();
    EXPECT_TRUE(panel->isRouteMode());
    EXPECT_TRUE(child(QStringLiteral("routeControls"))->isVisible());
    EXPECT_FALSE(child(QStringLiteral("setLocationButton"))->isVisible());
    EXPECT_TRUE(panel->routeOverlay().isShown());

    // A click on the map in route mode adds a waypoint and drops no pin; out of it, it drops a pin.
    clickMap({100, 80});
    EXPECT_EQ(coordinator->routeDraft().waypoints.size(), 1);
    // Route mode takes the click for the draft alone; the selected location has to stay empty.
    EXPECT_FALSE(coordinator->selectedCoordinate());
    child<QTabWidget>(QStringLiteral("savedLocationsTabs"))->setCurrentIndex(0);
    clickMap({200, 120});
    EXPECT_EQ(coordinator->routeDraft().waypoints.size(), 1);
    EXPECT_TRUE(coordinator->selectedCoordinate());
    QTest::keyClick(panel->map(), Qt::Key_Delete);
    EXPECT_EQ(coordinator->routeDraft().waypoints.size(), 1) << "out of route mode the keys leave the draft alone";
    // The overlay is hidden although the draft still holds a waypoint, because no route is under
    // way. The test that starts a route checks the opposite case.
    EXPECT_FALSE(panel->routeOverlay().isShown());
}

TEST_F(LocationPanelRouteTest, WaypointsAreAddedByClickMovedByDragAndRemovedByRightClick)
{
    enterRouteMode();
    // Kept as a copy, to show after the drag that the map did not pan along with the waypoint.
    const MapViewport viewport = panel->map()->viewport();
    for (const QPoint point : {QPoint(80, 60), QPoint(200, 150), QPoint(320, 90)})
        clickMap(point);
    ASSERT_EQ(coordinator->routeDraft().waypoints.size(), 3);
    EXPECT_EQ(panel->routeOverlay().draft(), coordinator->routeDraft().waypoints);
    // The click becomes a coordinate and is projected back here, and the round trip has to end on
    // the same pixel.
    EXPECT_EQ(pixelOf(coordinator->routeDraft().waypoints[1]), QPoint(200, 150));
    const double length = RouteGeometry::length(coordinator->routeDraft().waypoints);
    EXPECT_EQ(text(QStringLiteral("routeSummary")), RouteFormatter::lengthText(length) + " · 3 waypoints");

    // A drag that starts on a handle moves that waypoint and leaves the map where it was.
    QTest::mousePress(panel->map(), Qt::LeftButton, Qt::NoModifier, QPoint(201, 149));
    QTest::mouseMove(panel->map(), QPoint(230, 180));
    QTest::mouseMove(panel->map(), QPoint(250, 200));
    QTest::mouseRelease(panel->map(), Qt::LeftButton, Qt::NoModifier, QPoint(250, 200));
    ASSERT_EQ(coordinator->routeDraft().waypoints.size(), 3);
    // The press was one pixel off the handle's middle in both directions, yet the waypoint ends
    // exactly under the pointer rather than at (249, 201).
    EXPECT_EQ(pixelOf(coordinator->routeDraft().waypoints[1]), QPoint(250, 200));
    EXPECT_EQ(panel->map()->viewport().center(), viewport.center());

    // A right click on a handle removes its waypoint; elsewhere it does nothing.
    clickMap(QPoint(80, 60), Qt::RightButton);
    ASSERT_EQ(coordinator->routeDraft().waypoints.size(), 2);
    // The remaining waypoints move up, so the one that was dragged is now the first.
    EXPECT_EQ(pixelOf(coordinator->routeDraft().waypoints[0]), QPoint(250, 200));
    clickMap(QPoint(10, 200), Qt::RightButton);
    EXPECT_EQ(coordinator->routeDraft().waypoints.size(), 2);

    clickMap(QPoint(40, 200));
    ASSERT_EQ(coordinator->routeDraft().waypoints.size(), 3);
    // The key goes straight to the map and takes the draft from three waypoints to two; the button
    // below then takes it to one.
    QTest::keyClick(panel->map(), Qt::Key_Backspace);
    EXPECT_EQ(coordinator->routeDraft().waypoints.size(), 2) << "Backspace on the map removes the last waypoint";

    click(child(QStringLiteral("removeLastWaypointButton")));
    EXPECT_EQ(coordinator->routeDraft().waypoints.size(), 1);
    EXPECT_FALSE(enabled(QStringLiteral("startRouteButton"))) << "one waypoint is no route";
    click(child(QStringLiteral("newRouteButton")));
    EXPECT_TRUE(coordinator->routeDraft().waypoints.isEmpty());
    EXPECT_EQ(text(QStringLiteral("routeSummary")),
              "Click the map to add waypoints, or import a GPX or GeoJSON file");
}

TEST_F(LocationPanelRouteTest, SpeedPresetsAndATypedSpeedSetTheRoutesSpeed)
{
    enterRouteMode();
    auto* presets = child<QComboBox>(QStringLiteral("routeSpeedPresets"));
    auto* field = child<QDoubleSpinBox>(QStringLiteral("routeSpeedField"));
    // Four fixed speeds and the entry for any other speed make five.
    ASSERT_EQ(presets->count(), 5);
    EXPECT_EQ(presets->currentText(), "Walking (1.4 m/s)");
    const struct {
        int preset;
        double speed;
    } cases[] = {{1, 3}, {2, 6}, {3, 14}, {0, 1.4}};
    // The default, preset 0, comes last, so that choosing it is a real change from 14 back to 1.4
    // and not a check of the initial state.
    for (const auto& c : cases) {
        presets->setCurrentIndex(c.preset);
        // QComboBox emits activated() when the user makes a choice but not for setCurrentIndex(),
        // so the signal is sent by hand to stand for that choice.
        Q_EMIT presets->activated(c.preset);
        EXPECT_EQ(coordinator->routeSpeed(), c.speed) << c.preset;
        EXPECT_EQ(field->value(), c.speed) << c.preset;
    }
    // 9.5 matches none of 1.4, 3, 6 and 14, so the list has to fall back to its last kind of entry
    // instead of still naming a preset.
    field->setValue(9.5);
    EXPECT_EQ(coordinator->routeSpeed(), 9.5);
    EXPECT_EQ(presets->currentText(), "Other speed");
}

TEST_F(LocationPanelRouteTest, StartRouteAndClearDriveTheDeviceAndTheMapShowsTheMovingPosition)
{
    enterRouteMode();
    coordinator->setRouteDraft(Route{{{41.3851, 2.1734}, {41.3950, 2.1650}}});
    coordinator->setRouteSpeed(14);
    ASSERT_TRUE(enabled(QStringLiteral("startRouteButton")));

    click(child(QStringLiteral("startRouteButton")));
    settle();

    // The fake records one line per call: the device, the speed with one decimal, then the
    // waypoints as latitude and longitude without trailing zeros, so 41.3950 becomes 41.395.
    EXPECT_EQ(simulator.calls(), (QStringList{"startRoute UDID-PHONE 14.0 41.3851,2.1734 41.395,2.165"}));
    EXPECT_EQ(text(QStringLiteral("routeRunningText")), "Travelling on iPhone 16 Pro at 14 m/s");
    ASSERT_TRUE(panel->routeOverlay().position());
    const Coordinate start = *panel->routeOverlay().position();
    // Thirty seconds of the fake clock, so the test does not wait. At 14 m/s the position covers
    // 420 m.
    scheduler.advance(30s);
    ASSERT_TRUE(panel->routeOverlay().position());
    // The route is a single leg of about 1.3 km, so after 420 m the position is still on it, and
    // the straight distance from the start equals the distance travelled.
    EXPECT_NEAR(RouteGeometry::distance(start, *panel->routeOverlay().position()), 14 * 30, 1);

    // Out of route mode the route under way stays on the map.
    child<QTabWidget>(QStringLiteral("savedLocationsTabs"))->setCurrentIndex(0);
    // The tab alone would hide the overlay, as in the first test; the running route is what keeps
    // it shown.
    EXPECT_TRUE(panel->routeOverlay().isShown());
    enterRouteMode();

    click(child(QStringLiteral("clearRouteButton")));
    settle();
    // Clearing also reaches the device, not just the panel: the last recorded call has to be the
    // one that resets its location.
    EXPECT_EQ(simulator.calls().last(), "clearLocation UDID-PHONE");
    EXPECT_FALSE(panel->routeOverlay().position());
    EXPECT_FALSE(child(QStringLiteral("routeRunningText"))->isVisible());
}

TEST_F(LocationPanelRouteTest, AnImportedLongTrackIsSimplifiedAndThePanelSaysSo)
{
    enterRouteMode();
    QTemporaryDir directory;
    const QString path = directory.filePath(QStringLiteral("long.geojson"));
    QByteArray json = R"({"type":"LineString","coordinates":[)";
    // GeoJSON puts the longitude first. Each second point is shifted 0.0001° east, which makes a
    // zigzag, so the points do not lie on one line. The second point, for example, comes out as
    // [2.000110,41.000100] with a comma before it.
    for (int i = 0; i < 5000; ++i)
        json += QStringLiteral("%1[%2,%3]").arg(i ? "," : "").arg(2 + i * 0.00001 + (i % 2) * 0.0001, 0, 'f', 6)
                    .arg(41 + i * 0.0001, 0, 'f', 6).toUtf8();
    json += "]}";
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(json);
    // Closing writes the buffered text to disk; the import opens the file by its path and would
    // otherwise find it incomplete.
    file.close();

    panel->routeControls()->importFile(path);
    // The import finishes later through the scheduler, so the test waits for the draft to fill
    // before it looks at the result.
    scheduler.runUntil([this] { return !coordinator->routeDraft().waypoints.isEmpty(); });

    // The draft has to fit the limit for waypoints on a command line, while the note still gives
    // the 5000 points of the file.
    EXPECT_LE(coordinator->routeDraft().waypoints.size(), RouteLimits::maxCommandLineWaypoints);
    EXPECT_TRUE(child(QStringLiteral("routeNote"))->isVisible());
    EXPECT_TRUE(text(QStringLiteral("routeNote")).startsWith("5000 points in long.geojson, simplified to "))
        << text(QStringLiteral("routeNote")).toStdString();

    // A broken file is named on the status line and the draft stays.
    const QString broken = directory.filePath(QStringLiteral("broken.geojson"));
    QFile brokenFile(broken);
    ASSERT_TRUE(brokenFile.open(QIODevice::WriteOnly));
    // The second position has a word in place of its latitude. Positions are counted from 0, hence
    // coordinates[1] in the message.
    brokenFile.write(R"({"type":"LineString","coordinates":[[2,41],[2,"north"]]})");
    brokenFile.close();
    const qsizetype kept = coordinator->routeDraft().waypoints.size();
    panel->routeControls()->importFile(broken);
    // The draft still holds the first import, so waiting for it to fill would end at once. The end
    // of the work is the sign that the broken file has been dealt with.
    scheduler.runUntil([this] { return !coordinator->isLocationWorking(); });
    EXPECT_TRUE(coordinator->statusMessage().startsWith("broken.geojson: The route file is malformed at coordinates[1]"))
        << coordinator->statusMessage().toStdString();
    EXPECT_EQ(coordinator->routeDraft().waypoints.size(), kept);
}

TEST_F(LocationPanelRouteTest, AnImportedRouteFarFromTheMapIsBroughtIntoView)
{
    enterRouteMode();
    QTemporaryDir directory;
    const QString path = directory.filePath(QStringLiteral("paris.gpx"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"(<gpx><trk><trkseg><trkpt lat="48.8584" lon="2.2945"/><trkpt lat="48.8606" lon="2.3376"/>)"
               R"(<trkpt lat="48.8530" lon="2.3499"/></trkseg></trk></gpx>)");
    file.close();
    // The same three points in the order of Coordinate, latitude first. So short a track must come
    // through without being simplified, which is why the draft is compared for equality.
    const QList<Coordinate> paris{{48.8584, 2.2945}, {48.8606, 2.3376}, {48.8530, 2.3499}};
    const QRect mapArea = panel->map()->rect();
    // If the route were in view from the start, the checks after the import would pass without the
    // map having moved.
    ASSERT_FALSE(mapArea.contains(pixelOf(paris.first()))) << "the map starts elsewhere";

    panel->routeControls()->importFile(path);
    scheduler.runUntil([this] { return !coordinator->routeDraft().waypoints.isEmpty(); });
    ASSERT_EQ(coordinator->routeDraft().waypoints, paris);
    for (const Coordinate& waypoint : paris)
        EXPECT_TRUE(mapArea.contains(pixelOf(waypoint))) << waypoint.latitude << "," << waypoint.longitude;
    // Zoomed to the route: it spans more than a third of the map's width.
    EXPECT_GT(pixelOf(paris[2]).x() - pixelOf(paris[0]).x(), mapArea.width() / 3);
}

TEST_F(LocationPanelRouteTest, RoutesAreSavedUnderANameChosenAgainAndDeletedFromTheirTab)
{
    enterRouteMode();
    const Route route{{{41.3851, 2.1734}, {41.3900, 2.1700}, {41.3950, 2.1650}}};
    coordinator->setRouteDraft(route);
    // The name contains markup on purpose: the row has to show the tags as typed, not as bold
    // text.
    QTest::keyClicks(child<QLineEdit>(QStringLiteral("routeNameField")), QStringLiteral("Old town <b>walk</b>"));
    click(child(QStringLiteral("saveRouteButton")));

    const QList<QWidget*> rows = panel->findChildren<QWidget*>(QStringLiteral("savedRouteRow"));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0]->findChild<ElidedLabel*>(QStringLiteral("routeName"))->text(), "Old town <b>walk</b>");
    // The two legs are about 614 m and 695 m, together 1309 m, which is shown as 1.3 km.
    EXPECT_EQ(rows[0]->findChild<QLabel*>(QStringLiteral("routeDetail"))->text(), "1.3 km · 3 waypoints");
    EXPECT_EQ(rows[0]->findChild<QLabel*>(QStringLiteral("routeDetail"))->textFormat(), Qt::PlainText);
    // Saving empties the name field, so the next route does not take over this name by accident.
    EXPECT_TRUE(child<QLineEdit>(QStringLiteral("routeNameField"))->text().isEmpty());

    // The draft is emptied first, so that the comparison below can hold only if choosing the row
    // loads the saved route.
    click(child(QStringLiteral("newRouteButton")));
    click(rows[0]->findChild<QPushButton*>(QStringLiteral("savedRouteSelectButton")));
    EXPECT_EQ(coordinator->routeDraft(), route);

    click(rows[0]->findChild<QToolButton*>(QStringLiteral("savedRouteDeleteButton")));
    // Runs pending deferred deletions, without which a row removed by deleteLater() would still be
    // found among the panel's children.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(panel->findChildren<QWidget*>(QStringLiteral("savedRouteRow")).isEmpty());
    EXPECT_EQ(child(QStringLiteral("routesPage"))->findChild<QStackedWidget*>()->currentWidget(),
              child(QStringLiteral("routesEmptyText")));
}

TEST_F(LocationPanelRouteTest, TheRouteControlsShowTheDraftAndSpeedChosenBeforeRouteModeWasFirstOn)
{
    const Route route{{{41.3851, 2.1734}, {41.3900, 2.1700}, {41.3950, 2.1650}}};
    coordinator->setRouteDraft(route);
    coordinator->setRouteSpeed(6);
    // The draft and the speed were set before route mode was first turned on, so the controls have
    // to take up the current state and cannot rely on change signals alone.
    enterRouteMode();
    EXPECT_EQ(text(QStringLiteral("routeSummary")),
              RouteFormatter::lengthText(RouteGeometry::length(route.waypoints)) + " · 3 waypoints");
    EXPECT_EQ(child<QDoubleSpinBox>(QStringLiteral("routeSpeedField"))->value(), 6);
    // Index 2 is the preset of 6 m/s, found from the speed itself, since nobody chose it in the
    // list.
    EXPECT_EQ(child<QComboBox>(QStringLiteral("routeSpeedPresets"))->currentIndex(), 2);
    EXPECT_TRUE(enabled(QStringLiteral("startRouteButton")));
    EXPECT_TRUE(child(QStringLiteral("routeControls"))->isVisible());
}

TEST_F(LocationPanelRouteTest, TheRouteControlsComeAfterTheLocationActionsInTheTabOrder)
{
    enterRouteMode();
    QStringList order;
    QWidget* widget = child(QStringLiteral("clearLocationButton"))->nextInFocusChain();
    // The focus chain is a ring that also contains hidden and disabled widgets, so the walk needs
    // the tabs as its end. Hence clearRouteButton is expected although no route is running.
    for (; widget && widget->objectName() != QLatin1String("savedLocationsTabs"); widget = widget->nextInFocusChain()) {
        // Labels and containers are in the chain too; only widgets inside the panel that the Tab
        // key can reach count for the order.
        if ((widget->focusPolicy() & Qt::TabFocus) && panel->isAncestorOf(widget))
            order.append(widget->objectName());
    }
    // The choice of devices beside each row's actions (shown in a workspace of several devices) follows them.
    EXPECT_EQ(order, (QStringList{"locationTargetChoice", "importRouteButton", "removeLastWaypointButton",
                                  "newRouteButton", "routeSpeedPresets", "routeSpeedField", "qt_spinbox_lineedit",
                                  "startRouteButton", "clearRouteButton", "routeTargetChoice", "routeNameField",
                                  "saveRouteButton"}));
}

TEST_F(LocationPanelRouteTest, TheRouteIsDrawnOnTheMap)
{
    // Grabbed before route mode is on, so this image shows the bare map without the overlay.
    const QImage before = panel->map()->grab().toImage();
    enterRouteMode();
    coordinator->setRouteDraft(Route{{{41.37, 2.14}, {41.40, 2.19}}});
    const QImage after = panel->map()->grab().toImage();
    ASSERT_EQ(before.size(), after.size());
    // The grab is measured in device pixels and pixelOf() in logical ones, so the midpoint is
    // scaled: on a screen with a ratio of 2, (100, 80) is read at (200, 160).
    const QPoint middle = (pixelOf({41.37, 2.14}) + pixelOf({41.40, 2.19})) / 2 * after.devicePixelRatio();
    EXPECT_NE(before.pixel(middle), after.pixel(middle)) << "the line passes through the middle of the route";
}

} // namespace
} // namespace sandlark::testing
