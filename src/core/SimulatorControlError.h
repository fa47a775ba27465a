#pragma once

#include "core/Error.h"

namespace sandlark {

// A simulator command that ran and failed, or a device list that could not be read.
class SimulatorControlError : public Error {
public:
    enum class Kind { commandFailed, parseFailed };

    // `command` as run (its display string), its exit status and its error text, trimmed.
    static SimulatorControlError commandFailed(QString command, qint32 status, QString message);
    static SimulatorControlError parseFailed(QString detail);

    Kind kind() const { return m_kind; }
    const QString& command() const { return m_command; }
    qint32 status() const { return m_status; }
    const QString& message() const { return m_message; }
    const QString& detail() const { return m_detail; }

    QString description() const override;
    std::optional<QString> recoverySuggestion() const override;

    bool operator==(const SimulatorControlError& other) const;

private:
    SimulatorControlError(Kind kind, QString command, qint32 status, QString message, QString detail);

    Kind m_kind;
    QString m_command;
    qint32 m_status;
    QString m_message;
    QString m_detail;
};

} // namespace sandlark
