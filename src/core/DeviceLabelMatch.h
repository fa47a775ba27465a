#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace sandlark {

// Which of several labels (menu items, window titles) names a device: one that contains the device's name,
// ignoring case. When several do ("iPhone 16" is also in "iPhone 16 Pro"), the shortest, which holds the
// least besides the name; the first of equally short ones. None when no label contains the name.
std::optional<qsizetype> closestDeviceLabel(const QStringList& labels, const QString& deviceName);

} // namespace sandlark
