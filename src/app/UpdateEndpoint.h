#pragma once

#include "core/Error.h"

#include <QUrl>

namespace sandlark {

// Why the configured update-manifest address is not used. The manifest decides which download the
// user is sent to, so it is fetched only over HTTPS; plain HTTP is allowed for loopback addresses
// alone, which never leave this computer.
class UpdateEndpointError : public Error {
public:
    enum class Kind { invalidAddress, insecureAddress };

    UpdateEndpointError(Kind kind, QString address);

    Kind kind() const { return m_kind; }
    const QString& address() const { return m_address; }
    QString description() const override;

private:
    Kind m_kind;
    QString m_address;
};

namespace UpdateEndpoint {

// 127.0.0.0/8, ::1 and "localhost".
bool isLoopback(const QUrl& address);
// Throws UpdateEndpointError unless the address is an absolute HTTPS address with a host, or a plain
// HTTP one on a loopback host.
void validate(const QUrl& address);

} // namespace UpdateEndpoint
} // namespace sandlark
