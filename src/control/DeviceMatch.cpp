/*
 * Turns a text into one simulator device, and a device back into such a text. find() tries the
 * UDID, then the whole name, then NAME@RUNTIME, and throws a DeviceMatchError unless exactly one
 * device is left. isListed() accepts the same forms but only answers whether something matches.
 * query() and selector() build texts that find() can read, and the error uses selector() to
 * suggest choices. Nothing is kept between calls: the devices are passed in each time.
 */
#include "control/DeviceMatch.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

namespace sandlark {

namespace {

// "18.2" from "iOS 18.2".
QString runtimeVersion(const SimulatorDevice& device)
{
    // Takes the dotted number at the very end. A display name that does not end in a number is
    // used whole as the version.
    static const QRegularExpression version(QStringLiteral("(\\d+(?:\\.\\d+)*)\\s*$"));
    const QRegularExpressionMatch match = version.match(device.runtimeDisplayName());
    return match.hasMatch() ? match.captured(1) : device.runtimeDisplayName();
}

// Whether `wanted` ("18", "18.2", "iOS 18.2") names the device's runtime, by whole version components.
bool runtimeMatches(const SimulatorDevice& device, QString wanted)
{
    // The prefix is optional and spaces around it do not matter, so "18.2", "iOS 18.2" and "
    // ios18.2" all become "18.2".
    wanted = wanted.trimmed();
    if (wanted.startsWith(QLatin1String("iOS"), Qt::CaseInsensitive))
        wanted = wanted.mid(3).trimmed();
    // Nothing after the @, or only "iOS", selects no device rather than all of them.
    if (wanted.isEmpty())
        return false;
    const QStringList given = wanted.split(QLatin1Char('.'));
    const QStringList have = runtimeVersion(device).split(QLatin1Char('.'));
    // A query more precise than the device does not match: "18.2.1" fails against "18.2". This
    // also keeps the index below within both lists.
    if (given.size() > have.size())
        return false;
    for (qsizetype index = 0; index < given.size(); ++index) {
        // Components are compared whole and as text: "18" matches "18.2", but "1" does not.
        if (given[index] != have[index])
            return false;
    }
    return true;
}

// Keeps every device of that name in list order, so callers can tell none, one and several apart.
QList<SimulatorDevice> named(const QList<SimulatorDevice>& devices, const QString& name)
{
    QList<SimulatorDevice> found;
    for (const SimulatorDevice& device : devices) {
        if (device.name.compare(name, Qt::CaseInsensitive) == 0)
            found.append(device);
    }
    return found;
}

// The devices NAME@RUNTIME names, when the query has that form (the last @ divides it).
std::optional<QList<SimulatorDevice>> withRuntime(const QList<SimulatorDevice>& devices, const QString& query)
{
    // For "A@B@18" the name is "A@B" and the runtime "18". Without an @, or with nothing before
    // it, the query does not have this form.
    const qsizetype at = query.lastIndexOf(QLatin1Char('@'));
    if (at <= 0)
        return std::nullopt;
    QList<SimulatorDevice> found = named(devices, query.left(at).trimmed());
    const QString runtime = query.mid(at + 1);
    found.erase(std::remove_if(found.begin(), found.end(),
                               [&runtime](const SimulatorDevice& device) { return !runtimeMatches(device, runtime); }),
                found.end());
    return found;
}

} // namespace

DeviceMatchError::DeviceMatchError(Kind kind, QString query, QList<SimulatorDevice> candidates)
    : m_kind(kind), m_query(std::move(query)), m_candidates(std::move(candidates))
{
}

QString DeviceMatchError::description() const
{
    if (m_kind == Kind::ambiguous)
        return QStringLiteral("%1 simulator devices are named \"%2\".").arg(m_candidates.size()).arg(m_query);
    return QStringLiteral("No simulator device is named \"%1\" or has that UDID.").arg(m_query);
}

// For an ambiguous name the advice must separate all candidates, so it offers NAME@RUNTIME only if
// each gives a different selector.
std::optional<QString> DeviceMatchError::recoverySuggestion() const
{
    if (m_kind == Kind::notFound)
        return QStringLiteral("List the devices with: sandlark devices");
    QStringList selectors;
    for (const SimulatorDevice& device : m_candidates)
        selectors << DeviceMatch::selector(device);
    // With two candidates on 18.2 and one on 17.5, three selectors shrink to two; the counts
    // differ, so UDIDs are listed for all three.
    selectors.removeDuplicates();
    if (selectors.size() == m_candidates.size())
        return QStringLiteral("Choose one with --device NAME@RUNTIME: %1").arg(selectors.join(QStringLiteral("; ")));
    // Twins on one runtime: only the UDID tells them apart.
    QStringList choices;
    for (const SimulatorDevice& device : m_candidates)
        choices << QStringLiteral("%1 (%2)").arg(device.udid, device.displayName());
    return QStringLiteral("Choose one by its UDID: %1").arg(choices.join(QStringLiteral("; ")));
}

QString DeviceMatch::selector(const SimulatorDevice& device)
{
    return device.name + QLatin1Char('@') + runtimeVersion(device);
}

// The saved UDID wins while it is listed, which keeps the exact device even among others of the
// same name.
QString DeviceMatch::query(const QList<SimulatorDevice>& devices, const ProjectDevice& device)
{
    if (device.udid) {
        const bool listed = std::any_of(devices.begin(), devices.end(), [&device](const SimulatorDevice& listed) {
            return listed.udid.compare(*device.udid, Qt::CaseInsensitive) == 0;
        });
        // With a blank name there is nothing to fall back on, so even an unlisted UDID is
        // returned.
        if (listed || device.name.trimmed().isEmpty())
            return *device.udid;
    }
    if (device.runtime.trimmed().isEmpty())
        return device.name;
    // The stored runtime may carry its prefix, as in "iPhone 16 Pro@iOS 18.2"; runtimeMatches()
    // strips it.
    return device.name + QLatin1Char('@') + device.runtime;
}

ProjectDevice DeviceMatch::projectDevice(const SimulatorDevice& device)
{
    return ProjectDevice{device.name, device.runtimeDisplayName(), device.udid};
}

// True for an ambiguous query as well, so find() can still throw after this returned true.
bool DeviceMatch::isListed(const QList<SimulatorDevice>& devices, const QString& query)
{
    const QString wanted = query.trimmed();
    const bool direct = std::any_of(devices.begin(), devices.end(), [&wanted](const SimulatorDevice& device) {
        return device.udid.compare(wanted, Qt::CaseInsensitive) == 0 ||
               device.name.compare(wanted, Qt::CaseInsensitive) == 0;
    });
    if (direct)
        return true;
    const std::optional<QList<SimulatorDevice>> runtime = withRuntime(devices, wanted);
    return runtime && !runtime->isEmpty();
}

// Spaces around the query are ignored. The UDID goes first, so a device whose name equals
// another's UDID cannot take its place.
SimulatorDevice DeviceMatch::find(const QList<SimulatorDevice>& devices, const QString& query)
{
    const QString wanted = query.trimmed();
    for (const SimulatorDevice& device : devices) {
        if (device.udid.compare(wanted, Qt::CaseInsensitive) == 0)
            return device;
    }
    // A name with an @ of its own is taken whole first.
    QList<SimulatorDevice> found = named(devices, wanted);
    if (found.isEmpty())
        found = withRuntime(devices, wanted).value_or(QList<SimulatorDevice>());
    // "iPhone 16@18" lands here with two devices when that model exists on both 18.1 and 18.2, and
    // is then reported as ambiguous.
    if (found.size() == 1)
        return found.first();
    // Carries the whole list, while the ambiguous error below carries only the devices that
    // matched.
    if (found.isEmpty())
        throw DeviceMatchError(DeviceMatchError::Kind::notFound, wanted, devices);
    throw DeviceMatchError(DeviceMatchError::Kind::ambiguous, wanted, found);
}

} // namespace sandlark
