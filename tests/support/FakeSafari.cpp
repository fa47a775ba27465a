/*
 * Plays Safari in virtual time. Starting Safari, taking a snapshot and attaching all pass through
 * perform(), which logs the call, waits and then throws any scripted failure, so a failed call is
 * logged but changes nothing after that point. Inspector windows are held twice, as the managed
 * one from the latest attach and in a map by device; attaching and closing must keep both in step.
 */
#include "support/FakeSafari.h"

#include <memory>

namespace sandlark::testing {

QList<SafariTarget> FakeSafari::pages(const QString& deviceName) const
{
    const auto found = m_pages.find(deviceName);
    return found == m_pages.end() ? QList<SafariTarget>{} : found->second;
}

void FakeSafari::setFailure(Operation operation, std::exception_ptr error)
{
    // A null error erases the entry, because perform() rethrows whatever it finds and a null
    // exception pointer must not be rethrown.
    if (error)
        m_failures[operation] = std::move(error);
    else
        m_failures.erase(operation);
}

// Matches by prefix: "attach" counts every attach, and "snapshotTargets iPhone 1" would also count
// calls for "iPhone 15".
int FakeSafari::callCount(const QString& prefix) const
{
    int count = 0;
    for (const QString& call : m_calls)
        count += call.startsWith(prefix) ? 1 : 0;
    return count;
}

Task<void> FakeSafari::perform(Operation operation, QString line)
{
    m_calls.append(line);
    const auto delay = m_delays.find(operation);
    co_await sleepIgnoringCancellation(m_scheduler,
                                       delay == m_delays.end() ? Scheduler::Duration::zero() : delay->second);
    // Looked up after the wait, so a failure set or lifted during the delay decides this call; the
    // delay itself was fixed before it.
    if (const auto failure = m_failures.find(operation); failure != m_failures.end())
        std::rethrow_exception(failure->second);
}

Task<bool> FakeSafari::ensureSafariRunning()
{
    co_await perform(Operation::ensureSafariRunning, QStringLiteral("ensureSafariRunning"));
    if (m_running)
        co_return false;
    m_running = true;
    // Set only here. A Safari marked as running by setRunning() alone has no start time, so its
    // menu counts as shown at once.
    m_startedAt = m_scheduler.now();
    co_return true;
}

Task<bool> FakeSafari::developerFeaturesAvailable()
{
    ++m_developerFeatureQueries;
    // With a delay of 2 s and a start at 10 s, the answer is false at 11 s and can be true from 12
    // s.
    const bool menuShown = !m_startedAt || m_scheduler.now() - *m_startedAt >= m_developMenuDelay;
    co_return m_developerFeatures&& menuShown;
}

Task<bool> FakeSafari::managedInspectorIsPresent()
{
    co_return m_inspectorWindow&& m_inspectorPresent;
}

void FakeSafari::closeInspector()
{
    closeInspector(m_inspectorDevice);
}

void FakeSafari::closeInspector(const QString& deviceName)
{
    // Only the present flags drop; the window handles stay, so inspectorWindowFor() still returns
    // the closed window.
    if (const auto found = m_deviceInspectors.find(deviceName); found != m_deviceInspectors.end())
        found->second.present = false;
    if (deviceName == m_inspectorDevice)
        m_inspectorPresent = false;
}

std::optional<AccessibilityElement> FakeSafari::inspectorWindowFor(const QString& deviceName) const
{
    const auto found = m_deviceInspectors.find(deviceName);
    if (found == m_deviceInspectors.end())
        return std::nullopt;
    return found->second.window;
}

Task<bool> FakeSafari::inspectorIsPresentFor(QString deviceName)
{
    const auto found = m_deviceInspectors.find(deviceName);
    co_return found != m_deviceInspectors.end() && found->second.present;
}

Task<void> FakeSafari::closeInspectorsExcept(QStringList deviceNames)
{
    // Walks the map in device name order, which is the order of the recorded closings. Erasing
    // returns the next entry, so only kept entries advance by hand.
    for (auto entry = m_deviceInspectors.begin(); entry != m_deviceInspectors.end();) {
        if (deviceNames.contains(entry->first)) {
            ++entry;
            continue;
        }
        if (entry->second.present)
            m_closedInspectors.append(entry->first);
        // No kept window takes over as the managed one; that waits for the next attach.
        if (entry->first == m_inspectorDevice) {
            m_inspectorWindow.reset();
            m_inspectorPresent = false;
            m_inspectorDevice.clear();
        }
        entry = m_deviceInspectors.erase(entry);
    }
    co_return;
}

Task<QList<SafariTarget>> FakeSafari::snapshotTargets(QString deviceName)
{
    // The hook gets the count before it is raised, and the pages are read after the delay, so
    // pages it changes appear in this same snapshot.
    if (m_onSnapshot)
        m_onSnapshot(m_snapshots);
    ++m_snapshots;
    co_await perform(Operation::snapshotTargets, QStringLiteral("snapshotTargets ") + deviceName);
    co_return pages(deviceName);
}

Task<void> FakeSafari::attach(SafariTarget target, QString deviceName)
{
    co_await perform(Operation::attach, QStringLiteral("attach %1 %2").arg(target.id, deviceName));
    m_attached.append(target);
    // A fresh number gives each attach a distinct window, even when it replaces the same device's
    // earlier one.
    const quint64 hash = m_nextWindow++;
    m_inspectorWindow = AccessibilityElement(std::make_shared<quint64>(hash), hash);
    m_inspectorPresent = true;
    m_inspectorDevice = deviceName;
    m_deviceInspectors.insert_or_assign(deviceName, DeviceInspector{*m_inspectorWindow, true});
}

Task<QList<SafariTarget>> FakeSafari::snapshotThenAttach(QString deviceName, SafariTargetChoice choose)
{
    QList<SafariTarget> targets = co_await snapshotTargets(deviceName);
    const bool cancelled = co_await isCancelled();
    // A cancelled task never calls the chooser, but still returns the pages it read.
    const std::optional<SafariTarget> chosen = cancelled ? std::nullopt : choose(targets);
    if (!chosen)
        co_return targets;
    ++m_attachesInSnapshot;
    co_await attach(*chosen, deviceName);
    co_return targets;
}

SafariTarget safariPage(const QString& id, const QString& title)
{
    return SafariTarget{id, title, {0}};
}

} // namespace sandlark::testing
