/*
 * Exercises a simulated Mac whose whole condition lives in one JSON state file: menus, windows,
 * running applications, screens and system facts. The fixture writes a starting state and builds
 * the accessibility, application and user objects on the same store, so what one of them changes
 * the others can read. Tests edit the state or act through an interface, then check the result
 * through another interface or in the state itself. Most walk the element tree from an application
 * down to a menu item or window, and a page can be pressed only after the menus above it have been
 * opened.
 */
#include "platform/simulated/SimulatedAccessibility.h"
#include "platform/simulated/SimulatedApplicationServices.h"
#include "platform/simulated/SimulatedMacUser.h"
#include "platform/simulated/SimulatedScreenList.h"
#include "platform/simulated/SimulatedSystemInfo.h"

#include "support/QtPrinting.h"
#include "support/RunSync.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSet>
#include <QTemporaryDir>

using namespace sandlark;

namespace {

// These identifiers must belong to devices of SimulatedMacState::defaults(), because the tests
// dereference the result of device(udid) without checking it.
const QString iPhonePro = QStringLiteral("A1B2C3D4-0001-4000-8000-000000000001");
const QString iPhone = QStringLiteral("A1B2C3D4-0002-4000-8000-000000000002");

// Gives each test its own state file in a temporary directory, plus helpers that read elements
// without failing. A missing or mistyped attribute becomes an empty string, an empty list or a
// null element, so a broken step in a walk shows up in the final expectation.
class SimulatedDesktopTest : public ::testing::Test {
protected:
    SimulatedDesktopTest()
        : store(directory.filePath(QStringLiteral("mac.json"))), ax(store), apps(store), user(store) {
        // Two booted devices with pages, one shut down; Safari running.
        SimulatedMacState state = SimulatedMacState::defaults();
        state.safariRunning = true;
        // The spaces around this title are deliberate input: the submenu test expects them
        // unchanged. The other page has no entry here and is labelled by its address, as
        // example.com/docs/intro.
        state.pageTitles.insert(QStringLiteral("https://example.com/shop"), QStringLiteral("  The Shop  "));
        for (const QString& udid : {iPhonePro, iPhone})
            state.device(udid)->state = QStringLiteral("Booted");
        // The order of these two calls is the order of the pages in the device's submenu.
        state.openPage(*state.device(iPhonePro), QStringLiteral("https://example.com/docs/intro"));
        state.openPage(*state.device(iPhonePro), QStringLiteral("https://example.com/shop"));
        store.write(state);
    }

    SimulatedMacState state() const { return store.read(); }
    // Edits the stored state directly, as something outside the interfaces under test would. The
    // interfaces see the edit at their next read.
    void change(const std::function<void(SimulatedMacState&)>& edit) { store.update(edit); }

    QString text(const AccessibilityElement& element, const char* attribute) {
        const auto value = ax.copyAttributeValue(element, QLatin1String(attribute));
        return value && std::holds_alternative<QString>(*value) ? std::get<QString>(*value) : QString();
    }
    // Menu items and windows carry a title, while other elements may have only a description. An
    // element with neither gives an empty string, which is how separators appear in the lists of
    // labels.
    QString label(const AccessibilityElement& element) {
        const QString title = text(element, "AXTitle");
        return title.isEmpty() ? text(element, "AXDescription") : title;
    }
    // An empty list stands for every failure, so callers can chain value(0) on it and get a null
    // element instead of reading out of range.
    QList<AccessibilityElement> list(const AccessibilityElement& element, const char* attribute) {
        const auto value = ax.copyAttributeValue(element, QLatin1String(attribute));
        return value && std::holds_alternative<QList<AccessibilityElement>>(*value)
                   ? std::get<QList<AccessibilityElement>>(*value)
                   : QList<AccessibilityElement>();
    }
    AccessibilityElement element(const AccessibilityElement& from, const char* attribute) {
        const auto value = ax.copyAttributeValue(from, QLatin1String(attribute));
        return value && std::holds_alternative<AccessibilityElement>(*value) ? std::get<AccessibilityElement>(*value)
                                                                             : AccessibilityElement();
    }
    // Keeps "cannot be read" apart from "disabled": nullopt when the attribute is absent or not a
    // number, otherwise whether the number differs from zero.
    std::optional<bool> enabled(const AccessibilityElement& item) {
        const auto value = ax.copyAttributeValue(item, QStringLiteral("AXEnabled"));
        if (!value || !std::holds_alternative<double>(*value))
            return std::nullopt;
        return std::get<double>(*value) != 0;
    }
    AccessibilityElement child(const AccessibilityElement& parent, const QString& labelPart) {
        for (const AccessibilityElement& candidate : list(parent, "AXChildren")) {
            if (label(candidate).contains(labelPart, Qt::CaseInsensitive))
                return candidate;
        }
        return {};
    }
    // Goes from the bundle identifier to the first running process and from there to its element.
    // The element is null when the application is not running.
    AccessibilityElement application(const char* bundleIdentifier) {
        const QList<RunningApplication> running = apps.runningApplications(QLatin1String(bundleIdentifier));
        return running.isEmpty() ? AccessibilityElement() : ax.applicationElement(running.first().processIdentifier);
    }
    AccessibilityElement developItem() {
        return child(element(application("com.apple.Safari"), "AXMenuBar"), "Develop");
    }
    // The device's submenu element (the device item's only child).
    AccessibilityElement deviceMenu(const QString& name) {
        // A menu title and its items are separated by a menu element. Develop's first child is
        // that menu, the device item is found among the menu's children, and the item's own first
        // child is the submenu.
        const AccessibilityElement item = child(list(developItem(), "AXChildren").value(0), name);
        return list(item, "AXChildren").value(0);
    }
    QStringList labels(const AccessibilityElement& parent) {
        QStringList result;
        for (const AccessibilityElement& candidate : list(parent, "AXChildren"))
            result.append(label(candidate));
        return result;
    }
    bool press(const AccessibilityElement& target) { return ax.performAction(target, QStringLiteral("AXPress")); }
    bool cancel(const AccessibilityElement& target) { return ax.performAction(target, QStringLiteral("AXCancel")); }
    // Opens the Develop menu and then the device's submenu, in that order, because an item refuses
    // a press while its menu is closed. The page item is returned unpressed, so the caller decides
    // whether that last press should succeed.
    AccessibilityElement openPageItem(const QString& device, const QString& title) {
        EXPECT_TRUE(press(developItem()));
        EXPECT_TRUE(press(child(list(developItem(), "AXChildren").value(0), device)));
        return child(deviceMenu(device), title);
    }
    // Inspectors are ordinary windows of Safari, mixed with its browser window, and only the title
    // tells them apart. The result keeps the order in which Safari lists them.
    QList<AccessibilityElement> inspectorWindows() {
        QList<AccessibilityElement> result;
        for (const AccessibilityElement& window : list(application("com.apple.Safari"), "AXWindows")) {
            if (label(window).contains(QStringLiteral("Web Inspector")))
                result.append(window);
        }
        return result;
    }

    // The order of these members matters. The store's path comes from the directory and the other
    // three are built from the store, so each must follow what it uses. Destruction runs backwards
    // and removes the directory last.
    QTemporaryDir directory;
    SimulatedMacStore store;
    SimulatedAccessibility ax;
    SimulatedApplicationServices apps;
    SimulatedMacUser user;
};

TEST_F(SimulatedDesktopTest, DevelopMenuHasOneItemPerBootedDeviceAmongSafarisOwnItems) {
    const QStringList items = labels(list(developItem(), "AXChildren").value(0));
    EXPECT_TRUE(items.contains(QStringLiteral("iPhone 16 Pro \u2014 iOS 18.2")))
        << items.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(items.contains(QStringLiteral("iPhone 16 \u2014 iOS 18.2")));
    // Joining the labels first makes this a search for the name inside any item, where contains()
    // on the list would only match a whole label.
    EXPECT_FALSE(items.join(QLatin1Char('|')).contains(QStringLiteral("iPhone 15")));
    EXPECT_TRUE(items.contains(QStringLiteral("Show Web Inspector")));
    EXPECT_TRUE(items.contains(QString())); // separators
}

TEST_F(SimulatedDesktopTest, DeviceSubmenuListsItsPagesBetweenSettingsAndGroups) {
    const AccessibilityElement menu = deviceMenu(QStringLiteral("iPhone 16 Pro"));
    // Compares the complete list, so a missing, extra or misplaced entry fails. The later checks
    // rely on this layout: entry 1 is the first separator, entry 5 the Safari heading and entry 6
    // the first page.
    EXPECT_EQ(labels(menu), (QStringList{QStringLiteral("Connect via Network"), QString(),
                                         QStringLiteral("Automatically Show Web Inspector for JSContexts"),
                                         QStringLiteral("Automatically Pause Connecting to JSContexts"), QString(),
                                         QStringLiteral("Safari"), QStringLiteral("example.com/docs/intro"),
                                         QStringLiteral("  The Shop  "), QString(), QStringLiteral("Service Workers"),
                                         QStringLiteral("Home Screen Web Apps"), QStringLiteral("Extensions")}));
    EXPECT_EQ(enabled(child(menu, QStringLiteral("example.com/docs"))), true);
    // The heading is the first label that contains "Safari", and being disabled is what
    // distinguishes it from the pages below it.
    EXPECT_EQ(enabled(child(menu, QStringLiteral("Safari"))), false);
    EXPECT_EQ(enabled(list(menu, "AXChildren").value(1)), false);
    const AccessibilityElement workers = list(child(menu, QStringLiteral("Service Workers")), "AXChildren").value(0);
    // The worker is listed by host alone, and once, although two pages of example.com are open on
    // the device.
    EXPECT_EQ(labels(workers), QStringList{QStringLiteral("example.com \u2014 Service Worker")});
    // The fixture opens no page on this device. Entry 6, where the first page would stand, holds
    // the placeholder instead.
    EXPECT_EQ(labels(deviceMenu(QStringLiteral("iPhone 16 \u2014"))).value(6), QStringLiteral("No Inspectable Pages"));
}

TEST_F(SimulatedDesktopTest, ElementHashesAreStableAcrossReadsAndDistinct) {
    // Each call walks the tree from the application again, so first and again are separately
    // obtained elements for the same page.
    const AccessibilityElement first = child(deviceMenu(QStringLiteral("iPhone 16 Pro")), QStringLiteral("docs"));
    const AccessibilityElement again = child(deviceMenu(QStringLiteral("iPhone 16 Pro")), QStringLiteral("docs"));
    const AccessibilityElement other = child(deviceMenu(QStringLiteral("iPhone 16 Pro")), QStringLiteral("Shop"));
    ASSERT_FALSE(first.isNull());
    EXPECT_EQ(ax.elementHash(first), ax.elementHash(again));
    EXPECT_NE(ax.elementHash(first), ax.elementHash(other));
    // A newly made interface object must give the same hash, which shows that the hash does not
    // depend on one object's memory of earlier reads.
    EXPECT_EQ(ax.elementHash(first), SimulatedAccessibility(store).elementHash(first));
}

TEST_F(SimulatedDesktopTest, DevelopMenuOpensOnPressAndClosesOnCancel) {
    EXPECT_FALSE(cancel(developItem())) << "nothing to close yet";
    EXPECT_TRUE(press(developItem()));
    EXPECT_TRUE(state().developMenuOpen);
    EXPECT_TRUE(cancel(developItem()));
    EXPECT_FALSE(state().developMenuOpen);
}

TEST_F(SimulatedDesktopTest, PressingAPageOpensItsInspectorWindowAndClosesTheMenu) {
    const AccessibilityElement page = openPageItem(QStringLiteral("iPhone 16 Pro"), QStringLiteral("docs"));
    ASSERT_TRUE(press(page));
    // Choosing an item closes the menu, so another page can be opened only by going through
    // openPageItem again.
    EXPECT_FALSE(state().developMenuOpen);
    const QList<AccessibilityElement> windows = inspectorWindows();
    ASSERT_EQ(windows.size(), 1);
    EXPECT_EQ(label(windows[0]), QStringLiteral("Web Inspector \u2014 iPhone 16 Pro \u2014 example.com/docs/intro"));
    // The window's second child holds the inspector's tabs, and their order is checked too.
    EXPECT_EQ(labels(list(windows[0], "AXChildren").value(1)),
              (QStringList{QStringLiteral("Elements"), QStringLiteral("Console"), QStringLiteral("Sources"),
                           QStringLiteral("Network"), QStringLiteral("Timelines"), QStringLiteral("Storage")}));

    // The same page again brings the same window forward; another page opens a second one.
    ASSERT_TRUE(press(openPageItem(QStringLiteral("iPhone 16 Pro"), QStringLiteral("docs"))));
    // Comparing the lists of elements says more than comparing sizes: it is the same window, not a
    // replacement with the same title.
    EXPECT_EQ(inspectorWindows(), windows);
    ASSERT_TRUE(press(openPageItem(QStringLiteral("iPhone 16 Pro"), QStringLiteral("Shop"))));
    EXPECT_EQ(inspectorWindows().size(), 2);
}

TEST_F(SimulatedDesktopTest, SeveralBootedDevicesEachHaveTheirOwnWindowSubmenuAndInspector) {
    const QString iPad = QStringLiteral("A1B2C3D4-0003-4000-8000-000000000003");
    change([&iPad](SimulatedMacState& s) {
        // Simulator windows need both conditions set up here: the application has to run, and each
        // device has to be marked as shown in it.
        s.simulatorRunning = true;
        s.device(iPad)->state = QStringLiteral("Booted");
        s.openPage(*s.device(iPhone), QStringLiteral("https://example.com/phone"));
        s.openPage(*s.device(iPad), QStringLiteral("https://example.com/tablet"));
        for (const QString& udid : {iPhonePro, iPhone, iPad})
            s.device(udid)->shownInSimulator = true;
    });
    // The name is text for child() to search for, not the full label. The dash after "iPhone 16"
    // keeps it from matching the Pro model.
    struct Device {
        QString name;
        QString page; // a page only this device shows
    };
    const QList<Device> devices{{QStringLiteral("iPhone 16 Pro \u2014"), QStringLiteral("example.com/docs/intro")},
                                {QStringLiteral("iPhone 16 \u2014"), QStringLiteral("example.com/phone")},
                                {QStringLiteral("iPad Air"), QStringLiteral("example.com/tablet")}};

    const QList<AccessibilityElement> windows = list(application("com.apple.iphonesimulator"), "AXWindows");
    // The loop below uses one index for windows and devices, so a different number of windows has
    // to stop the test here. It also relies on the windows coming in the order of the devices.
    ASSERT_EQ(windows.size(), 3);
    QList<Point> positions;
    for (qsizetype i = 0; i < windows.size(); ++i) {
        EXPECT_TRUE(label(windows[i]).startsWith(devices[i].name.section(QStringLiteral(" \u2014"), 0, 0)))
            << label(windows[i]).toStdString();
        const auto position = ax.copyAttributeValue(windows[i], QStringLiteral("AXPosition"));
        ASSERT_TRUE(position);
        positions.append(std::get<Point>(*position));
    }
    // Starting b after a compares each pair once. Three windows give the pairs 0-1, 0-2 and 1-2.
    for (qsizetype a = 0; a < positions.size(); ++a)
        for (qsizetype b = a + 1; b < positions.size(); ++b)
            EXPECT_NE(positions[a], positions[b]) << "windows " << a << " and " << b << " at one place";

    for (const Device& device : devices) {
        SCOPED_TRACE(device.name.toStdString());
        QStringList others;
        for (const Device& other : devices)
            if (other.page != device.page)
                others.append(other.page);
        const QStringList items = labels(deviceMenu(device.name));
        EXPECT_TRUE(items.contains(device.page)) << items.join(QLatin1Char('|')).toStdString();
        for (const QString& page : others)
            EXPECT_FALSE(items.contains(page)) << page.toStdString();
        // Each round leaves the menu closed again, so the next device starts from the same point.
        // The inspectors stay open and add up to three.
        ASSERT_TRUE(press(openPageItem(device.name, device.page)));
    }
    const QList<AccessibilityElement> inspectors = inspectorWindows();
    ASSERT_EQ(inspectors.size(), 3) << "one inspector per device";
    // A set leaves the order of the windows out of the comparison, while two windows with the same
    // title would leave it one entry short.
    QSet<QString> titles;
    for (const AccessibilityElement& window : inspectors)
        titles.insert(label(window));
    EXPECT_EQ(titles,
              (QSet<QString>{QStringLiteral("Web Inspector \u2014 iPad Air 11-inch (M2) \u2014 example.com/tablet"),
                             QStringLiteral("Web Inspector \u2014 iPhone 16 \u2014 example.com/phone"),
                             QStringLiteral("Web Inspector \u2014 iPhone 16 Pro \u2014 example.com/docs/intro")}));
}

TEST_F(SimulatedDesktopTest, MenuItemsCannotBePressedWhileTheirMenuIsClosed) {
    // A closed menu can still be read, which is how the item is found here. Only pressing depends
    // on the menu being open.
    const AccessibilityElement page = child(deviceMenu(QStringLiteral("iPhone 16 Pro")), QStringLiteral("docs"));
    EXPECT_FALSE(press(page));
    EXPECT_TRUE(press(developItem()));
    // Opening Develop is not enough, since the page sits one level deeper in the device's submenu.
    EXPECT_FALSE(press(page)) << "the device submenu is not open";
    EXPECT_FALSE(press(child(deviceMenu(QStringLiteral("iPhone 16 Pro")), QStringLiteral("Safari")))) << "disabled";
    EXPECT_TRUE(inspectorWindows().isEmpty());
}

TEST_F(SimulatedDesktopTest, CloseButtonClosesTheInspectorWindow) {
    ASSERT_TRUE(press(openPageItem(QStringLiteral("iPhone 16 Pro"), QStringLiteral("docs"))));
    const AccessibilityElement window = inspectorWindows().value(0);
    const AccessibilityElement close = element(window, "AXCloseButton");
    EXPECT_EQ(label(close), QStringLiteral("close button"));
    EXPECT_TRUE(press(close));
    EXPECT_TRUE(inspectorWindows().isEmpty());
    // The elements held here outlive the window they refer to. Using one afterwards gives an
    // ordinary failure: false for an action, no value for an attribute.
    EXPECT_FALSE(press(close)) << "the window is gone";
    EXPECT_FALSE(ax.copyAttributeValue(window, QStringLiteral("AXTitle")).has_value());
}

TEST_F(SimulatedDesktopTest, WindowFramesMoveWhenSetAndStayMoved) {
    change([](SimulatedMacState& s) {
        s.simulatorRunning = true;
        s.device(iPhone)->shownInSimulator = true;
    });
    const AccessibilityElement window = list(application("com.apple.iphonesimulator"), "AXWindows").value(0);
    EXPECT_EQ(label(window), QStringLiteral("iPhone 16 \u2013 iOS 18.2"));
    EXPECT_TRUE(ax.setAttributeValue(window, QStringLiteral("AXPosition"), Point{12, 34}));
    EXPECT_TRUE(ax.setAttributeValue(window, QStringLiteral("AXSize"), Size{300, 600}));
    // The refused Point must leave the size alone, which the final comparison with 300 by 600
    // confirms.
    EXPECT_FALSE(ax.setAttributeValue(window, QStringLiteral("AXSize"), Point{1, 2})) << "a value of the wrong type";
    EXPECT_FALSE(ax.setAttributeValue(window, QStringLiteral("AXTitle"), QStringLiteral("renamed")));

    // A second interface object on the same store shows that the frame was saved in the state and
    // not merely remembered by ax.
    SimulatedAccessibility later(store);
    const auto position = later.copyAttributeValue(window, QStringLiteral("AXPosition"));
    const auto size = later.copyAttributeValue(window, QStringLiteral("AXSize"));
    ASSERT_TRUE(position && size);
    EXPECT_EQ(std::get<Point>(*position), (Point{12, 34}));
    EXPECT_EQ(std::get<Size>(*size), (Size{300, 600}));
}

TEST_F(SimulatedDesktopTest, WithoutTrustNothingReadsAndNothingActs) {
    change([](SimulatedMacState& s) { s.accessibilityTrusted = false; });
    const AccessibilityElement app = application("com.apple.Safari");
    EXPECT_FALSE(ax.isProcessTrusted());
    EXPECT_FALSE(ax.copyAttributeValue(app, QStringLiteral("AXMenuBar")).has_value());
    // No attribute can be read in this state, so the menu item cannot be reached by walking. Its
    // element is made from the key to show that the press itself is refused too.
    EXPECT_FALSE(press(SimulatedAccessibility::elementFor(QStringLiteral("safari/menubar/Develop"))));
    // With false the question is asked without a prompt, hence the count of zero below.
    EXPECT_FALSE(ax.isProcessTrustedWithOptions(false));
    EXPECT_EQ(state().trustPromptsShown, 0);
}

TEST_F(SimulatedDesktopTest, PromptGrantsTrustOnlyWhenTheUserWould) {
    for (const bool userAllows : {false, true}) {
        change([userAllows](SimulatedMacState& s) {
            // All three fields are reset in each round. Otherwise trust and the prompt count from
            // one round would carry over, and the expected count of 1 would not hold for the
            // second.
            s.accessibilityTrusted = false;
            s.grantsTrustWhenPrompted = userAllows;
            s.trustPromptsShown = 0;
        });
        EXPECT_EQ(ax.isProcessTrustedWithOptions(true), userAllows);
        EXPECT_EQ(ax.isProcessTrusted(), userAllows);
        EXPECT_EQ(state().trustPromptsShown, 1);
    }
}

TEST_F(SimulatedDesktopTest, NoDevelopMenuWithoutDeveloperFeatures) {
    change([](SimulatedMacState& s) { s.safariDeveloperFeatures = false; });
    const QStringList menus = labels(element(application("com.apple.Safari"), "AXMenuBar"));
    // Finding another menu first shows that the menu bar was read. Without that, an empty list
    // would also pass the check for a missing Develop menu.
    EXPECT_TRUE(menus.contains(QStringLiteral("Window")));
    EXPECT_FALSE(menus.contains(QStringLiteral("Develop")));
}

TEST_F(SimulatedDesktopTest, LaunchingSafariStartsItInTheBackground) {
    ManualScheduler scheduler;
    user.quitSafari();
    EXPECT_TRUE(apps.runningApplications(QStringLiteral("com.apple.Safari")).isEmpty());
    EXPECT_TRUE(application("com.apple.Safari").isNull());

    // The launch completes asynchronously, and runSync drives the manual scheduler until it has.
    // The false asks for a start without activation.
    sandlark::testing::runSync(scheduler, apps.openApplication(QStringLiteral("/Applications/Safari.app"), false));
    const QList<RunningApplication> running = apps.runningApplications(QStringLiteral("com.apple.Safari"));
    ASSERT_EQ(running.size(), 1);
    // Nothing is in front after the launch, so the name seen further down can only come from
    // activate().
    EXPECT_TRUE(state().frontmostApplication.isEmpty());
    EXPECT_FALSE(element(ax.applicationElement(running[0].processIdentifier), "AXMenuBar").isNull());
    EXPECT_TRUE(apps.activate(running[0], true));
    EXPECT_EQ(state().frontmostApplication, QStringLiteral("com.apple.Safari"));
}

TEST_F(SimulatedDesktopTest, TerminatingSafariQuitsItAndTheDevelopMenuListsEveryBootedDeviceAgain) {
    const QString phone = QStringLiteral("A1B2C3D4-0001-4000-8000-000000000001");
    // Hides a device that is still booted from the Develop menu. The other booted device stays
    // listed, so the menu itself still works.
    store.update([&phone](SimulatedMacState& mac) { mac.developMenuOmits = {phone}; });
    const auto deviceItems = [this] {
        return labels(list(developItem(), "AXChildren").value(0)).join(QLatin1Char('|'));
    };
    EXPECT_FALSE(deviceItems().contains(QStringLiteral("iPhone 16 Pro \u2014"))) << deviceItems().toStdString();
    EXPECT_TRUE(deviceItems().contains(QStringLiteral("iPhone 16 \u2014")));

    const QList<RunningApplication> running = apps.runningApplications(QStringLiteral("com.apple.Safari"));
    ASSERT_EQ(running.size(), 1);
    // The bundle identifier is right but the process identifier is one too high, which must be
    // refused. A stale record of a process therefore cannot quit Safari.
    EXPECT_FALSE(apps.terminate({running[0].processIdentifier + 1, running[0].bundleIdentifier}));
    EXPECT_TRUE(apps.terminate(running[0]));
    EXPECT_TRUE(apps.runningApplications(QStringLiteral("com.apple.Safari")).isEmpty());
    // Quitting clears the list of omitted devices, and that is why the device appears again after
    // the relaunch without another edit of the state.
    EXPECT_TRUE(state().developMenuOmits.isEmpty());

    ManualScheduler scheduler;
    sandlark::testing::runSync(scheduler, apps.openApplication(QStringLiteral("/Applications/Safari.app"), false));
    EXPECT_TRUE(deviceItems().contains(QStringLiteral("iPhone 16 Pro \u2014"))) << deviceItems().toStdString();

    EXPECT_EQ(apps.applicationPath(QStringLiteral("com.apple.dt.Xcode")), QStringLiteral("/Applications/Xcode.app"));
    sandlark::testing::runSync(scheduler, apps.openApplication(QStringLiteral("/Applications/Xcode.app"), true));
    EXPECT_EQ(state().frontmostApplication, QStringLiteral("com.apple.dt.Xcode"));
}

TEST_F(SimulatedDesktopTest, LaunchFailuresCarryTheSystemsReason) {
    ManualScheduler scheduler;
    change([](SimulatedMacState& s) {
        // Safari has to be stopped first, so that opening it is a real launch which can meet the
        // prepared failure.
        s.safariRunning = false;
        s.safariLaunchFailure = QStringLiteral("Safari is damaged.");
    });
    try {
        sandlark::testing::runSync(scheduler, apps.openApplication(QStringLiteral("/Applications/Safari.app"), false));
        FAIL() << "the launch succeeded";
    } catch (const Error& error) {
        EXPECT_EQ(error.description(), QStringLiteral("Safari is damaged."));
    }
    // A path with no application behind it fails with the more specific error type, and neither
    // failed launch leaves Safari marked as running.
    EXPECT_THROW(
        sandlark::testing::runSync(scheduler, apps.openApplication(QStringLiteral("/Applications/Nope.app"), true)),
        SimulatedLaunchError);
    EXPECT_FALSE(state().safariRunning);
}

TEST_F(SimulatedDesktopTest, UserActionsChangeWhatTheDesktopShows) {
    // The returned identifier names the page for closePage() further down. No value comes back
    // when the device cannot show a page, as the shut-down one shows.
    const std::optional<qint64> page = user.openPage(iPhone, QStringLiteral("https://example.org/"), {});
    ASSERT_TRUE(page);
    EXPECT_TRUE(labels(deviceMenu(QStringLiteral("iPhone 16 \u2014"))).contains(QStringLiteral("example.org")));
    EXPECT_FALSE(user.openPage(QStringLiteral("A1B2C3D4-0004-4000-8000-000000000004"), QStringLiteral("https://a.b/")))
        << "the device is shut down";

    ASSERT_TRUE(press(openPageItem(QStringLiteral("iPhone 16 \u2014"), QStringLiteral("example.org"))));
    ASSERT_EQ(state().inspectorWindows.size(), 1);
    // Closes the window as a user would, without the accessibility interface, and takes the
    // identifier from the state. The interface must then report no inspector either.
    EXPECT_TRUE(user.closeInspectorWindow(state().inspectorWindows[0].id));
    EXPECT_TRUE(inspectorWindows().isEmpty());
    EXPECT_TRUE(user.closePage(iPhone, *page));
    EXPECT_FALSE(labels(deviceMenu(QStringLiteral("iPhone 16 \u2014"))).contains(QStringLiteral("example.org")));
}

TEST_F(SimulatedDesktopTest, ScreensAndSystemFactsComeFromTheState) {
    change([](SimulatedMacState& s) {
        s.osMajorVersion = 14;
        s.osMinorVersion = 6;
        s.architecture = QStringLiteral("x86_64");
        // Starts at x = 1512, exactly where the first screen's width of 1512 ends, so the two lie
        // side by side. The first screen stays the main one.
        s.screens.append({QStringLiteral("Second"), {1512, 0, 1920, 1080}, {1512, 0, 1920, 1055}});
    });
    const SimulatedScreenList screens(store);
    ASSERT_EQ(screens.screens().size(), 2);
    EXPECT_EQ(screens.screens()[0].frame, (Rect{0, 0, 1512, 982}));
    EXPECT_EQ(screens.mainScreen(), screens.screens()[0]);
    const SimulatedSystemInfo system(store);
    EXPECT_EQ(system.operatingSystemVersion(), (OperatingSystemVersion{14, 6, 0}));
    EXPECT_EQ(system.processorArchitecture(), QStringLiteral("x86_64"));
    EXPECT_EQ(system.unreadableReason(), std::nullopt);
}

TEST_F(SimulatedDesktopTest, AnUnreadableStateIsAMacWhereNothingRunsAndStaysUntouched) {
    // Fetched while the state can still be read, because afterwards there is no tree to walk.
    const AccessibilityElement develop = developItem();
    {
        // The inner block closes the file, and so writes out its content, before anything below
        // reads the state.
        QFile file(store.path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // This is valid JSON, but the member has the wrong type. The failure therefore comes from
        // interpreting the state, not from parsing the text.
        file.write("{\"devices\": 7}");
    }
    EXPECT_FALSE(ax.isProcessTrusted());
    EXPECT_FALSE(ax.copyAttributeValue(develop, QStringLiteral("AXTitle")).has_value());
    EXPECT_FALSE(press(develop));
    EXPECT_TRUE(apps.runningApplications(QStringLiteral("com.apple.Safari")).isEmpty());
    EXPECT_TRUE(SimulatedScreenList(store).screens().isEmpty());
    EXPECT_EQ(SimulatedSystemInfo(store).unreadableReason(),
              QStringLiteral("The simulated Mac's state has a member \u201Cdevices\u201D of the wrong type. "
                             "(state file %1)")
                  .arg(store.path()));
    QFile file(store.path());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The press above would normally write to the state. Comparing the exact bytes shows that an
    // unreadable file is not replaced with defaults.
    EXPECT_EQ(file.readAll(), QByteArray("{\"devices\": 7}"));
}

} // namespace
