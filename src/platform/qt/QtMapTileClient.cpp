#include "platform/qt/QtMapTileClient.h"

#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

#include <algorithm>
#include <climits>

namespace sandlark {

namespace {

// Waits for one reply, which it owns: destroyed early, it aborts the reply and nothing resumes the frame.
// The reply's `finished` signal only posts the resumption to the scheduler.
class TileReplyAwaiter {
public:
    TileReplyAwaiter(Scheduler& scheduler, QNetworkReply* reply) : m_scheduler(scheduler), m_reply(reply) {}
    TileReplyAwaiter(const TileReplyAwaiter&) = delete;
    TileReplyAwaiter& operator=(const TileReplyAwaiter&) = delete;
    ~TileReplyAwaiter()
    {
        unregister();
        if (m_reply) { // the client, and with it the reply, may be gone first
            m_reply->disconnect();
            m_reply->abort();
            m_reply->deleteLater();
        }
    }

    bool await_ready() const noexcept { return m_reply->isFinished(); }

    template <typename Promise> bool await_suspend(std::coroutine_handle<Promise> caller)
    {
        m_cancellation = caller.promise().cancellation;
        if (m_cancellation->isCancelled()) {
            m_reply->abort();
            return false;
        }
        m_guard = std::make_shared<detail::ResumeGuard>(caller);
        std::weak_ptr<detail::ResumeGuard> weak = m_guard;
        Scheduler* scheduler = &m_scheduler;
        m_finished = QObject::connect(m_reply.get(), &QNetworkReply::finished, [scheduler, weak] {
            scheduler->post([weak] { detail::ResumeGuard::resume(weak); });
        });
        m_callback = m_cancellation->addCallback([this] { m_reply->abort(); });
        return true;
    }

    HttpResponse await_resume()
    {
        unregister();
        if (!m_reply)
            throw HttpError(QStringLiteral("The request was abandoned."));
        const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        const QNetworkReply::NetworkError error = m_reply->error();
        // Errors below the content range are the transport's own; the others come with an HTTP answer.
        if ((error != QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied) || !status.isValid())
            throw HttpError(m_reply->errorString());
        return HttpResponse{status.toInt(), m_reply->readAll()};
    }

private:
    void unregister()
    {
        QObject::disconnect(std::exchange(m_finished, {}));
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
};

} // namespace

QtMapTileClient::QtMapTileClient(Scheduler& scheduler, QString cacheFolder, QByteArray userAgent,
                                 std::chrono::milliseconds idleTimeout)
    : m_scheduler(scheduler), m_cacheFolder(std::move(cacheFolder)), m_userAgent(std::move(userAgent)),
      m_idleTimeout(idleTimeout)
{
}

QtMapTileClient::~QtMapTileClient() = default;

QNetworkAccessManager& QtMapTileClient::manager()
{
    if (!m_manager) {
        m_manager = std::make_unique<QNetworkAccessManager>();
        m_manager->setAutoDeleteReplies(false);
        auto* cache = new QNetworkDiskCache(m_manager.get());
        cache->setCacheDirectory(m_cacheFolder);
        cache->setMaximumCacheSize(maximumCacheBytes);
        m_manager->setCache(cache);
    }
    return *m_manager;
}

Task<HttpResponse> QtMapTileClient::fetch(QUrl url)
{
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, m_userAgent);
    // The cache when its answer is still fresh, the server otherwise (asking whether the kept one is current).
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, true);
    request.setTransferTimeout(int(std::clamp<std::chrono::milliseconds::rep>(m_idleTimeout.count(), 1, INT_MAX)));
    TileReplyAwaiter reply(m_scheduler, manager().get(request));
    HttpResponse response = co_await reply;
    co_return response;
}

} // namespace sandlark
