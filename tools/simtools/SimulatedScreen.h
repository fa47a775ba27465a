#pragma once

#include "platform/simulated/SimulatedMacState.h"

#include <QByteArray>

namespace sandlark {

// What the simulated device shows, as a PNG: a phone-shaped picture with the status bar (its overrides
// when set), the device's name, and the address and title of the page open last. The same texts are also
// kept in the PNG's text chunks ("Device", "Address", "Title"), so that a reader need not read pixels.
// Drawing text needs a QGuiApplication.
QByteArray simulatedScreenPng(const SimulatedDevice& device);

} // namespace sandlark
