#pragma once

#include "core/SimulatorDevice.h"

#include <QByteArray>
#include <QList>

namespace sandlark {

// Reads the text that `simctl list devices available` prints: a "-- iOS 18.2 --" line before the devices of
// each runtime, then one "    NAME (UDID) (STATE)" line per device. Lines it does not know are passed over.
namespace SimulatorDeviceTextListing {

// The devices of the iOS runtimes, in the order of the JSON list (SimulatorDeviceParser::comesBefore).
QList<SimulatorDevice> availableIOSDevices(const QByteArray& text);

} // namespace SimulatorDeviceTextListing

} // namespace sandlark
