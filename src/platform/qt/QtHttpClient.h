#pragma once

#include "platform/HttpClient.h"

#include <QList>
#include <QSslCertificate>

#include <memory>

class QNetworkAccessManager;

namespace sandlark {

// HttpClient over QNetworkAccessManager. Every request goes to the network (no cache is read or
// written), follows only redirects that keep the connection at least as safe (never from HTTPS to
// plain HTTP) and that the caller's check accepts, fails on any TLS error, and ends once the idle
// timeout passes without data, once its deadline passes, or once the body grows past its limit. The
// coroutine resumes from the scheduler's queue, never inside a signal of the reply.
class QtHttpClient final : public HttpClient {
public:
    // `additionalTrustedCertificates` are trusted beside the system's authorities (a test server's
    // own certificate); certificate checks are never turned off.
    explicit QtHttpClient(Scheduler& scheduler, QList<QSslCertificate> additionalTrustedCertificates = {});
    ~QtHttpClient() override;

    Task<HttpResponse> get(QUrl url, HttpRequestOptions options) override;

    // The description of a request that ended because no data came for too long, or because its
    // deadline passed.
    static QString timedOutDescription();
    // The description of a request whose body grew past its limit.
    static QString tooLargeDescription(qint64 maximumBodySize);

private:
    QNetworkAccessManager& manager();

    Scheduler& m_scheduler;
    QList<QSslCertificate> m_additionalTrustedCertificates;
    std::unique_ptr<QNetworkAccessManager> m_manager;
};

} // namespace sandlark
