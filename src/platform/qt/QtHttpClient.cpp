#include "platform/qt/QtHttpClient.h"

#include "platform/qt/QtReplyAwaiter.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>

#include <algorithm>
#include <climits>

namespace sandlark {

QtHttpClient::QtHttpClient(Scheduler& scheduler, QList<QSslCertificate> additionalTrustedCertificates)
    : m_scheduler(scheduler), m_additionalTrustedCertificates(std::move(additionalTrustedCertificates)) {}

QNetworkAccessManager& QtHttpClient::manager() {
    // Made at the first request: a launch draws its window before the network is set up.
    if (!m_manager) {
        m_manager = std::make_unique<QNetworkAccessManager>();
        m_manager->setAutoDeleteReplies(false);
        m_manager->setRedirectPolicy(QNetworkRequest::UserVerifiedRedirectPolicy);
    }
    return *m_manager;
}

QtHttpClient::~QtHttpClient() = default;

QString QtHttpClient::timedOutDescription() {
    return QStringLiteral("The request timed out.");
}

QString QtHttpClient::tooLargeDescription(qint64 maximumBodySize) {
    return QStringLiteral("The server\u2019s answer is larger than %1 bytes.").arg(maximumBodySize);
}

Task<HttpResponse> QtHttpClient::get(QUrl url, HttpRequestOptions options) {
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    // Every hop is judged by the awaiter: never less safe, and whatever the caller's check says.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    // Intermediate caches are asked to revalidate too.
    request.setRawHeader("Cache-Control", "no-cache");
    request.setRawHeader("Pragma", "no-cache");
    // Zero would mean no timeout at all.
    const auto milliseconds = std::clamp<std::chrono::milliseconds::rep>(options.idleTimeout.count(), 1, INT_MAX);
    request.setTransferTimeout(static_cast<int>(milliseconds));

    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    if (!m_additionalTrustedCertificates.isEmpty())
        tls.addCaCertificates(m_additionalTrustedCertificates);
    request.setSslConfiguration(tls);

    QtReplyAwaiter reply(m_scheduler, manager().get(request), std::move(options));
    HttpResponse response = co_await reply;
    co_return response;
}

} // namespace sandlark
