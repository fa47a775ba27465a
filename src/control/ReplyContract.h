#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace sandlark {

// What every reply of a command carries, for scripts (docs/command-replies.schema.json writes it down):
// "ok" always; when not ok, "error" (one of errorCodes()) and "message" (a sentence for a person). The
// rest depends on the command (see WorkspaceReport).
namespace ReplyContract {

// Every code an "error" member can hold.
const QStringList& errorCodes();

// A failure that carries no report of the workspace: "ok" false, "error", "message", and as for the
// workspace's own replies "status" (the same sentence) and "recovery" (what to do, or null).
QJsonObject failure(const QString& code, const QString& message, const std::optional<QString>& recovery);
// The report marked as failed with `code`; its "status" is the message unless `message` is given.
QJsonObject failed(QJsonObject report, const QString& code, const std::optional<QString>& message = std::nullopt);

} // namespace ReplyContract

} // namespace sandlark
