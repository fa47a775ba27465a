#pragma once

#include "core/Error.h"
#include "core/SimulatorDevice.h"

#include <QByteArray>
#include <QList>

namespace sandlark {

// The device list could not be read. The description is the JSON reader's: what was wrong and where.
class SimulatorDeviceParseError : public Error {
public:
    explicit SimulatorDeviceParseError(QString readerDescription);

    QString description() const override { return m_description; }

private:
    QString m_description;
};

// Reads the JSON that `simctl list -j devices available` prints.
namespace SimulatorDeviceParser {

// The available devices of the iOS runtimes, booted ones first, then by name as people sort names,
// then newest runtime first. Fails as a whole (SimulatorDeviceParseError) on malformed text, a
// missing required key or a value of the wrong type; never yields a partial list.
QList<SimulatorDevice> availableIOSDevices(const QByteArray& data);

// Whether `left` goes before `right` in the device list.
bool comesBefore(const SimulatorDevice& left, const SimulatorDevice& right);

} // namespace SimulatorDeviceParser

} // namespace sandlark
