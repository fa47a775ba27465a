#include "core/SimulatorDeviceParser.h"

#include "core/DeviceListReaders.h"
#include "core/TextComparison.h"

#include <QHash>

#include <algorithm>
#include <vector>

namespace sandlark {

SimulatorDeviceParseError::SimulatorDeviceParseError(QString readerDescription)
    : m_description(std::move(readerDescription))
{
}

namespace SimulatorDeviceParser {
namespace {

// A device's place in the order, as small numbers: devices share few names and fewer runtimes, so these
// are ranked once each, and the sort itself compares integers.
struct SortEntry {
    bool booted;
    int nameRank;
    int runtimeRank;
    qsizetype index;
};

bool entryComesBefore(const SortEntry& left, const SortEntry& right)
{
    if (left.booted != right.booted)
        return left.booted;
    if (left.nameRank != right.nameRank)
        return left.nameRank < right.nameRank;
    return left.runtimeRank > right.runtimeRank;
}

// The rank of each distinct text under `order`, equal texts sharing one.
template <typename Order>
QHash<QString, int> ranks(const QList<SimulatorDevice>& devices, QString SimulatorDevice::*field, Order order)
{
    QHash<QString, int> rank;
    for (const SimulatorDevice& device : devices)
        rank.insert(device.*field, 0);
    std::vector<QString> distinct(rank.keyBegin(), rank.keyEnd());
    std::sort(distinct.begin(), distinct.end(), order);
    for (std::size_t i = 0; i < distinct.size(); ++i)
        rank[distinct[i]] = int(i);
    return rank;
}

QList<SimulatorDevice> sorted(QList<SimulatorDevice> devices)
{
    const QHash<QString, int> nameRanks =
        ranks(devices, &SimulatorDevice::name,
              [](const QString& a, const QString& b) { return localizedStandardCompare(a, b) < 0; });
    const QHash<QString, int> runtimeRanks =
        ranks(devices, &SimulatorDevice::runtimeIdentifier,
              [](const QString& a, const QString& b) { return compareCodePoints(a, b) < 0; });
    std::vector<SortEntry> entries;
    entries.reserve(std::size_t(devices.size()));
    for (qsizetype i = 0; i < devices.size(); ++i) {
        const SimulatorDevice& device = devices.at(i);
        entries.push_back(
            {device.isBooted(), nameRanks.value(device.name), runtimeRanks.value(device.runtimeIdentifier), i});
    }
    std::stable_sort(entries.begin(), entries.end(), entryComesBefore);
    QList<SimulatorDevice> result;
    result.reserve(devices.size());
    for (const SortEntry& entry : entries)
        result.append(std::move(devices[entry.index]));
    return result;
}

} // namespace

bool comesBefore(const SimulatorDevice& left, const SimulatorDevice& right)
{
    if (left.isBooted() != right.isBooted())
        return left.isBooted();
    if (const int order = localizedStandardCompare(left.name, right.name))
        return order < 0;
    return compareCodePoints(left.runtimeIdentifier, right.runtimeIdentifier) > 0;
}

QList<SimulatorDevice> availableIOSDevices(const QByteArray& data)
{
    std::optional<QList<SimulatorDevice>> devices = DeviceListReaders::readStream(data);
    if (!devices)
        devices = DeviceListReaders::readDocument(data);
    return sorted(std::move(*devices));
}

} // namespace SimulatorDeviceParser
} // namespace sandlark
