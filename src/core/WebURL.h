#pragma once

#include <QString>
#include <QUrl>

#include <optional>

namespace sandlark {

// A web address that keeps its text exactly as it was built ("HTTPS://Example.com" stays so).
// QUrl only validates the text and splits it into parts; its re-serialised form, which lower-cases
// scheme and host, is never used as the address's text.
class WebURL {
public:
    // Strict parse; none when the text is not a valid address.
    static std::optional<WebURL> fromText(const QString& text);

    const QString& text() const { return m_text; }
    // Lower-cased, as the parser reports it.
    QString scheme() const;
    // Lower-cased; empty when the address has no host.
    QString host() const;
    // Percent-decoded, without a trailing slash except for the root path "/"; empty when there is none.
    QString path() const;
    // The address as a status line names it: its host, or its whole text when it has none.
    QString hostOrText() const;

    bool operator==(const WebURL& other) const { return m_text == other.m_text; }

private:
    WebURL(QString text, QUrl url);

    QString m_text;
    QUrl m_url;
};

} // namespace sandlark
