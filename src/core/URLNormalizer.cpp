/*
 * Turns typed text into an HTTP or HTTPS WebURL, or throws a URLNormalizationError that tells why
 * it cannot. The text is trimmed, given a scheme if it has none, parsed, and then checked for its
 * scheme and its host, in that order. The error is built through factories that pair each kind
 * with its payload, from which description makes the message.
 */
#include "core/URLNormalizer.h"

namespace sandlark {

URLNormalizationError::URLNormalizationError(Kind kind, QString payload) : m_kind(kind), m_payload(std::move(payload))
{
}

URLNormalizationError URLNormalizationError::unsupportedScheme(QString scheme)
{
    return URLNormalizationError(Kind::unsupportedScheme, std::move(scheme));
}

URLNormalizationError URLNormalizationError::invalid(QString text)
{
    return URLNormalizationError(Kind::invalid, std::move(text));
}

URLNormalizationError URLNormalizationError::empty() { return URLNormalizationError(Kind::empty, {}); }

QString URLNormalizationError::description() const
{
    switch (m_kind) {
    case Kind::unsupportedScheme:
        return QStringLiteral("The ") + m_payload + QStringLiteral(" URL scheme is not supported.");
    case Kind::invalid: return m_payload + QStringLiteral(" is not a valid webpage URL.");
    case Kind::empty: return QStringLiteral("Enter a webpage URL.");
    }
    return {};
}

std::optional<QString> URLNormalizationError::recoverySuggestion() const
{
    return QStringLiteral("Use an HTTP or HTTPS address, for example http://localhost:3000.");
}

namespace URLNormalizer {
namespace {

// A scheme counts only at the very start: "localhost:3000/login?next=http://x" is a host with a
// query that happens to hold another address, not an address of the scheme "localhost".
bool startsWithScheme(QStringView text)
{
    auto isLetter = [](QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); };
    auto isSchemeCharacter = [&](QChar c) {
        return isLetter(c) || (c >= u'0' && c <= u'9') || c == u'+' || c == u'.' || c == u'-';
    };
    const qsizetype end = text.indexOf(u"://");
    // An end of -1 means there is no "://", and 0 means nothing stands before it. Past this test
    // the text has a first character to look at.
    if (end < 1 || !isLetter(text.at(0)))
        return false;
    for (qsizetype i = 1; i < end; ++i) {
        if (!isSchemeCharacter(text.at(i)))
            return false;
    }
    return true;
}

} // namespace

WebURL normalize(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        throw URLNormalizationError::empty();

    const QString candidate = startsWithScheme(trimmed) ? trimmed : QStringLiteral("http://") + trimmed;
    const std::optional<WebURL> url = WebURL::fromText(candidate);
    if (!url || url->scheme().isEmpty())
        throw URLNormalizationError::invalid(trimmed);

    // Lower-cased for the comparison and the error's payload only; the returned address is left as
    // it was parsed.
    const QString scheme = url->scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        throw URLNormalizationError::unsupportedScheme(scheme);
    // Checked after the scheme, so an address with both a foreign scheme and no host is reported
    // for its scheme.
    if (url->host().isEmpty())
        throw URLNormalizationError::invalid(trimmed);
    return *url;
}

} // namespace URLNormalizer
} // namespace sandlark
