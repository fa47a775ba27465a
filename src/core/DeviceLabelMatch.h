#pragma once

#include <QString>
#include <QList>
#include <QStringList>

#include <optional>

namespace sandlark {

// Which of several labels (menu items, window titles) names a device: one that contains the device's name,
// ignoring case. When several do ("iPhone 16" is also in "iPhone 16 Pro"), the shortest, which holds the
// least besides the name; the first of equally short ones. None when no label contains the name.
std::optional<qsizetype> closestDeviceLabel(const QStringList& labels, const QString& deviceName);

// For each of several device names, in their order, its own label by the same rule among the labels no other
// name took: never one label for two names. Longer names choose first, as a label that holds "iPhone 16 Pro"
// also holds "iPhone 16"; names of equal length choose in their order. None for a name left without a label.
QList<std::optional<qsizetype>> distinctDeviceLabels(const QStringList& labels, const QStringList& deviceNames);

} // namespace sandlark
