#pragma once

#include "platform/MapTileClient.h"

#include <QString>

#include <memory>

class QNetworkAccessManager;

namespace sandlark {

// MapTileClient over QNetworkAccessManager with a QNetworkDiskCache in `cacheFolder`, which honours
// Cache-Control (max-age, no-cache, no-store), Expires, ETag and Last-Modified. A request that receives
// nothing for `idleTimeout` fails, and so does one still coming after `deadline`. A body past
// maximumTileBytes ends the transfer at once and answers as status 413 (too large), which no picture is.
// The network is set up with the first request. The coroutine resumes from the
// scheduler's queue, never inside a signal of the reply.
class QtMapTileClient final : public MapTileClient {
public:
    static constexpr qint64 maximumCacheBytes = 200LL * 1024 * 1024;
    static constexpr qint64 maximumTileBytes = 1024 * 1024;
    static constexpr int tooLargeStatus = 413;

    QtMapTileClient(Scheduler& scheduler, QString cacheFolder, QByteArray userAgent,
                    std::chrono::milliseconds idleTimeout = std::chrono::seconds(20),
                    std::chrono::milliseconds deadline = std::chrono::seconds(15));
    ~QtMapTileClient() override;

    Task<HttpResponse> fetch(QUrl url) override;

private:
    QNetworkAccessManager& manager();

    Scheduler& m_scheduler;
    QString m_cacheFolder;
    QByteArray m_userAgent;
    std::chrono::milliseconds m_idleTimeout;
    std::chrono::milliseconds m_deadline;
    std::unique_ptr<QNetworkAccessManager> m_manager;
};

} // namespace sandlark
