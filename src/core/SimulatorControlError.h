#pragma once

#include "core/Error.h"

#include <QStringList>

namespace sandlark {

// A simulator command that ran and failed, or a device list that could not be read.
class SimulatorControlError : public Error {
public:
    enum class Kind { commandFailed, parseFailed };

    // `command` as run (its display string), its exit status and its error text, trimmed; `arguments` are
    // the command's own (after the program), from which the plain words name what failed.
    static SimulatorControlError commandFailed(QString command, qint32 status, QString message,
                                               QStringList arguments = {});
    static SimulatorControlError parseFailed(QString detail);

    Kind kind() const { return m_kind; }
    const QString& command() const { return m_command; }
    qint32 status() const { return m_status; }
    const QString& message() const { return m_message; }
    const QString& detail() const { return m_detail; }

    const QStringList& arguments() const { return m_arguments; }

    // The whole story: the command, its status and its message (for the details and the scripts).
    QString description() const override;
    // The action for a message the tool is known to give, else the general advice on the developer tools.
    std::optional<QString> recoverySuggestion() const override;

    // The device the failed command was about (its identifier), if any.
    std::optional<QString> deviceID() const;
    // What failed and why, in the tool's own words cleaned to one line: "Couldn't boot iPhone 16: Unable to
    // boot device because it cannot be located on disk." `deviceName` stands for the device (its identifier
    // when empty).
    QString plainDescription(const QString& deviceName) const;
    // The action that fits a message the tool is known to give (a device that is gone, one that is not booted,
    // a runtime that is missing, a full disk, a licence not yet accepted); none for any other message.
    std::optional<QString> knownRecovery() const;

    bool operator==(const SimulatorControlError& other) const;

private:
    SimulatorControlError(Kind kind, QString command, qint32 status, QString message, QString detail,
                          QStringList arguments);

    Kind m_kind;
    QString m_command;
    qint32 m_status;
    QString m_message;
    QString m_detail;
    QStringList m_arguments;
};

// Another program's message on one line: its lines joined, runs of white space made one space, the
// "An error was encountered processing the command (…):" preamble of simctl left out, ended by a full stop.
QString oneLineReason(const QString& message);

} // namespace sandlark
