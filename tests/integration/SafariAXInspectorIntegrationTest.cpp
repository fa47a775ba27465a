/*
 * Drives the Safari inspector through the menus of a simulated Mac and checks what its operations
 * leave behind: open inspector windows, a closed Develop menu, or an error of a certain kind. A
 * test takes a snapshot to get a page's target, attaches to it and reads the Mac back through
 * state(), while user and change alter the Mac between steps. runSync runs a task to its end on a
 * manual scheduler, so waits can be compared to the millisecond.
 */
#include "app/SafariAXInspector.h"
#include "app/WorkspaceAutomationError.h"
#include "integration/SimulatedMacFixture.h"
#include "support/QtPrinting.h"
#include "support/RunSync.h"

#include <chrono>

namespace sandlark {
namespace {

using namespace std::chrono_literals;
using testing::runSync;
using Kind = WorkspaceAutomationError::Kind;

const QString device = QStringLiteral("iPhone 16 Pro");

class SafariAXInspectorIntegrationTest : public testing::SimulatedMacFixture {
protected:
    QList<SafariTarget> snapshot() { return runSync(scheduler, inspector.snapshotTargets(device)); }
    // Walks the menu anew on each call and returns the first page with that title. With no match
    // it records a failure and returns an empty target, so the test goes on.
    SafariTarget target(const QString& title)
    {
        for (const SafariTarget& candidate : snapshot())
            if (candidate.title == title)
                return candidate;
        ADD_FAILURE() << "no page titled " << title.toStdString();
        return {};
    }
    // Returns the kind of the WorkspaceAutomationError the task ends with; other exceptions pass
    // through to the test framework. If nothing fails, the returned safariCouldNotLaunch is a kind
    // that no caller here expects, so the comparison fails too.
    Kind failureOf(Task<void> task)
    {
        try {
            runSync(scheduler, std::move(task));
        } catch (const WorkspaceAutomationError& error) {
            return error.kind();
        }
        ADD_FAILURE() << "the operation did not fail";
        return Kind::safariCouldNotLaunch;
    }
    // Gives failureOf the Task<void> it needs. The name is taken by value so that the coroutine
    // keeps its own copy while suspended.
    Task<void> snapshotOnly(QString deviceName)
    {
        const QList<SafariTarget> ignored = co_await inspector.snapshotTargets(deviceName);
        static_cast<void>(ignored);
    }

    ManualScheduler scheduler;
    // Uses fixed pauses; the single-walk test below builds its own inspector with the default mode
    // and times that one.
    SafariAXInspector inspector{accessibility, applications, screens, scheduler, MenuPauses::fixed};
};

TEST_F(SafariAXInspectorIntegrationTest, ListsTheDevicesPagesAndLeavesTheMenuClosed)
{
    const QList<SafariTarget> targets = snapshot();

    QStringList titles;
    for (const SafariTarget& candidate : targets)
        titles.append(candidate.title);
    EXPECT_EQ(titles, (QStringList{QStringLiteral("example.com/docs/intro"), QStringLiteral("The Shop")}));
    EXPECT_FALSE(state().developMenuOpen);
    EXPECT_EQ(snapshot(), targets) << "the same pages keep their ids";
}

TEST_F(SafariAXInspectorIntegrationTest, AttachesTheInspectorAndMovesItToANewPage)
{
    runSync(scheduler, inspector.attach(target(QStringLiteral("example.com/docs/intro")), device));
    ASSERT_TRUE(runSync(scheduler, inspector.managedInspectorIsPresent()));
    ASSERT_EQ(state().inspectorWindows.size(), 1);
    EXPECT_EQ(state().inspectorWindows[0].pageId, docsPage);

    runSync(scheduler, inspector.attach(target(QStringLiteral("The Shop")), device));
    ASSERT_EQ(state().inspectorWindows.size(), 1) << "the previous inspector was closed";
    EXPECT_EQ(state().inspectorWindows[0].pageId, shopPage);
    EXPECT_TRUE(runSync(scheduler, inspector.managedInspectorIsPresent()));

    // The user closes the window without the inspector's doing, so its presence must be read from
    // the Mac and not remembered.
    ASSERT_TRUE(user.closeInspectorWindow(state().inspectorWindows[0].id));
    EXPECT_FALSE(runSync(scheduler, inspector.managedInspectorIsPresent()));
}

TEST_F(SafariAXInspectorIntegrationTest, AttachingTheSamePageAgainKeepsItsInspectorAfterTheWait)
{
    const SafariTarget docs = target(QStringLiteral("example.com/docs/intro"));
    runSync(scheduler, inspector.attach(docs, device));
    const std::optional<AccessibilityElement> first = inspector.managedInspectorWindow();

    const auto start = scheduler.elapsed();
    runSync(scheduler, inspector.attach(docs, device));
    // The repeated attach takes 240 + 30 × 200 = 6240 ms on the scheduler's clock, and the same
    // window element afterwards shows that no second inspector replaced the first.
    EXPECT_EQ(scheduler.elapsed() - start, 240ms + 30 * 200ms);
    EXPECT_EQ(inspector.managedInspectorWindow(), first);
    EXPECT_EQ(state().inspectorWindows.size(), 1);
}

TEST_F(SafariAXInspectorIntegrationTest, OneWalkOfTheMenuListsThePagesAndOpensTheChosenOne)
{
    SafariAXInspector early{accessibility, applications, screens, scheduler};
    const auto start = scheduler.elapsed();
    SafariTargetChoice shop = [](const QList<SafariTarget>& pages) -> std::optional<SafariTarget> {
        for (const SafariTarget& page : pages)
            if (page.title == QLatin1String("The Shop"))
                return page;
        return std::nullopt;
    };
    const QList<SafariTarget> listed = runSync(scheduler, early.snapshotThenAttach(device, shop));

    EXPECT_EQ(listed.size(), 2);
    ASSERT_EQ(state().inspectorWindows.size(), 1);
    EXPECT_EQ(state().inspectorWindows[0].pageId, shopPage);
    EXPECT_FALSE(state().developMenuOpen);
    // The simulated menus show at once: each of the walk's two pauses ends after two reads 20 ms apart.
    EXPECT_EQ(scheduler.elapsed() - start, 40ms);
}

TEST_F(SafariAXInspectorIntegrationTest, APageClosedSinceTheSnapshotIsNoLongerAvailable)
{
    // The target is taken while the page is still open, so the attach works from an outdated
    // snapshot.
    const SafariTarget shop = target(QStringLiteral("The Shop"));
    ASSERT_TRUE(user.closePage(iPhonePro, shopPage));
    EXPECT_EQ(failureOf(inspector.attach(shop, device)), Kind::targetUnavailable);
    EXPECT_FALSE(state().developMenuOpen);
    EXPECT_TRUE(state().inspectorWindows.isEmpty());
}

TEST_F(SafariAXInspectorIntegrationTest, ReportsWhatKeepsTheMenuFromOpening)
{
    // From the second case on, each step adds an obstacle without removing the earlier ones, which
    // shows the order of precedence: with Safari quit and its features off, the missing menu is
    // reported, and once accessibility is also withdrawn, that comes before both.
    EXPECT_EQ(failureOf(snapshotOnly(QStringLiteral("iPad Air"))), Kind::simulatorMenuUnavailable);
    EXPECT_FALSE(state().developMenuOpen);

    change([](SimulatedMacState& s) { s.safariDeveloperFeatures = false; });
    EXPECT_FALSE(runSync(scheduler, inspector.developerFeaturesAvailable()));
    EXPECT_EQ(failureOf(snapshotOnly(device)), Kind::safariDeveloperFeaturesMissing);

    ASSERT_TRUE(user.quitSafari());
    EXPECT_EQ(failureOf(snapshotOnly(device)), Kind::developMenuUnavailable);

    change([](SimulatedMacState& s) { s.accessibilityTrusted = false; });
    EXPECT_EQ(failureOf(snapshotOnly(device)), Kind::accessibilityPermissionMissing);
}

TEST_F(SafariAXInspectorIntegrationTest, StartsSafariInTheBackgroundWhenItIsNotRunning)
{
    ASSERT_TRUE(user.quitSafari());
    EXPECT_FALSE(runSync(scheduler, inspector.developerFeaturesAvailable()));
    runSync(scheduler, inspector.ensureSafariRunning());
    EXPECT_TRUE(state().safariRunning);
    // An empty frontmost application shows that the launch did not bring Safari forward;
    // activateSafari() below does that.
    EXPECT_TRUE(state().frontmostApplication.isEmpty());
    EXPECT_TRUE(runSync(scheduler, inspector.developerFeaturesAvailable()));

    inspector.activateSafari();
    EXPECT_EQ(state().frontmostApplication, QStringLiteral("com.apple.Safari"));
}

TEST_F(SafariAXInspectorIntegrationTest, ALaunchFailureCarriesTheSystemsReason)
{
    ASSERT_TRUE(user.quitSafari());
    change([](SimulatedMacState& s) { s.safariLaunchFailure = QStringLiteral("Safari is damaged."); });
    try {
        runSync(scheduler, inspector.ensureSafariRunning());
        ADD_FAILURE() << "the launch succeeded";
    } catch (const WorkspaceAutomationError& error) {
        EXPECT_EQ(error.description(), QStringLiteral("Safari could not launch. Safari is damaged."));
    }
}

} // namespace
} // namespace sandlark
