/*
 * Drives a real LocationPanel with simulated clicks and key presses, and checks what it shows
 * against the state of a real WorkspaceCoordinator. The simulator and the place search behind them
 * are fakes driven by a virtual-time scheduler, so work started by a click or a query stays
 * pending until the test advances that scheduler. A test therefore builds the panel, acts,
 * advances or settles, and then reads widgets found by object name. Layout and deferred deletion
 * still belong to the Qt event loop, so tests that measure widgets send those posted events
 * themselves.
 */
#include "ui/location/LocationPanel.h"

#include "app/LocationSearchCompleter.h"
#include "app/WorkspaceCoordinator.h"
#include "support/FakeWorkspace.h"
#include "support/QtPrinting.h"
#include "support/RunSync.h"
#include "map/BaseMap.h"
#include "ui/widgets/ElidedLabel.h"
#include "ui/location/LocationMapView.h"
#include "ui/widgets/SemanticColors.h"
#include "ui/widgets/SymbolIcons.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace sandlark::testing {
namespace {

using namespace std::chrono_literals;
using Op = FakeSimulator::Operation;

// The device makePanel lists by default. Its UDID and name are part of the strings the tests
// compare, such as "setLocation UDID-PHONE 35.6762,139.6503", so changing them here means changing
// those too.
const SimulatorDevice phone =
    simulatorDevice(QStringLiteral("UDID-PHONE"), QStringLiteral("iPhone 16 Pro"), QStringLiteral("Booted"));

// Four decimals in each part, so the formatted pair "35.6762,139.6503" shows the value without any
// rounding.
constexpr Coordinate tokyo{35.6762, 139.6503};

// The number goes into both the title and the last field, so completion(2) built again in an
// expectation equals the one that was handed to the fake search.
PlaceCompletion completion(int n, QString subtitle = QStringLiteral("Somewhere"))
{
    return {QStringLiteral("Place %1").arg(n), std::move(subtitle), n};
}

// A location panel over a coordinator whose collaborators are fakes in virtual time.
class LocationPanelTest : public ::testing::Test, public FakeWorkspace {
protected:
    ~LocationPanelTest() override
    {
        // The panel goes first, while the coordinator, the completer and the fakes it works with
        // are still alive. What it left to the event loop is then deleted below instead of
        // lingering into a later test.
        panel.reset();
        // Rows and suggestions replaced while their own button reported a click are deleted from the event loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // A fresh coordinator (nothing stored) and panel; `devices` are listed by a device refresh first.
    LocationPanel& makePanel(QList<SimulatorDevice> devices = {phone},
                             std::optional<WorkspaceProfile> storedProfile = std::nullopt)
    {
        // The old panel holds a reference to the old coordinator, which is destroyed when a new
        // one is assigned below, so the panel has to go before it.
        panel.reset();
        // Cleared for each panel and not just once per test, because the table-driven tests call
        // makePanel in a loop and must not start with what an earlier round stored.
        for (const QString& key : defaults.keys())
            defaults.remove(key);
        // Saved after the clearing and before the coordinator is made, so that the profile is
        // there for the coordinator to restore.
        if (storedProfile)
            profiles.save(*storedProfile);
        simulator.setDevices(devices);
        coordinator = makeCoordinator();
        // Run to its end before the panel exists. Afterwards the first listed device is the one
        // acted on, which is why tests can press Set Location without selecting a device.
        runSync(scheduler, coordinator->refreshDevices());
        // Drops the calls made by the refresh, since tests compare the whole call list with what
        // their own clicks caused.
        simulator.clearCalls();
        panel = std::make_unique<LocationPanel>(*coordinator, completer, baseMap);
        // A fixed size keeps positions such as the map click at (60, 40) meaningful and makes the
        // long names too wide for their labels. The panel must also be shown, because isVisible()
        // is false for children of a hidden window.
        panel->resize(430, 600);
        panel->show();
        return *panel;
    }

    // Searches the whole widget tree and returns the first match when several widgets share the
    // name. A missing widget is reported by name and null is returned; ASSERT_NE cannot be used
    // here, as it needs a function returning void.
    template <typename T = QWidget> T* child(const QString& name) const
    {
        T* found = panel->findChild<T*>(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }
    // Unlike child(), finding nothing is not a failure: several tests use an empty list to show
    // that rows or buttons are gone.
    template <typename T = QWidget> QList<T*> children(const QString& name) const
    {
        return panel->findChildren<T*>(name);
    }

    QString summary() const { return child<QLabel>(QStringLiteral("locationCoordinateSummary"))->text(); }
    bool favoriteEnabled() const { return child<QToolButton>(QStringLiteral("saveFavoriteButton"))->isEnabled(); }
    // Reads whether the Set Location button can be pressed. It changes nothing, unlike the QWidget
    // method of the same name.
    bool setEnabled() const { return child<QPushButton>(QStringLiteral("setLocationButton"))->isEnabled(); }
    bool clearEnabled() const { return child<QPushButton>(QStringLiteral("clearLocationButton"))->isEnabled(); }

    // Sends a press and a release to the middle of the widget, so the handling of mouse events is
    // exercised and not just the slot behind a button.
    void click(QWidget* widget) { QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center()); }

    // The names shown by the rows of a tab's list, in order.
    QStringList rowNames(const QString& rowName) const
    {
        QStringList names;
        // findChildren follows the object tree, so this is the order of the row widgets as
        // children, not a comparison of their positions on screen.
        for (QWidget* row : children(rowName))
            names.append(row->findChild<ElidedLabel*>(QStringLiteral("locationName"))->text());
        return names;
    }

    // Runs what is due now (a fake's answer takes one turn of the scheduler) without moving time.
    void settle() { scheduler.advance(Scheduler::Duration::zero()); }

    QLineEdit* searchField() const { return child<QLineEdit>(QStringLiteral("locationSearchField")); }
    bool suggestionsShown() const { return child(QStringLiteral("locationSuggestions"))->isVisible(); }
    // The index of the suggestion that Down/Up marked, -1 when none is.
    int markedSuggestion() const
    {
        const QList<QPushButton*> buttons = children<QPushButton>(QStringLiteral("locationSuggestion"));
        for (int i = 0; i < buttons.size(); ++i) {
            // The mark is a dynamic property of the button. A button that never had it yields an
            // invalid QVariant, which reads as false.
            if (buttons[i]->property("current").toBool())
                return i;
        }
        return -1;
    }

    // Keys are added to what the field already holds: typing "s" after "Place 2" was picked gives
    // "Place 2s". When this returns the fake has answered, so tests look at the suggestions
    // without a further settle().
    void typeQuery(const QString& text)
    {
        QTest::keyClicks(child<QLineEdit>(QStringLiteral("locationSearchField")), text);
        // The search runs once the typing pauses.
        scheduler.advance(LocationSearchCompleter::typingPause);
    }

    // Built from the fakes of the FakeWorkspace base, which exist before any member does. It lives
    // for the whole test and is not remade by makePanel, so its state carries over from one panel
    // to the next.
    LocationSearchCompleter completer{places, scheduler};
    std::shared_ptr<const BaseMap> baseMap = BaseMap::loadBundled();
    // Null until makePanel has run, as is the panel, so a test calls that before anything else.
    std::unique_ptr<WorkspaceCoordinator> coordinator;
    // Last: destroyed before the coordinator and the completer it shows.
    std::unique_ptr<LocationPanel> panel;
};

TEST_F(LocationPanelTest, ButtonsFollowTheDeviceTheCoordinateAndLocationWork)
{
    struct Case {
        const char* name;
        bool device;
        bool coordinate;
        bool working;
        bool favorite;
        bool set;
        bool clear;
    };
    // Saving a favorite needs a coordinate alone, Set needs a device and a coordinate, and Clear
    // needs just a device. Running work turns off Set and Clear but leaves the favorite button on.
    const Case cases[] = {
        {"nothing selected", false, false, false, false, false, false},
        {"device only", true, false, false, false, false, true},
        {"coordinate only", false, true, false, true, false, false},
        {"device and coordinate", true, true, false, true, true, true},
        {"an operation in progress", true, true, true, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        makePanel(c.device ? QList<SimulatorDevice>{phone} : QList<SimulatorDevice>{});
        if (c.coordinate)
            coordinator->selectLocation(tokyo, QStringLiteral("Tokyo"), true);
        if (c.working) {
            // The delay keeps the clear in flight during the checks. The selection is dropped when
            // the clear is done, so the summary of this case still shows the Tokyo coordinate.
            simulator.setDelay(Op::clearLocation, 1s);
            coordinator->requestClearLocationOnSimulator();
            ASSERT_TRUE(coordinator->isLocationWorking());
        }
        EXPECT_EQ(summary(),
                  c.coordinate ? QStringLiteral("35.6762,139.6503") : QStringLiteral("No location will be restored"));
        EXPECT_EQ(favoriteEnabled(), c.favorite);
        EXPECT_EQ(setEnabled(), c.set);
        EXPECT_EQ(clearEnabled(), c.clear);
        // Lets the delayed clear finish while this round's coordinator still exists; the next
        // makePanel replaces it.
        scheduler.advance(1s);
        panel.reset();
    }
}

TEST_F(LocationPanelTest, SetLocationAppliesTheSelectionAndAddsARecent)
{
    makePanel();
    // One second of virtual time between the click and the answer gives the test a moment in which
    // both buttons must be off.
    simulator.setDelay(Op::setLocation, 1s);
    EXPECT_EQ(child<QStackedWidget>(QStringLiteral("recentsPage"))->currentWidget()->objectName(), "recentsEmptyText");
    coordinator->selectLocation(tokyo, QStringLiteral("Tokyo"), true);

    click(child(QStringLiteral("setLocationButton")));
    EXPECT_FALSE(setEnabled());
    EXPECT_FALSE(clearEnabled());
    scheduler.advance(1s);

    EXPECT_EQ(simulator.calls(), QStringList{"setLocation UDID-PHONE 35.6762,139.6503"});
    EXPECT_EQ(coordinator->statusMessage(), "Set location on iPhone 16 Pro");
    EXPECT_TRUE(setEnabled());
    EXPECT_EQ(rowNames(QStringLiteral("recentRow")), QStringList{"Tokyo"});
    EXPECT_EQ(child<QStackedWidget>(QStringLiteral("recentsPage"))->currentWidget()->objectName(), "recentsList");
    EXPECT_TRUE(children(QStringLiteral("favoriteDeleteButton")).isEmpty()) << "recents offer no delete button";

    // A second place shows the order of the list: the newest recent comes first. The delay set
    // above still applies, so this one needs the full second as well.
    coordinator->selectLocation({1, 2}, QStringLiteral("Dropped Pin"), false);
    click(child(QStringLiteral("setLocationButton")));
    scheduler.advance(1s);
    EXPECT_EQ(rowNames(QStringLiteral("recentRow")), (QStringList{"Dropped Pin", "Tokyo"}));
}

TEST_F(LocationPanelTest, ClearRemovesTheLocationFromTheDeviceAndTheSelection)
{
    makePanel();
    coordinator->selectLocation(tokyo, QStringLiteral("Tokyo"), true);

    click(child(QStringLiteral("clearLocationButton")));
    settle();

    EXPECT_EQ(simulator.calls(), QStringList{"clearLocation UDID-PHONE"});
    EXPECT_EQ(summary(), "No location will be restored");
    // The marker coordinate is optional, and an empty one means that the map draws no marker.
    EXPECT_FALSE(panel->map()->markerCoordinate());
    EXPECT_FALSE(favoriteEnabled());
    // Clear depends on the device and not on a selection, so it stays available after the
    // selection is gone.
    EXPECT_TRUE(clearEnabled());
}

TEST_F(LocationPanelTest, AClickOnTheMapDropsAPinThatTheMapDoesNotMoveTo)
{
    makePanel();
    LocationMapView* map = panel->map();
    // A copy taken before the click, because the expected coordinate must come from the view that
    // was clicked and not from one the click might have changed.
    const MapViewport before = map->viewport();
    const QPoint point(60, 40);

    QTest::mouseClick(map, Qt::LeftButton, Qt::NoModifier, point);

    ASSERT_TRUE(coordinator->selectedCoordinate());
    const Coordinate expected = before.coordinateAt(QPointF(point));
    // A billionth of a degree of latitude is about a tenth of a millimetre, so this allows for
    // floating-point error and nothing more.
    EXPECT_NEAR(coordinator->selectedCoordinate()->latitude, expected.latitude, 1e-9);
    EXPECT_NEAR(coordinator->selectedCoordinate()->longitude, expected.longitude, 1e-9);
    EXPECT_EQ(coordinator->selectedLocationName(), "Dropped Pin");
    // The flag is the third argument of selectLocation in other tests. It is false for a pin,
    // since the user already sees the spot that was clicked.
    EXPECT_FALSE(coordinator->recenterMapOnSelection());
    EXPECT_EQ(map->markerCoordinate(), coordinator->selectedCoordinate());
    EXPECT_EQ(map->restingViewport().center(), before.center());
    EXPECT_EQ(summary(), CoordinateFormatter::coordinatePair(*coordinator->selectedCoordinate()));
    EXPECT_TRUE(favoriteEnabled());
}

TEST_F(LocationPanelTest, SuggestionsShowAtMostFourSeparatedByDividers)
{
    struct Case {
        int results;
        int shown;
        int dividers;
    };
    // Dividers stand between suggestions, so there is one fewer than rows: 6 results are cut to 4
    // rows with 3 dividers, and 1 result gives 1 row with none.
    for (const Case& c : {Case{6, 4, 3}, Case{1, 1, 0}}) {
        SCOPED_TRACE(c.results);
        makePanel();
        // The first result has an empty subtitle and the later ones have "Country 2" and so on, so
        // one list covers both forms of a row.
        QList<PlaceCompletion> results;
        for (int i = 1; i <= c.results; ++i)
            results.append(completion(i, i == 1 ? QString() : QStringLiteral("Country %1").arg(i)));
        places.setCompletions(results);
        // The answers are ready in the fake, yet nothing may show before a query has been typed.
        EXPECT_FALSE(child(QStringLiteral("locationSuggestions"))->isVisible());

        typeQuery(QStringLiteral("Pla"));

        EXPECT_TRUE(child(QStringLiteral("locationSuggestions"))->isVisible());
        const QList<QPushButton*> buttons = children<QPushButton>(QStringLiteral("locationSuggestion"));
        ASSERT_EQ(buttons.size(), c.shown);
        EXPECT_EQ(children(QStringLiteral("suggestionDivider")).size(), c.dividers);
        EXPECT_EQ(buttons[0]->findChild<ElidedLabel*>(QStringLiteral("suggestionTitle"))->text(), "Place 1");
        EXPECT_EQ(buttons[0]->findChild<QWidget*>(QStringLiteral("suggestionSubtitle")), nullptr)
            << "an empty subtitle shows the title alone";
        if (c.shown > 1) {
            EXPECT_EQ(buttons[1]->findChild<ElidedLabel*>(QStringLiteral("suggestionSubtitle"))->text(), "Country 2");
        }
        panel.reset();
        // The completer outlives the panel, so its results are dropped here to let the next round
        // begin with a hidden list.
        completer.clear();
    }
}

TEST_F(LocationPanelTest, ChoosingASuggestionFillsTheFieldHidesTheListAndResolvesThePlace)
{
    makePanel();
    places.setCompletions({completion(1), completion(2), completion(3)});
    // The resolved name differs from the suggestion's title on purpose: the field must keep "Place
    // 2", while the coordinator takes "Brandenburg Gate".
    places.setResolvedPlace({QStringLiteral("Brandenburg Gate"), {52.5163, 13.3777}});
    typeQuery(QStringLiteral("Pla"));

    click(children(QStringLiteral("locationSuggestion")).at(1));

    // Checked before settle(): the field and the list change with the click itself, while the
    // place is resolved a turn of the scheduler later.
    EXPECT_EQ(child<QLineEdit>(QStringLiteral("locationSearchField"))->text(), "Place 2");
    EXPECT_TRUE(children(QStringLiteral("locationSuggestion")).isEmpty());
    EXPECT_FALSE(child(QStringLiteral("locationSuggestions"))->isVisible());
    settle();
    EXPECT_EQ(places.resolved(), QList<PlaceCompletion>{completion(2)});
    EXPECT_EQ(coordinator->selectedCoordinate(), (Coordinate{52.5163, 13.3777}));
    EXPECT_EQ(coordinator->selectedLocationName(), "Brandenburg Gate");
    EXPECT_EQ(panel->map()->markerCoordinate(), (Coordinate{52.5163, 13.3777}));
    EXPECT_FALSE(child(QStringLiteral("locationSuggestions"))->isVisible()) << "the list stays hidden";
}

TEST_F(LocationPanelTest, TabsShowTheirEmptyTextsInOrder)
{
    makePanel();
    auto* tabs = child<QTabWidget>(QStringLiteral("savedLocationsTabs"));
    // Other tests switch tabs by these positions: 0 for favorites, 1 for recents and 2 for routes.
    ASSERT_EQ(tabs->count(), 3);
    EXPECT_EQ(tabs->tabText(0), "Favorites");
    // The tab's data holds the name of its symbol, so the choice of symbol can be checked without
    // comparing pixels.
    EXPECT_EQ(tabs->tabBar()->tabData(0).toString(), "star");
    EXPECT_EQ(tabs->tabText(1), "Recents");
    EXPECT_EQ(tabs->tabBar()->tabData(1).toString(), "clock");
    EXPECT_EQ(tabs->tabText(2), "Routes");
    EXPECT_EQ(child<QLabel>(QStringLiteral("routesEmptyText"))->text(), "No saved routes");
    EXPECT_EQ(tabs->height(), LocationPanel::savedLocationsHeight);
    EXPECT_EQ(child<QStackedWidget>(QStringLiteral("favoritesPage"))->currentWidget(),
              child(QStringLiteral("favoritesEmptyText")));
    EXPECT_EQ(child<QLabel>(QStringLiteral("favoritesEmptyText"))->text(), "No favorite locations");
    EXPECT_EQ(child<QStackedWidget>(QStringLiteral("recentsPage"))->currentWidget(),
              child(QStringLiteral("recentsEmptyText")));
    EXPECT_EQ(child<QLabel>(QStringLiteral("recentsEmptyText"))->text(), "No recent locations");
}

TEST_F(LocationPanelTest, FavoritesAreSavedChosenAndDeletedFromTheirTab)
{
    makePanel();
    // The name has outer spaces and markup. The row and the later selection must show
    // "<b>Tokyo</b>": the spaces are trimmed and the tags are kept as plain text.
    coordinator->selectLocation(tokyo, QStringLiteral("  <b>Tokyo</b>  "), true);

    click(child(QStringLiteral("saveFavoriteButton")));

    ASSERT_EQ(coordinator->favorites().size(), 1);
    EXPECT_EQ(child<QStackedWidget>(QStringLiteral("favoritesPage"))->currentWidget()->objectName(), "favoritesList");
    QWidget* row = child(QStringLiteral("favoriteRow"));
    // Drawn as it is, never as markup.
    EXPECT_EQ(row->findChild<ElidedLabel*>(QStringLiteral("locationName"))->shownText(), "<b>Tokyo</b>");
    EXPECT_EQ(row->findChild<QLabel*>(QStringLiteral("locationCoordinate"))->text(), "35.6762,139.6503");

    // Moves the selection elsewhere first; otherwise choosing the row would change nothing and the
    // checks would pass even if the click were ignored.
    coordinator->selectLocation({1, 2}, QStringLiteral("Dropped Pin"), false);
    click(row->findChild<QWidget*>(QStringLiteral("favoriteSelectButton")));
    EXPECT_EQ(coordinator->selectedCoordinate(), tokyo);
    EXPECT_EQ(coordinator->selectedLocationName(), "<b>Tokyo</b>");
    // A chosen favorite may lie outside the visible map, so here the map is asked to move, unlike
    // for a dropped pin.
    EXPECT_TRUE(coordinator->recenterMapOnSelection());

    click(row->findChild<QWidget*>(QStringLiteral("favoriteDeleteButton")));
    EXPECT_TRUE(coordinator->favorites().isEmpty());
    EXPECT_EQ(coordinator->statusMessage(), "Deleted favorite");
    // The row whose button was clicked may live on until the event loop deletes it, but it must no
    // longer be found inside the panel.
    EXPECT_TRUE(children(QStringLiteral("favoriteRow")).isEmpty());
    EXPECT_EQ(child<QStackedWidget>(QStringLiteral("favoritesPage"))->currentWidget()->objectName(),
              "favoritesEmptyText");
    EXPECT_EQ(coordinator->selectedCoordinate(), tokyo) << "the selection stays";
}

} // namespace
} // namespace sandlark::testing

namespace sandlark::testing {
namespace {

// Every symbol of the panel is the drawing of that symbol, like everywhere else in the window.
TEST_F(LocationPanelTest, ControlsShowTheirNamedSymbols)
{
    makePanel();
    coordinator->selectLocation(tokyo, QStringLiteral("Tokyo"), true);
    // Saving gives the star its filled form and creates the row that holds the trash button;
    // without it the loop below would find no such button.
    click(child(QStringLiteral("saveFavoriteButton")));
    // QIcon has no comparison of its own, so icons are compared by the pixels they draw at one
    // common size.
    const auto image = [](const QIcon& icon) { return icon.pixmap(QSize(16, 16)).toImage(); };

    struct Case {
        const char* button;
        const char* symbol;
    };
    // The selected place is a favorite now: its star is filled.
    for (const Case& c : {Case{"saveFavoriteButton", "star.fill"}, Case{"clearLocationButton", "location.slash"},
                          Case{"favoriteDeleteButton", "trash"}}) {
        SCOPED_TRACE(c.button);
        auto* button = child<QAbstractButton>(QString::fromLatin1(c.button));
        EXPECT_EQ(SymbolIcons::symbolOf(button), c.symbol);
        EXPECT_EQ(image(button->icon()), image(SymbolIcons::icon(QString::fromLatin1(c.symbol))));
    }
    // On the accent fill of the prominent style the symbol is white.
    auto* setLocation = child<QPushButton>(QStringLiteral("setLocationButton"));
    EXPECT_EQ(SymbolIcons::symbolOf(setLocation), "location.fill");
    EXPECT_EQ(image(setLocation->icon()), image(SymbolIcons::icon(QStringLiteral("location.fill"), Qt::white)));
    auto* tabs = child<QTabWidget>(QStringLiteral("savedLocationsTabs"));
    EXPECT_EQ(image(tabs->tabIcon(0)), image(SymbolIcons::icon(QStringLiteral("star"))));
    EXPECT_EQ(image(tabs->tabIcon(1)), image(SymbolIcons::icon(QStringLiteral("clock"))));

    auto* titleIcon = child<QLabel>(QStringLiteral("locationTitleIcon"));
    EXPECT_EQ(SymbolIcons::symbolOf(titleIcon), "location.viewfinder");
    // The size is taken from the label itself, so the comparison covers the drawing and its colour
    // but sets no rule for how large the icon is.
    const int size = titleIcon->pixmap().height();
    EXPECT_EQ(titleIcon->pixmap().toImage(),
              SymbolIcons::pixmap(QStringLiteral("location.viewfinder"), SemanticColors::primary(), size).toImage());
}

// Prominent: filled with the accent (deepened until its text reads) while it can be pressed, and visibly not
// while disabled.
TEST_F(LocationPanelTest, SetLocationIsFilledWithTheAccentOnlyWhileEnabled)
{
    makePanel();
    auto* button = child<QPushButton>(QStringLiteral("setLocationButton"));
    // Grabs the button anew on each call, so the sample shows its current state. The point is near
    // the left edge at half height, where the fill shows and not the text.
    const auto fill = [button] { return button->grab().toImage().pixelColor(8, button->height() / 2); };
    // Without a coordinate Set is off. Asserting it makes sure that the first sample really is of
    // a disabled button.
    ASSERT_FALSE(button->isEnabled());
    EXPECT_NE(fill(), SemanticColors::prominentFill());

    coordinator->selectLocation(tokyo, QStringLiteral("Tokyo"), true);
    ASSERT_TRUE(button->isEnabled());
    EXPECT_EQ(fill(), SemanticColors::prominentFill());
}

TEST_F(LocationPanelTest, TheMapIsClippedToRoundedCorners)
{
    makePanel();
    // The suggestions, the selection and the favorite fill the panel for the saved picture; the
    // checks look at the map frame alone.
    places.setCompletions({completion(1), completion(2, QString())});
    typeQuery(QStringLiteral("Pla"));
    coordinator->selectLocation(tokyo, QStringLiteral("Tokyo"), true);
    click(child(QStringLiteral("saveFavoriteButton")));
    QWidget* frame = child(QStringLiteral("locationMapFrame"));
    EXPECT_EQ(frame->height(), LocationPanel::mapHeight);

    const QImage image = panel->grab().toImage();
    image.save(QDir::temp().filePath(QStringLiteral("sandlark-location-panel.png"))); // for a look by eye
    // The picture is of the whole panel, so that the panel's background appears where the frame is
    // cut away. The frame's origin is therefore translated into panel coordinates.
    const QPoint origin = frame->mapTo(panel.get(), QPoint(0, 0));
    // The outermost pixel lies outside the rounding and must have the window colour, while 20
    // pixels in from both edges the map itself must show.
    const QColor corner = image.pixelColor(origin);
    const QColor inside = image.pixelColor(origin + QPoint(20, 20));
    EXPECT_EQ(corner, panel->palette().color(QPalette::Window));
    EXPECT_NE(inside, corner);
}


TEST_F(LocationPanelTest, TheStarSavesTheSelectedPlaceOnceAndRemovesItWhenPressedAgain)
{
    makePanel();
    auto* star = child<QToolButton>(QStringLiteral("saveFavoriteButton"));
    coordinator->selectLocation(tokyo, QStringLiteral("Tokyo"), true);
    EXPECT_EQ(SymbolIcons::symbolOf(star), "star");
    EXPECT_EQ(star->toolTip(), "Save favorite");

    click(star);
    ASSERT_EQ(coordinator->favorites().size(), 1);
    EXPECT_EQ(SymbolIcons::symbolOf(star), "star.fill");
    EXPECT_EQ(star->accessibleName(), "Remove favorite");

    // Another place shows the empty star; coming back within the tolerance shows it filled again.
    coordinator->selectLocation({1, 2}, QStringLiteral("Dropped Pin"), false);
    EXPECT_EQ(SymbolIcons::symbolOf(star), "star");
    // Half a millionth of a degree is roughly five centimetres. The place counts as the saved one
    // by its coordinates, although its name is different.
    coordinator->selectLocation({tokyo.latitude + 5e-7, tokyo.longitude - 5e-7}, QStringLiteral("Near"), false);
    EXPECT_EQ(SymbolIcons::symbolOf(star), "star.fill");

    // The selection is still "Near", so this also shows that the star removes the favorite that
    // matches by position, even though it was saved as "Tokyo".
    click(star);
    EXPECT_TRUE(coordinator->favorites().isEmpty());
    // Looks in the store too, since a favorite removed from the coordinator alone would be back at
    // the next start.
    EXPECT_TRUE(locations.loadFavorites().isEmpty());
    EXPECT_EQ(SymbolIcons::symbolOf(star), "star");

    // Deleting from the list empties the star too.
    click(star);
    click(child(QStringLiteral("favoriteDeleteButton")));
    EXPECT_EQ(SymbolIcons::symbolOf(star), "star");
}

TEST_F(LocationPanelTest, LongNamesAreCutWithAnEllipsisAndGivenWholeAsHoverHelp)
{
    makePanel();
    const QString longName = QStringLiteral("The Grand Central Terminal Food Hall, Lower Level, Manhattan, New York "
                                            "City, New York, United States of America");
    // The steps below produce one favorite, one recent and one suggestion with the same long text,
    // the suggestion having it as title and subtitle, so a single loop can check all four labels.
    coordinator->selectLocation(tokyo, longName, true);
    click(child(QStringLiteral("saveFavoriteButton")));
    click(child(QStringLiteral("setLocationButton")));
    settle();
    places.setCompletions({{longName, longName, 1}});
    typeQuery(QStringLiteral("Grand"));
    // The cut depends on the width a label has been given, and Qt assigns widths when it handles
    // the posted layout requests, so these are handled before measuring.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);

    struct Case {
        const char* row;
        const char* label;
    };
    // The first letter of the row name picks the tab in the loop: "recentSelectButton" opens tab 1
    // and the others tab 0. For the suggestions the tab makes no difference, as they are not part
    // of the saved lists.
    for (const Case& c : {Case{"favoriteSelectButton", "locationName"}, Case{"recentSelectButton", "locationName"},
                          Case{"locationSuggestion", "suggestionTitle"}, Case{"locationSuggestion", "suggestionSubtitle"}}) {
        SCOPED_TRACE(std::string(c.row) + " " + c.label);
        auto* row = child<QPushButton>(QString::fromLatin1(c.row));
        // A list is laid out once its tab is shown.
        child<QTabWidget>(QStringLiteral("savedLocationsTabs"))->setCurrentIndex(c.row[0] == 'r' ? 1 : 0);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        auto* label = row->findChild<ElidedLabel*>(QString::fromLatin1(c.label));
        ASSERT_NE(label, nullptr);
        // text() keeps the whole name and shownText() is what fits, ending in the single ellipsis
        // character U+2026.
        EXPECT_EQ(label->text(), longName);
        EXPECT_LT(label->width(), panel->width());
        EXPECT_TRUE(label->shownText().endsWith(QChar(0x2026))) << label->shownText().toStdString();
        EXPECT_LT(label->shownText().size(), longName.size());
        EXPECT_TRUE(row->toolTip().contains(longName)) << row->toolTip().toStdString();
    }
    // A saved place's hover help names its coordinates on a second line.
    EXPECT_TRUE(child(QStringLiteral("favoriteSelectButton"))->toolTip().contains(longName + u'\n' + "35.6762,139.6503"));
}

TEST_F(LocationPanelTest, DownAndUpMoveThroughTheSuggestionsReturnPicksAndEscapeCloses)
{
    makePanel();
    places.setCompletions({completion(1), completion(2), completion(3)});
    places.setResolvedPlace({QStringLiteral("Brandenburg Gate"), {52.5163, 13.3777}});
    typeQuery(QStringLiteral("Pla"));
    EXPECT_EQ(markedSuggestion(), -1);
    QWidget* first = children(QStringLiteral("locationSuggestion")).at(0);
    // Taken while no row is marked, to compare with the same row once the keys have reached it.
    const QImage unmarked = first->grab().toImage();

    struct Step {
        Qt::Key key;
        int marked;
    };
    // Starting from no mark, Down goes to 0, 1 and 2. A further Down stays on 2, so the list does
    // not wrap around, and Up then goes back to 1.
    for (const Step& step : {Step{Qt::Key_Down, 0}, Step{Qt::Key_Down, 1}, Step{Qt::Key_Down, 2},
                             Step{Qt::Key_Down, 2}, Step{Qt::Key_Up, 1}}) {
        QTest::keyClick(searchField(), step.key);
        EXPECT_EQ(markedSuggestion(), step.marked) << step.key;
    }
    EXPECT_EQ(searchField()->text(), "Pla") << "the keys do not reach the field's text";
    QTest::keyClick(searchField(), Qt::Key_Up);
    EXPECT_EQ(markedSuggestion(), 0);
    EXPECT_NE(first->grab().toImage(), unmarked) << "the marked row looks marked";
    // Moves the mark from row 0 to row 1, so Return must pick the second suggestion, "Place 2".
    QTest::keyClick(searchField(), Qt::Key_Down);

    QTest::keyClick(searchField(), Qt::Key_Return);
    EXPECT_EQ(searchField()->text(), "Place 2");
    EXPECT_FALSE(suggestionsShown());
    settle();
    EXPECT_EQ(places.resolved(), QList<PlaceCompletion>{completion(2)});
    EXPECT_EQ(coordinator->selectedLocationName(), "Brandenburg Gate");

    typeQuery(QStringLiteral("s"));
    ASSERT_TRUE(suggestionsShown());
    QTest::keyClick(searchField(), Qt::Key_Escape);
    EXPECT_FALSE(suggestionsShown());
    EXPECT_EQ(searchField()->text(), "Place 2s");
    settle();
    // The one entry is from the earlier Return; a pick made by Escape would have added a second.
    EXPECT_EQ(places.resolved().size(), 1) << "Escape picks nothing";
}

TEST_F(LocationPanelTest, DroppingAPinEmptiesTheSearchField)
{
    makePanel();
    places.setCompletions({completion(1)});
    typeQuery(QStringLiteral("Pla"));
    ASSERT_TRUE(suggestionsShown());

    QTest::mouseClick(panel->map(), Qt::LeftButton, Qt::NoModifier, QPoint(60, 40));

    EXPECT_EQ(coordinator->selectedLocationName(), "Dropped Pin");
    EXPECT_TRUE(searchField()->text().isEmpty());
    EXPECT_FALSE(suggestionsShown());
}

TEST_F(LocationPanelTest, AtLaunchTheMapShowsTheRestoredLocationWithItsMarker)
{
    // A place south of the equator, so a lost sign of the latitude would show in the checks.
    constexpr Coordinate sydney{-33.8688, 151.2093};
    WorkspaceProfile stored = WorkspaceProfile::makeDefault(fixedNow());
    stored.coordinate = sydney;
    stored.locationName = QStringLiteral("Sydney");
    makePanel({phone}, stored);
    // The map gets its final size from the layout, and the check that the marker lies within its
    // rectangle depends on that size.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);

    LocationMapView* map = panel->map();
    EXPECT_EQ(map->markerCoordinate(), sydney);
    EXPECT_NEAR(map->restingViewport().center().latitude, sydney.latitude, 1e-6);
    EXPECT_NEAR(map->restingViewport().center().longitude, sydney.longitude, 1e-6);
    EXPECT_TRUE(map->rect().contains(map->viewport().pointFor(sydney).toPoint()));
}


TEST_F(LocationPanelTest, TheFocusStaysOnSetLocationAndClearWhileTheirWorkRuns)
{
    makePanel();
    panel->activateWindow();
    // hasFocus() is true only in the active window, so the test cannot say anything until the
    // window has become active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(panel.get()));
    coordinator->selectLocation(tokyo, QStringLiteral("Tokyo"), true);
    // Set comes first because it needs the selection, which Clear then removes. Clear itself needs
    // just the device.
    for (const char* name : {"setLocationButton", "clearLocationButton"}) {
        SCOPED_TRACE(name);
        auto* button = child<QPushButton>(QString::fromLatin1(name));
        QTest::mouseClick(button, Qt::LeftButton);
        ASSERT_TRUE(coordinator->isLocationWorking());
        EXPECT_FALSE(button->isEnabled());
        // Qt passes the focus on when the focused button is disabled. The row that holds the
        // buttons must take it meanwhile, and the button must have it back once the work is done.
        EXPECT_TRUE(child(QStringLiteral("locationActionRow"))->hasFocus()) << "not the saved lists below";

        settle();
        EXPECT_FALSE(coordinator->isLocationWorking());
        EXPECT_TRUE(button->hasFocus());
    }
}

} // namespace
TEST_F(LocationPanelTest, InAWorkspaceOfSeveralDevicesSetLocationGoesToThisDeviceOrToAll)
{
    const SimulatorDevice tablet =
        simulatorDevice(QStringLiteral("UDID-TABLET"), QStringLiteral("iPad Air"), QStringLiteral("Booted"));
    makePanel({phone, tablet});
    auto* choice = child<QComboBox>(QStringLiteral("locationTargetChoice"));
    EXPECT_FALSE(choice->isVisible()) << "a workspace of one device has nothing to choose";

    // With two devices listed but one in the workspace the choice is hidden; it appears when the
    // workspace itself has several, without a new panel.
    coordinator->setWorkspaceDeviceIDs({phone.udid, tablet.udid});
    ASSERT_TRUE(choice->isVisible());
    EXPECT_EQ(choice->accessibleName(), "Send to");
    EXPECT_EQ(choice->currentText(), "This device");
    EXPECT_TRUE(choice->toolTip().contains("Set Location and Clear act on iPhone 16 Pro alone, or on every device of "
                                           "the workspace at once (iPhone 16 Pro and iPad Air)"));
    auto* row = child(QStringLiteral("locationActionRow"));
    EXPECT_TRUE(row->rect().contains(choice->geometry())) << "it fits beside the buttons";

    coordinator->selectLocation(tokyo, QStringLiteral("Tokyo"), true);
    choice->setCurrentIndex(1);
    // Qt emits activated() when a user picks an entry, not for setCurrentIndex(), so the test
    // emits it to stand for the user's choice.
    Q_EMIT choice->activated(1);
    EXPECT_EQ(coordinator->locationTarget(), WorkspaceLocation::Target::allDevices);
    click(child(QStringLiteral("setLocationButton")));
    settle();
    // One click gives one call per device, in the order of the workspace's devices.
    EXPECT_EQ(simulator.calls(), (QStringList{"setLocation UDID-PHONE 35.6762,139.6503",
                                              "setLocation UDID-TABLET 35.6762,139.6503"}));
    EXPECT_EQ(coordinator->statusMessage(), "Set location on iPhone 16 Pro and iPad Air");

    // The route controls carry the same choice.
    child<QTabWidget>(QStringLiteral("savedLocationsTabs"))->setCurrentIndex(2);
    auto* routeChoice = child<QComboBox>(QStringLiteral("routeTargetChoice"));
    ASSERT_TRUE(routeChoice->isVisible());
    EXPECT_EQ(routeChoice->currentText(), "All devices");
}

} // namespace sandlark::testing
