/*
 * Finds out whether a server answers at an address by sending one HEAD request and reducing the
 * outcome to a bool. The manager is made at the first probe, and a QtReplyAwaiter owns the reply
 * and enforces the time limit. Failures of the request end as false instead of reaching the
 * caller.
 */
#include "platform/qt/QtServerProbe.h"

#include "platform/qt/QtReplyAwaiter.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>

#include <algorithm>
#include <climits>

namespace sandlark {

QtServerProbe::QtServerProbe(Scheduler& scheduler) : m_scheduler(scheduler) {}

QtServerProbe::~QtServerProbe() = default;

QNetworkAccessManager& QtServerProbe::manager()
{
    if (!m_manager) {
        m_manager = std::make_unique<QNetworkAccessManager>();
        m_manager->setAutoDeleteReplies(false);
        m_manager->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    }
    return *m_manager;
}

Task<bool> QtServerProbe::answers(QUrl address, std::chrono::milliseconds timeout)
{
    QNetworkRequest request(address);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    const auto milliseconds = std::clamp<std::chrono::milliseconds::rep>(timeout.count(), 1, INT_MAX);
    request.setTransferTimeout(static_cast<int>(milliseconds));
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setPeerVerifyMode(QSslSocket::VerifyNone);
    request.setSslConfiguration(tls);

    HttpRequestOptions options(timeout);
    // The transfer timeout starts again whenever data moves; the deadline bounds the whole probe
    // by the same duration.
    options.deadline = timeout;
    QtReplyAwaiter reply(m_scheduler, manager().head(request), std::move(options));
    bool answered = false;
    try {
        const HttpResponse response = co_await reply;
        // An HTTP status of whatever kind counts, so 404 or 500 is an answer too; 0 stands for a
        // reply without a status.
        answered = response.statusCode > 0;
    } catch (const Error&) {
        answered = false;
    }
    // A cancelled task reports false even if the answer had already come in.
    const bool cancelled = co_await isCancelled();
    co_return answered && !cancelled;
}

} // namespace sandlark
