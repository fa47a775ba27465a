#pragma once

#include "core/Error.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QUrl>

namespace sandlark {

// The vendor's description of the newest build. Only `build` is ever compared with the running build.
struct UpdateManifest {
    QString version;
    qint64 build = 0;
    QUrl downloadURL;
    QString releaseNotes;
    QString sha256;

    bool operator==(const UpdateManifest&) const = default;
};

// Why a manifest document could not be decoded. The description is the one the platform's JSON
// decoder gives, which the update alert shows verbatim.
class UpdateManifestDecodingError : public Error {
public:
    enum class Kind { dataCorrupted, keyNotFound, typeMismatch, valueNotFound };

    // `key` names the member concerned; empty when the document as a whole is at fault.
    UpdateManifestDecodingError(Kind kind, QString key);

    Kind kind() const { return m_kind; }
    const QString& key() const { return m_key; }
    QString description() const override;

private:
    Kind m_kind;
    QString m_key;
};

// Reads one JSON object with the five members "version", "build", "downloadURL", "releaseNotes" and
// "sha256", all required, others ignored. "build" must be an integral number within 64 bits and
// "downloadURL" a valid address (relative ones decode; the rules reject them). Throws
// UpdateManifestDecodingError.
UpdateManifest decodeUpdateManifest(const QByteArray& document);
QJsonObject toJson(const UpdateManifest& manifest);

} // namespace sandlark
