/*
 * Picks the device to preselect by going over the list twice: first for the highest iOS version,
 * then, among the devices of that version, for the iPhone with the highest number. Both facts are
 * parsed out of text, the version from the runtime identifier and the model from the device name.
 * Nothing is sorted, so the list's order settles ties.
 */
#include "core/DefaultDevice.h"

#include <QRegularExpression>
#include <QVersionNumber>

namespace sandlark {

namespace {

// com.apple.CoreSimulator.SimRuntime.iOS-18-2 is 18.2; any other runtime is none.
std::optional<QVersionNumber> iOSVersion(const SimulatorDevice& device)
{
    static const QRegularExpression pattern(QStringLiteral("SimRuntime\\.iOS-(\\d+(?:-\\d+)*)$"));
    const QRegularExpressionMatch match = pattern.match(device.runtimeIdentifier);
    if (!match.hasMatch())
        return std::nullopt;
    return QVersionNumber::fromString(match.captured(1).replace(QLatin1Char('-'), QLatin1Char('.')));
}

// "iPhone 16 Pro" is model 16; an iPhone without a number ("iPhone SE") is 0; anything else none.
std::optional<int> iPhoneModel(const SimulatorDevice& device)
{
    static const QRegularExpression pattern(QStringLiteral("^iPhone(?:\\s+(\\d+))?"));
    const QRegularExpressionMatch match = pattern.match(device.name);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1).isEmpty() ? 0 : match.captured(1).toInt();
}

} // namespace

std::optional<SimulatorDevice> defaultDevice(const QList<SimulatorDevice>& devices)
{
    if (devices.isEmpty())
        return std::nullopt;
    std::optional<QVersionNumber> newest;
    for (const SimulatorDevice& device : devices) {
        const std::optional<QVersionNumber> version = iOSVersion(device);
        if (version && (!newest || *version > *newest))
            newest = version;
    }
    if (!newest)
        return devices.first();
    std::optional<SimulatorDevice> chosen;
    std::optional<int> chosenModel;
    for (const SimulatorDevice& device : devices) {
        if (iOSVersion(device) != newest)
            continue;
        const std::optional<int> model = iPhoneModel(device);
        // The first device on the runtime is taken whatever it is; an iPad has no model, so it
        // yields to the next iPhone, even one of model 0. The strict > keeps "iPhone 16 Pro" when
        // "iPhone 16" follows.
        if (!chosen || (model && (!chosenModel || *model > *chosenModel))) {
            chosen = device;
            chosenModel = model;
        }
    }
    return chosen;
}

} // namespace sandlark
