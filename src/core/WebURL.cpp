/*
 * Keeps the given text beside its parsed QUrl and answers queries about parts from the parse,
 * using the text itself only when there is no host.
 */
#include "core/WebURL.h"

namespace sandlark {

WebURL::WebURL(QString text, QUrl url) : m_text(std::move(text)), m_url(std::move(url)) {}

std::optional<WebURL> WebURL::fromText(const QString& text)
{
    QUrl url(text, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    return WebURL(text, std::move(url));
}

QString WebURL::scheme() const { return m_url.scheme(); }

QString WebURL::host() const { return m_url.host(); }

QString WebURL::path() const
{
    QString path = m_url.path(QUrl::FullyDecoded);
    // Only one slash is dropped: "/a//" gives "/a/".
    if (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

QString WebURL::hostOrText() const
{
    const QString name = host();
    return name.isEmpty() ? m_text : name;
}

} // namespace sandlark
