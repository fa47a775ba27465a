#pragma once

#include "core/Async.h"
#include "core/Error.h"

#include <QByteArray>
#include <QUrl>

#include <chrono>

namespace sandlark {

struct HttpResponse {
    int statusCode = 0;
    QByteArray body;
};

// A transport failure (no connection, TLS refused, timed out, unsafe redirect): the description is
// the platform's words for it.
class HttpError : public Error {
public:
    explicit HttpError(QString description) : m_description(std::move(description)) {}
    QString description() const override { return m_description; }

private:
    QString m_description;
};

// GET requests that never read or write a cache. `timeout` ends a request that receives nothing for
// that long. Any HTTP status is a response; only transport failures throw HttpError.
class HttpClient {
public:
    virtual ~HttpClient() = default;
    virtual Task<HttpResponse> get(QUrl url, std::chrono::milliseconds timeout) = 0;
};

} // namespace sandlark
