/*
 * Reads a certificate file into plain details, judges whether a device could trust it as a root,
 * and words the errors for both. readFile() limits the size and hands the bytes to read(), which
 * accepts exactly one certificate. checkTrustable() is a separate step for the caller, since
 * reading also succeeds for expired certificates and for ones that are no authority. Each of these
 * failures is thrown as a CertificateError, whose kind picks the text and whose two strings fill
 * it.
 */
#include "app/DevelopmentCertificate.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QSslCertificate>
#include <QSslCertificateExtension>

namespace sandlark {

namespace {

QString dateText(const QDateTime& when)
{
    return when.toUTC().toString(QStringLiteral("yyyy-MM-dd"));
}

// The common name, else the organization, else Qt's display name; each is skipped when blank, so
// the details and the errors have a text to show.
QString subjectOf(const QSslCertificate& certificate)
{
    const QStringList names = certificate.subjectInfo(QSslCertificate::CommonName);
    if (!names.isEmpty() && !names.first().trimmed().isEmpty())
        return names.first().trimmed();
    const QStringList organizations = certificate.subjectInfo(QSslCertificate::Organization);
    if (!organizations.isEmpty() && !organizations.first().trimmed().isEmpty())
        return organizations.first().trimmed();
    const QString display = certificate.subjectDisplayName().trimmed();
    return display.isEmpty() ? QStringLiteral("(no subject)") : display;
}

bool isAuthority(const QSslCertificate& certificate)
{
    // A certificate without the basic constraints extension counts as no authority.
    for (const QSslCertificateExtension& extension : certificate.extensions()) {
        if (extension.name() == QLatin1String("basicConstraints"))
            return extension.value().toMap().value(QStringLiteral("ca")).toBool();
    }
    return false;
}

} // namespace

CertificateError CertificateError::unreadable(QString file, QString reason)
{
    return {Kind::unreadable, std::move(file), std::move(reason)};
}
CertificateError CertificateError::notACertificate(QString file)
{
    return {Kind::notACertificate, std::move(file), {}};
}
CertificateError CertificateError::severalCertificates(QString file, qsizetype count)
{
    // The count travels as text because m_detail is the one spare field that the kinds share.
    return {Kind::severalCertificates, std::move(file), QString::number(count)};
}
CertificateError CertificateError::notAnAuthority(QString subject)
{
    return {Kind::notAnAuthority, std::move(subject), {}};
}
CertificateError CertificateError::expired(QString subject, QDateTime expiresAt)
{
    return {Kind::expired, std::move(subject), dateText(expiresAt)};
}
CertificateError CertificateError::notYetValid(QString subject, QDateTime validFrom)
{
    return {Kind::notYetValid, std::move(subject), dateText(validFrom)};
}

QString CertificateError::description() const
{
    switch (m_kind) {
    case Kind::unreadable:
        return QStringLiteral("%1 could not be read: %2").arg(m_subject, m_detail);
    case Kind::notACertificate:
        return QStringLiteral("%1 holds no certificate in PEM or DER form.").arg(m_subject);
    case Kind::severalCertificates:
        return QStringLiteral("%1 holds %2 certificates; add them one file at a time.").arg(m_subject, m_detail);
    case Kind::notAnAuthority:
        return QStringLiteral("%1 is not a certificate authority, so a device cannot trust it as a root.")
            .arg(m_subject);
    case Kind::expired:
        return QStringLiteral("%1 expired on %2.").arg(m_subject, m_detail);
    case Kind::notYetValid:
        return QStringLiteral("%1 is not valid before %2.").arg(m_subject, m_detail);
    }
    return {};
}

std::optional<QString> CertificateError::recoverySuggestion() const
{
    switch (m_kind) {
    case Kind::notAnAuthority:
        return QStringLiteral("Add the authority that signed the server's certificate instead (for mkcert, the "
                              "rootCA.pem in the folder that mkcert -CAROOT names).");
    case Kind::expired:
    case Kind::notYetValid:
        return QStringLiteral("Make a new development authority and add that one.");
    default:
        return std::nullopt;
    }
}

QByteArray CertificateDetails::pem() const
{
    // Only the DER bytes are kept; the PEM text is made from them on each call.
    return QSslCertificate(der, QSsl::Der).toPem();
}

CertificateDetails DevelopmentCertificate::read(const QByteArray& contents, const QString& file)
{
    // PEM text can hold several blocks, and all are returned so that they can be counted; DER is
    // tried only when none is found.
    QList<QSslCertificate> found = QSslCertificate::fromData(contents, QSsl::Pem);
    if (found.isEmpty())
        found = QSslCertificate::fromData(contents, QSsl::Der);
    // Null entries would otherwise be counted and could make one certificate look like several.
    found.removeIf([](const QSslCertificate& certificate) { return certificate.isNull(); });
    if (found.isEmpty())
        throw CertificateError::notACertificate(file);
    if (found.size() > 1)
        throw CertificateError::severalCertificates(file, found.size());
    const QSslCertificate& certificate = found.first();
    CertificateDetails details;
    details.subject = subjectOf(certificate);
    // The digest's 32 bytes become 95 characters: 64 hex digits and 31 colons.
    details.fingerprint = QString::fromLatin1(certificate.digest(QCryptographicHash::Sha256).toHex(':').toUpper());
    details.validFrom = certificate.effectiveDate().toUTC();
    details.expiresAt = certificate.expiryDate().toUTC();
    details.isAuthority = isAuthority(certificate);
    details.der = certificate.toDer();
    return details;
}

CertificateDetails DevelopmentCertificate::readFile(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    QFile file(path);
    // Folders and missing paths both end here, before the file is opened.
    if (!QFileInfo(path).isFile())
        throw CertificateError::unreadable(name, QStringLiteral("it is not a file."));
    if (!file.open(QIODevice::ReadOnly))
        throw CertificateError::unreadable(name, file.errorString());
    // Asks for one byte beyond the limit: 1,048,577 bytes back mean that the file is too large,
    // without reading the rest of it.
    const QByteArray contents = file.read(maximumFileBytes + 1);
    if (contents.size() > maximumFileBytes)
        throw CertificateError::unreadable(name, QStringLiteral("it is larger than a certificate file can be."));
    return read(contents, name);
}

void DevelopmentCertificate::checkTrustable(const CertificateDetails& certificate, const QDateTime& now)
{
    // The order decides which error shows: an expired certificate that is also no authority is
    // reported as no authority.
    if (!certificate.isAuthority)
        throw CertificateError::notAnAuthority(certificate.subject);
    // An invalid date is skipped, and both bounds are inclusive: a certificate that expires
    // exactly at `now` still passes.
    if (certificate.expiresAt.isValid() && certificate.expiresAt < now)
        throw CertificateError::expired(certificate.subject, certificate.expiresAt);
    if (certificate.validFrom.isValid() && certificate.validFrom > now)
        throw CertificateError::notYetValid(certificate.subject, certificate.validFrom);
}

} // namespace sandlark
