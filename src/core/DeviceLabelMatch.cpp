/*
 * Matches device names to labels by a case-insensitive search for the name within the label. The
 * one-name search is the building block; the many-name version runs it once per name over the
 * labels still free, then translates the result back to a position in the full list.
 */
#include "core/DeviceLabelMatch.h"

#include "core/TextComparison.h"

#include <algorithm>
#include <numeric>

namespace sandlark {

std::optional<qsizetype> closestDeviceLabel(const QStringList& labels, const QString& deviceName)
{
    std::optional<qsizetype> closest;
    for (qsizetype index = 0; index < labels.size(); ++index) {
        if (!localizedCaseInsensitiveContains(labels[index], deviceName))
            continue;
        if (!closest || labels[index].size() < labels[*closest].size())
            closest = index;
    }
    return closest;
}

QList<std::optional<qsizetype>> distinctDeviceLabels(const QStringList& labels, const QStringList& deviceNames)
{
    QList<qsizetype> order(deviceNames.size());
    std::iota(order.begin(), order.end(), 0);
    // Sorts positions, not names, so that each result can be stored at its name's own place; the
    // stable sort keeps names of equal length in their order.
    std::stable_sort(order.begin(), order.end(), [&deviceNames](qsizetype left, qsizetype right) {
        return deviceNames[left].size() > deviceNames[right].size();
    });
    QList<std::optional<qsizetype>> chosen(deviceNames.size());
    QList<bool> taken(labels.size(), false);
    for (const qsizetype name : order) {
        // The labels still free, by their index among all labels.
        QStringList free;
        QList<qsizetype> indices;
        for (qsizetype index = 0; index < labels.size(); ++index) {
            if (taken[index])
                continue;
            // Both lists grow together: with label 0 taken, free[0] is label 1 and indices[0] is
            // 1.
            free.append(labels[index]);
            indices.append(index);
        }
        if (const std::optional<qsizetype> closest = closestDeviceLabel(free, deviceNames[name])) {
            chosen[name] = indices[*closest];
            taken[indices[*closest]] = true;
        }
    }
    return chosen;
}

} // namespace sandlark
