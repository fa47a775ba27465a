/*
 * Runs the openssl command line as a blocking child process to make a short-lived self-signed
 * certificate with its key, then loads both PEM files back into Qt's types, reporting a failure of
 * either stage through the caller's error string.
 */
#include "support/TestCertificate.h"

#include <QFile>
#include <QProcess>

namespace sandlark::testing {

namespace {

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

std::optional<TestCertificate> TestCertificate::generate(const QString& directory, QString* error,
                                                         const QString& commonName,
                                                         const std::optional<QString>& basicConstraints) {
    const QString keyPath = directory + QStringLiteral("/key.pem");
    const QString certificatePath = directory + QStringLiteral("/certificate.pem");
    QProcess openssl;
    // An elliptic-curve key is made in milliseconds, unlike an RSA one.
    QStringList arguments{QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("ec"),
                          QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"),
                          QStringLiteral("-nodes"), QStringLiteral("-keyout"), keyPath, QStringLiteral("-out"),
                          certificatePath, QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                          QStringLiteral("/CN=") + commonName, QStringLiteral("-addext"),
                          QStringLiteral("subjectAltName=IP:127.0.0.1")};
    if (basicConstraints)
        arguments << QStringLiteral("-addext") << QStringLiteral("basicConstraints=") + *basicConstraints;
    openssl.start(QStringLiteral("openssl"), arguments);
    // A program that cannot be started also ends up here, since waitForFinished then returns
    // false. The exit code means something after a normal exit only, hence the check of exitStatus
    // before it.
    if (!openssl.waitForFinished(30000) || openssl.exitStatus() != QProcess::NormalExit || openssl.exitCode() != 0) {
        *error = QStringLiteral("openssl failed: ") + openssl.errorString() + QLatin1Char(' ') +
                 QString::fromLocal8Bit(openssl.readAllStandardError());
        return std::nullopt;
    }
    // QSsl::Ec has to match the key type asked of openssl above. readAll gives empty bytes for an
    // unreadable file, which become a null certificate or key and are caught below.
    TestCertificate result{QSslCertificate(readAll(certificatePath), QSsl::Pem),
                           QSslKey(readAll(keyPath), QSsl::Ec, QSsl::Pem), certificatePath};
    if (result.certificate.isNull() || result.key.isNull()) {
        *error = QStringLiteral("openssl wrote no readable certificate or key");
        return std::nullopt;
    }
    return result;
}

} // namespace sandlark::testing
