#pragma once

#include "core/Async.h"
#include "platform/HttpClient.h"

#include <QUrl>

namespace sandlark {

// Fetches the pictures of a raster tile server. Every request names the application and its version, and
// answers are kept in a cache on disk for as long as the server's cache headers allow: a fresh one is
// answered from the cache without asking the server, a stale one is revalidated (a 304 answer gives the
// kept picture back). Any HTTP status is a response; only transport failures throw (HttpError).
class MapTileClient {
public:
    virtual ~MapTileClient() = default;
    virtual Task<HttpResponse> fetch(QUrl url) = 0;
};

} // namespace sandlark
