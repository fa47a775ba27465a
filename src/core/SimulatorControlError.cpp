/*
 * Represents the two ways simulator control can fail and words each as text. New errors come from
 * the two factories, as the constructor is private; each fills the fields of its kind and leaves
 * the others empty or zero. Description, suggestion and comparison therefore look at the kind
 * before using other fields.
 */
#include "core/SimulatorControlError.h"

namespace sandlark {

SimulatorControlError::SimulatorControlError(Kind kind, QString command, qint32 status, QString message, QString detail)
    : m_kind(kind), m_command(std::move(command)), m_status(status), m_message(std::move(message)),
      m_detail(std::move(detail)) {}

SimulatorControlError SimulatorControlError::commandFailed(QString command, qint32 status, QString message) {
    return SimulatorControlError(Kind::commandFailed, std::move(command), status, std::move(message), {});
}

SimulatorControlError SimulatorControlError::parseFailed(QString detail) {
    return SimulatorControlError(Kind::parseFailed, {}, 0, {}, std::move(detail));
}

QString SimulatorControlError::description() const {
    switch (m_kind) {
    case Kind::commandFailed:
        // SimctlService::boot searches this text for "Booted" and "Booting", so the message must
        // remain part of it. Status 2 with an empty message ends in "failed with exit code 2. No
        // error detail was returned."
        return m_command + QStringLiteral(" failed with exit code ") + QString::number(m_status) +
               QStringLiteral(". ") +
               (m_message.isEmpty() ? QStringLiteral("No error detail was returned.") : m_message);
    case Kind::parseFailed:
        return QStringLiteral("Could not read Simulator devices. ") + m_detail;
    }
    return {};
}

std::optional<QString> SimulatorControlError::recoverySuggestion() const {
    switch (m_kind) {
    case Kind::commandFailed:
        return QStringLiteral(
            "Make sure Xcode is installed, Command Line Tools are selected, and an iOS runtime is available.");
    case Kind::parseFailed:
        return QStringLiteral("Open Simulator from Xcode, then refresh devices.");
    }
    return std::nullopt;
}

bool SimulatorControlError::operator==(const SimulatorControlError& other) const {
    if (m_kind != other.m_kind)
        return false;
    // Both kinds are equal by now, so only the fields that this kind fills are compared.
    if (m_kind == Kind::parseFailed)
        return m_detail == other.m_detail;
    return m_command == other.m_command && m_status == other.m_status && m_message == other.m_message;
}

} // namespace sandlark
