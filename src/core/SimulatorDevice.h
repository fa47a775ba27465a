#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

namespace sandlark {

// One available iOS simulator device, with the texts the device picker shows.
struct SimulatorDevice {
    QString udid;
    QString name;
    // As simctl prints it; only "Booted" means anything.
    QString state;
    QString runtimeIdentifier;
    std::optional<QString> deviceTypeIdentifier;
    bool isAvailable = true;

    const QString& id() const { return udid; }
    bool isBooted() const;
    // com.apple.CoreSimulator.SimRuntime.iOS-18-2 reads as iOS 18.2.
    QString runtimeDisplayName() const;
    // iPhone 16 Pro — iOS 18.2 • Booted
    QString displayName() const;

    bool operator==(const SimulatorDevice&) const = default;
};

QJsonObject toJson(const SimulatorDevice& device);
// Every key but "deviceTypeIdentifier" is required, each with its own JSON type; anything else reads
// as none.
std::optional<SimulatorDevice> simulatorDeviceFromJson(const QJsonValue& value);

} // namespace sandlark
