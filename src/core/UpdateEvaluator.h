#pragma once

#include "core/Error.h"
#include "core/UpdateManifest.h"

#include <QHashFunctions>

#include <optional>

namespace sandlark {

// A rule of the update manifest that the vendor's document breaks.
class UpdateManifestError : public Error {
public:
    enum class Kind { invalidVersion, invalidBuild, insecureDownloadURL, invalidDownloadURL, invalidChecksum };

    explicit UpdateManifestError(Kind kind) : m_kind(kind) {}

    Kind kind() const { return m_kind; }
    QString description() const override;

private:
    Kind m_kind;
};

inline size_t qHash(const UpdateManifestError& error, size_t seed = 0)
{
    return ::qHash(static_cast<int>(error.kind()), seed);
}

// The outcome of comparing a valid manifest with the running build.
class UpdateDecision {
public:
    enum class Kind { updateAvailable, upToDate };

    static UpdateDecision updateAvailable(UpdateManifest manifest);
    static UpdateDecision upToDate();

    Kind kind() const { return m_kind; }
    // The newer build's manifest; set only for updateAvailable.
    const std::optional<UpdateManifest>& manifest() const { return m_manifest; }

    bool operator==(const UpdateDecision&) const = default;

private:
    UpdateDecision(Kind kind, std::optional<UpdateManifest> manifest);

    Kind m_kind;
    std::optional<UpdateManifest> m_manifest;
};

// The rules a manifest must satisfy before it is trusted, and the comparison with the running build.
namespace UpdateEvaluator {

inline constexpr QChar versionSeparator = u'.';
inline constexpr qsizetype versionPartCount = 3;
inline constexpr qint64 smallestValidBuild = 1;
inline constexpr QLatin1StringView requiredDownloadScheme{"https"};
inline constexpr qsizetype checksumLength = 64;
inline constexpr QLatin1StringView checksumAlphabet{"0123456789abcdef"};

// Checks version, build, download address and checksum in that order; throws UpdateManifestError
// for the first rule broken.
void validate(const UpdateManifest& manifest);
// Only build numbers decide: the version text is validated, never compared. Throws UpdateManifestError.
UpdateDecision decision(const UpdateManifest& manifest, qint64 installedBuild);

} // namespace UpdateEvaluator
} // namespace sandlark
