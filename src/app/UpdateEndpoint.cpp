/*
 * Decides which addresses the update manifest may be fetched from. validate() returns quietly for
 * an accepted address and otherwise throws an error that carries the address text for its message.
 */
#include "app/UpdateEndpoint.h"

#include <QHostAddress>

namespace sandlark {

UpdateEndpointError::UpdateEndpointError(Kind kind, QString address) : m_kind(kind), m_address(std::move(address)) {}

QString UpdateEndpointError::description() const {
    switch (m_kind) {
    case Kind::invalidAddress:
        return QStringLiteral("The update-manifest address \u201c%1\u201d is not a valid web address.").arg(m_address);
    case Kind::insecureAddress:
        break;
    }
    return QStringLiteral("The update-manifest address \u201c%1\u201d is refused: it must use HTTPS.").arg(m_address);
}

namespace UpdateEndpoint {

bool isLoopback(const QUrl& address) {
    const QString host = address.host();
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress numeric(host);
    return !numeric.isNull() && numeric.isLoopback();
}

void validate(const QUrl& address) {
    const QString text = address.toString();
    // Malformed addresses are sorted out first, so the HTTPS message is kept for addresses that
    // are otherwise usable.
    if (!address.isValid() || address.isRelative() || address.host().isEmpty())
        throw UpdateEndpointError(UpdateEndpointError::Kind::invalidAddress, text);
    const QString scheme = address.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return;
    if (scheme == QLatin1String("http") && isLoopback(address))
        return;
    throw UpdateEndpointError(UpdateEndpointError::Kind::insecureAddress, text);
}

} // namespace UpdateEndpoint
} // namespace sandlark
