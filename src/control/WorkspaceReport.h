#pragma once

#include "core/Error.h"
#include "core/LocalDevelopment.h"
#include "core/Project.h"
#include "core/SimulatorDevice.h"

#include <QJsonObject>
#include <QString>

namespace sandlark {

class WorkspaceCoordinator;

// The outcome of a command as one JSON object with named members, the same for every version of the
// protocol so that scripts can rely on it. Every report has "ok"; the rest by kind:
// - status: "phase" (raw value), "phaseName", "device" (or null), "address" (or null), "status",
//   "recovery" (or null), "details" (the whole text behind a failure's short status line, or null),
//   "inspectedPage" (the title of the page the Web Inspector is attached to, or null), "location" (or null:
//   "latitude", "longitude", "name");
// - devices: "devices", each "udid", "name", "state", "runtime", "runtimeIdentifier", "booted",
//   "displayName", "selector" (NAME@RUNTIME), "selected";
// - checks: "ready", "checks", each "id", "title", "detail", "state" (passed, failed, blocked),
//   "action" and "actionTitle" (or null: the window's button), "step" (or null: what to do outside the
//   window); "simulatedMacState" (the state file) on the simulated Mac;
// - a start of a project with devices this Mac lacks: "missingDevices", each "name", "runtime", "udid"
//   (or null);
// - failures before the workspace was touched: "error" (a code), "status", "recovery", and for a
//   device that cannot be matched "candidates" (devices).
namespace WorkspaceReport {

QJsonObject device(const SimulatorDevice& device);
QJsonObject status(const WorkspaceCoordinator& coordinator, bool ok);
// The report with "missingDevices" added, when there are any.
QJsonObject withMissingDevices(QJsonObject report, const QList<ProjectDevice>& missing);
QJsonObject devices(const WorkspaceCoordinator& coordinator);
QJsonObject checks(const WorkspaceCoordinator& coordinator);
// "subject", "fingerprint", "expiresAt" (ISO 8601).
QJsonObject certificate(const WantedCertificate& certificate);
// "ok", "certificates" (each as certificate()), "mkcertAuthority" (a file, or null), "status".
QJsonObject certificates(const WorkspaceCoordinator& coordinator);
QJsonObject failure(const QString& code, const Error& error);
// "Setup incomplete: 2 of 7 checks not passed".
QString setupSummary(const WorkspaceCoordinator& coordinator);
QJsonObject failure(const QString& code, const QString& status, const std::optional<QString>& recovery);

} // namespace WorkspaceReport

} // namespace sandlark
