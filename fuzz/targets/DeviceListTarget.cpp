/*
 * Feeds arbitrary bytes to the device list parser and, unless it reports its own parse error,
 * checks the result against the very comparison that orders it.
 */
#include "fuzz/FuzzTargets.h"

#include "core/SimulatorDeviceParser.h"

namespace sandlark::fuzz {

// The device list as simctl prints it: a parsed list is in the list's own order, and that order is a
// strict weak order over the devices it holds.
void deviceListTarget(const QByteArray& input)
{
    QList<SimulatorDevice> devices;
    try {
        devices = SimulatorDeviceParser::availableIOSDevices(input);
    } catch (const SimulatorDeviceParseError&) {
        return;
    }
    using SimulatorDeviceParser::comesBefore;
    // The later device is tested against the earlier one, so equal neighbours pass and only a real
    // inversion fails.
    for (qsizetype i = 1; i < devices.size(); ++i)
        require(!comesBefore(devices[i], devices[i - 1]), "the parsed list is sorted");
    // The loops below are cubic: 12 devices already mean up to 1728 inner passes, so longer lists
    // are checked on their first 12 only.
    const qsizetype checked = std::min<qsizetype>(devices.size(), 12);
    for (qsizetype a = 0; a < checked; ++a) {
        require(!comesBefore(devices[a], devices[a]), "no device comes before itself");
        for (qsizetype b = 0; b < checked; ++b) {
            require(!(comesBefore(devices[a], devices[b]) && comesBefore(devices[b], devices[a])),
                    "the order is asymmetric");
            for (qsizetype c = 0; c < checked; ++c) {
                if (comesBefore(devices[a], devices[b]) && comesBefore(devices[b], devices[c]))
                    require(comesBefore(devices[a], devices[c]), "the order is transitive");
                // Two devices are equivalent when neither comes before the other; sorting needs
                // this to carry over from a to b to c as well.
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
