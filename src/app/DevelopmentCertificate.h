#pragma once

#include "core/Error.h"
#include "core/LocalDevelopment.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace sandlark {

// A certificate file that cannot be trusted on a device, and why.
class CertificateError : public Error {
public:
    enum class Kind { unreadable, notACertificate, severalCertificates, notAnAuthority, expired, notYetValid };

    static CertificateError unreadable(QString file, QString reason);
    static CertificateError notACertificate(QString file);
    static CertificateError severalCertificates(QString file, qsizetype count);
    static CertificateError notAnAuthority(QString subject);
    static CertificateError expired(QString subject, QDateTime expiresAt);
    static CertificateError notYetValid(QString subject, QDateTime validFrom);

    Kind kind() const { return m_kind; }
    QString description() const override;
    std::optional<QString> recoverySuggestion() const override;

private:
    CertificateError(Kind kind, QString subject, QString detail) : m_kind(kind), m_subject(std::move(subject)), m_detail(std::move(detail)) {}

    Kind m_kind;
    QString m_subject; // the file's name, or the certificate's subject
    QString m_detail;
};

// What a certificate file holds, as shown before it is added to a device.
struct CertificateDetails {
    QString subject;
    // SHA-256 of the DER bytes, upper-case hex pairs joined by colons.
    QString fingerprint;
    QDateTime validFrom;
    QDateTime expiresAt;
    // Its basic constraints say it is a certificate authority.
    bool isAuthority = false;
    QByteArray der;

    WantedCertificate wanted() const { return {fingerprint, subject, expiresAt, der}; }
    // The certificate again, as PEM text.
    QByteArray pem() const;
};

namespace DevelopmentCertificate {

// The largest certificate file read; a certificate is a few kilobytes.
inline constexpr qint64 maximumFileBytes = 1024 * 1024;

// Reads one certificate in PEM or DER. Throws CertificateError (notACertificate, severalCertificates);
// `file` names the file in the error.
CertificateDetails read(const QByteArray& contents, const QString& file);
// Reads the file (at most maximumFileBytes) and its certificate. Throws CertificateError.
CertificateDetails readFile(const QString& path);
// Throws CertificateError when a device should not trust it as a root: not an authority, expired or not yet
// valid at `now`.
void checkTrustable(const CertificateDetails& certificate, const QDateTime& now);

} // namespace DevelopmentCertificate

} // namespace sandlark
