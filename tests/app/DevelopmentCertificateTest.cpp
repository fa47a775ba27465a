/*
 * Checks how certificate files are read and which certificates are accepted as a root for a
 * device. Real certificates are generated into a temporary folder, read back through
 * DevelopmentCertificate, and compared with Qt's own view of them. Reading and trust are separate
 * steps: a server certificate reads without error and is refused only by checkTrustable().
 * Refusals arrive as CertificateError, and the tests compare its kind.
 */
#include "app/DevelopmentCertificate.h"

#include "support/QtPrinting.h"
#include "support/TestCertificate.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QFile>
#include <QDir>
#include <QTemporaryDir>

using namespace sandlark;
using sandlark::testing::TestCertificate;

namespace {

class DevelopmentCertificateTest : public ::testing::Test {
protected:
    // Each name gets its own subfolder, so two certificates made in one test cannot overwrite each
    // other's files. If generation fails, the test is marked as failed and null objects are
    // returned, so the caller carries on without a crash here.
    TestCertificate make(const QString& name, const std::optional<QString>& constraints)
    {
        QString error;
        const QString folder = directory.filePath(name);
        QDir().mkpath(folder);
        std::optional<TestCertificate> made = TestCertificate::generate(folder, &error, name, constraints);
        if (!made) {
            ADD_FAILURE() << error.toStdString();
            return {QSslCertificate(), QSslKey(), QString()};
        }
        return *made;
    }
    // Runs the work and turns the expected exception into its kind, checking on the way that it
    // has a description. Other exception types pass through to the test framework.
    CertificateError::Kind refusal(const std::function<void()>& work)
    {
        try {
            work();
        } catch (const CertificateError& error) {
            EXPECT_FALSE(error.description().isEmpty());
            return error.kind();
        }
        // This failure is what counts when nothing is thrown: the kind returned next is also a
        // genuine one, and a test expecting unreadable would otherwise pass.
        ADD_FAILURE() << "nothing was refused";
        return CertificateError::Kind::unreadable;
    }

    // Deletes the folder with all generated files when the test ends.
    QTemporaryDir directory;
};

TEST_F(DevelopmentCertificateTest, ReadsAnAuthorityInPemOrDerWithItsSubjectFingerprintAndExpiry)
{
    const TestCertificate authority = make(QStringLiteral("Dev CA"), QStringLiteral("critical,CA:TRUE"));
    const CertificateDetails fromPem = DevelopmentCertificate::readFile(authority.certificatePath);
    EXPECT_EQ(fromPem.subject, "Dev CA");
    EXPECT_TRUE(fromPem.isAuthority);
    EXPECT_EQ(fromPem.expiresAt, authority.certificate.expiryDate().toUTC());
    const QByteArray der = authority.certificate.toDer();
    EXPECT_EQ(fromPem.der, der);
    // The fingerprint is the SHA-256 of the DER bytes as upper-case hex pairs joined by colons, so
    // bytes 0x0a 0xff would read "0A:FF".
    EXPECT_EQ(fromPem.fingerprint,
              QString::fromLatin1(QCryptographicHash::hash(der, QCryptographicHash::Sha256).toHex(':').toUpper()));

    const CertificateDetails fromDer = DevelopmentCertificate::read(der, QStringLiteral("ca.der"));
    EXPECT_EQ(fromDer.fingerprint, fromPem.fingerprint);
    // Going from DER to PEM and back must give the same bytes, so the conversion loses nothing.
    EXPECT_EQ(DevelopmentCertificate::read(fromDer.pem(), QStringLiteral("ca.pem")).der, der);
    EXPECT_NO_THROW(DevelopmentCertificate::checkTrustable(fromPem, QDateTime::currentDateTimeUtc()));
}

TEST_F(DevelopmentCertificateTest, RefusesWhatADeviceShouldNotTrustAsARoot)
{
    const TestCertificate authority = make(QStringLiteral("Dev CA"), QStringLiteral("critical,CA:TRUE"));
    const TestCertificate server = make(QStringLiteral("myapp.test"), QStringLiteral("CA:FALSE"));
    const CertificateDetails ca = DevelopmentCertificate::readFile(authority.certificatePath);
    const CertificateDetails leaf = DevelopmentCertificate::readFile(server.certificatePath);
    EXPECT_FALSE(leaf.isAuthority);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    EXPECT_EQ(refusal([&] { DevelopmentCertificate::checkTrustable(leaf, now); }),
              CertificateError::Kind::notAnAuthority);
    // Times are taken from the certificate's own dates, one second past the end and one day before
    // the start, so the result does not depend on when the test runs.
    EXPECT_EQ(refusal([&] { DevelopmentCertificate::checkTrustable(ca, ca.expiresAt.addSecs(1)); }),
              CertificateError::Kind::expired);
    EXPECT_EQ(refusal([&] { DevelopmentCertificate::checkTrustable(ca, ca.validFrom.addDays(-1)); }),
              CertificateError::Kind::notYetValid);

    QFile both(directory.filePath(QStringLiteral("both.pem")));
    ASSERT_TRUE(both.open(QIODevice::WriteOnly));
    // PEM blocks can simply be joined, which gives one file with two valid certificates; it is
    // refused rather than one of them being picked.
    both.write(authority.certificate.toPem() + server.certificate.toPem());
    // Closing flushes the buffered bytes, so readFile() sees the complete file.
    both.close();
    const struct {
        const char* name;
        QString path;
        CertificateError::Kind kind;
    } files[] = {
        {"two certificates", both.fileName(), CertificateError::Kind::severalCertificates},
        {"no such file", directory.filePath(QStringLiteral("missing.pem")), CertificateError::Kind::unreadable},
        {"a folder", directory.path(), CertificateError::Kind::unreadable},
    };
    for (const auto& f : files)
        EXPECT_EQ(refusal([&] { (void)DevelopmentCertificate::readFile(f.path); }), f.kind) << f.name;
    // Three kinds of junk: plain text, PEM markers around a body that is no certificate, and empty
    // input. All must be refused as notACertificate, not as unreadable, because the bytes
    // themselves were available.
    for (const QByteArray& junk : {QByteArray("hello"), QByteArray("-----BEGIN CERTIFICATE-----\nzz\n-----END CERTIFICATE-----\n"),
                                   QByteArray()})
        EXPECT_EQ(refusal([&] { (void)DevelopmentCertificate::read(junk, QStringLiteral("junk")); }),
                  CertificateError::Kind::notACertificate);
}

} // namespace
