/*
 * Fallbacks for an inspector that tracks a single window: the per-device queries answer for the
 * managed window whatever the name, closing others does nothing, and snapshotThenAttach runs a
 * complete snapshotTargets before attach, skipping the choice when cancelled.
 */
#include "app/SafariInspecting.h"

namespace sandlark {

Task<QList<SafariTarget>> SafariInspecting::snapshotThenAttach(QString deviceName, SafariTargetChoice choose)
{
    QList<SafariTarget> targets = co_await snapshotTargets(deviceName);
    const bool cancelled = co_await isCancelled();
    const std::optional<SafariTarget> chosen = cancelled ? std::nullopt : choose(targets);
    if (chosen)
        co_await attach(*chosen, deviceName);
    co_return targets;
}

std::optional<AccessibilityElement> SafariInspecting::inspectorWindowFor(const QString&) const
{
    return managedInspectorWindow();
}

Task<bool> SafariInspecting::inspectorIsPresentFor(QString)
{
    co_return co_await managedInspectorIsPresent();
}

Task<void> SafariInspecting::closeInspectorsExcept(QStringList)
{
    co_return;
}

} // namespace sandlark
