#pragma once

#include "core/Error.h"

#include <QString>

#include <optional>

namespace sandlark {

// Why a message over the control socket was refused. The peer gets the description in an error reply;
// a refused message never reaches the workspace.
class ControlProtocolError : public Error {
public:
    enum class Kind { malformed, tooLarge, unsupportedVersion, unknownCommand, invalidArgument };

    // `detail` says what is wrong ("not a JSON object", "\"device\" must be a string").
    static ControlProtocolError malformed(QString detail);
    static ControlProtocolError tooLarge(qint64 size, qint64 limit);
    // `version` as the message gave it ("7", "missing").
    static ControlProtocolError unsupportedVersion(QString version);
    static ControlProtocolError unknownCommand(QString command);
    static ControlProtocolError invalidArgument(QString detail);

    Kind kind() const { return m_kind; }
    QString description() const override { return m_description; }

    bool operator==(const ControlProtocolError& other) const
    {
        return m_kind == other.m_kind && m_description == other.m_description;
    }

private:
    ControlProtocolError(Kind kind, QString description);
    Kind m_kind;
    QString m_description;
};

// "malformed", "tooLarge", ... as the error replies name them.
QString rawValue(ControlProtocolError::Kind kind);

} // namespace sandlark
