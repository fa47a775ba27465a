/*
 * Checks an update manifest against fixed rules and decides whether its build is newer than the
 * installed one. The decision runs the validation first, so a manifest that breaks a rule ends in
 * an UpdateManifestError and never in an UpdateDecision. The limits that the checks use are the
 * constants in the header.
 */
#include "core/UpdateEvaluator.h"

#include <algorithm>
#include <charconv>

namespace sandlark {

QString UpdateManifestError::description() const
{
    switch (m_kind) {
    case Kind::invalidVersion:
        return QStringLiteral("The update server returned an invalid version.");
    case Kind::invalidBuild:
        return QStringLiteral("The update server returned an invalid build number.");
    case Kind::insecureDownloadURL:
        return QStringLiteral("The update download must use HTTPS.");
    case Kind::invalidDownloadURL:
        return QStringLiteral("The update server returned an invalid download address.");
    case Kind::invalidChecksum:
        // Leaves the switch for the last return, which thus serves both this kind and the end of
        // the function.
        break;
    }
    return QStringLiteral("The update server returned an invalid SHA-256 checksum.");
}

UpdateDecision::UpdateDecision(Kind kind, std::optional<UpdateManifest> manifest)
    : m_kind(kind), m_manifest(std::move(manifest))
{
}

UpdateDecision UpdateDecision::updateAvailable(UpdateManifest manifest)
{
    return UpdateDecision(Kind::updateAvailable, std::move(manifest));
}

UpdateDecision UpdateDecision::upToDate()
{
    return UpdateDecision(Kind::upToDate, std::nullopt);
}

namespace UpdateEvaluator {

namespace {

// Compares code units because QChar::isDigit would also accept the digits of other scripts, which
// std::from_chars cannot read.
bool isAsciiDigit(QChar c)
{
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

// A decimal integer within 64 bits, with an optional leading "+" or "-"; nothing else, not even spaces.
bool isDecimalInteger(QStringView part)
{
    const bool signed_ = !part.isEmpty() && (part.front() == u'+' || part.front() == u'-');
    const QStringView digits = signed_ ? part.sliced(1) : part;
    if (digits.isEmpty() || !std::all_of(digits.begin(), digits.end(), isAsciiDigit))
        return false;
    // std::from_chars takes a leading "-" but no "+". The sign is therefore cut off and only a
    // minus is put back: "+5" is parsed as "5" and "-5" as "-5".
    std::string text = digits.toString().toStdString();
    if (part.front() == u'-')
        text.insert(text.begin(), '-');
    qint64 value = 0;
    const auto parsed = std::from_chars(text.data(), text.data() + text.size(), value);
    // Digits alone are not enough: "9223372036854775808" is one above the largest qint64, so the
    // parse reports an error and the part is refused.
    return parsed.ec == std::errc() && parsed.ptr == text.data() + text.size();
}

bool isValidVersion(const QString& version)
{
    // Empty parts are kept so that stray dots count. "1.2.3." gives four parts and fails; with
    // empty parts skipped it would pass as three. "1..2" does give three, but its empty middle
    // part is no integer.
    const QStringList parts = version.split(versionSeparator, Qt::KeepEmptyParts);
    return parts.size() == versionPartCount && std::all_of(parts.begin(), parts.end(), isDecimalInteger);
}

bool isSecureAddress(const QUrl& address)
{
    return address.scheme().compare(requiredDownloadScheme, Qt::CaseInsensitive) == 0;
}

bool isValidChecksum(const QString& checksum)
{
    // Lowering first lets a checksum in upper-case hexadecimal pass, although the alphabet holds
    // only lower-case letters.
    const QString lower = checksum.toLower();
    return lower.size() == checksumLength &&
           std::all_of(lower.begin(), lower.end(), [](QChar c) { return checksumAlphabet.contains(c); });
}

} // namespace

void validate(const UpdateManifest& manifest)
{
    if (!isValidVersion(manifest.version))
        throw UpdateManifestError(UpdateManifestError::Kind::invalidVersion);
    if (manifest.build < smallestValidBuild)
        throw UpdateManifestError(UpdateManifestError::Kind::invalidBuild);
    if (!isSecureAddress(manifest.downloadURL))
        throw UpdateManifestError(UpdateManifestError::Kind::insecureDownloadURL);
    // The address goes to the browser: without a host it would name a file or a relative path.
    if (manifest.downloadURL.host().isEmpty())
        throw UpdateManifestError(UpdateManifestError::Kind::invalidDownloadURL);
    if (!isValidChecksum(manifest.sha256))
        throw UpdateManifestError(UpdateManifestError::Kind::invalidChecksum);
}

UpdateDecision decision(const UpdateManifest& manifest, qint64 installedBuild)
{
    validate(manifest);
    // The comparison is strict: with build 42 installed, a manifest for 43 is an update, while 42
    // or 41 reads as up to date.
    if (manifest.build > installedBuild)
        return UpdateDecision::updateAvailable(manifest);
    return UpdateDecision::upToDate();
}

} // namespace UpdateEvaluator
} // namespace sandlark
