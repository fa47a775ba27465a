/*
 * Checks the value type for one simulator device: the texts derived from its fields, equality, and
 * conversion to and from JSON. The helper fills in the fields that a test does not care about.
 * Display texts depend on the exact spelling of state and runtime, and reading JSON gives
 * std::nullopt instead of throwing when a value does not fit.
 */
#include "core/SimulatorDevice.h"

#include "support/QtPrinting.h"

#include <gtest/gtest.h>

using namespace sandlark;

namespace {
// The device type is filled in, so a test that needs a device without one has to reset it.
SimulatorDevice device(QString name, QString state, QString runtime) {
    return SimulatorDevice{QStringLiteral("UDID-1"),
                           std::move(name),
                           std::move(state),
                           std::move(runtime),
                           QStringLiteral("com.apple.CoreSimulator.SimDeviceType.iPad-Air"),
                           true};
}
} // namespace

TEST(SimulatorDevice, DisplayTexts) {
    const SimulatorDevice booted = device("iPhone 16 Pro", "Booted", "com.apple.CoreSimulator.SimRuntime.iOS-18-2");
    EXPECT_TRUE(booted.isBooted());
    EXPECT_EQ(booted.runtimeDisplayName(), "iOS 18.2");
    // The bullet and state are added only for a booted device; the shut down one below ends after
    // its runtime. The literal goes through fromUtf8 because the dash and the bullet are not
    // ASCII.
    EXPECT_EQ(booted.displayName(), QString::fromUtf8("iPhone 16 Pro \u2014 iOS 18.2 \u2022 Booted"));
    EXPECT_EQ(booted.id(), "UDID-1");

    const SimulatorDevice shutDown = device("iPad Air", "Shutdown", "com.apple.CoreSimulator.SimRuntime.iOS-17-5");
    EXPECT_FALSE(shutDown.isBooted());
    EXPECT_EQ(shutDown.displayName(), QString::fromUtf8("iPad Air \u2014 iOS 17.5"));
}

TEST(SimulatorDevice, BootedIsTheExactWholeWord) {
    for (const char* state : {"booted", "BOOTED", "Booted ", "Booting", ""})
        EXPECT_FALSE(device("A", state, "r").isBooted()) << state;
}

TEST(SimulatorDevice, RuntimeDisplayNameReplacesLiterally) {
    // The long prefix up to "iOS-" becomes "iOS " and the remaining hyphens become dots. The
    // prefix is replaced wherever it stands, so "x-" in front of it ends as "x.iOS 17". A runtime
    // that does not contain it, such as "ios" in small letters, keeps its full identifier and only
    // gets the dots.
    const struct {
        const char* runtime;
        const char* shown;
    } cases[] = {
        {"com.apple.CoreSimulator.SimRuntime.iOS-18-2", "iOS 18.2"},
        {"com.apple.CoreSimulator.SimRuntime.iOS-9-3-1", "iOS 9.3.1"},
        {"com.apple.CoreSimulator.SimRuntime.ios-18-2", "com.apple.CoreSimulator.SimRuntime.ios.18.2"},
        {"com.apple.CoreSimulator.SimRuntime.watchOS-11-2", "com.apple.CoreSimulator.SimRuntime.watchOS.11.2"},
        {"x-com.apple.CoreSimulator.SimRuntime.iOS-17", "x.iOS 17"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(device("A", "Shutdown", c.runtime).runtimeDisplayName(), c.shown) << c.runtime;
}

TEST(SimulatorDevice, EqualOnlyWhenAllSixFieldsAre) {
    const SimulatorDevice base = device("A", "Shutdown", "r");
    EXPECT_EQ(base, base);
    // The copy is set back to base before each further change, so each comparison differs in
    // exactly one field.
    SimulatorDevice other = base;
    other.deviceTypeIdentifier.reset();
    EXPECT_NE(base, other);
    other = base;
    other.isAvailable = false;
    EXPECT_NE(base, other);
    other = base;
    other.state = "Booted";
    EXPECT_NE(base, other);
}

TEST(SimulatorDevice, JsonRoundTripsAndRequiresAllKeysButTheDeviceType) {
    const SimulatorDevice base = device("iPad Air", "Shutdown", "com.apple.CoreSimulator.SimRuntime.iOS-17-5");
    EXPECT_EQ(simulatorDeviceFromJson(toJson(base)), base);

    SimulatorDevice withoutType = base;
    withoutType.deviceTypeIdentifier.reset();
    // A device without a type is written without the key, not with a null value.
    const QJsonObject json = toJson(withoutType);
    EXPECT_FALSE(json.contains("deviceTypeIdentifier"));
    EXPECT_EQ(simulatorDeviceFromJson(json), withoutType);

    // Each required key is first removed and then given the number 3, which is neither a string
    // nor a Boolean. Both must make the whole read fail instead of leaving a default in the field.
    for (const char* key : {"udid", "name", "state", "runtimeIdentifier", "isAvailable"}) {
        QJsonObject missing = toJson(base);
        missing.remove(QLatin1String(key));
        EXPECT_EQ(simulatorDeviceFromJson(missing), std::nullopt) << key;
        QJsonObject wrongType = toJson(base);
        wrongType.insert(QLatin1String(key), QJsonValue(3));
        EXPECT_EQ(simulatorDeviceFromJson(wrongType), std::nullopt) << key;
    }
    // The device type may be absent, but when present it must have the right type. A number is not
    // treated as if the key were missing.
    QJsonObject wrongType = toJson(base);
    wrongType.insert("deviceTypeIdentifier", 3);
    EXPECT_EQ(simulatorDeviceFromJson(wrongType), std::nullopt);
    EXPECT_EQ(simulatorDeviceFromJson(QJsonValue("text")), std::nullopt);
}
