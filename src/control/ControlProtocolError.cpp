/*
 * Builds the refusals for control messages: each factory pairs a kind, which rawValue turns into
 * the code of an error reply, with the text for the peer.
 */
#include "control/ControlProtocolError.h"

#include "control/ControlProtocol.h"

namespace sandlark {

ControlProtocolError::ControlProtocolError(Kind kind, QString description)
    : m_kind(kind), m_description(std::move(description))
{
}

// `detail` is a fragment without a full stop: "not a JSON object" becomes "The message is
// malformed: not a JSON object."
ControlProtocolError ControlProtocolError::malformed(QString detail)
{
    return {Kind::malformed, QStringLiteral("The message is malformed: %1.").arg(detail)};
}

ControlProtocolError ControlProtocolError::tooLarge(qint64 size, qint64 limit)
{
    return {Kind::tooLarge, QStringLiteral("The message is too large: %1 bytes, at most %2 are accepted.")
                                .arg(QString::number(size), QString::number(limit))};
}

ControlProtocolError ControlProtocolError::unsupportedVersion(QString version)
{
    // Both values go into one arg call, so a "%2" inside the peer's version text is not taken for
    // a placeholder.
    return {Kind::unsupportedVersion,
            QStringLiteral("Protocol version %1 is not supported; this Sandlark speaks version %2.")
                .arg(version, QString::number(ControlProtocol::version))};
}

ControlProtocolError ControlProtocolError::unknownCommand(QString command)
{
    return {Kind::unknownCommand, QStringLiteral("Unknown command \"%1\".").arg(command)};
}

// Unlike in malformed, `detail` is the whole description, so callers pass a finished sentence.
ControlProtocolError ControlProtocolError::invalidArgument(QString detail)
{
    return {Kind::invalidArgument, detail};
}

QString rawValue(ControlProtocolError::Kind kind)
{
    // These strings travel as "code" in error replies; renaming one changes what clients receive.
    switch (kind) {
    case ControlProtocolError::Kind::malformed:
        return QStringLiteral("malformed");
    case ControlProtocolError::Kind::tooLarge:
        return QStringLiteral("tooLarge");
    case ControlProtocolError::Kind::unsupportedVersion:
        return QStringLiteral("unsupportedVersion");
    case ControlProtocolError::Kind::unknownCommand:
        return QStringLiteral("unknownCommand");
    case ControlProtocolError::Kind::invalidArgument:
        return QStringLiteral("invalidArgument");
    }
    return {};
}

} // namespace sandlark
