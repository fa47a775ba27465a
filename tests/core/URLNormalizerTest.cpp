/*
 * Checks the path from typed text to web address: URLNormalizer::normalize either returns an
 * address whose text() is compared or throws a URLNormalizationError whose kind, payload and
 * messages are compared. Accepted and refused inputs sit in separate tables, and failureOf turns
 * the exception of the refusal path into a value. The last test takes WebURL::fromText directly,
 * which reports failure through an empty optional instead of an exception and accepts addresses
 * that normalize refuses, such as one with no host.
 */
#include "core/URLNormalizer.h"
#include "support/QtPrinting.h"

#include <gtest/gtest.h>

using namespace sandlark;
using Kind = URLNormalizationError::Kind;

namespace {

// Returns a copy of the thrown error, or nullopt when the text was accepted. Another exception
// type is not caught here and fails the calling test.
std::optional<URLNormalizationError> failureOf(const QString& text)
{
    try {
        URLNormalizer::normalize(text);
    } catch (const URLNormalizationError& error) {
        return error;
    }
    return std::nullopt;
}

} // namespace

TEST(URLNormalizer, AcceptsWebAddressesAndKeepsTheirSpelling)
{
    const struct {
        const char* input;
        const char* address;
    } cases[] = {
        {"localhost:3000", "http://localhost:3000"},
        {"  \t example.com \n", "http://example.com"},
        {"https://example.com/a/b?q=1#top", "https://example.com/a/b?q=1#top"},
        {"HTTPS://Example.com", "HTTPS://Example.com"},
        {"Http://LOCALHOST:8080/Path", "Http://LOCALHOST:8080/Path"},
        {"\u00a0\u2003http://example.com\u2028", "http://example.com"},
        // "://" later in the text does not make the start a scheme.
        {"localhost:3000/login?next=http://x", "http://localhost:3000/login?next=http://x"},
        {"example.com/redirect?to=https://other.example", "http://example.com/redirect?to=https://other.example"},
        // A scheme-like prefix without "://" is an HTTP address (here user "mailto" at host "y").
        {"mailto:x@y", "http://mailto:x@y"},
        {"192.168.1.20:5173", "http://192.168.1.20:5173"},
        {"[::1]:8000/app", "http://[::1]:8000/app"},
    };
    for (const auto& c : cases) {
        const QString input = QString::fromUtf8(c.input);
        // Catching inside the loop lets the remaining rows run after one is refused.
        try {
            EXPECT_EQ(URLNormalizer::normalize(input).text(), QString::fromUtf8(c.address)) << c.input;
        } catch (const URLNormalizationError& error) {
            ADD_FAILURE() << c.input << " was refused: " << error.description().toStdString();
        }
    }
}

TEST(URLNormalizer, RefusesWhatIsNotAWebAddress)
{
    const struct {
        const char* input;
        Kind kind;
        const char* payload;
        const char* description;
    } cases[] = {
        {"", Kind::empty, "", "Enter a webpage URL."},
        {" \t\r\n ", Kind::empty, "", "Enter a webpage URL."},
        {"file:///etc/hosts", Kind::unsupportedScheme, "file", "The file URL scheme is not supported."},
        {"FTP://files.example.com", Kind::unsupportedScheme, "ftp", "The ftp URL scheme is not supported."},
        {"ftp://", Kind::unsupportedScheme, "ftp", "The ftp URL scheme is not supported."},
        {"http://", Kind::invalid, "http://", "http:// is not a valid webpage URL."},
        {"  https:///only/a/path ", Kind::invalid, "https:///only/a/path",
         "https:///only/a/path is not a valid webpage URL."},
        {"localhost:abc", Kind::invalid, "localhost:abc", "localhost:abc is not a valid webpage URL."},
        {"http://localhost:99999", Kind::invalid, "http://localhost:99999",
         "http://localhost:99999 is not a valid webpage URL."},
        {"exa mple.com", Kind::invalid, "exa mple.com", "exa mple.com is not a valid webpage URL."},
        {"://example.com", Kind::invalid, "://example.com", "://example.com is not a valid webpage URL."},
        {"http://exa<mple>.com", Kind::invalid, "http://exa<mple>.com",
         "http://exa<mple>.com is not a valid webpage URL."},
    };
    for (const auto& c : cases) {
        const auto error = failureOf(QString::fromUtf8(c.input));
        // An assertion, not an expectation, because the lines below dereference the optional.
        ASSERT_TRUE(error.has_value()) << c.input << " was accepted";
        EXPECT_EQ(error->kind(), c.kind) << c.input;
        EXPECT_EQ(error->payload(), QString::fromUtf8(c.payload)) << c.input;
        EXPECT_EQ(error->description(), QString::fromUtf8(c.description)) << c.input;
        // The suggestion is the same for the three kinds.
        EXPECT_EQ(error->recoverySuggestion(),
                  QStringLiteral("Use an HTTP or HTTPS address, for example http://localhost:3000."));
    }
}

TEST(URLNormalizationError, EqualityComparesCaseAndPayload)
{
    EXPECT_EQ(URLNormalizationError::invalid("x"), URLNormalizationError::invalid("x"));
    EXPECT_NE(URLNormalizationError::invalid("x"), URLNormalizationError::invalid("y"));
    // Same payload, different kind: comparing payloads alone would call these equal.
    EXPECT_NE(URLNormalizationError::invalid("ftp"), URLNormalizationError::unsupportedScheme("ftp"));
    EXPECT_EQ(URLNormalizationError::empty(), URLNormalizationError::empty());
}

TEST(WebURL, ExposesLowerCasedPartsAndTheDecodedPathButKeepsItsText)
{
    // The path loses its percent escapes and a trailing slash, so "/caf%C3%A9%20menu/x/" gives
    // "/café menu/x", but a lone "/" stays and differs from no path at all.
    const struct {
        const char* text;
        const char* scheme;
        const char* host;
        const char* path;
    } cases[] = {
        {"HTTPS://Example.COM/Docs/", "https", "example.com", "/Docs"},
        {"http://localhost:3000", "http", "localhost", ""},
        {"http://localhost:3000/", "http", "localhost", "/"},
        {"http://h/caf%C3%A9%20menu/x/", "http", "h", "/caf\u00e9 menu/x"},
        {"https:///path", "https", "", "/path"},
    };
    for (const auto& c : cases) {
        const auto url = WebURL::fromText(QString::fromUtf8(c.text));
        ASSERT_TRUE(url.has_value()) << c.text;
        EXPECT_EQ(url->text(), QString::fromUtf8(c.text));
        EXPECT_EQ(url->scheme(), QString::fromUtf8(c.scheme)) << c.text;
        EXPECT_EQ(url->host(), QString::fromUtf8(c.host)) << c.text;
        EXPECT_EQ(url->path(), QString::fromUtf8(c.path)) << c.text;
    }
    EXPECT_FALSE(WebURL::fromText(QStringLiteral("http://a b")).has_value());
    // Both hosts read as "a", yet the addresses differ because equality goes by the kept text. Two
    // failed parses would compare equal, so this also needs at least one to succeed.
    EXPECT_NE(WebURL::fromText(QStringLiteral("http://A")), WebURL::fromText(QStringLiteral("http://a")));
}
