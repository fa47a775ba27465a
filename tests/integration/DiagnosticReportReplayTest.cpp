/*
 * Takes a diagnostic report of a simulated Mac and checks it in two ways: by its contents, and by
 * rebuilding a desktop from it. The fixture puts the simulated Mac into a known state, with one
 * device shown and one inspector attached, and each report is collected from that state. The
 * replay test loads a report into an accessibility backend and runs a second inspector and
 * arranger over it, then compares targets, menu paths and window frames with what the simulated
 * Mac gives directly. Asynchronous work goes through one manual scheduler, driven to its end by
 * runSync.
 */
#include "app/AXWorkspaceArranger.h"
#include "app/DiagnosticReport.h"
#include "app/SafariAXInspector.h"
#include "integration/SimulatedMacFixture.h"
#include "support/AccessibilityBackend.h"
#include "support/FakeHostWindow.h"
#include "support/FakeProbe.h"
#include "support/QtPrinting.h"
#include "support/ReportDesktop.h"
#include "support/RunSync.h"
#include "support/ScriptedCommandRunner.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace sandlark {
namespace {

using testing::AccessibilityBackend;
using testing::AccessibilityBackendKind;
using testing::FakeApplicationServices;
using testing::FakeHostWindow;
using testing::FakeProbe;
using testing::FakeScreenList;
using testing::ReportDesktop;
using testing::runSync;
using testing::ScriptedCommandRunner;

const QString device = QStringLiteral("iPhone 16 Pro");
// The bundlePath entry is there to be dropped: the report test checks that it does not appear in
// the output.
const QByteArray runtimesListing = R"({"runtimes": [{"name": "iOS 18.2", "version": "18.2", "buildversion": "22C150",
    "identifier": "com.apple.CoreSimulator.SimRuntime.iOS-18-2", "isAvailable": true, "bundlePath": "/Library/x"}]})";

QStringList titlesOf(const QList<SafariTarget>& targets)
{
    QStringList titles;
    for (const SafariTarget& target : targets)
        titles.append(target.title);
    return titles;
}

// Matches on part of the title and takes the first hit in child order. No match gives an empty
// object, and looking further into that gives empty values, so a wrong path shows up as a failed
// expectation rather than a crash.
QJsonObject childTitled(const QJsonObject& node, const QString& title)
{
    for (const QJsonValue child : node.value(QLatin1String("children")).toArray())
        if (child[QLatin1String("title")].toString().contains(title))
            return child.toObject();
    return {};
}

// A simulated Mac with the Simulator showing the device and an inspector open on its first page; reports
// are taken of it as `sandlark diagnose` takes them.
class DiagnosticReportTest : public testing::SimulatedMacFixture {
protected:
    // The state has to change before the snapshot, because the inspector finds the device's pages
    // by reading the simulated Mac. The attached target is the first one, so every report sees an
    // open inspector on that page.
    DiagnosticReportTest()
    {
        change([](SimulatedMacState& s) {
            s.simulatorRunning = true;
            s.device(iPhonePro)->shownInSimulator = true;
        });
        const QList<SafariTarget> targets = runSync(scheduler, simulatedInspector.snapshotTargets(device));
        runSync(scheduler, simulatedInspector.attach(targets.first(), device));
    }

    // Each call builds its own probe and command runner, so a test can take several reports. The
    // scripted answers are consumed in order: the xcode-select path first, then the runtimes
    // listing.
    QJsonObject takeReport(bool withTitles)
    {
        FakeProbe probe(scheduler);
        ScriptedCommandRunner runner;
        runner.willReturn(0, "/Applications/Xcode.app/Contents/Developer\n").willReturn(0, runtimesListing);
        DiagnosticReport report({scheduler, accessibility, applications, screens, probe, runner,
                                 QStringLiteral("/usr/bin/xcode-select"), QStringLiteral("/usr/bin/xcrun"),
                                 QStringLiteral("Simulated Mac")});
        return runSync(scheduler, report.collect(withTitles));
    }

    // Walks from the menu bar to the Develop item, through its first child, which is the menu
    // itself, to the item whose title contains the device name.
    static QJsonObject deviceSubmenu(const QJsonObject& report)
    {
        const QJsonObject menuBar = report[QLatin1String("accessibility")][QLatin1String("safari")]
                                        [QLatin1String("menuBar")].toObject();
        const QJsonObject develop = childTitled(menuBar, QStringLiteral("Develop"));
        const QJsonObject menu = develop[QLatin1String("children")][0].toObject();
        return childTitled(menu, device);
    }

    // Declared before the inspector, which is constructed with it; members are built in this order
    // and destroyed in reverse.
    ManualScheduler scheduler;
    SafariAXInspector simulatedInspector{accessibility, applications, screens, scheduler, MenuPauses::fixed};
};

// The same report replayed over each accessibility backend.
class DiagnosticReportReplayTest : public DiagnosticReportTest,
                                   public ::testing::WithParamInterface<AccessibilityBackendKind> {};

TEST_F(DiagnosticReportTest, TheReportHoldsWhatTheWorkspaceReadsAndHidesPageTitles)
{
    const QJsonObject report = takeReport(false);
    // The whole report as text, so that the checks for hidden strings cover every field and not
    // just the expected ones.
    const QByteArray text = QJsonDocument(report).toJson();

    EXPECT_EQ(report[QLatin1String("format")].toString(), QLatin1String(DiagnosticReport::format));
    // The scripted answer ends in a newline, and the reported path does not.
    EXPECT_EQ(report[QLatin1String("xcodeSelect")][QLatin1String("path")].toString(),
              QStringLiteral("/Applications/Xcode.app/Contents/Developer"));
    EXPECT_EQ(report[QLatin1String("runtimes")][QLatin1String("runtimes")][0][QLatin1String("version")].toString(),
              QStringLiteral("18.2"));
    EXPECT_FALSE(text.contains("bundlePath"));
    EXPECT_EQ(report[QLatin1String("screens")].toArray().size(), screens.screens().size());
    EXPECT_EQ(report[QLatin1String("setup")][QLatin1String("xcode")].toString(), QStringLiteral("Xcode 16.2"));

    // The pages are there, by placeholder: neither a page title nor an address is in the report.
    const QJsonObject submenu = deviceSubmenu(report);
    EXPECT_EQ(submenu[QLatin1String("role")].toString(), QStringLiteral("AXMenuItem"));
    // The submenu item's first child is the menu that holds the page items.
    const QJsonObject pages = submenu[QLatin1String("children")][0].toObject();
    EXPECT_FALSE(childTitled(pages, QStringLiteral("Page 1")).isEmpty()) << text.toStdString();
    EXPECT_FALSE(childTitled(pages, QStringLiteral("Page 2")).isEmpty());
    for (const char* hidden : {"The Shop", "example.com", "docs/intro"})
        EXPECT_FALSE(text.contains(hidden)) << hidden;
    const QJsonArray safariWindows = report[QLatin1String("accessibility")][QLatin1String("safari")]
                                           [QLatin1String("windows")].toArray();
    // The inspector that is open, and the browser window.
    ASSERT_EQ(safariWindows.size(), 2);
    // Only the page's title is replaced here. The placeholder is the one the page has in the
    // Develop menu, so window and menu item can still be matched.
    EXPECT_EQ(safariWindows[0][QLatin1String("title")].toString(), QStringLiteral("Web Inspector \u2014 Page 1"));
    EXPECT_EQ(safariWindows[0][QLatin1String("size")].toArray().size(), 2);
    EXPECT_EQ(safariWindows[1][QLatin1String("title")].toString(), QStringLiteral("Window 1"));
    const QJsonArray simulatorWindows = report[QLatin1String("accessibility")][QLatin1String("simulator")]
                                              [QLatin1String("windows")].toArray();
    ASSERT_EQ(simulatorWindows.size(), 1);
    EXPECT_TRUE(simulatorWindows[0][QLatin1String("title")].toString().contains(device));

    // The menu was opened to read it and closed again.
    const QJsonObject develop = childTitled(report[QLatin1String("accessibility")][QLatin1String("safari")]
                                                  [QLatin1String("menuBar")].toObject(),
                                            QStringLiteral("Develop"));
    EXPECT_TRUE(develop[QLatin1String("cancelled")].toBool());
    EXPECT_FALSE(state().developMenuOpen);
    EXPECT_LE(report[QLatin1String("accessibility")][QLatin1String("elementCount")].toInt(),
              DiagnosticReport::elementLimit);
    // A truncated report could lack the hidden strings merely because it stopped early.
    EXPECT_FALSE(report[QLatin1String("accessibility")][QLatin1String("truncated")].toBool());

    // The same desktop reported with titles does contain the name, which gives the check for its
    // absence above its meaning.
    EXPECT_TRUE(QJsonDocument(takeReport(true)).toJson().contains("The Shop")) << "kept when asked";
}

TEST_P(DiagnosticReportReplayTest, AReportReplaysThroughTheInspectorAndTheArranger)
{
    // Read from the simulated Mac itself, as the measure for both replays below.
    const QList<SafariTarget> direct = runSync(scheduler, simulatedInspector.snapshotTargets(device));
    for (const bool withTitles : {true, false}) {
        SCOPED_TRACE(withTitles ? "with titles" : "with placeholders");
        const QJsonObject report = takeReport(withTitles);

        // First, so that everything holding element handles goes before it.
        AccessibilityBackend backend(GetParam());
        FakeApplicationServices replayedApplications;
        FakeScreenList replayedScreens;
        // Fills the backend and the two fakes from the report, so it comes before the inspector
        // and arranger read them.
        const ReportDesktop desktop(report, backend.desktop(), replayedApplications, replayedScreens);
        SafariAXInspector inspector(backend.api(), replayedApplications, replayedScreens, scheduler, MenuPauses::fixed);
        AXWorkspaceArranger arranger(backend.api(), replayedApplications, replayedScreens, scheduler);

        const QList<SafariTarget> replayed = runSync(scheduler, inspector.snapshotTargets(device));
        EXPECT_EQ(titlesOf(replayed), withTitles ? titlesOf(direct)
                                                 : (QStringList{QStringLiteral("Page 1"), QStringLiteral("Page 2")}));
        ASSERT_EQ(replayed.size(), direct.size());
        // Compared in both modes: hiding the titles must not change the path by which a page is
        // reached.
        EXPECT_EQ(replayed.last().menuPath, direct.last().menuPath);

        // The last page is used because the first already has an inspector in the report.
        // Attaching therefore adds a window: two reported, three afterwards.
        runSync(scheduler, inspector.attach(replayed.last(), device));
        ASSERT_TRUE(inspector.managedInspectorWindow().has_value());
        EXPECT_EQ(desktop.safariWindows().size(), 3) << "the new inspector beside the windows the report saw";

        // The same tiling as on the simulated Mac the report was taken of.
        const auto control = std::make_shared<FakeHostWindow>(Rect{200, 300, 640, 480}, screens.screens().first());
        runSync(scheduler, arranger.tile(control, device, inspector.managedInspectorWindow(), ColumnRatios{}));
        const auto simulatedControl = std::make_shared<FakeHostWindow>(Rect{200, 300, 640, 480}, screens.screens().first());
        AXWorkspaceArranger simulatedArranger(accessibility, applications, screens, scheduler);
        runSync(scheduler, simulatedArranger.tile(simulatedControl, device, simulatedInspector.managedInspectorWindow(),
                                                  ColumnRatios{}));
        // A copy of the state, which keeps the reference to the device below valid and unaffected
        // by the later restore.
        const SimulatedMacState tiled = state();
        const SimulatedDevice& shown = *tiled.device(iPhonePro);
        const AccessibilityElement simulatorWindow = desktop.simulatorWindows().first();
        EXPECT_EQ(backend.desktop().attribute(simulatorWindow, QStringLiteral("AXPosition")),
                  AccessibilityValue(shown.windowPosition));
        EXPECT_EQ(backend.desktop().attribute(simulatorWindow, QStringLiteral("AXSize")),
                  AccessibilityValue(shown.windowSize));
        EXPECT_EQ(backend.desktop().attribute(*inspector.managedInspectorWindow(), QStringLiteral("AXPosition")),
                  AccessibilityValue(tiled.inspectorWindows.value(0).position));
        EXPECT_EQ(control->frame(), simulatedControl->frame());
        // Both passes share one simulated Mac, so its tiling is undone before the next report is
        // taken of it.
        runSync(scheduler, simulatedArranger.restore());
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, DiagnosticReportReplayTest, ::testing::ValuesIn(testing::accessibilityBackendKinds()),
                         testing::accessibilityBackendName);

} // namespace
} // namespace sandlark
