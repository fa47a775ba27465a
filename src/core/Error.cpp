/*
 * Supplies the error texts and bridges them to what().
 */
#include "core/Error.h"

namespace sandlark {

const char* Error::what() const noexcept
{
    try {
        // Kept in a member so that the returned pointer stays valid after the call.
        m_what = description().toStdString();
    } catch (...) {
        return "sandlark::Error";
    }
    return m_what.c_str();
}

QString genericErrorDescription(const QString& errorName)
{
    return QStringLiteral("The operation couldn\u2019t be completed. (%1)").arg(errorName);
}

LaunchError::LaunchError(QString program, QString reason) : m_program(std::move(program)), m_reason(std::move(reason)) {}

QString LaunchError::description() const
{
    // Passing both texts in one arg call keeps a "%2" inside the program name from being replaced.
    return QStringLiteral("The program \u201C%1\u201D could not be started: %2").arg(m_program, m_reason);
}

} // namespace sandlark
