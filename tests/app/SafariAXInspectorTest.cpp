/*
 * Exercises SafariAXInspector against a fake Safari built from accessibility elements, under a
 * scheduler with virtual time, so that waits are checked to the millisecond. A snapshot presses
 * Develop, then the device's item, and lists the pages below it; an attach goes the same way,
 * presses one page and waits for a new inspector window. Press handlers on the page elements play
 * Safari's reaction by adding windows to its AXWindows list. The tests then compare the recorded
 * actions, the open windows, the elapsed time and the window the inspector remembers for each
 * device.
 */
#include "app/SafariAXInspector.h"
#include "app/WorkspaceAutomationError.h"
#include "support/AccessibilityBackend.h"
#include "support/FakeAccessibility.h"
#include "support/FakeApplicationServices.h"
#include "support/FakeScreenList.h"
#include "support/QtPrinting.h"
#include "support/RunSync.h"

#include <gtest/gtest.h>

#include <QLoggingCategory>
#include <QSet>

#include <chrono>
#include <map>
#include <mutex>

namespace sandlark {
namespace {

using namespace std::chrono_literals;
using testing::AccessibilityBackend;
using testing::AccessibilityBackendKind;
using testing::FakeAccessibility;
using testing::FakeApplicationServices;
using testing::FakeScreenList;
using testing::runSync;
using Kind = WorkspaceAutomationError::Kind;

const QString safariBundle = QStringLiteral("com.apple.Safari");
// Where the system says Safari is, which is not where it used to be.
const QString safariPath = QStringLiteral("/System/Cryptexes/App/System/Applications/Safari.app");
const QString press = QStringLiteral("AXPress");
const QString cancel = QStringLiteral("AXCancel");

// Safari with a menu bar File | Develop; below Develop: a menu with "Open Page With", the device items
// "iPhone 16 Pro" and "iPhone 16", each with a submenu of pages and Safari's per-device settings.
class SafariAXInspectorTest : public ::testing::TestWithParam<AccessibilityBackendKind> {
protected:
    // Builds the tree from new elements and stores them in the fields. Several tests with a table
    // of cases call it again for each case, so that handlers set on the old elements no longer
    // matter. It does not reset trust, openedWindows or closeButtons; a test that needs those
    // fresh has to see to it itself.
    void SetUp() override
    {
        safari = accessibility.createElement(QStringLiteral("Safari"));
        accessibility.registerApplication(11, safari);
        applications.addRunningApplication({11, safariBundle});
        applications.setApplicationPath(safariBundle, safariPath);
        menuBar = accessibility.createElement();
        accessibility.setAttribute(safari, QStringLiteral("AXMenuBar"), menuBar);
        // The list has to exist even with no window open, because windows() dereferences the
        // attribute without testing for its absence.
        accessibility.setAttribute(safari, QStringLiteral("AXWindows"), QList<AccessibilityElement>{});
        develop = accessibility.createElement(QStringLiteral("Develop"));
        accessibility.setChildren(menuBar, {accessibility.createElement(QStringLiteral("File")), develop});

        const AccessibilityElement developMenu = accessibility.createElement();
        accessibility.setChildren(develop, {developMenu});
        proItem = accessibility.createElement(QStringLiteral("iPhone 16 Pro"));
        plainItem = accessibility.createElement(QStringLiteral("iPhone 16"));
        accessibility.setChildren(developMenu,
                                  {accessibility.createElement(QStringLiteral("Open Page With")), proItem, plainItem});

        const AccessibilityElement proMenu = accessibility.createElement();
        accessibility.setChildren(proItem, {proMenu});
        // The spaces around the title are needed: the target's id keeps them while its title is
        // trimmed, as homeTarget() expects.
        homePage = accessibility.createElement(QStringLiteral("  localhost — Home "));
        docsPage = accessibility.createElement(QStringLiteral("Docs"));
        accessibility.setAttribute(docsPage, QStringLiteral("AXEnabled"), 1.0);
        const AccessibilityElement disabledPage = accessibility.createElement(QStringLiteral("Loading"));
        accessibility.setAttribute(disabledPage, QStringLiteral("AXEnabled"), 0.0);
        const AccessibilityElement serviceWorkers = accessibility.createElement(QStringLiteral("Service Workers"));
        accessibility.setChildren(serviceWorkers, {accessibility.createElement(QStringLiteral("sw.js"))});
        // The home page says nothing about being enabled and still counts as a page, as does Docs
        // with 1.0. The four entries after them must be left out: one disabled, one without a
        // title, the Service Workers submenu with its item, and a setting. Coming last, they leave
        // the pages at places 0 and 1.
        accessibility.setChildren(proMenu,
                                  {homePage, docsPage, disabledPage, accessibility.createElement(), serviceWorkers,
                                   accessibility.createElement(QStringLiteral("Automatically Pause Connecting"))});

        const AccessibilityElement plainMenu = accessibility.createElement();
        accessibility.setChildren(plainItem, {plainMenu});
        accessibility.setChildren(plainMenu, {accessibility.createElement(QStringLiteral("Other Page"))});
    }

    SafariTarget homeTarget() const
    {
        // The id is the place joined by dots, a bar and the title as Safari gives it. In 0.0 the
        // first number is the menu below the device's item and the second the entry in that menu,
        // so Docs is 0.1.
        return SafariTarget{QStringLiteral("0.0|  localhost — Home "), QStringLiteral("localhost — Home"), {0, 0}};
    }

    // A Web Inspector window of Safari whose close button closes it.
    AccessibilityElement addInspectorWindow(const QString& title)
    {
        const AccessibilityElement window = accessibility.createWindow(title, {0, 0}, {600, 400});
        const AccessibilityElement closeButton = accessibility.createElement({}, QStringLiteral("close button"));
        accessibility.setAttribute(window, QStringLiteral("AXCloseButton"), closeButton);
        closeButtons.append(closeButton);
        accessibility.setActionHandler(closeButton, press, [this, window] {
            closeWindow(window);
            return true;
        });
        setWindows(windows() << window);
        return window;
    }

    // Takes the window out of the list before destroying it, so that the list does not name an
    // element that is gone. Close buttons end up here, and tests call it directly for a window
    // closed without the inspector.
    void closeWindow(const AccessibilityElement& window)
    {
        QList<AccessibilityElement> remaining = windows();
        remaining.removeAll(window);
        setWindows(remaining);
        accessibility.destroy(window);
    }

    QList<AccessibilityElement> windows() const
    {
        return std::get<QList<AccessibilityElement>>(*accessibility.attribute(safari, QStringLiteral("AXWindows")));
    }
    void setWindows(const QList<AccessibilityElement>& list)
    {
        accessibility.setAttribute(safari, QStringLiteral("AXWindows"), list);
    }

    // Pressing the page opens a new inspector window (a second handle of it, as the system gives out).
    void pressOpensInspector(const AccessibilityElement& page, const QString& title)
    {
        // The window is made when the page is pressed, not here, so it is new at that moment.
        // openedWindows keeps the handles in order of opening, closed windows included, so tests
        // can ask whether one still exists. Windows made by calling addInspectorWindow directly do
        // not enter it.
        accessibility.setActionHandler(page, press, [this, title] {
            openedWindows.append(addInspectorWindow(title));
            return true;
        });
    }

    // Runs the task to its end and returns the kind of the WorkspaceAutomationError it threw; an
    // exception of another type passes through to GoogleTest.
    Kind failureOf(Task<void> task)
    {
        try {
            runSync(scheduler, std::move(task));
        } catch (const WorkspaceAutomationError& error) {
            return error.kind();
        }
        // Reached when the task succeeds. The test is marked as failed here, so the kind returned
        // next is mere filler, even if a caller expects that same kind.
        ADD_FAILURE() << "the operation did not fail";
        return Kind::safariCouldNotLaunch;
    }

    // Drops the list to give a Task<void>, which failureOf takes. The name is passed by value so
    // that the coroutine keeps its own copy; a reference could outlive a caller's temporary
    // string. An inspector passed in has to live until the task is done.
    Task<void> snapshotOnly(QString deviceName, SafariAXInspector* by = nullptr)
    {
        const QList<SafariTarget> ignored = co_await (by ? *by : inspector).snapshotTargets(deviceName);
        static_cast<void>(ignored);
    }
    Task<void> snapshotThenAttachOnly(QString deviceName, SafariTargetChoice choose)
    {
        const QList<SafariTarget> ignored = co_await inspector.snapshotThenAttach(deviceName, std::move(choose));
        static_cast<void>(ignored);
    }

    // First, so that everything holding element handles goes before it.
    AccessibilityBackend backend{GetParam()};
    FakeAccessibility& accessibility = backend.desktop();
    ManualScheduler scheduler;
    FakeApplicationServices applications;
    FakeScreenList screens;
    // Built from the backend, the fakes and the scheduler, so it has to stay below them.
    // MenuPauses::fixed makes both menu pauses last 120 ms whatever the menu shows, hence the 240
    // ms in the expected times; a test of pauses that end early makes an inspector without it.
    SafariAXInspector inspector{backend.api(), applications, screens, scheduler, MenuPauses::fixed};
    AccessibilityElement safari;
    AccessibilityElement menuBar;
    AccessibilityElement develop;
    AccessibilityElement proItem;
    AccessibilityElement plainItem;
    AccessibilityElement homePage;
    AccessibilityElement docsPage;
    QList<AccessibilityElement> openedWindows;
    QList<AccessibilityElement> closeButtons;
    // Holds the registrations of timers set by a test. Last in the class and so destroyed first,
    // while the elements and the scheduler used by the callbacks still exist.
    std::vector<TimerRegistration> registrations;
};

TEST_P(SafariAXInspectorTest, EnsureSafariRunningLaunchesSafariInTheBackgroundOnlyWhenNeeded)
{
    // The result tells whether Safari had to be started, not whether it runs: false here with no
    // launch recorded, true below once the running application is removed.
    EXPECT_FALSE(runSync(scheduler, inspector.ensureSafariRunning())) << "running already";
    EXPECT_TRUE(applications.launches().isEmpty());

    applications.removeRunningApplications(safariBundle);
    EXPECT_TRUE(runSync(scheduler, inspector.ensureSafariRunning())) << "started";
    EXPECT_EQ(applications.launches(), (QList<FakeApplicationServices::Launch>{{safariPath, false}}));
}

TEST_P(SafariAXInspectorTest, ASafariTheSystemDoesNotKnowFailsTheLaunchUntried)
{
    applications.removeRunningApplications(safariBundle);
    applications.setApplicationPath(safariBundle, std::nullopt);
    try {
        runSync(scheduler, inspector.ensureSafariRunning());
        ADD_FAILURE() << "no failure";
    } catch (const WorkspaceAutomationError& error) {
        EXPECT_EQ(error.kind(), Kind::safariCouldNotLaunch);
        EXPECT_TRUE(error.description().contains(safariBundle)) << error.description().toStdString();
    }
    EXPECT_TRUE(applications.launches().isEmpty());
}

TEST_P(SafariAXInspectorTest, ALaunchFailureCarriesThePlatformsReason)
{
    applications.removeRunningApplications(safariBundle);
    applications.setLaunchFailure(QStringLiteral("The application “Safari” could not be found."));
    try {
        runSync(scheduler, inspector.ensureSafariRunning());
        ADD_FAILURE() << "no failure";
    } catch (const WorkspaceAutomationError& error) {
        EXPECT_EQ(error.kind(), Kind::safariCouldNotLaunch);
        EXPECT_EQ(error.description(),
                  QStringLiteral("Safari could not launch. The application “Safari” could not be found."));
    }
}

TEST_P(SafariAXInspectorTest, ActivateSafariBringsTheFirstSafariForwardWithAllWindows)
{
    // A second Safari with the same bundle but process 12. The expected activation names process
    // 11, the one added first.
    applications.addRunningApplication({12, safariBundle});
    inspector.activateSafari();
    EXPECT_EQ(applications.activations(), (QList<FakeApplicationServices::Activation>{{{11, safariBundle}, true}}));
}

TEST_P(SafariAXInspectorTest, ActivateSafariDoesNothingWhenSafariIsNotRunning)
{
    applications.removeRunningApplications(safariBundle);
    inspector.activateSafari();
    EXPECT_TRUE(applications.activations().isEmpty());
    EXPECT_TRUE(applications.launches().isEmpty());
}

TEST_P(SafariAXInspectorTest, DeveloperFeaturesAreAvailableWhenTheMenuBarShowsDevelop)
{
    EXPECT_TRUE(runSync(scheduler, inspector.developerFeaturesAvailable()));

    // The title is compared without regard to case but as a whole: DEVELOP is accepted, while
    // Developer further down is refused although it begins with Develop.
    accessibility.setAttribute(develop, QStringLiteral("AXTitle"), QStringLiteral("DEVELOP"));
    EXPECT_TRUE(runSync(scheduler, inspector.developerFeaturesAvailable()));

    accessibility.setAttribute(develop, QStringLiteral("AXTitle"), QStringLiteral("Developer"));
    EXPECT_FALSE(runSync(scheduler, inspector.developerFeaturesAvailable()));

    // The right title is put back so that the next false comes from the missing menu bar. The
    // check answers false where a snapshot throws.
    accessibility.setAttribute(develop, QStringLiteral("AXTitle"), QStringLiteral("Develop"));
    accessibility.removeAttribute(safari, QStringLiteral("AXMenuBar"));
    EXPECT_FALSE(runSync(scheduler, inspector.developerFeaturesAvailable()));

    applications.removeRunningApplications(safariBundle);
    EXPECT_FALSE(runSync(scheduler, inspector.developerFeaturesAvailable()));
}

TEST_P(SafariAXInspectorTest, SnapshotListsTheDevicesPagesAndClosesTheMenu)
{
    const QList<SafariTarget> targets = runSync(scheduler, inspector.snapshotTargets(QStringLiteral("iPhone 16 Pro")));

    EXPECT_EQ(targets,
              (QList<SafariTarget>{homeTarget(), {QStringLiteral("0.1|Docs"), QStringLiteral("Docs"), {0, 1}}}));
    // A snapshot presses no page, so Safari has no reason to close the menu: the inspector pairs
    // its press on Develop with a cancel. The device's item gets just the press.
    EXPECT_EQ(accessibility.actionsOn(develop), (QStringList{press, cancel}));
    EXPECT_EQ(accessibility.actionsOn(proItem), QStringList{press});
    // Two pauses of 120 milliseconds: after opening the Develop menu and after opening the device's submenu.
    EXPECT_EQ(scheduler.elapsed(), 240ms);
}

// What the Develop menu's log category says while it lives (from any thread).
class MenuLog {
public:
    // s_current is set before the handler is installed, because take() finds its object through it
    // and may be called from then on. Have one MenuLog at a time: a second would take over the
    // pointer. The filter rule switches on the category's info lines whatever its default is.
    MenuLog()
    {
        s_current = this;
        QLoggingCategory::setFilterRules(QStringLiteral("sandlark.safari.menu.info=true"));
        m_previous = qInstallMessageHandler(&MenuLog::take);
    }
    // The earlier handler goes back before the pointer is cleared. The empty rules replace
    // whatever was set through setFilterRules, not just the rule set here.
    ~MenuLog()
    {
        qInstallMessageHandler(m_previous);
        QLoggingCategory::setFilterRules({});
        s_current = nullptr;
    }
    QStringList lines() const
    {
        const std::lock_guard guard(m_mutex);
        return m_lines;
    }

private:
    // Static, since Qt takes a plain function pointer without an object. Messages of other
    // categories are dropped while a MenuLog lives, not passed to the earlier handler.
    static void take(QtMsgType, const QMessageLogContext& context, const QString& message)
    {
        if (s_current && qstrcmp(context.category, "sandlark.safari.menu") == 0) {
            const std::lock_guard guard(s_current->m_mutex);
            s_current->m_lines.append(message);
        }
    }

    static inline MenuLog* s_current = nullptr;
    QtMessageHandler m_previous = nullptr;
    // Guards m_lines, as take() may run on a logging thread while the test calls lines(). Mutable
    // so that the const lines() can lock it.
    mutable std::mutex m_mutex;
    QStringList m_lines;
};

TEST_P(SafariAXInspectorTest, TheTwoMenuStepsNotYetSeenOnAMacLogWhatTheyMet)
{
    // frontmost is the AXFrontmost value to put on Safari, or nullopt for no such attribute, which
    // has its own wording in the log. The three items counted are Open Page With and the two
    // devices.
    const struct {
        const char* name;
        std::optional<double> frontmost;
        bool cancelWorks;
        QStringList lines;
    } cases[] = {
        {"Safari in the background",
         0.0,
         true,
         {QStringLiteral("Develop pressed: done; Safari in the background; the menu lists 3 items"),
          QStringLiteral("Develop menu closed with AXCancel: done")}},
        {"Safari in front, the cancel refused",
         1.0,
         false,
         {QStringLiteral("Develop pressed: done; Safari frontmost; the menu lists 3 items"),
          QStringLiteral("Develop menu closed with AXCancel: failed")}},
        {"nothing said about the front",
         std::nullopt,
         true,
         {QStringLiteral("Develop pressed: done; Safari frontmost unknown; the menu lists 3 items"),
          QStringLiteral("Develop menu closed with AXCancel: done")}},
    };
    for (const auto& c : cases) {
        if (c.frontmost)
            accessibility.setAttribute(safari, QStringLiteral("AXFrontmost"), *c.frontmost);
        else
            accessibility.removeAttribute(safari, QStringLiteral("AXFrontmost"));
        // A refused cancel is logged but does not fail the snapshot: an exception would leave
        // runSync below and fail this test.
        accessibility.setActionHandler(develop, cancel, [works = c.cancelWorks] { return works; });
        const MenuLog log;
        runSync(scheduler, snapshotOnly(QStringLiteral("iPhone 16 Pro")));
        EXPECT_EQ(log.lines(), c.lines) << c.name;
    }
}

TEST_P(SafariAXInspectorTest, TheDeviceItemIsTheClosestItemHoldingTheName)
{
    // "iPhone 16" is also in "iPhone 16 Pro", listed first: the item that holds least besides the name wins.
    const QList<SafariTarget> plain = runSync(scheduler, inspector.snapshotTargets(QStringLiteral("iphone 16")));
    EXPECT_TRUE(accessibility.actionsOn(proItem).isEmpty());
    EXPECT_EQ(accessibility.actionsOn(plainItem), QStringList{press});
    ASSERT_EQ(plain.size(), 1);
    EXPECT_EQ(plain.first().title, "Other Page");

    // A part of the name is enough when only one item holds it.
    const QList<SafariTarget> pro = runSync(scheduler, inspector.snapshotTargets(QStringLiteral("16 pro")));
    EXPECT_EQ(accessibility.actionsOn(proItem), QStringList{press});
    EXPECT_EQ(pro.size(), 2);
}

TEST_P(SafariAXInspectorTest, SnapshotFailuresBeforeTheMenuOpens)
{
    struct Case {
        const char* name;
        std::function<void()> arrange;
        Kind kind;
    };
    // Each arrangement breaks one condition. A Safari without a menu bar and a menu bar without
    // Develop are told apart, since just the second means that the developer features are missing.
    const QList<Case> cases{
        {"not trusted", [this] { accessibility.setTrusted(false); }, Kind::accessibilityPermissionMissing},
        {"Safari not running", [this] { applications.removeRunningApplications(safariBundle); },
         Kind::developMenuUnavailable},
        {"no menu bar", [this] { accessibility.removeAttribute(safari, QStringLiteral("AXMenuBar")); },
         Kind::developMenuUnavailable},
        {"no Develop menu", [this] { accessibility.setChildren(menuBar, {}); }, Kind::safariDeveloperFeaturesMissing},
    };
    for (const Case& c : cases) {
        // Rebuilds Safari, because the case before may have taken away its running application,
        // its menu bar or its items. The cleared record then lets the check below demand that
        // nothing at all was pressed.
        SetUp();
        c.arrange();
        accessibility.clearPerformedActions();
        EXPECT_EQ(failureOf(snapshotOnly(QStringLiteral("iPhone 16 Pro"))), c.kind) << c.name;
        EXPECT_TRUE(accessibility.performedActions().isEmpty()) << c.name;
        // SetUp does not restore trust; left off, it would make the following cases fail with
        // accessibilityPermissionMissing.
        accessibility.setTrusted(true);
    }
}

TEST_P(SafariAXInspectorTest, APermissionWithdrawnUnderARunningBuildIsReportedAsSuchNotAsAMissingMenu)
{
    // A backend that cannot imitate this answers false, and the test is skipped for it. Otherwise
    // the accessibility calls themselves fail, which the inspector must not take for an absent
    // menu, that is developMenuUnavailable. The same inspector has to work again once the calls
    // do.
    if (!backend.setApiDisabled(true))
        GTEST_SKIP() << "only the platform's own calls fail this way";
    EXPECT_EQ(failureOf(snapshotOnly(QStringLiteral("iPhone 16 Pro"))), Kind::accessibilityPermissionMissing);
    EXPECT_EQ(failureOf(inspector.attach(homeTarget(), QStringLiteral("iPhone 16 Pro"))),
              Kind::accessibilityPermissionMissing);

    backend.setApiDisabled(false);
    EXPECT_EQ(runSync(scheduler, inspector.snapshotTargets(QStringLiteral("iPhone 16 Pro"))).size(), 2)
        << "the permission is back";
}

TEST_P(SafariAXInspectorTest, AnUnlistedDeviceClosesTheMenuAndNamesTheDevice)
{
    // The empty name is a case of its own: every title contains it, so a plain search for a title
    // holding the name would settle on some item. It has to count as unlisted.
    for (const QString& name : {QStringLiteral("iPad Air"), QString()}) {
        accessibility.clearPerformedActions();
        try {
            runSync(scheduler, snapshotOnly(name));
            ADD_FAILURE() << "no failure";
        } catch (const WorkspaceAutomationError& error) {
            EXPECT_EQ(error.kind(), Kind::simulatorMenuUnavailable);
            EXPECT_EQ(error.payload(), name);
        }
        // Develop is already open when the search fails, so unlike the failures before the menu
        // opens, this one has to close it.
        EXPECT_EQ(accessibility.actionsOn(develop), (QStringList{press, cancel}));
    }
}

TEST_P(SafariAXInspectorTest, TheDeviceItemIsSearchedFiveLevelsBelowTheDevelopItem)
{
    // Develop → menu → group → group → group → device item at depth 5 is found; one level deeper is not.
    for (const auto& [extraGroups, found] : {std::pair{3, true}, std::pair{4, false}}) {
        SetUp();
        AccessibilityElement parent = accessibility.createElement();
        // Replaces the whole menu, both iPhone items included, by a chain of untitled elements.
        // With three extra groups the menu is level 1, the groups are 2 to 4 and the iPad item is
        // 5; with four groups the item is at 6 and counts as unlisted.
        accessibility.setChildren(develop, {parent});
        for (int i = 0; i < extraGroups; ++i) {
            const AccessibilityElement group = accessibility.createElement();
            accessibility.setChildren(parent, {group});
            parent = group;
        }
        accessibility.setChildren(parent, {accessibility.createElement(QStringLiteral("iPad mini"))});
        if (found)
            EXPECT_NO_THROW(runSync(scheduler, snapshotOnly(QStringLiteral("iPad mini"))));
        else
            EXPECT_EQ(failureOf(snapshotOnly(QStringLiteral("iPad mini"))), Kind::simulatorMenuUnavailable);
    }
}

TEST_P(SafariAXInspectorTest, ASubmenuThatListsItselfDoesNotMakeTheSnapshotEndless)
{
    const AccessibilityElement loop = accessibility.createElement(QStringLiteral("Loop"));
    // Loop is its own first child by way of a second handle. The walk has to recognise the
    // element, stop there and still go on to Inside beside it; a mere depth limit would list
    // Inside once per round and give more than the three targets expected: Home, Docs and Inside.
    // Loop itself is a submenu and so no page.
    accessibility.setChildren(
        loop, {accessibility.duplicateHandle(loop), accessibility.createElement(QStringLiteral("Inside"))});
    accessibility.appendChild(
        std::get<QList<AccessibilityElement>>(*accessibility.attribute(proItem, QStringLiteral("AXChildren"))).first(),
        loop);

    const QList<SafariTarget> targets = runSync(scheduler, inspector.snapshotTargets(QStringLiteral("iPhone 16 Pro")));
    ASSERT_EQ(targets.size(), 3);
    EXPECT_EQ(targets.last().title, QStringLiteral("Inside"));
}

TEST_P(SafariAXInspectorTest, AttachOpensTheInspectorAndManagesItsWindow)
{
    pressOpensInspector(homePage, QStringLiteral("Web Inspector — localhost"));
    EXPECT_FALSE(inspector.managedInspectorWindow());
    EXPECT_FALSE(runSync(scheduler, inspector.managedInspectorIsPresent()));

    runSync(scheduler, inspector.attach(homeTarget(), QStringLiteral("iPhone 16 Pro")));

    ASSERT_EQ(openedWindows.size(), 1);
    EXPECT_EQ(inspector.managedInspectorWindow(), openedWindows.first());
    // Presence is looked up in Safari's present state, not remembered: closing the window below
    // turns the answer to false without the inspector being told.
    EXPECT_TRUE(runSync(scheduler, inspector.managedInspectorIsPresent()));
    // Safari closes the menu itself after the press.
    EXPECT_EQ(accessibility.actionsOn(develop), QStringList{press});
    // The two menu pauses and nothing more: the window is there as soon as the page is pressed, so
    // no waiting round is spent.
    EXPECT_EQ(scheduler.elapsed(), 240ms);

    closeWindow(openedWindows.first());
    EXPECT_FALSE(runSync(scheduler, inspector.managedInspectorIsPresent()));
}

TEST_P(SafariAXInspectorTest, AttachFailsWhenTheTargetsItemIsGoneOrRefusesThePress)
{
    struct Case {
        const char* name;
        std::function<void()> arrange;
    };
    // With a changed title the item at the target's place no longer fits its id; with a refused
    // press the item is there but does not act. Both end in targetUnavailable, whose text uses the
    // trimmed title.
    const QList<Case> cases{
        {"item gone",
         [this] { accessibility.setAttribute(homePage, QStringLiteral("AXTitle"), QStringLiteral("Other")); }},
        {"press refused", [this] { accessibility.setActionHandler(homePage, press, [] { return false; }); }},
    };
    for (const Case& c : cases) {
        SetUp();
        c.arrange();
        try {
            runSync(scheduler, inspector.attach(homeTarget(), QStringLiteral("iPhone 16 Pro")));
            ADD_FAILURE() << c.name << ": no failure";
        } catch (const WorkspaceAutomationError& error) {
            EXPECT_EQ(error.kind(), Kind::targetUnavailable) << c.name;
            EXPECT_EQ(error.description(), QStringLiteral("The Safari target localhost — Home is no longer available."))
                << c.name;
        }
        // No page took the press, so Safari does not close the menu and the inspector has to
        // cancel it.
        EXPECT_EQ(accessibility.actionsOn(develop), (QStringList{press, cancel})) << c.name;
        EXPECT_FALSE(inspector.managedInspectorWindow()) << c.name;
    }
}

// Passes every call on and notes which elements were read.
class ReadRecordingAccessibility final : public AccessibilityApi {
public:
    explicit ReadRecordingAccessibility(AccessibilityApi& api) : m_api(api) {}

    bool isProcessTrusted() const override { return m_api.isProcessTrusted(); }
    bool isProcessTrustedWithOptions(bool prompt) override { return m_api.isProcessTrustedWithOptions(prompt); }
    AccessibilityElement applicationElement(qint64 processIdentifier) override
    {
        return m_api.applicationElement(processIdentifier);
    }
    std::optional<AccessibilityValue> copyAttributeValue(const AccessibilityElement& element,
                                                         const QString& attribute) override
    {
        // The lock is held during the call passed on as well, so reads through this object run one
        // after another. The element is noted before the call, whatever it returns.
        const std::lock_guard<std::mutex> guard(m_mutex);
        m_read.append(element);
        return m_api.copyAttributeValue(element, attribute);
    }
    bool setAttributeValue(const AccessibilityElement& element, const QString& attribute,
                           const AccessibilityValue& value) override
    {
        return m_api.setAttributeValue(element, attribute, value);
    }
    bool performAction(const AccessibilityElement& element, const QString& action) override
    {
        return m_api.performAction(element, action);
    }
    quint64 elementHash(const AccessibilityElement& element) const override { return m_api.elementHash(element); }

    bool wasRead(const AccessibilityElement& element) const
    {
        const std::lock_guard<std::mutex> guard(m_mutex);
        return m_read.contains(element);
    }

private:
    AccessibilityApi& m_api;
    mutable std::mutex m_mutex;
    QList<AccessibilityElement> m_read;
};

TEST_P(SafariAXInspectorTest, AttachFindsTheItemAlongItsPathAndReadsNoOtherPage)
{
    struct Case {
        const char* name;
        SafariTarget target;
        bool found;
        bool homeIsOffThePath;
    };
    // The place is taken from the id, not from the index list: in the last case the list still
    // names Docs, yet 0.x is no place and the attach fails. Place 0.9 lies past the sixth and last
    // entry, 0.1.0 asks for a child of Docs, which has none, and a label other than the one found
    // at 0.1 means that the menu has changed.
    const QList<Case> cases{
        {"the first page", homeTarget(), true, false},
        {"the second page", {QStringLiteral("0.1|Docs"), QStringLiteral("Docs"), {0, 1}}, true, true},
        {"the label changed", {QStringLiteral("0.1|Documents"), QStringLiteral("Documents"), {0, 1}}, false, true},
        {"past the last item", {QStringLiteral("0.9|Docs"), QStringLiteral("Docs"), {0, 9}}, false, true},
        {"below a page", {QStringLiteral("0.1.0|Docs"), QStringLiteral("Docs"), {0, 1, 0}}, false, true},
        {"not a place", {QStringLiteral("0.x|Docs"), QStringLiteral("Docs"), {0, 1}}, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        // SetUp empties Safari's window list but not this record, which the counts below rely on.
        openedWindows.clear();
        pressOpensInspector(homePage, QStringLiteral("Web Inspector — Home"));
        pressOpensInspector(docsPage, QStringLiteral("Web Inspector — Docs"));
        ReadRecordingAccessibility recording(backend.api());
        // Reads through the recorder and, without MenuPauses::fixed, watches the menus to end its
        // pauses early. The last check of the loop therefore covers the reads made during the
        // pauses too.
        SafariAXInspector reading(recording, applications, screens, scheduler);

        if (c.found) {
            runSync(scheduler, reading.attach(c.target, QStringLiteral("iPhone 16 Pro")));
            ASSERT_EQ(openedWindows.size(), 1);
            EXPECT_EQ(reading.managedInspectorWindow(), openedWindows.last());
        } else {
            try {
                runSync(scheduler, reading.attach(c.target, QStringLiteral("iPhone 16 Pro")));
                ADD_FAILURE() << "no failure";
            } catch (const WorkspaceAutomationError& error) {
                EXPECT_EQ(error.kind(), Kind::targetUnavailable);
            }
            EXPECT_TRUE(openedWindows.isEmpty());
        }
        // For the first page it is Docs that must stay unread, for the other cases the home page.
        // An attach that listed all pages to find its target would fail here.
        EXPECT_FALSE(recording.wasRead(c.homeIsOffThePath ? homePage : docsPage)) << "a page off the path";
    }
}

TEST_P(SafariAXInspectorTest, AnInspectorWindowThatOpensBeforeThePressIsNotTakenForTheNewOne)
{
    pressOpensInspector(homePage, QStringLiteral("Web Inspector — Home"));
    // Another page's inspector comes up while the menus open, before the target's item is pressed.
    registrations.push_back(
        scheduler.after(60ms, [this] { addInspectorWindow(QStringLiteral("Web Inspector — Other")); }));

    // The other window comes at 60 ms, within the first pause, and the press at 240 ms. The
    // inspector has to note the open windows after the menus are up; a note taken at the start
    // would let the other window pass for new.
    runSync(scheduler, inspector.attach(homeTarget(), QStringLiteral("iPhone 16 Pro")));

    ASSERT_EQ(openedWindows.size(), 1);
    EXPECT_EQ(windows().size(), 2);
    EXPECT_EQ(inspector.managedInspectorWindow(), openedWindows.first());
}

TEST_P(SafariAXInspectorTest, AttachWaitsThirtyRoundsForTheInspectorWindow)
{
    const ManualScheduler::Duration start = scheduler.elapsed();
    // The home page has no press handler here, yet its press succeeds, as the failure concerns the
    // window and not the target. The wait is 30 rounds of 200 ms, so 240 + 6000 = 6240 ms in all.
    EXPECT_EQ(failureOf(inspector.attach(homeTarget(), QStringLiteral("iPhone 16 Pro"))),
              Kind::inspectorWindowUnavailable);
    EXPECT_EQ(scheduler.elapsed() - start, 240ms + 30 * 200ms);
    EXPECT_FALSE(inspector.managedInspectorWindow());
}

TEST_P(SafariAXInspectorTest, AttachEndsAsSoonAsTheWindowAppears)
{
    // Safari's inspector shows up a second after the press, and is recognised by its tabs alone.
    accessibility.setActionHandler(homePage, press, [this] {
        registrations.push_back(scheduler.after(1s, [this] {
            const AccessibilityElement window = accessibility.createWindow({}, {0, 0}, {10, 10});
            accessibility.setChildren(window, {accessibility.createElement(QStringLiteral("Elements")),
                                               accessibility.createElement({}, QStringLiteral("Console"))});
            setWindows(windows() << window);
        }));
        return true;
    });
    runSync(scheduler, inspector.attach(homeTarget(), QStringLiteral("iPhone 16 Pro")));
    EXPECT_TRUE(runSync(scheduler, inspector.managedInspectorIsPresent()));
    // The press is at 240 ms and the window comes at 1240 ms. The fifth round of 200 ms ends just
    // then and finds it, so the other 25 rounds are not waited for.
    EXPECT_EQ(scheduler.elapsed(), 240ms + 5 * 200ms);
}

TEST_P(SafariAXInspectorTest, ASecondInspectorWindowClosesThePreviousOne)
{
    pressOpensInspector(homePage, QStringLiteral("Web Inspector — Home"));
    pressOpensInspector(docsPage, QStringLiteral("Web Inspector — Docs"));
    runSync(scheduler, inspector.attach(homeTarget(), QStringLiteral("iPhone 16 Pro")));
    runSync(scheduler, inspector.attach({QStringLiteral("0.1|Docs"), QStringLiteral("Docs"), {0, 1}},
                                        QStringLiteral("iPhone 16 Pro")));

    // Both attaches are for the same device, so the second window replaces the first, which the
    // inspector closes by its close button.
    ASSERT_EQ(openedWindows.size(), 2);
    EXPECT_FALSE(accessibility.exists(openedWindows[0]));
    EXPECT_EQ(windows(), QList<AccessibilityElement>{openedWindows[1]});
    EXPECT_EQ(inspector.managedInspectorWindow(), openedWindows[1]);
}

TEST_P(SafariAXInspectorTest, EachDeviceKeepsItsOwnInspectorWindowAcrossAttaches)
{
    const QString pro = QStringLiteral("iPhone 16 Pro");
    const QString plain = QStringLiteral("iPhone 16");
    const AccessibilityElement plainMenu = accessibility.createElement();
    const AccessibilityElement otherPage = accessibility.createElement(QStringLiteral("Other Page"));
    accessibility.setChildren(plainItem, {plainMenu});
    accessibility.setChildren(plainMenu, {otherPage});
    pressOpensInspector(homePage, QStringLiteral("Web Inspector — Home"));
    pressOpensInspector(docsPage, QStringLiteral("Web Inspector — Docs"));
    pressOpensInspector(otherPage, QStringLiteral("Web Inspector — Other"));

    struct Step {
        QString device;
        SafariTarget target;
        // Indices into the windows opened so far: each device's, and those still open.
        std::optional<qsizetype> proWindow;
        std::optional<qsizetype> plainWindow;
        QList<qsizetype> open;
    };
    // The numbers are places in openedWindows: Home opens 0, Other Page 1 and Docs 2. After the
    // third step window 0 is gone, as the iPhone 16 Pro moved from it to 2, while 1 still belongs
    // to the iPhone 16.
    const QList<Step> steps{
        {pro, homeTarget(), 0, std::nullopt, {0}},
        // Another device's attach keeps the first device's window, open and known.
        {plain, {QStringLiteral("0.0|Other Page"), QStringLiteral("Other Page"), {0, 0}}, 0, 1, {0, 1}},
        // The same device again: only its own window is closed and replaced.
        {pro, {QStringLiteral("0.1|Docs"), QStringLiteral("Docs"), {0, 1}}, 2, 1, {1, 2}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.target.title.toStdString());
        runSync(scheduler, inspector.attach(step.target, step.device));
        const auto windowAt = [this](std::optional<qsizetype> index) {
            return index ? std::optional(openedWindows[*index]) : std::nullopt;
        };
        EXPECT_EQ(inspector.inspectorWindowFor(pro), windowAt(step.proWindow));
        EXPECT_EQ(inspector.inspectorWindowFor(plain), windowAt(step.plainWindow));
        EXPECT_EQ(inspector.managedInspectorWindow(), openedWindows.last()) << "the last attach's window";
        for (qsizetype i = 0; i < openedWindows.size(); ++i)
            EXPECT_EQ(accessibility.exists(openedWindows[i]), step.open.contains(i)) << "window " << i;
    }

    EXPECT_TRUE(runSync(scheduler, inspector.inspectorIsPresentFor(plain)));
    // Window 1 belongs to the iPhone 16, so closing it changes the answer for that device alone.
    // The iPad Air below was not attached: both questions about it are answered without an error.
    closeWindow(openedWindows[1]);
    EXPECT_FALSE(runSync(scheduler, inspector.inspectorIsPresentFor(plain)));
    EXPECT_TRUE(runSync(scheduler, inspector.inspectorIsPresentFor(pro)));
    EXPECT_FALSE(inspector.inspectorWindowFor(QStringLiteral("iPad Air")));
    EXPECT_FALSE(runSync(scheduler, inspector.inspectorIsPresentFor(QStringLiteral("iPad Air"))));
}

TEST_P(SafariAXInspectorTest, ClosingTheOtherDevicesInspectorsClosesOnlyWindowsItsAttachesOpened)
{
    const QString pro = QStringLiteral("iPhone 16 Pro");
    const QString plain = QStringLiteral("iPhone 16");
    const AccessibilityElement plainMenu = accessibility.createElement();
    const AccessibilityElement otherPage = accessibility.createElement(QStringLiteral("Other Page"));
    accessibility.setChildren(plainItem, {plainMenu});
    accessibility.setChildren(plainMenu, {otherPage});
    pressOpensInspector(homePage, QStringLiteral("Web Inspector — Home"));
    pressOpensInspector(otherPage, QStringLiteral("Web Inspector — Other"));
    const SafariTarget otherTarget{QStringLiteral("0.0|Other Page"), QStringLiteral("Other Page"), {0, 0}};

    // attachOrder matters because the last attach sets the managed window. In the second case that
    // is the iPhone 16 Pro's, which is not kept: there is then no managed window, rather than a
    // fall back to the iPhone 16's, which stays open.
    const struct {
        const char* name;
        QStringList attachOrder;
        QStringList kept;
        // The device whose window stays the managed one; none once the managed one was closed.
        std::optional<QString> managed;
    } cases[] = {
        {"another device's window", {pro, plain}, {plain}, plain},
        {"the last attach's window", {plain, pro}, {plain}, std::nullopt},
        {"every device kept", {pro, plain}, {pro, plain}, plain},
        {"no device kept", {pro, plain}, {}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new inspector for each case, since one already used would still know the windows of
        // the case before.
        SafariAXInspector fresh{backend.api(), applications, screens, scheduler, MenuPauses::fixed};
        // Empties Safari's list without destroying the earlier windows, so they cannot be mistaken
        // for windows of this case.
        setWindows({});
        // An inspector the user opened on their own, before the attaches.
        const AccessibilityElement users = addInspectorWindow(QStringLiteral("Web Inspector — mine"));
        std::map<QString, AccessibilityElement> opened;
        for (const QString& device : c.attachOrder) {
            runSync(scheduler, fresh.attach(device == pro ? homeTarget() : otherTarget, device));
            opened.insert_or_assign(device, openedWindows.last());
        }

        runSync(scheduler, fresh.closeInspectorsExcept(c.kept));

        // The user's window has an inspector's title like the others, so a title is not enough to
        // decide what to close.
        EXPECT_TRUE(accessibility.exists(users)) << "a window the attaches did not open is never closed";
        for (const auto& [device, window] : opened) {
            const bool kept = c.kept.contains(device);
            EXPECT_EQ(accessibility.exists(window), kept) << device.toStdString();
            EXPECT_EQ(fresh.inspectorWindowFor(device).has_value(), kept) << device.toStdString();
        }
        EXPECT_EQ(fresh.managedInspectorWindow(), c.managed ? std::optional(opened.at(*c.managed)) : std::nullopt);
    }
}

TEST_P(SafariAXInspectorTest, AWindowReusedForTheSameDeviceIsOnlyItsOwn)
{
    // Safari showing a device's page in the inspector already open counts for that device only: another
    // device whose inspector does not come up fails rather than take the first device's window.
    pressOpensInspector(homePage, QStringLiteral("Web Inspector — Home"));
    runSync(scheduler, inspector.attach(homeTarget(), QStringLiteral("iPhone 16 Pro")));
    // Other Page has no press handler, so its press opens nothing. The wait runs out with the
    // iPhone 16 Pro's window in the list, which must not serve as a substitute.
    EXPECT_EQ(failureOf(inspector.attach({QStringLiteral("0.0|Other Page"), QStringLiteral("Other Page"), {0, 0}},
                                         QStringLiteral("iPhone 16"))),
              Kind::inspectorWindowUnavailable);
    EXPECT_FALSE(inspector.inspectorWindowFor(QStringLiteral("iPhone 16")));
    EXPECT_EQ(inspector.inspectorWindowFor(QStringLiteral("iPhone 16 Pro")), openedWindows.first());
    EXPECT_EQ(inspector.managedInspectorWindow(), openedWindows.first());
}

TEST_P(SafariAXInspectorTest, ReusedInspectorWindowIsKeptAfterTheFullWait)
{
    pressOpensInspector(homePage, QStringLiteral("Web Inspector — Home"));
    runSync(scheduler, inspector.attach(homeTarget(), QStringLiteral("iPhone 16 Pro")));
    const AccessibilityElement managed = *inspector.managedInspectorWindow();
    // Safari shows the page in the inspector that is already open.
    accessibility.setActionHandler(homePage, press, [] { return true; });
    accessibility.clearPerformedActions();

    const ManualScheduler::Duration start = scheduler.elapsed();
    runSync(scheduler, inspector.attach(homeTarget(), QStringLiteral("iPhone 16 Pro")));

    // That no new window comes is known once all 30 rounds are over, hence 240 + 6000 ms. The
    // device's own earlier window is then accepted instead of failing the attach, and its close
    // button stays unpressed.
    EXPECT_EQ(scheduler.elapsed() - start, 240ms + 30 * 200ms);
    EXPECT_EQ(inspector.managedInspectorWindow(), managed);
    EXPECT_TRUE(accessibility.exists(managed));
    ASSERT_EQ(closeButtons.size(), 1);
    EXPECT_TRUE(accessibility.actionsOn(closeButtons.first()).isEmpty());
}

TEST_P(SafariAXInspectorTest, PausesLastTheirFullTimeWhenTheTaskIsCancelled)
{
    pressOpensInspector(homePage, QStringLiteral("Web Inspector — Home"));
    TaskScope scope([](std::exception_ptr) { ADD_FAILURE() << "the attach failed"; });
    TaskHandle handle = scope.spawn(inspector.attach(homeTarget(), QStringLiteral("iPhone 16 Pro")));
    // Cancelled before the scheduler is run. The pauses still take their full 240 ms and the page
    // is pressed; a pause cut short would let the next step read a menu that may not be up yet.
    handle.cancel();
    scheduler.runUntil([&handle] { return handle.isDone(); });

    EXPECT_EQ(scheduler.elapsed(), 240ms);
    EXPECT_TRUE(runSync(scheduler, inspector.managedInspectorIsPresent()));
}

TEST_P(SafariAXInspectorTest, TheChosenPageIsPressedInTheMenuItsSnapshotOpened)
{
    pressOpensInspector(homePage, QStringLiteral("Web Inspector — localhost"));
    QList<SafariTarget> offered;
    // The callback is asked in the middle of the walk, with the menu still open, and gets the same
    // list that the call returns at the end. Capturing offered by reference works because runSync
    // returns once the task is done.
    const QList<SafariTarget> listed =
        runSync(scheduler, inspector.snapshotThenAttach(QStringLiteral("iPhone 16 Pro"),
                                                        [&offered](const QList<SafariTarget>& targets) {
                                                            offered = targets;
                                                            return std::optional<SafariTarget>(targets.first());
                                                        }));

    EXPECT_EQ(offered, listed);
    EXPECT_EQ(listed.first(), homeTarget());
    ASSERT_EQ(openedWindows.size(), 1);
    EXPECT_EQ(inspector.managedInspectorWindow(), openedWindows.first());
    // One walk: the Develop menu and the device item pressed once, the menu closed by Safari after the page.
    EXPECT_EQ(accessibility.actionsOn(develop), QStringList{press});
    EXPECT_EQ(accessibility.actionsOn(proItem), QStringList{press});
    EXPECT_EQ(accessibility.actionsOn(homePage), QStringList{press});
    // As long as one snapshot or one attach; one after the other would take 480 ms and open the
    // menu twice.
    EXPECT_EQ(scheduler.elapsed(), 240ms);
}

TEST_P(SafariAXInspectorTest, AMenuWhosePageIsNotPressedIsClosed)
{
    pressOpensInspector(homePage, QStringLiteral("Web Inspector — localhost"));
    const SafariTarget gone{QStringLiteral("0.9|Gone"), QStringLiteral("Gone"), {0, 9}};
    // asked tells whether the callback is reached, failure which error comes out. Choosing nothing
    // is no error, while a page missing from the menu is targetUnavailable. A cancelled task ends
    // without an error and without asking, although its choice would be a page that exists.
    const struct {
        const char* name;
        std::optional<SafariTarget> choice;
        bool cancelled;
        bool asked;
        std::optional<Kind> failure;
    } cases[] = {
        {"nothing chosen", std::nullopt, false, true, std::nullopt},
        {"a page that is not listed", gone, false, true, Kind::targetUnavailable},
        {"a task cancelled before the choice", homeTarget(), true, false, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bool asked = false;
        SafariTargetChoice choose = [&asked, &c](const QList<SafariTarget>&) {
            asked = true;
            return c.choice;
        };
        std::optional<Kind> failure;
        // The scope hands over the exception as a pointer, and throwing it again is the way to its
        // kind. With no error, failure stays empty.
        TaskScope scope([&failure](std::exception_ptr error) {
            try {
                std::rethrow_exception(error);
            } catch (const WorkspaceAutomationError& automation) {
                failure = automation.kind();
            }
        });
        // SetUp is not called between these cases, so the actions on Develop add up. The count
        // lets mid() below look at this case's actions alone.
        const qsizetype actionsBefore = accessibility.actionsOn(develop).size();
        TaskHandle handle = scope.spawn(snapshotThenAttachOnly(QStringLiteral("iPhone 16 Pro"), choose));
        if (c.cancelled)
            handle.cancel();
        scheduler.runUntil([&handle] { return handle.isDone(); });

        EXPECT_EQ(asked, c.asked);
        EXPECT_EQ(failure, c.failure);
        EXPECT_EQ(accessibility.actionsOn(develop).mid(actionsBefore), (QStringList{press, cancel}));
        EXPECT_TRUE(openedWindows.isEmpty());
    }
}

TEST_P(SafariAXInspectorTest, EachMenuPauseEndsOnceTheMenuShowsWhatTheNextStepReads)
{
    const auto proChildren =
        std::get<QList<AccessibilityElement>>(*accessibility.attribute(proItem, QStringLiteral("AXChildren")));
    const AccessibilityElement proMenu = proChildren.first();
    const auto pages =
        std::get<QList<AccessibilityElement>>(*accessibility.attribute(proMenu, QStringLiteral("AXChildren")));
    // Under virtual time the Develop menu shows its items at once: its pause ends after two reads 20 ms apart,
    // and the device item is pressed at 20 ms.
    const struct {
        const char* name;
        std::function<void()> arrange;
        std::chrono::milliseconds elapsed;
    } cases[] = {
        {"a submenu shown at once", [] {}, 40ms},
        {"a submenu shown 50 ms after its press",
         [&] {
             // The item is pressed at 20 ms, so the timer at 70 ms fires 50 ms after it. Reads
             // come at 20, 40, 60, 80 and 100 ms: the menu is first seen at 80 and found unchanged
             // at 100, which ends the pause.
             accessibility.setChildren(proItem, {});
             registrations.push_back(scheduler.after(70ms, [&] { accessibility.setChildren(proItem, {proMenu}); }));
         },
         100ms},
        {"a submenu never shown: the whole pause", [&] { accessibility.setChildren(proItem, {}); }, 140ms},
        {"a submenu that changes between every two reads: the whole pause",
         [&] {
             // The changes fall at 30, 50 and so on to 130 ms, between the reads at 20, 40 and so
             // on to 140 ms. No two reads in a row agree, so the pause runs to its limit: 20 + 120
             // = 140 ms.
             for (int change = 0; change < 6; ++change)
                 registrations.push_back(scheduler.after(30ms + change * 20ms, [&, change] {
                     // Even numbers leave one page and odd ones put all entries back, so the first
                     // change already differs from the full menu the case starts with.
                     accessibility.setChildren(proMenu, change % 2 ? pages : pages.mid(0, 1));
                 }));
         },
         140ms},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        registrations.clear();
        accessibility.setChildren(proItem, {proMenu});
        accessibility.setChildren(proMenu, pages);
        c.arrange();
        // Without MenuPauses::fixed a pause ends once two reads in a row agree on a menu that
        // shows something, and after 120 ms at the latest.
        SafariAXInspector early{backend.api(), applications, screens, scheduler};
        const auto start = scheduler.elapsed();
        runSync(scheduler, snapshotOnly(QStringLiteral("iPhone 16 Pro"), &early));
        EXPECT_EQ(scheduler.elapsed() - start, c.elapsed);
    }
}

// Runs the suite once per accessibility backend, with the backend's name in the test names.
// Without this the TEST_P bodies would not run at all.
INSTANTIATE_TEST_SUITE_P(Backends, SafariAXInspectorTest, ::testing::ValuesIn(testing::accessibilityBackendKinds()),
                         testing::accessibilityBackendName);

} // namespace
} // namespace sandlark
