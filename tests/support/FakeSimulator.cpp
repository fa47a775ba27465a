/*
 * Simulator operations here turn their arguments into one line of text and hand it to perform(),
 * which records the line, runs the call hook, waits out the scripted delay on the scheduler and
 * then throws the scripted failure, if there is one. What an operation does beyond that, such as
 * returning the device list or running the open-URL hook, comes after perform() and is skipped
 * when it throws.
 */
#include "support/FakeSimulator.h"

namespace sandlark::testing {

void FakeSimulator::setFailure(Operation operation, std::exception_ptr error)
{
    // A null error removes the entry instead of being stored: perform() rethrows whatever it
    // finds, and std::rethrow_exception needs a non-null pointer.
    if (error)
        m_failures[operation] = std::move(error);
    else
        m_failures.erase(operation);
}

Task<void> FakeSimulator::perform(Operation operation, QString line)
{
    // Recorded before anything can fail, so a call that throws still shows in calls(), and the
    // hook already finds its own line there.
    m_calls.append(line);
    if (m_onCall)
        m_onCall(line);
    // The delay is looked up before the wait but the failures after it, so a failure set while the
    // call is waiting still hits that call.
    const auto delay = m_delays.find(operation);
    co_await sleepIgnoringCancellation(m_scheduler,
                                       delay == m_delays.end() ? Scheduler::Duration::zero() : delay->second);
    // A failure of the whole operation wins over one set for a single device.
    if (const auto failure = m_failures.find(operation); failure != m_failures.end())
        std::rethrow_exception(failure->second);
    // Every line names the device second ("setLocation <udid> ...").
    const auto onDevice = m_deviceFailures.find({operation, line.section(QLatin1Char(' '), 1, 1)});
    if (onDevice != m_deviceFailures.end())
        std::rethrow_exception(onDevice->second);
}

Task<QList<SimulatorDevice>> FakeSimulator::availableIOSDevices()
{
    co_await perform(Operation::availableIOSDevices, QStringLiteral("availableIOSDevices"));
    co_return m_devices;
}

Task<void> FakeSimulator::boot(SimulatorDevice device)
{
    co_await perform(Operation::boot, QStringLiteral("boot ") + device.udid);
}

Task<void> FakeSimulator::waitUntilBooted(QString deviceID)
{
    co_await perform(Operation::waitUntilBooted, QStringLiteral("waitUntilBooted ") + deviceID);
}

Task<void> FakeSimulator::launchSimulator(QString deviceID)
{
    co_await perform(Operation::launchSimulator, QStringLiteral("launchSimulator ") + deviceID);
}

Task<void> FakeSimulator::openURL(QString deviceID, QString url)
{
    co_await perform(Operation::openURL, QStringLiteral("openURL %1 %2").arg(deviceID, url));
    if (m_onOpenURL)
        m_onOpenURL(deviceID, url);
}

Task<void> FakeSimulator::setLocation(QString deviceID, Coordinate coordinate)
{
    co_await perform(
        Operation::setLocation,
        QStringLiteral("setLocation %1 %2").arg(deviceID, CoordinateFormatter::coordinatePair(coordinate)));
}

Task<void> FakeSimulator::clearLocation(QString deviceID)
{
    co_await perform(Operation::clearLocation, QStringLiteral("clearLocation ") + deviceID);
}

Task<void> FakeSimulator::startRoute(QString deviceID, Route route, double speed)
{
    // The count of words varies with the route: two waypoints give five words, an empty route
    // three.
    QStringList line{QStringLiteral("startRoute"), deviceID, CoordinateFormatter::decimalString(speed)};
    for (const Coordinate& waypoint : route.waypoints)
        line << CoordinateFormatter::coordinatePair(waypoint);
    co_await perform(Operation::startRoute, line.join(QLatin1Char(' ')));
}

Task<void> FakeSimulator::addRootCertificate(QString deviceID, QString certificatePath)
{
    co_await perform(Operation::addRootCertificate, QStringLiteral("addRootCertificate ") + deviceID +
                                                        QLatin1Char(' ') + certificatePath);
}

Task<void> FakeSimulator::resetLocationPermission(QString deviceID, QString bundleIdentifier)
{
    co_await perform(Operation::resetLocationPermission,
                     QStringLiteral("resetLocationPermission ") + deviceID + QLatin1Char(' ') + bundleIdentifier);
}

} // namespace sandlark::testing
