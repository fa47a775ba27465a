/*
 * Scans the listing line by line, carrying the runtime of the latest iOS header down to the device
 * lines below it, then sorts the collected devices by the JSON parser's comparison.
 */
#include "core/SimulatorDeviceTextListing.h"

#include "core/SimulatorDeviceParser.h"

#include <QRegularExpression>
#include <QString>

#include <algorithm>

namespace sandlark {

QList<SimulatorDevice> SimulatorDeviceTextListing::availableIOSDevices(const QByteArray& text)
{
    static const QRegularExpression runtimeLine(QStringLiteral("^-- iOS ([0-9]+(?:\\.[0-9]+)*) --$"));
    static const QRegularExpression otherSection(QStringLiteral("^(--|==) .* (--|==)$"));
    // The lazy name stretches until a bracketed UDID follows, so "iPad (10th generation)" keeps
    // its own brackets.
    static const QRegularExpression deviceLine(
        QStringLiteral("^\\s+(\\S.*?) \\(([0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12})\\) "
                       "\\(([A-Za-z ]+)\\)\\s*$"));
    QList<SimulatorDevice> devices;
    QString runtime;
    for (const QString& line : QString::fromUtf8(text).split(QLatin1Char('\n'))) {
        const QString trimmed = line.trimmed();
        if (const QRegularExpressionMatch header = runtimeLine.match(trimmed); header.hasMatch()) {
            runtime = QStringLiteral("com.apple.CoreSimulator.SimRuntime.iOS-") +
                      header.captured(1).replace(QLatin1Char('.'), QLatin1Char('-'));
            continue;
        }
        // An iOS header fits this pattern too, so it has to be tested first. Clearing the runtime
        // keeps devices under "-- watchOS 11.2 --" from being filed under the iOS runtime above.
        if (otherSection.match(trimmed).hasMatch()) {
            runtime.clear();
            continue;
        }
        // Matched against the untrimmed line, since the pattern requires the indent.
        const QRegularExpressionMatch device = deviceLine.match(line);
        if (runtime.isEmpty() || !device.hasMatch())
            continue;
        SimulatorDevice found;
        found.name = device.captured(1);
        found.udid = device.captured(2);
        found.state = device.captured(3);
        found.runtimeIdentifier = runtime;
        devices.append(found);
    }
    std::stable_sort(devices.begin(), devices.end(), &SimulatorDeviceParser::comesBefore);
    return devices;
}

} // namespace sandlark
