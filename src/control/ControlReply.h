#pragma once

#include "control/ControlProtocolError.h"

#include <QJsonObject>
#include <QString>

namespace sandlark {

// What the instance sends back: any number of progress lines while a command runs, then exactly one
// result or one error, after which the instance closes the connection.
struct ControlReply {
    enum class Kind { progress, result, error };

    Kind kind = Kind::result;
    // progress: the status line; error: the description.
    QString text;
    // error: the kind's raw value ("malformed", ...).
    QString errorCode;
    // result: 0 on success, 1 on a failure.
    int exitCode = 0;
    // result: the outcome with named members, as `--json` prints it.
    QJsonObject result;

    static ControlReply progress(QString status);
    static ControlReply success(QJsonObject result);
    static ControlReply failure(QJsonObject result);
    static ControlReply error(const ControlProtocolError& error);

    bool operator==(const ControlReply&) const = default;
};

// The message, "version" included.
QJsonObject toJson(const ControlReply& reply);
// Throws ControlProtocolError for another version or a reply that is not one of the three kinds.
ControlReply controlReplyFromJson(const QJsonObject& message);

} // namespace sandlark
