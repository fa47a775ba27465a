/*
 * Scans the labels once and returns an index into the caller's list.
 */
#include "core/DeviceLabelMatch.h"

#include "core/TextComparison.h"

namespace sandlark {

std::optional<qsizetype> closestDeviceLabel(const QStringList& labels, const QString& deviceName)
{
    std::optional<qsizetype> closest;
    for (qsizetype index = 0; index < labels.size(); ++index) {
        if (!localizedCaseInsensitiveContains(labels[index], deviceName))
            continue;
        // Strictly shorter, so the earlier of two equals stays; "iPhone 16" (9) replaces "iPhone
        // 16 Pro" (13).
        if (!closest || labels[index].size() < labels[*closest].size())
            closest = index;
    }
    return closest;
}

} // namespace sandlark
