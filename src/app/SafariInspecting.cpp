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

} // namespace sandlark
