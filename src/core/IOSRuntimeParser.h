#pragma once

#include <QByteArray>

namespace sandlark::IOSRuntimeParser {

// Counts the available iOS runtimes in simctl's JSON list of runtimes: records whose identifier holds
// "CoreSimulator.SimRuntime.iOS" and that are not marked unavailable. Throws JSONDecodingError when the
// text cannot be read: not JSON, no "runtimes" array, a record without a string "identifier", or an
// "isAvailable" that is neither true, false nor null.
int availableIOSRuntimeCount(const QByteArray& json);

} // namespace sandlark::IOSRuntimeParser
