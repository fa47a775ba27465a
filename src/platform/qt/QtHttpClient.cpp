#include "platform/qt/QtHttpClient.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>

#include <QPointer>

#include <algorithm>
#include <climits>

namespace sandlark {

namespace {

// Errors below the proxy range's end are the transport's own; the others (content, protocol, server)
// come with an HTTP answer, which is a response whatever its status.
bool isTransportError(QNetworkReply::NetworkError error) {
    return error != QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied;
}

HttpResponse readResponse(QNetworkReply& reply, bool cancelledByTask) {
    const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const QNetworkReply::NetworkError error = reply.error();
    if (isTransportError(error) || (error != QNetworkReply::NoError && !status.isValid())) {
        // Qt reports its transfer timeout as a cancellation; nothing else here cancels but the task.
        if (error == QNetworkReply::OperationCanceledError && !cancelledByTask)
            throw HttpError(QtHttpClient::timedOutDescription());
        throw HttpError(reply.errorString());
    }
    return HttpResponse{status.isValid() ? status.toInt() : 0, reply.readAll()};
}

// Waits for one reply. It owns the reply (aborting it when destroyed early) and the connection to its
// `finished` signal, so a frame destroyed while waiting is never resumed. The signal only posts the
// resumption to the scheduler.
class ReplyAwaiter {
public:
    ReplyAwaiter(Scheduler& scheduler, QNetworkReply* reply) : m_scheduler(scheduler), m_reply(reply) {}
    ReplyAwaiter(const ReplyAwaiter&) = delete;
    ReplyAwaiter& operator=(const ReplyAwaiter&) = delete;
    ~ReplyAwaiter() {
        unregister();
        // Guarded: the client (and with it the reply) may be gone before a frame it served.
        if (m_reply) {
            m_reply->disconnect();
            m_reply->abort();
            m_reply->deleteLater();
        }
    }

    bool await_ready() const noexcept { return m_reply->isFinished(); }

    template <typename Promise> bool await_suspend(std::coroutine_handle<Promise> caller) {
        m_cancellation = caller.promise().cancellation;
        if (m_cancellation->isCancelled()) {
            cancelReply();
            return false;
        }
        m_guard = std::make_shared<detail::ResumeGuard>(caller);
        std::weak_ptr<detail::ResumeGuard> weak = m_guard;
        Scheduler* scheduler = &m_scheduler;
        m_finished = QObject::connect(m_reply.get(), &QNetworkReply::finished, [scheduler, weak] {
            scheduler->post([weak] { detail::ResumeGuard::resume(weak); });
        });
        m_callback = m_cancellation->addCallback([this] { cancelReply(); });
        return true;
    }

    HttpResponse await_resume() {
        unregister();
        if (!m_reply)
            throw HttpError(QStringLiteral("The request was abandoned."));
        return readResponse(*m_reply, m_cancelledByTask);
    }

private:
    void cancelReply() {
        m_cancelledByTask = true;
        m_reply->abort();
    }

    void unregister() {
        QObject::disconnect(m_finished);
        if (m_callback && m_cancellation)
            m_cancellation->removeCallback(std::exchange(m_callback, 0));
        m_guard.reset();
    }

    Scheduler& m_scheduler;
    QPointer<QNetworkReply> m_reply;
    std::shared_ptr<CancellationState> m_cancellation;
    std::shared_ptr<detail::ResumeGuard> m_guard;
    QMetaObject::Connection m_finished;
    CancellationState::CallbackId m_callback = 0;
    bool m_cancelledByTask = false;
};

} // namespace

QtHttpClient::QtHttpClient(Scheduler& scheduler, QList<QSslCertificate> additionalTrustedCertificates)
    : m_scheduler(scheduler), m_additionalTrustedCertificates(std::move(additionalTrustedCertificates)),
      m_manager(std::make_unique<QNetworkAccessManager>()) {
    m_manager->setAutoDeleteReplies(false);
    m_manager->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
}

QtHttpClient::~QtHttpClient() = default;

QString QtHttpClient::timedOutDescription() {
    return QStringLiteral("The request timed out.");
}

Task<HttpResponse> QtHttpClient::get(QUrl url, std::chrono::milliseconds timeout) {
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    // Intermediate caches are asked to revalidate too.
    request.setRawHeader("Cache-Control", "no-cache");
    request.setRawHeader("Pragma", "no-cache");
    // Zero would mean no timeout at all.
    const auto milliseconds = std::clamp<std::chrono::milliseconds::rep>(timeout.count(), 1, INT_MAX);
    request.setTransferTimeout(static_cast<int>(milliseconds));

    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    if (!m_additionalTrustedCertificates.isEmpty())
        tls.addCaCertificates(m_additionalTrustedCertificates);
    request.setSslConfiguration(tls);

    ReplyAwaiter reply(m_scheduler, m_manager->get(request));
    HttpResponse response = co_await reply;
    co_return response;
}

} // namespace sandlark
