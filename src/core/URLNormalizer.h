#pragma once

#include "core/Error.h"
#include "core/WebURL.h"

#include <QString>

namespace sandlark {

// Why the text typed as the page address is not a usable web address.
class URLNormalizationError : public Error {
public:
    enum class Kind { unsupportedScheme, invalid, empty };

    // `scheme` lower-cased.
    static URLNormalizationError unsupportedScheme(QString scheme);
    // `text` is the user's text after trimming, never with a scheme added.
    static URLNormalizationError invalid(QString text);
    static URLNormalizationError empty();

    Kind kind() const { return m_kind; }
    // The scheme (unsupportedScheme), the trimmed text (invalid), or empty.
    const QString& payload() const { return m_payload; }

    QString description() const override;
    std::optional<QString> recoverySuggestion() const override;

    bool operator==(const URLNormalizationError& other) const
    {
        return m_kind == other.m_kind && m_payload == other.m_payload;
    }

private:
    URLNormalizationError(Kind kind, QString payload);

    Kind m_kind;
    QString m_payload;
};

namespace URLNormalizer {

// Turns the typed page address into a web address: blanks trimmed, "http://" added when the text does
// not start with a scheme, only HTTP and HTTPS with a host accepted. The result keeps the user's spelling.
// Throws URLNormalizationError.
WebURL normalize(const QString& text);

} // namespace URLNormalizer

} // namespace sandlark
