#pragma once

#include "platform/HttpClient.h"

#include <QList>
#include <QSslCertificate>

#include <memory>

class QNetworkAccessManager;

namespace sandlark {

// HttpClient over QNetworkAccessManager. Every request goes to the network (no cache is read or
// written), follows only redirects that keep the connection at least as safe (never from HTTPS to
// plain HTTP), fails on any TLS error and ends once `timeout` passes without data. The coroutine
// resumes from the scheduler's queue, never inside a signal of the reply.
class QtHttpClient final : public HttpClient {
public:
    // `additionalTrustedCertificates` are trusted beside the system's authorities (a test server's
    // own certificate); certificate checks are never turned off.
    explicit QtHttpClient(Scheduler& scheduler, QList<QSslCertificate> additionalTrustedCertificates = {});
    ~QtHttpClient() override;

    Task<HttpResponse> get(QUrl url, std::chrono::milliseconds timeout) override;

    // The description of a request that ended because no data came for too long.
    static QString timedOutDescription();

private:
    Scheduler& m_scheduler;
    QList<QSslCertificate> m_additionalTrustedCertificates;
    std::unique_ptr<QNetworkAccessManager> m_manager;
};

} // namespace sandlark
