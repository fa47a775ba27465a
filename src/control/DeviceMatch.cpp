/*
 * Turns a device query into one device from a given list, or into an error that carries the
 * devices to offer instead. Both lookups trim the query and compare without regard to case;
 * isListed accepts several matches where find throws.
 */
#include "control/DeviceMatch.h"

#include <QStringList>

#include <algorithm>

namespace sandlark {

DeviceMatchError::DeviceMatchError(Kind kind, QString query, QList<SimulatorDevice> candidates)
    : m_kind(kind), m_query(std::move(query)), m_candidates(std::move(candidates))
{
}

QString DeviceMatchError::description() const
{
    // The count is filled in first, so a "%1" inside the query is not taken for a place to fill.
    if (m_kind == Kind::ambiguous)
        return QStringLiteral("%1 simulator devices are named \"%2\".").arg(m_candidates.size()).arg(m_query);
    return QStringLiteral("No simulator device is named \"%1\" or has that UDID.").arg(m_query);
}

std::optional<QString> DeviceMatchError::recoverySuggestion() const
{
    if (m_kind == Kind::notFound)
        return QStringLiteral("List the devices with: sandlark devices");
    QStringList choices;
    for (const SimulatorDevice& device : m_candidates)
        choices << QStringLiteral("%1 (%2)").arg(device.udid, device.displayName());
    return QStringLiteral("Choose one by its UDID: %1").arg(choices.join(QStringLiteral("; ")));
}

bool DeviceMatch::isListed(const QList<SimulatorDevice>& devices, const QString& query)
{
    const QString wanted = query.trimmed();
    return std::any_of(devices.begin(), devices.end(), [&wanted](const SimulatorDevice& device) {
        return device.udid.compare(wanted, Qt::CaseInsensitive) == 0 ||
               device.name.compare(wanted, Qt::CaseInsensitive) == 0;
    });
}

SimulatorDevice DeviceMatch::find(const QList<SimulatorDevice>& devices, const QString& query)
{
    const QString wanted = query.trimmed();
    // UDIDs get a full pass of their own, so a device whose name equals another's UDID cannot win
    // by coming earlier.
    for (const SimulatorDevice& device : devices) {
        if (device.udid.compare(wanted, Qt::CaseInsensitive) == 0)
            return device;
    }
    QList<SimulatorDevice> named;
    for (const SimulatorDevice& device : devices) {
        if (device.name.compare(wanted, Qt::CaseInsensitive) == 0)
            named.append(device);
    }
    // Two devices named "iPhone 15" leave two entries here and end as ambiguous, while either
    // one's UDID has already returned above.
    if (named.size() == 1)
        return named.first();
    if (named.isEmpty())
        throw DeviceMatchError(DeviceMatchError::Kind::notFound, wanted, devices);
    throw DeviceMatchError(DeviceMatchError::Kind::ambiguous, wanted, named);
}

} // namespace sandlark
