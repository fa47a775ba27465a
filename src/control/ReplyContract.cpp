/*
 * Builds the members that failed replies share, either as a new object or on top of a finished
 * report, and keeps the list of error codes. The builders do not check a code against that list,
 * so a new code has to be added there as well as where it is used.
 */
#include "control/ReplyContract.h"

namespace sandlark {

const QStringList& ReplyContract::errorCodes()
{
    // Built on the first call and kept until the process ends, so the returned reference stays
    // valid for callers.
    static const QStringList codes{
        // The command line itself.
        QStringLiteral("usage"),
        QStringLiteral("interrupted"),
        // Reaching the window.
        QStringLiteral("notRunning"),
        QStringLiteral("launchFailed"),
        QStringLiteral("launchTimedOut"),
        QStringLiteral("unsafeSocket"),
        QStringLiteral("connectionLost"),
        // Messages the window refused.
        QStringLiteral("malformed"),
        QStringLiteral("tooLarge"),
        QStringLiteral("unsupportedVersion"),
        QStringLiteral("unknownCommand"),
        QStringLiteral("invalidArgument"),
        QStringLiteral("unsupported"),
        // The commands' own outcomes.
        QStringLiteral("invalidAddress"),
        QStringLiteral("invalidLink"),
        QStringLiteral("noWindow"),
        QStringLiteral("unknownDevice"),
        QStringLiteral("unknownProject"),
        QStringLiteral("noDevice"),
        QStringLiteral("setupIncomplete"),
        QStringLiteral("startFailed"),
        QStringLiteral("reloadFailed"),
        QStringLiteral("devicesUnavailable"),
        QStringLiteral("locationFailed"),
        QStringLiteral("captureFailed"),
        QStringLiteral("certificateRefused"),
        QStringLiteral("certificateUnknown"),
        QStringLiteral("permissionResetFailed"),
    };
    return codes;
}

QJsonObject ReplyContract::failure(const QString& code, const QString& message, const std::optional<QString>& recovery)
{
    // "recovery" is written as null when there is none, so the key is present either way.
    return {{QStringLiteral("ok"), false},
            {QStringLiteral("error"), code},
            {QStringLiteral("message"), message},
            {QStringLiteral("status"), message},
            {QStringLiteral("recovery"), recovery ? QJsonValue(*recovery) : QJsonValue(QJsonValue::Null)}};
}

// Works on its own copy of the report; insert() replaces an "ok" or "error" that is already there.
QJsonObject ReplyContract::failed(QJsonObject report, const QString& code, const std::optional<QString>& message)
{
    report.insert(QStringLiteral("ok"), false);
    report.insert(QStringLiteral("error"), code);
    // A report without a "status" gives an empty message here, so for such a report the caller has
    // to pass one.
    report.insert(QStringLiteral("message"), message.value_or(report.value(QLatin1String("status")).toString()));
    return report;
}

} // namespace sandlark
