/*
 * Checks how the devices saved in a project are matched to the simulators listed on this Mac. The
 * matching of one device comes first; naming a device known by its UDID and resolving a whole
 * project build on the same listed devices. Two of these share a name, so a name alone cannot
 * decide between them.
 */
#include "app/ProjectWorkspace.h"

#include "support/FakeWorkspace.h"
#include "support/QtPrinting.h"

#include <gtest/gtest.h>

namespace sandlark::testing {
namespace {

const SimulatorDevice phone = simulatorDevice("UDID-PHONE", "iPhone 16");
const SimulatorDevice twin = simulatorDevice("UDID-TWIN", "iPhone 16");
const SimulatorDevice tablet = simulatorDevice("UDID-TABLET", "iPad Air");

TEST(ProjectWorkspaceTest, AProjectDeviceStandsForTheListedOneThatFitsBest)
{
    const QList<SimulatorDevice> listed{phone, twin, tablet};
    // found is the UDID of the expected match, or nothing. The first case names the tablet and
    // still yields the twin, because a listed UDID outranks name and runtime. In the second the
    // UDID is not listed, so name and runtime decide, whatever the case of the letters.
    const struct {
        const char* what;
        ProjectDevice device;
        std::optional<QString> found;
    } cases[] = {
        {"by UDID first", {"iPad Air", "iOS 17.0", QStringLiteral("UDID-TWIN")}, QStringLiteral("UDID-TWIN")},
        {"by name and runtime", {"ipad air", "iOS 18.2", QStringLiteral("UDID-ELSEWHERE")}, QStringLiteral("UDID-TABLET")},
        {"by the only one of the name", {"iPad Air", "iOS 17.0", std::nullopt}, QStringLiteral("UDID-TABLET")},
        {"not among twins of another runtime", {"iPhone 16", "iOS 17.0", std::nullopt}, std::nullopt},
        {"not a name unknown here", {"Pixel 9", "", std::nullopt}, std::nullopt},
    };
    for (const auto& testCase : cases) {
        const auto device = ProjectWorkspace::deviceFor(listed, testCase.device);
        EXPECT_EQ(device ? std::optional<QString>(device->udid) : std::nullopt, testCase.found) << testCase.what;
    }
}

TEST(ProjectWorkspaceTest, ADeviceKnownOnlyByItsUdidIsNamedOnceListed)
{
    Project project;
    project.name = QStringLiteral("Default");
    project.devices = {{QString(), QString(), QStringLiteral("UDID-TABLET")}};

    const auto named = ProjectWorkspace::withDevicesNamed(project, {phone, tablet});
    ASSERT_TRUE(named);
    EXPECT_EQ(named->devices, (QList<ProjectDevice>{{"iPad Air", "iOS 18.2", QStringLiteral("UDID-TABLET")}}));
    // An empty result means that nothing changed, be it already named or not listed.
    EXPECT_FALSE(ProjectWorkspace::withDevicesNamed(*named, {phone, tablet})) << "nothing left to name";
    EXPECT_FALSE(ProjectWorkspace::withDevicesNamed(project, {phone})) << "not listed: kept as it is";
}

TEST(ProjectWorkspaceTest, AProjectsDevicesResolveInItsOrderEachListedDeviceOnce)
{
    const QList<ProjectDevice> wanted{{"iPad Air", "iOS 18.2", std::nullopt},
                                      {"iPad mini", "iOS 17.5", std::nullopt},
                                      {"iPhone 16", "iOS 18.2", QStringLiteral("UDID-TWIN")},
                                      {"iPad Air", "", std::nullopt}};
    Project project;
    project.devices = wanted;

    const ProjectWorkspace::ResolvedDevices resolved = ProjectWorkspace::resolve({phone, twin, tablet}, wanted);
    // The fourth entry is the tablet again: it is neither added twice nor counted as missing. The
    // order is that of wanted, not of the listing, where the twin comes before the tablet.
    EXPECT_EQ(resolved.found, (QList<SimulatorDevice>{tablet, twin}));
    EXPECT_EQ(resolved.missing, QList<ProjectDevice>{wanted[1]});
    EXPECT_EQ(resolved.workspaceDeviceIDs(project), (QStringList{tablet.udid, twin.udid}));
    // What counts is the number of devices saved in the project: resolved still holds two, yet one
    // saved device gives no IDs.
    project.devices = {wanted[0]};
    EXPECT_TRUE(resolved.workspaceDeviceIDs(project).isEmpty()) << "one device: the picked device alone";

    EXPECT_EQ(ProjectWorkspace::missingDevicesText(resolved.missing),
              "Not on this Mac: iPad mini (iOS 17.5). The project's other devices are used.");
    EXPECT_EQ(ProjectWorkspace::missingDevicesText({}), "");
    EXPECT_EQ(ProjectWorkspace::describe({"", "", QStringLiteral("UDID-7")}), "UDID-7");
    EXPECT_EQ(ProjectWorkspace::describe({"iPhone 16", "", std::nullopt}), "iPhone 16");
}

} // namespace
} // namespace sandlark::testing
