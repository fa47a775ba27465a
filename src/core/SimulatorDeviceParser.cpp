#include "core/SimulatorDeviceParser.h"

#include "core/DeviceListReaders.h"
#include "core/TextComparison.h"

#include <QHash>

#include <algorithm>
#include <numeric>
#include <vector>

namespace sandlark {

SimulatorDeviceParseError::SimulatorDeviceParseError(QString readerDescription)
    : m_description(std::move(readerDescription))
{
}

namespace SimulatorDeviceParser {
namespace {

// The rank of each distinct text in the order of its sort key, equal texts sharing one.
template <typename Key>
QHash<QString, int> ranks(const QList<SimulatorDevice>& devices, QString SimulatorDevice::*field, Key sortKey)
{
    QHash<QString, int> rank;
    for (const SimulatorDevice& device : devices)
        rank.insert(device.*field, 0);
    std::vector<QString> distinct(rank.keyBegin(), rank.keyEnd());
    std::vector<decltype(sortKey(distinct.front()))> keys;
    keys.reserve(distinct.size());
    for (const QString& text : distinct)
        keys.push_back(sortKey(text));
    std::vector<int> order(distinct.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&keys](int a, int b) { return keys[a].compare(keys[b]) < 0; });
    for (std::size_t i = 0; i < order.size(); ++i)
        rank[distinct[order[i]]] = int(i);
    return rank;
}

struct CodePointKey {
    QStringView text;
    int compare(const CodePointKey& other) const { return compareCodePoints(text, other.text); }
};

// Reorders `order` (indices of devices) by key[index] in [0, keyCount), keeping the order of equal keys.
void countingSort(std::vector<qsizetype>& order, const std::vector<int>& key, int keyCount)
{
    std::vector<qsizetype> start(std::size_t(keyCount) + 1, 0);
    for (const qsizetype index : order)
        ++start[std::size_t(key[index]) + 1];
    std::partial_sum(start.begin(), start.end(), start.begin());
    std::vector<qsizetype> sortedOrder(order.size());
    for (const qsizetype index : order)
        sortedOrder[std::size_t(start[std::size_t(key[index])]++)] = index;
    order.swap(sortedOrder);
}

// Devices share few names and fewer runtimes, so these are ranked once each; the devices are then
// placed by counting, least significant key first (newest runtime first, then booted first and by
// name), each pass keeping the order of the one before. Equal keys keep the records' own order.
QList<SimulatorDevice> sorted(QList<SimulatorDevice> devices)
{
    const QHash<QString, int> nameRanks =
        ranks(devices, &SimulatorDevice::name, [](const QString& name) { return NameSortKey(name); });
    const QHash<QString, int> runtimeRanks =
        ranks(devices, &SimulatorDevice::runtimeIdentifier, [](const QString& runtime) { return CodePointKey{runtime}; });
    const int names = int(nameRanks.size());
    const int runtimes = int(runtimeRanks.size());
    std::vector<int> runtimeKey;
    std::vector<int> nameKey;
    runtimeKey.reserve(std::size_t(devices.size()));
    nameKey.reserve(std::size_t(devices.size()));
    for (const SimulatorDevice& device : devices) {
        runtimeKey.push_back(runtimes - 1 - runtimeRanks.value(device.runtimeIdentifier));
        nameKey.push_back((device.isBooted() ? 0 : names) + nameRanks.value(device.name));
    }
    std::vector<qsizetype> order(std::size_t(devices.size()));
    std::iota(order.begin(), order.end(), 0);
    countingSort(order, runtimeKey, runtimes);
    countingSort(order, nameKey, 2 * names);
    QList<SimulatorDevice> result;
    result.reserve(devices.size());
    for (const qsizetype index : order)
        result.append(std::move(devices[index]));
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
