/*
 * Keeps running applications, launches, activations and terminations in plain lists, which the
 * tests read back. A request is recorded before its outcome is decided, so a launch that fails
 * still counts as a launch. Opening an application does not make it run: the launch hook has to
 * add it to the running ones.
 */
#include "support/FakeApplicationServices.h"

namespace sandlark::testing {

void FakeApplicationServices::removeRunningApplications(const QString& bundleIdentifier)
{
    m_running.removeIf([&](const RunningApplication& running) { return running.bundleIdentifier == bundleIdentifier; });
}

QList<RunningApplication> FakeApplicationServices::runningApplications(const QString& bundleIdentifier) const
{
    // The flag stays set once another thread has read; it is mutable and atomic because this const
    // method sets it from whichever thread calls.
    if (std::this_thread::get_id() != m_owner)
        m_readOffItsThread = true;
    QList<RunningApplication> matching;
    for (const RunningApplication& running : m_running)
        if (running.bundleIdentifier == bundleIdentifier)
            matching.append(running);
    return matching;
}

Task<void> FakeApplicationServices::openApplication(QString path, bool activates)
{
    m_launches.append({path, activates});
    if (m_launchFailure)
        throw FakePlatformError(*m_launchFailure);
    if (m_onLaunch)
        m_onLaunch(path);
    co_return;
}

bool FakeApplicationServices::activate(const RunningApplication& application, bool allWindows)
{
    m_activations.append({application, allWindows});
    return true;
}

bool FakeApplicationServices::terminate(const RunningApplication& application)
{
    m_terminations.append(application);
    // Removes by bundle identifier, so two running instances both go, though one termination is
    // recorded. The hook runs afterwards and already finds them gone.
    removeRunningApplications(application.bundleIdentifier);
    if (m_onTerminate)
        m_onTerminate(application.bundleIdentifier);
    return true;
}

std::optional<QString> FakeApplicationServices::applicationPath(const QString& bundleIdentifier) const
{
    if (!m_paths.contains(bundleIdentifier))
        return std::nullopt;
    return m_paths.value(bundleIdentifier);
}

bool FakeApplicationServices::openAddress(const QUrl& address)
{
    m_openedAddresses.append(address);
    return m_openAddressSucceeds;
}

} // namespace sandlark::testing
