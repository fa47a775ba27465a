#pragma once

#include <QSslCertificate>
#include <QSslKey>
#include <QString>

#include <optional>

namespace sandlark::testing {

// A self-signed certificate (for 127.0.0.1 unless another common name is given), made by the openssl command
// line in `directory`, with the basic constraints given ("critical,CA:TRUE", "CA:FALSE") or openssl's own.
struct TestCertificate {
    QSslCertificate certificate;
    QSslKey key;
    // The PEM file in `directory`.
    QString certificatePath;

    // None when openssl is missing or failed; `error` then says why.
    static std::optional<TestCertificate> generate(const QString& directory, QString* error,
                                                   const QString& commonName = QStringLiteral("127.0.0.1"),
                                                   const std::optional<QString>& basicConstraints = std::nullopt);
};

} // namespace sandlark::testing
