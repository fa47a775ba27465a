#pragma once

#include "core/Async.h"
#include "core/Error.h"

#include <QByteArray>
#include <QUrl>

#include <chrono>
#include <functional>
#include <optional>

namespace sandlark {

struct HttpResponse {
    int statusCode = 0;
    QByteArray body;
};

// A transport failure (no connection, TLS refused, timed out, unsafe redirect, an answer too large):
// the description is the platform's words for it, or ours where the platform has none.
class HttpError : public Error {
public:
    explicit HttpError(QString description) : m_description(std::move(description)) {}
    QString description() const override { return m_description; }

private:
    QString m_description;
};

// How long a request may take and how much it may bring. Converts from a bare idle timeout, the one
// limit every request has.
struct HttpRequestOptions {
    template <typename Rep, typename Period>
    HttpRequestOptions(std::chrono::duration<Rep, Period> idleTimeout) // NOLINT: implicit on purpose
        : idleTimeout(idleTimeout)
    {
    }

    // Ends a request that receives nothing for this long.
    std::chrono::milliseconds idleTimeout;
    // Ends a request that has not finished this long after it began, however steadily data arrives.
    std::optional<std::chrono::milliseconds> deadline;
    // A body larger than this many bytes ends the transfer at once.
    std::optional<qint64> maximumBodySize;
    // Asked before every redirect is followed, with the absolute address it leads to; refuses it by
    // throwing an Error, which the request then fails with.
    std::function<void(const QUrl&)> checkRedirect;
};

// GET requests that never read or write a cache, and never follow a redirect from HTTPS to plain HTTP.
// Any HTTP status is a response; only transport failures throw (HttpError, or the redirect check's
// own error).
class HttpClient {
public:
    virtual ~HttpClient() = default;
    virtual Task<HttpResponse> get(QUrl url, HttpRequestOptions options) = 0;
};

} // namespace sandlark
