#include "fuzz/FuzzTargets.h"

#include "core/DeviceListReaders.h"
#include "core/SimulatorDeviceParser.h"

#include <algorithm>

namespace sandlark::fuzz {

namespace {

// The readers keep each runtime's records in their order but may visit the runtimes in another order.
QList<SimulatorDevice> inListOrder(QList<SimulatorDevice> devices)
{
    std::stable_sort(devices.begin(), devices.end(), SimulatorDeviceParser::comesBefore);
    return devices;
}

// Text that the one-pass reader takes, Qt's document reads to the same devices.
void requireStreamAgreesWithDocument(const QByteArray& input)
{
    const std::optional<QList<SimulatorDevice>> streamed = DeviceListReaders::readStream(input);
    if (!streamed)
        return;
    try {
        require(inListOrder(*streamed) == inListOrder(DeviceListReaders::readDocument(input)), "the stream reads what the document reads");
    } catch (const SimulatorDeviceParseError&) {
        require(false, "the stream takes only what the document takes");
    }
}

} // namespace

// The device list as simctl prints it: a parsed list is in the list's own order, and that order is a
// strict weak order over the devices it holds.
void deviceListTarget(const QByteArray& input)
{
    requireStreamAgreesWithDocument(input);
    QList<SimulatorDevice> devices;
    try {
        devices = SimulatorDeviceParser::availableIOSDevices(input);
    } catch (const SimulatorDeviceParseError&) {
        return;
    }
    using SimulatorDeviceParser::comesBefore;
    for (qsizetype i = 1; i < devices.size(); ++i)
        require(!comesBefore(devices[i], devices[i - 1]), "the parsed list is sorted");
    const qsizetype checked = std::min<qsizetype>(devices.size(), 12);
    for (qsizetype a = 0; a < checked; ++a) {
        require(!comesBefore(devices[a], devices[a]), "no device comes before itself");
        for (qsizetype b = 0; b < checked; ++b) {
            require(!(comesBefore(devices[a], devices[b]) && comesBefore(devices[b], devices[a])),
                    "the order is asymmetric");
            for (qsizetype c = 0; c < checked; ++c) {
                if (comesBefore(devices[a], devices[b]) && comesBefore(devices[b], devices[c]))
                    require(comesBefore(devices[a], devices[c]), "the order is transitive");
                const bool abEqual = !comesBefore(devices[a], devices[b]) && !comesBefore(devices[b], devices[a]);
                const bool bcEqual = !comesBefore(devices[b], devices[c]) && !comesBefore(devices[c], devices[b]);
                if (abEqual && bcEqual)
                    require(!comesBefore(devices[a], devices[c]) && !comesBefore(devices[c], devices[a]),
                            "equivalence is transitive");
            }
        }
    }
}

} // namespace sandlark::fuzz
