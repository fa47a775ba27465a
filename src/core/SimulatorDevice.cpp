/*
 * Derives the display texts of a simulator device and converts it to and from JSON. displayName
 * builds on runtimeDisplayName and isBooted, which are worked out from the stored strings at each
 * call. The two JSON functions must agree on their keys, and reading gives nothing at all rather
 * than a half-filled device.
 */
#include "core/SimulatorDevice.h"

namespace sandlark {

bool SimulatorDevice::isBooted() const {
    // Exact, case-sensitive match: a device in the state "Booting" is not booted yet.
    return state == QLatin1String("Booted");
}

QString SimulatorDevice::runtimeDisplayName() const {
    QString text = runtimeIdentifier;
    // The prefix must be replaced before the hyphens, or its own last hyphen would become a dot
    // and it would no longer match. "com.apple.CoreSimulator.SimRuntime.iOS-18-2" becomes "iOS
    // 18-2", then "iOS 18.2".
    text.replace(QLatin1String("com.apple.CoreSimulator.SimRuntime.iOS-"), QLatin1String("iOS "));
    text.replace(QLatin1Char('-'), QLatin1Char('.'));
    return text;
}

QString SimulatorDevice::displayName() const {
    QString text = name + QStringLiteral(" \u2014 ") + runtimeDisplayName();
    if (isBooted())
        text += QStringLiteral(" \u2022 Booted");
    return text;
}

QJsonObject toJson(const SimulatorDevice& device) {
    QJsonObject object{
        {QStringLiteral("udid"), device.udid},
        {QStringLiteral("name"), device.name},
        {QStringLiteral("state"), device.state},
        {QStringLiteral("runtimeIdentifier"), device.runtimeIdentifier},
        {QStringLiteral("isAvailable"), device.isAvailable},
    };
    // An unset type is left out of the object; the reader accepts a missing key as well as null.
    if (device.deviceTypeIdentifier)
        object.insert(QStringLiteral("deviceTypeIdentifier"), *device.deviceTypeIdentifier);
    return object;
}

std::optional<SimulatorDevice> simulatorDeviceFromJson(const QJsonValue& value) {
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    // A missing key reads as undefined and fails this test, while an empty string passes: only the
    // type is checked.
    for (const char* key : {"udid", "name", "state", "runtimeIdentifier"}) {
        if (!object.value(QLatin1String(key)).isString())
            return std::nullopt;
    }
    const QJsonValue available = object.value(QLatin1String("isAvailable"));
    const QJsonValue deviceType = object.value(QLatin1String("deviceTypeIdentifier"));
    // The availability must be a real boolean. The device type may be absent or null, but a number
    // there, for example, rejects the whole device.
    if (!available.isBool() || !(deviceType.isString() || deviceType.isUndefined() || deviceType.isNull()))
        return std::nullopt;
    SimulatorDevice device;
    device.udid = object.value(QLatin1String("udid")).toString();
    device.name = object.value(QLatin1String("name")).toString();
    device.state = object.value(QLatin1String("state")).toString();
    device.runtimeIdentifier = object.value(QLatin1String("runtimeIdentifier")).toString();
    if (deviceType.isString())
        device.deviceTypeIdentifier = deviceType.toString();
    device.isAvailable = available.toBool();
    return device;
}

} // namespace sandlark
