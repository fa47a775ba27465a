/*
 * Feeds one sample of the Simulator's plain-text device listing to the parser and checks which
 * devices come out, in which order and with which fields. The sample mixes sections to read,
 * sections to skip and a line that is no device.
 */
#include "core/SimulatorDeviceTextListing.h"

#include "support/QtPrinting.h"

#include <gtest/gtest.h>

using namespace sandlark;

TEST(SimulatorDeviceTextListing, ReadsTheIOSSectionsOnlyAndKeepsNamesWithParentheses)
{
    const QByteArray text = "== Devices ==\n"
                            "-- iOS 17.5 --\n"
                            "    iPhone SE (3rd generation) (D1B2C3D4-0001-4000-8000-000000000004) (Shutdown) \n"
                            "-- iOS 18.2 --\n"
                            "    iPhone 16 Pro (A1B2C3D4-0001-4000-8000-000000000001) (Booted) \n"
                            "    not a device line\n"
                            "-- tvOS 18.2 --\n"
                            "    Apple TV (E1B2C3D4-0001-4000-8000-000000000005) (Shutdown) \n"
                            "-- Unavailable: com.apple.CoreSimulator.SimRuntime.iOS-16-0 --\n"
                            "    iPhone 14 (F1B2C3D4-0001-4000-8000-000000000006) (Shutdown) (unavailable)\n";
    const QList<SimulatorDevice> devices = SimulatorDeviceTextListing::availableIOSDevices(text);
    // Of the four device lines, the tvOS one and the one under the "Unavailable" heading drop out.
    ASSERT_EQ(devices.size(), 2);
    // The iOS 18.2 device comes first although its section stands second in the text.
    EXPECT_EQ(devices[0].name, "iPhone 16 Pro");
    EXPECT_EQ(devices[0].state, "Booted");
    EXPECT_EQ(devices[1].name, "iPhone SE (3rd generation)");
    EXPECT_EQ(devices[1].udid, "D1B2C3D4-0001-4000-8000-000000000004");
    // Derived from the heading: "iOS 17.5" gives the ending "iOS-17-5".
    EXPECT_EQ(devices[1].runtimeIdentifier, "com.apple.CoreSimulator.SimRuntime.iOS-17-5");
    EXPECT_TRUE(SimulatorDeviceTextListing::availableIOSDevices("").isEmpty());
}
