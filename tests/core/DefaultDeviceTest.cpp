/*
 * Checks which simulator defaultDevice picks from a list. Each case pairs a device list with the
 * name expected back, and one loop runs them all. The newest iOS runtime decides first, then an
 * iPhone goes before an iPad, then the higher iPhone number wins.
 */
#include "core/DefaultDevice.h"

#include "support/QtPrinting.h"

#include <gtest/gtest.h>

namespace sandlark::testing {
namespace {

// The name fills the first two fields, and the runtime argument is only the tail of the
// identifier, such as "iOS-18-2".
SimulatorDevice device(const char* name, const char* runtime)
{
    return SimulatorDevice{QString::fromLatin1(name), QString::fromLatin1(name), QStringLiteral("Shutdown"),
                           QStringLiteral("com.apple.CoreSimulator.SimRuntime.") + QString::fromLatin1(runtime),
                           std::nullopt, true};
}

TEST(DefaultDeviceTest, IsTheNewestIPhoneOnTheNewestIOSRuntime)
{
    struct Case {
        const char* name;
        QList<SimulatorDevice> devices;
        std::optional<QString> expected;
    };
    // Versions must compare as numbers: as text, "iOS-9-3" would sort after "iOS-10-0". In the
    // first case two phones share the number 16, and the one listed first is expected.
    const QList<Case> cases{
        {"sorted by name, iPad first",
         {device("iPad (10th generation)", "iOS-17-5"), device("iPad Air 13-inch (M2)", "iOS-18-2"),
          device("iPhone 15", "iOS-17-5"), device("iPhone 16 Pro", "iOS-18-2"), device("iPhone 16", "iOS-18-2"),
          device("iPhone SE (3rd generation)", "iOS-18-2")},
         QStringLiteral("iPhone 16 Pro")},
        {"a runtime of ten sorts after nine", {device("iPhone 17", "iOS-9-3"), device("iPhone 11", "iOS-10-0")},
         QStringLiteral("iPhone 11")},
        {"minor versions count", {device("iPhone 16", "iOS-18-1"), device("iPhone 15", "iOS-18-2")},
         QStringLiteral("iPhone 15")},
        {"an iPhone without a number still beats an iPad",
         {device("iPad mini", "iOS-18-2"), device("iPhone SE (3rd generation)", "iOS-18-2")},
         QStringLiteral("iPhone SE (3rd generation)")},
        {"no iPhone on the newest runtime", {device("iPhone 16", "iOS-17-5"), device("iPad Air", "iOS-18-2")},
         QStringLiteral("iPad Air")},
        {"no iOS runtime at all", {device("Watch", "watchOS-11-0"), device("TV", "tvOS-18-0")},
         QStringLiteral("Watch")},
        {"nothing listed", {}, std::nullopt},
    };
    for (const Case& item : cases) {
        const std::optional<SimulatorDevice> chosen = defaultDevice(item.devices);
        // An empty list must give no device, so the name is read only when one was chosen.
        EXPECT_EQ(chosen ? std::optional<QString>(chosen->name) : std::nullopt, item.expected) << item.name;
    }
}

} // namespace
} // namespace sandlark::testing
