#pragma once

#include "core/SimulatorDevice.h"

#include <QList>

#include <optional>

namespace sandlark {

// The device to select when nothing is remembered: the newest iPhone on the newest iOS runtime listed (the
// highest model number, the first listed of equals), else the first device on that runtime, else the first
// device. None for an empty list. The list's order is not changed.
std::optional<SimulatorDevice> defaultDevice(const QList<SimulatorDevice>& devices);

} // namespace sandlark
