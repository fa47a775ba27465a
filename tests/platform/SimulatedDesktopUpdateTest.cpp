/*
 * Checks that a simulated desktop brought up to date from an earlier one is the same as a desktop
 * built from nothing. The first tests apply a table of edits to a busy starting state, build the
 * new desktop both ways and compare their nodes, and also check when a device's submenu is reused
 * instead of rebuilt. The later tests work through the accessibility interface: after writes of
 * its own or by another store on the same file, the complete element tree must read as it does for
 * a newcomer.
 */
#include "platform/simulated/SimulatedAccessibility.h"
#include "platform/simulated/SimulatedDesktop.h"

#include "support/QtPrinting.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <functional>

using namespace sandlark;

namespace {

// The first two devices are booted by busyMac(). The third stays shut down until an edit boots it.
const QString iPhonePro = QStringLiteral("A1B2C3D4-0001-4000-8000-000000000001");
const QString iPhone = QStringLiteral("A1B2C3D4-0002-4000-8000-000000000002");
const QString shutDown = QStringLiteral("A1B2C3D4-0004-4000-8000-000000000004");

// Safari and the Simulator running, two booted devices with pages shown in the Simulator, one Web Inspector.
SimulatedMacState busyMac() {
    SimulatedMacState state = SimulatedMacState::defaults();
    state.safariRunning = true;
    state.simulatorRunning = true;
    for (const QString& udid : {iPhonePro, iPhone}) {
        SimulatedDevice& device = *state.device(udid);
        device.state = QStringLiteral("Booted");
        device.shownInSimulator = true;
        // Three pages per device leave room for edits that remove the last page, retitle the
        // middle one or inspect one of them. The device name in the address keeps the pages of the
        // two devices apart.
        for (int page = 0; page < 3; ++page)
            state.openPage(device, QStringLiteral("https://example.com/%1/%2").arg(device.name).arg(page));
    }
    // The window takes its identifier from the state's shared counter and advances it, so later
    // windows get a different one. It refers to the page by identifier, not by position.
    state.inspectorWindows.append({state.nextIdentifier++, iPhonePro, state.device(iPhonePro)->pages[0].id,
                                   QStringLiteral("Web Inspector"), {700, 90}, {800, 600}});
    return state;
}

// The keys whose elements differ between the two desktops.
QStringList differingKeys(const SimulatedNodes& left, const SimulatedNodes& right) {
    QStringList keys;
    // This pass finds keys that are missing on the right or have another value there. The next
    // looks only for keys missing on the left, so no key is reported twice.
    for (auto node = left.cbegin(); node != left.cend(); ++node) {
        if (!right.contains(node.key()) || !(right.value(node.key()) == node.value()))
            keys.append(node.key());
    }
    for (auto node = right.cbegin(); node != right.cend(); ++node) {
        if (!left.contains(node.key()))
            keys.append(node.key());
    }
    keys.sort();
    return keys;
}

// Builds the key from the page's identifier, so it names the same page after others are added or
// removed. The device must exist and the index must be within its pages.
QString pageItemKey(const SimulatedMacState& state, const QString& udid, int index) {
    return QStringLiteral("safari/menubar/Develop/device/%1/menu/page/%2")
        .arg(udid)
        .arg(state.device(udid)->pages[index].id);
}

// One change to the starting state, used by two tests: one for the correctness of the result, the
// other for whether the first device's submenu was reused.
struct Edit {
    const char* name;
    std::function<void(SimulatedMacState&)> apply;
    bool keepsTheFirstDevicesMenu; // the first device's submenu is taken over from the previous desktop
};

// The flag is true where nothing shown in the first device's submenu changes, even if its menu
// opens or other devices change. It is false when that device's name, pages, runtime name or boot
// state change, or when the Develop menu itself disappears.
const Edit edits[] = {
    {"menu opened", [](SimulatedMacState& s) { s.developMenuOpen = true; s.openDeviceMenu = iPhonePro; }, true},
    {"Safari window moved", [](SimulatedMacState& s) { s.safariWindowPosition = {5, 7}; }, true},
    {"Simulator window resized", [](SimulatedMacState& s) { s.device(iPhone)->windowSize = {300, 640}; }, true},
    {"inspector opened",
     [](SimulatedMacState& s) {
         // Put in front of the existing inspector, so the order of the windows changes along with
         // their number.
         s.inspectorWindows.prepend({s.nextIdentifier++, iPhone, s.device(iPhone)->pages[1].id,
                                     QStringLiteral("Web Inspector \u2014 2"), {724, 114}, {800, 600}});
     },
     true},
    {"inspector closed", [](SimulatedMacState& s) { s.inspectorWindows.clear(); }, true},
    {"Simulator window closed", [](SimulatedMacState& s) { s.device(iPhone)->shownInSimulator = false; }, true},
    {"page opened on the other device",
     [](SimulatedMacState& s) { s.openPage(*s.device(iPhone), QStringLiteral("https://example.org/")); }, true},
    {"page opened", [](SimulatedMacState& s) { s.openPage(*s.device(iPhonePro), QStringLiteral("https://a.b/")); },
     false},
    {"page closed", [](SimulatedMacState& s) { s.device(iPhonePro)->pages.removeLast(); }, false},
    {"page retitled", [](SimulatedMacState& s) { s.device(iPhonePro)->pages[1].title = QStringLiteral("Shop"); },
     false},
    {"device renamed", [](SimulatedMacState& s) { s.device(iPhonePro)->name = QStringLiteral("Work Phone"); }, false},
    {"runtime renamed", [](SimulatedMacState& s) { s.runtimes[0].name = QStringLiteral("iOS 18.2.1"); }, false},
    {"device shut down", [](SimulatedMacState& s) { s.device(iPhonePro)->state = QStringLiteral("Shutdown"); },
     false},
    {"another device booted", [](SimulatedMacState& s) { s.device(shutDown)->state = QStringLiteral("Booted"); },
     true},
    {"developer features off", [](SimulatedMacState& s) { s.safariDeveloperFeatures = false; }, false},
    {"Safari quit", [](SimulatedMacState& s) { s.safariRunning = false; }, false},
    {"Simulator quit", [](SimulatedMacState& s) { s.simulatorRunning = false; }, true},
};

TEST(SimulatedDesktopUpdate, ADesktopBuiltFromThePreviousOneEqualsAFreshOne) {
    const SimulatedMacState before = busyMac();
    // Renaming a runtime can alter the menu only if the device's runtime resolves to a name in the
    // first place.
    ASSERT_EQ(before.runtimeDisplayName(before.device(iPhonePro)->runtimeIdentifier).isEmpty(), false);
    for (const Edit& edit : edits) {
        SCOPED_TRACE(edit.name);
        SimulatedMacState after = before;
        edit.apply(after);
        // An edit without effect would make the comparison below pass without testing anything.
        ASSERT_FALSE(after == before);
        const SimulatedDesktop previous(before);
        // The updated desktop is built from a pointer to this one, so this one is declared first
        // and outlives it.
        const SimulatedDesktop updated(after, &previous);
        const SimulatedDesktop fresh(after);
        // Comparing lists of keys, not a plain yes or no, makes a failure name the elements that
        // went wrong.
        EXPECT_EQ(differingKeys(updated.nodes(), fresh.nodes()), QStringList());
        EXPECT_EQ(updated.nodes().size(), fresh.nodes().size());
    }
}

TEST(SimulatedDesktopUpdate, AnUnchangedDeviceMenuIsTakenOverAndAChangedOneBuiltAgain) {
    const SimulatedMacState before = busyMac();
    // The key is for page 0 although "page retitled" changes page 1. The submenu is reused or
    // rebuilt as a whole, so even the node of an unaffected page must be a new one after that
    // edit.
    const QString key = pageItemKey(before, iPhonePro, 0);
    for (const Edit& edit : edits) {
        SCOPED_TRACE(edit.name);
        SimulatedMacState after = before;
        edit.apply(after);
        const SimulatedDesktop previous(before);
        const SimulatedDesktop updated(after, &previous);
        const SimulatedNode* kept = previous.node(key);
        // Without this check, a key missing from both desktops would compare as null with null and
        // count as reuse.
        ASSERT_NE(kept, nullptr);
        // Compares addresses, not contents. An equal but rebuilt node has another address, so only
        // real sharing with the previous desktop gives true.
        EXPECT_EQ(updated.node(key) == kept, edit.keepsTheFirstDevicesMenu);
    }
}

TEST(SimulatedDesktopUpdate, DeviceMenuKeysOfUnknownOrPrefixDevicesFindNothing) {
    SimulatedMacState state = busyMac();
    const SimulatedDesktop desktop(state);
    const QString item = QStringLiteral("safari/menubar/Develop/device/") + iPhonePro;
    EXPECT_NE(desktop.node(item), nullptr);
    EXPECT_NE(desktop.node(item + QStringLiteral("/menu")), nullptr);
    // One character less or more must not match, so a lookup cannot accept a device because its
    // identifier merely begins the same way. A known device that is shut down and an empty
    // identifier find nothing either.
    EXPECT_EQ(desktop.node(item.chopped(1)), nullptr);
    EXPECT_EQ(desktop.node(item + QStringLiteral("0")), nullptr);
    EXPECT_EQ(desktop.node(QStringLiteral("safari/menubar/Develop/device/") + shutDown), nullptr);
    EXPECT_EQ(desktop.node(QStringLiteral("safari/menubar/Develop/device/")), nullptr);
}

// Every element reachable from the applications, with what the accessibility interface reads of it.
QStringList walk(AccessibilityApi& ax, const QList<qint64>& processes) {
    // AXChildren is left out because the walk follows it separately. The other links are printed
    // as keys, so a wrong close button or window list changes the line.
    static const QStringList attributes{QStringLiteral("AXRole"),     QStringLiteral("AXSubrole"),
                                        QStringLiteral("AXTitle"),    QStringLiteral("AXDescription"),
                                        QStringLiteral("AXEnabled"),  QStringLiteral("AXPosition"),
                                        QStringLiteral("AXSize"),     QStringLiteral("AXCloseButton"),
                                        QStringLiteral("AXMenuBar"),  QStringLiteral("AXWindows")};
    const auto describe = [](const std::optional<AccessibilityValue>& value) -> QString {
        // A missing value and a value of an unhandled type get different marks, so that the two
        // cannot look alike in a comparison.
        if (!value)
            return QStringLiteral("-");
        if (const auto* text = std::get_if<QString>(&*value))
            return *text;
        if (const auto* number = std::get_if<double>(&*value))
            return QString::number(*number);
        if (const auto* point = std::get_if<Point>(&*value))
            return QStringLiteral("%1,%2").arg(point->x).arg(point->y);
        if (const auto* size = std::get_if<Size>(&*value))
            return QStringLiteral("%1x%2").arg(size->width).arg(size->height);
        if (const auto* element = std::get_if<AccessibilityElement>(&*value))
            return SimulatedAccessibility::keyOf(*element);
        if (const auto* elements = std::get_if<QList<AccessibilityElement>>(&*value)) {
            QStringList keys;
            for (const AccessibilityElement& element : *elements)
                keys.append(SimulatedAccessibility::keyOf(element));
            return keys.join(QLatin1Char(' '));
        }
        return QStringLiteral("?");
    };
    QStringList lines;
    QList<AccessibilityElement> pending;
    for (const qint64 process : processes)
        pending.append(ax.applicationElement(process));
    // Takes elements from the front and adds children at the back, which goes through the tree
    // level by level. Line order follows child order, so two desktops with the same elements in
    // another sequence give different results.
    while (!pending.isEmpty()) {
        const AccessibilityElement element = pending.takeFirst();
        QString line = SimulatedAccessibility::keyOf(element);
        for (const QString& attribute : attributes)
            line += QLatin1Char('|') + describe(ax.copyAttributeValue(element, attribute));
        lines.append(line);
        const auto children = ax.copyAttributeValue(element, QStringLiteral("AXChildren"));
        if (children && std::holds_alternative<QList<AccessibilityElement>>(*children))
            pending.append(std::get<QList<AccessibilityElement>>(*children));
    }
    return lines;
}

// Keeps one interface object alive across many changes to a busy state, so that anything it
// remembers from earlier reads is put to the test. fresh() supplies the expected result from a new
// store on the same path.
class SimulatedDesktopWrites : public ::testing::Test {
protected:
    SimulatedDesktopWrites() : store(directory.filePath(QStringLiteral("mac.json"))), ax(store) {
        store.write(busyMac());
    }
    AccessibilityElement at(const QString& key) { return SimulatedAccessibility::elementFor(key); }
    // What a process that never read the state before sees.
    QStringList fresh() {
        SimulatedAccessibility other{SimulatedMacStore(store.path())};
        return walk(other, processes);
    }

    QTemporaryDir directory;
    SimulatedMacStore store;
    SimulatedAccessibility ax;
    // The process identifiers come from a default state, which works because busyMac() does not
    // change them.
    const QList<qint64> processes{SimulatedMacState().safariProcessIdentifier,
                                  SimulatedMacState().simulatorProcessIdentifier};
};

TEST_F(SimulatedDesktopWrites, AfterEachOwnWriteTheDesktopReadsAsAFreshOne) {
    // A snapshot from before the writes, used only for identifiers. These stay usable while the
    // windows and pages they name exist.
    const SimulatedMacState state = store.read();
    const QString develop = QStringLiteral("safari/menubar/Develop");
    const QString device = develop + QStringLiteral("/device/") + iPhone;
    const QString inspector = QStringLiteral("safari/window/inspector/%1").arg(state.inspectorWindows[0].id);
    const struct {
        const char* name;
        std::function<bool()> write;
        bool shows = true; // the write changes what the desktop shows (open menus do not show in it)
    } writes[] = {
        {"open the Develop menu", [&] { return ax.performAction(at(develop), QStringLiteral("AXPress")); }, false},
        {"open a device menu", [&] { return ax.performAction(at(device), QStringLiteral("AXPress")); }, false},
        {"press a page",
         [&] { return ax.performAction(at(pageItemKey(state, iPhone, 2)), QStringLiteral("AXPress")); }},
        {"move the Safari window",
         [&] {
             return ax.setAttributeValue(at(QStringLiteral("safari/window/browser")), QStringLiteral("AXPosition"),
                                         Point{12, 34});
         }},
        {"resize a Simulator window",
         [&] {
             return ax.setAttributeValue(at(QStringLiteral("simulator/window/") + iPhonePro),
                                         QStringLiteral("AXSize"), Size{320, 700});
         }},
        {"raise an inspector", [&] { return ax.performAction(at(inspector), QStringLiteral("AXRaise")); }},
        {"close an inspector",
         [&] { return ax.performAction(at(inspector + QStringLiteral("/close")), QStringLiteral("AXPress")); }},
        {"close a Simulator window",
         [&] {
             return ax.performAction(at(QStringLiteral("simulator/window/") + iPhone + QStringLiteral("/close")),
                                     QStringLiteral("AXPress"));
         }},
    };
    QStringList seen = walk(ax, processes);
    for (const auto& write : writes) {
        SCOPED_TRACE(write.name);
        ASSERT_TRUE(write.write());
        const QStringList now = walk(ax, processes);
        // Compares with the walk after the previous write, not with the start, so each write has
        // to show its own effect. Opening a menu changes the state but nothing that walk() reads.
        EXPECT_EQ(now != seen, write.shows);
        EXPECT_EQ(now, fresh());
        seen = now;
    }
}

TEST_F(SimulatedDesktopWrites, ChangesByAnotherProcessAreSeen) {
    const QString menu = QStringLiteral("safari/menubar/Develop/device/") + iPhone + QStringLiteral("/menu");
    const auto children = [&] {
        const auto value = ax.copyAttributeValue(at(menu), QStringLiteral("AXChildren"));
        // An unreadable menu counts as -1, which fails the check for a positive count, where an
        // exception or a zero would be less clear.
        return value ? std::get<QList<AccessibilityElement>>(*value).size() : -1;
    };
    const qsizetype before = children();
    ASSERT_GT(before, 0);

    SimulatedMacStore other(store.path()); // its own parsed copy, as a tool process has
    // The edit's return value passes through update(), which gives the new page's identifier for
    // the key below.
    const qint64 page =
        other.update([](SimulatedMacState& s) { return s.openPage(*s.device(iPhone), QStringLiteral("https://x.y/")); });
    EXPECT_EQ(children(), before + 1);
    const QString item = menu + QStringLiteral("/page/") + QString::number(page);
    EXPECT_EQ(ax.copyAttributeValue(at(item), QStringLiteral("AXTitle")), AccessibilityValue(QStringLiteral("x.y")));

    // A second outside change, now to a window, shows that ax notices later changes too and not
    // just the first after its own read.
    other.update([](SimulatedMacState& s) { s.safariWindowPosition = {3, 4}; });
    EXPECT_EQ(ax.copyAttributeValue(at(QStringLiteral("safari/window/browser")), QStringLiteral("AXPosition")),
              AccessibilityValue(Point{3, 4}));
    EXPECT_EQ(walk(ax, processes), fresh());
}

} // namespace
