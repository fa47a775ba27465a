/*
 * Builds the replies to a command and converts them to and from their JSON messages. The factories
 * fill in what their kind needs and leave the other members at their defaults. On the sending side
 * toJson writes just the members that belong to the kind, and controlReplyFromJson on the
 * receiving side rebuilds the reply or throws.
 */
#include "control/ControlReply.h"

#include "control/ControlProtocol.h"

#include <QJsonValue>

namespace sandlark {

ControlReply ControlReply::progress(QString status)
{
    ControlReply reply;
    reply.kind = Kind::progress;
    reply.text = std::move(status);
    return reply;
}

ControlReply ControlReply::success(QJsonObject result)
{
    // The defaults already say kind result and exit code 0, so only the outcome is set.
    ControlReply reply;
    reply.result = std::move(result);
    return reply;
}

// A failed command is still of kind result and carries its outcome; only the exit code differs
// from success.
ControlReply ControlReply::failure(QJsonObject result)
{
    ControlReply reply;
    reply.exitCode = 1;
    reply.result = std::move(result);
    return reply;
}

ControlReply ControlReply::error(const ControlProtocolError& error)
{
    ControlReply reply;
    reply.kind = Kind::error;
    reply.text = error.description();
    reply.errorCode = rawValue(error.kind());
    // Not part of the error message: controlReplyFromJson sets the same 1 again, so the reply
    // compares equal after the round trip.
    reply.exitCode = 1;
    return reply;
}

QJsonObject toJson(const ControlReply& reply)
{
    QJsonObject message{{QStringLiteral("version"), ControlProtocol::version}};
    switch (reply.kind) {
    case ControlReply::Kind::progress:
        message.insert(QStringLiteral("type"), QStringLiteral("progress"));
        message.insert(QStringLiteral("status"), reply.text);
        break;
    case ControlReply::Kind::result:
        message.insert(QStringLiteral("type"), QStringLiteral("result"));
        message.insert(QStringLiteral("exitCode"), reply.exitCode);
        message.insert(QStringLiteral("result"), reply.result);
        break;
    case ControlReply::Kind::error:
        message.insert(QStringLiteral("type"), QStringLiteral("error"));
        message.insert(QStringLiteral("code"), reply.errorCode);
        message.insert(QStringLiteral("message"), reply.text);
        break;
    }
    return message;
}

ControlReply controlReplyFromJson(const QJsonObject& message)
{
    const QJsonValue version = message.value(QLatin1String("version"));
    // Compared as a double, so 1.5 is refused instead of being cut to 1.
    if (!version.isDouble() || version.toDouble() != ControlProtocol::version)
        throw ControlProtocolError::unsupportedVersion(version.isDouble() ? QString::number(version.toDouble())
                                                                          : QStringLiteral("(none)"));
    // A missing type, or one that is not a string, reads as empty, matches no kind and ends in the
    // throw at the bottom.
    const QString type = message.value(QLatin1String("type")).toString();
    if (type == QLatin1String("progress")) {
        const QJsonValue status = message.value(QLatin1String("status"));
        if (!status.isString())
            throw ControlProtocolError::malformed(QStringLiteral("a progress reply needs \"status\""));
        return ControlReply::progress(status.toString());
    }
    if (type == QLatin1String("result")) {
        const QJsonValue exitCode = message.value(QLatin1String("exitCode"));
        const QJsonValue result = message.value(QLatin1String("result"));
        if (!exitCode.isDouble() || !result.isObject())
            throw ControlProtocolError::malformed(QStringLiteral("a result needs \"exitCode\" and \"result\""));
        ControlReply reply = ControlReply::success(result.toObject());
        // Folds whole numbers into the two codes a result can have: 0 stays 0, while 7 or -1
        // becomes 1.
        reply.exitCode = exitCode.toInt() == 0 ? 0 : 1;
        return reply;
    }
    if (type == QLatin1String("error")) {
        ControlReply reply;
        reply.kind = ControlReply::Kind::error;
        reply.exitCode = 1;
        // Read leniently: a missing code or message becomes an empty string, and the reply still
        // counts as an error.
        reply.errorCode = message.value(QLatin1String("code")).toString();
        reply.text = message.value(QLatin1String("message")).toString();
        return reply;
    }
    throw ControlProtocolError::malformed(QStringLiteral("unknown reply type \"%1\"").arg(type.left(40)));
}

} // namespace sandlark
