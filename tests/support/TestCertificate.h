#pragma once

#include <QSslCertificate>
#include <QSslKey>
#include <QString>

#include <optional>

namespace sandlark::testing {

// A self-signed certificate for 127.0.0.1, made by the openssl command line in `directory`.
struct TestCertificate {
    QSslCertificate certificate;
    QSslKey key;

    // None when openssl is missing or failed; `error` then says why.
    static std::optional<TestCertificate> generate(const QString& directory, QString* error);
};

} // namespace sandlark::testing
