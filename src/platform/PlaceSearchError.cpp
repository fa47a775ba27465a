/*
 * Words a place search failure for the user, adding the service's reason only when the search
 * itself failed.
 */
#include "platform/PlaceSearchError.h"

namespace sandlark {

QString PlaceSearchError::description() const
{
    switch (m_kind) {
    case Kind::searchFailed:
        return QStringLiteral("The place search failed: %1").arg(m_reason);
    case Kind::notFound:
        return QStringLiteral("No matching location");
    }
    // Reached only by a value outside the enum.
    return genericErrorDescription(QStringLiteral("PlaceSearchError"));
}

} // namespace sandlark
