/*
 * Speaks for several failures with the texts of the first one in the list; an empty list gives a
 * generic description and no suggestion, so a missing first element is not read.
 */
#include "app/DeviceFailures.h"

#include "app/ErrorTexts.h"

namespace sandlark {

DeviceFailures::DeviceFailures(QList<Failure> failures) : m_failures(std::move(failures)) {}

QString DeviceFailures::description() const
{
    if (m_failures.isEmpty())
        return genericErrorDescription(QStringLiteral("DeviceFailures"));
    return textsOf(m_failures.first().error).description;
}

std::optional<QString> DeviceFailures::recoverySuggestion() const
{
    if (m_failures.isEmpty())
        return std::nullopt;
    return textsOf(m_failures.first().error).recoverySuggestion;
}

} // namespace sandlark
