#pragma once

#include <QDateTime>
#include <QString>

namespace sandlark {

// The file names of captures: "2025-01-06 at 09.41.07 iPhone 16 Pro", which sorts by time (local time,
// zero-padded, largest unit first) and names the device.
namespace CaptureNaming {

// The device's name made safe for every file system: no path separators, no characters Windows or
// the Finder refuse, no control characters, no leading dot, at most 60 characters; "Device" when nothing
// is left.
QString fileSafeName(const QString& deviceName);

QString baseName(const QDateTime& time, const QString& deviceName);

} // namespace CaptureNaming

} // namespace sandlark
