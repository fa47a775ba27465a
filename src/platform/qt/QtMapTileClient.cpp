/*
 * Downloads map tiles through a network manager that is made at the first fetch and keeps a disk
 * cache. Each fetch gives its reply to a QtReplyAwaiter, which owns it, applies the limits and
 * resumes the coroutine from the scheduler. An oversized body becomes an ordinary answer, while
 * other failures reach the caller as exceptions.
 */
#include "platform/qt/QtMapTileClient.h"

#include "platform/qt/QtHttpClient.h"
#include "platform/qt/QtReplyAwaiter.h"

#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <algorithm>
#include <climits>

namespace sandlark {

QtMapTileClient::QtMapTileClient(Scheduler& scheduler, QString cacheFolder, QByteArray userAgent,
                                 std::chrono::milliseconds idleTimeout, std::chrono::milliseconds deadline)
    : m_scheduler(scheduler), m_cacheFolder(std::move(cacheFolder)), m_userAgent(std::move(userAgent)),
      m_idleTimeout(idleTimeout), m_deadline(deadline)
{
}

QtMapTileClient::~QtMapTileClient() = default;

QNetworkAccessManager& QtMapTileClient::manager()
{
    if (!m_manager) {
        m_manager = std::make_unique<QNetworkAccessManager>();
        // The awaiter deletes its reply itself, so the manager must not do it too.
        m_manager->setAutoDeleteReplies(false);
        // Each hop is judged by the reply's awaiter: never to a less safe address.
        m_manager->setRedirectPolicy(QNetworkRequest::UserVerifiedRedirectPolicy);
        // The manager owns the cache, as its parent and through setCache, so nothing here deletes
        // it.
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
    // Zero would switch Qt's timeout off, so 0 becomes 1 ms; the upper bound keeps the value
    // within an int.
    request.setTransferTimeout(int(std::clamp<std::chrono::milliseconds::rep>(m_idleTimeout.count(), 1, INT_MAX)));
    HttpRequestOptions options(m_idleTimeout);
    options.deadline = m_deadline;
    options.maximumBodySize = maximumTileBytes;
    QtReplyAwaiter reply(m_scheduler, manager().get(request), std::move(options));
    std::optional<HttpResponse> response;
    try {
        response = co_await reply;
    } catch (const HttpError& error) {
        // The text alone tells this failure from the others, so both sides must build it from the
        // same limit.
        if (error.description() != QtHttpClient::tooLargeDescription(maximumTileBytes))
            throw;
    }
    co_return response.value_or(HttpResponse{tooLargeStatus, {}});
}

} // namespace sandlark
