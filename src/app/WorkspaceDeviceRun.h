#pragma once

#include "core/SafariTargets.h"
#include "core/SimulatorControl.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace sandlark {

// One device of a workspace of several while it starts or runs: what the start and the monitor know of its
// pages, the page its Web Inspector shows, and the choice it waits for. Shared by the steps of a run, which
// keep it alive across their suspension points even when a stop forgets it meanwhile.
struct WorkspaceDeviceRun {
    SimulatorDevice device;
    // The pages listed before the address opened on it.
    QList<SafariTarget> previous;
    QList<SafariTarget> knownTargets;
    std::optional<SafariTarget> inspectedPage;
    // The pages the user chooses from for this device; empty unless it waits for that choice.
    QList<SafariTarget> candidates;
    // What it is doing now, as its line in the footer says it ("waiting for the page").
    QString status;
};

using DeviceRunRef = std::shared_ptr<WorkspaceDeviceRun>;

} // namespace sandlark
