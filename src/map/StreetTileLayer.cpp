/*
 * Draws raster tiles over a map view and fetches the ones it lacks. paint() draws each kept tile
 * at the current size, or part of a coarser one, and hands the missing keys to want(), which
 * filters them into a queue. startRequests() turns queued keys into fetch() coroutines while slots
 * are free; each fetch decodes its answer, stores the picture or a time before which not to ask
 * again, notifies, and starts the next requests.
 */
#include "map/StreetTileLayer.h"

#include "platform/MapTileClient.h"
#include "map/MapTileGrid.h"
#include "map/TileImage.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace sandlark {

StreetTileLayer::StreetTileLayer(MapTileClient& client, Scheduler& scheduler, StreetTileSource source)
    : m_client(client), m_scheduler(scheduler), m_source(std::move(source))
{
    // A single thread, so pictures are decoded one after another.
    m_decoder.setMaxThreadCount(1);
}

StreetTileLayer::~StreetTileLayer() = default;

void StreetTileLayer::setEnabled(bool enabled)
{
    if (m_enabled == enabled)
        return;
    m_enabled = enabled;
    // Only the queue is emptied: requests already in flight run on, and their tiles are still
    // kept.
    m_wanted.clear();
    if (enabled)
        m_notBefore.clear(); // turned on again: ask anew at once
    notifyChanged();
}

void StreetTileLayer::paint(QPainter& painter, const MapViewport& viewport)
{
    if (!m_enabled)
        return;
    const int level = MapTileGrid::serverLevelFor(viewport.zoom(), m_source.maximumLevel);
    const double pixels = MapTileGrid::serverTilePixels(viewport.zoom(), level);
    QList<MapTile> covering = MapTileGrid::covering(viewport, pixels);
    const QPointF center(viewport.size().width() / 2, viewport.size().height() / 2);
    // This order carries through `missing` into the queue, so it also decides which tiles are
    // requested first.
    std::stable_sort(covering.begin(), covering.end(), [center](const MapTile& a, const MapTile& b) {
        return QLineF(a.rect.center(), center).length() < QLineF(b.rect.center(), center).length();
    });
    // Tiles are drawn at whole pixels, one pixel larger where needed so that neighbours meet without a seam.
    const int side = int(std::ceil(pixels - 1e-6));
    // The scaled pictures fit one side length only, so a new one discards them all.
    if (side != m_scaledSide) {
        m_scaled.clear();
        m_scaledSide = side;
    }
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QList<Key> missing;
    for (const MapTile& placed : std::as_const(covering)) {
        if (!MapTileGrid::hasRow(placed.row, level))
            continue;
        const Key key{level, MapTileGrid::wrappedColumn(placed.column, level), placed.row};
        const QPoint topLeft(int(std::round(placed.rect.left())), int(std::round(placed.rect.top())));
        if (const QImage* picture = scaledTile(key, side)) {
            painter.drawImage(topLeft, *picture);
            continue;
        }
        drawStandIn(painter, key, QRectF(topLeft, QSizeF(side, side)));
        missing.append(key);
    }
    painter.restore();
    // Called even when nothing is missing, so that tiles queued for an earlier view are dropped.
    want(missing);
}

// A kept tile at `side` pixels: scaled once for the zoom of the moment, so that panning only places it.
const QImage* StreetTileLayer::scaledTile(const Key& key, int side)
{
    const auto kept = m_tiles.constFind(key);
    if (kept == m_tiles.constEnd())
        return nullptr;
    // A picture already at the right size is used as it is, without a second copy in m_scaled. The
    // returned pointer leads into a hash, so it must be used before that hash changes; paint draws
    // it at once.
    if (kept->width() == side && kept->height() == side)
        return &*kept;
    auto scaled = m_scaled.find(key);
    if (scaled == m_scaled.end())
        scaled = m_scaled.insert(key, kept->scaled(side, side, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    return &*scaled;
}

bool StreetTileLayer::drawStandIn(QPainter& painter, const Key& key, const QRectF& rect) const
{
    // Stopping at key.level keeps the coarser level from going below 0.
    for (int up = 1; up <= standInLevels && up <= key.level; ++up) {
        const Key coarser{key.level - up, key.column >> up, key.row >> up};
        const auto found = m_tiles.constFind(coarser);
        if (found == m_tiles.constEnd())
            continue;
        const double part = double(found->width()) / double(1 << up);
        // The low bits of column and row tell which part of the coarser tile to cut out. For
        // column 5 two levels up, the tile is 5 >> 2 = 1 and the part 5 & 3 = 1; in a picture 256
        // pixels wide each part is 64, so the cut starts at x = 64.
        const QRectF source(part * (key.column & ((1 << up) - 1)), part * (key.row & ((1 << up) - 1)), part, part);
        painter.drawImage(rect, *found, source);
        return true;
    }
    return false;
}

void StreetTileLayer::want(const QList<Key>& keys)
{
    const Scheduler::TimePoint now = m_scheduler.now();
    m_wanted.clear();
    for (const Key& key : keys) {
        const auto notBefore = m_notBefore.constFind(key);
        // A world narrower than the view shows a tile more than once: it is asked for once.
        if (m_inFlight.contains(key) || m_wanted.contains(key) ||
            (notBefore != m_notBefore.constEnd() && now < *notBefore))
            continue;
        m_wanted.append(key);
    }
    startRequests();
}

void StreetTileLayer::startRequests()
{
    // The slow tile holds no slot.
    while (m_enabled && m_inFlight.size() - slowRequests() < maximumConnections && !m_wanted.isEmpty()) {
        const Key key = m_wanted.takeFirst();
        auto request = std::make_shared<Request>();
        // Entered before the fetch is spawned, so that a fetch that ends early finds its entry to
        // remove. The local shared pointer keeps the Request alive for the assignment of its task
        // even then.
        m_inFlight.insert(key, request);
        request->slow = m_scheduler.after(slowAfter, [this, key] { becameSlow(key); });
        request->deadline = m_scheduler.after(tileDeadline, [this, key] { giveUp(key); });
        request->task = m_scope.spawn(fetch(key));
    }
}

void StreetTileLayer::becameSlow(const Key& key)
{
    // The earlier slow tile keeps its place and the newcomer is cancelled. If the place was free,
    // taking it releases a slot, so startRequests is called.
    if (m_slow) {
        giveUp(key);
        return;
    }
    m_slow = key;
    startRequests();
}

void StreetTileLayer::giveUp(const Key& key)
{
    // Only cancels: fetch() itself removes the entry and sets the retry time once it resumes.
    const auto request = m_inFlight.constFind(key);
    if (request == m_inFlight.constEnd())
        return;
    (*request)->task.cancel();
}

// The key is taken by value because the coroutine outlives the loop variable it was started with.
Task<void> StreetTileLayer::fetch(Key key)
{
    const QUrl url = m_source.urlFor(key.level, key.column, key.row);
    std::optional<HttpResponse> response;
    try {
        response = co_await m_client.fetch(url);
    } catch (const HttpError&) {
        response.reset();
    }
    const CancellationToken cancellation = co_await currentCancellation();
    // A cancelled request may have no response either, so this is checked before `response` below;
    // otherwise giving up on a slow tile would mark the layer offline.
    const bool givenUp = cancellation.isCancelled();
    QImage image;
    if (!givenUp && response && response->statusCode == 200) {
        auto decode = [body = response->body] { return TileImage::decode(body); };
        image = co_await runInBackground(m_scheduler, std::move(decode), &m_decoder);
    }
    // Both records must go before startRequests counts again: a leftover m_slow would be
    // subtracted from the requests in flight and open one slot too many.
    m_inFlight.remove(key);
    if (m_slow == key)
        m_slow.reset();
    const bool wasOffline = m_offline;
    if (givenUp) {
        // Too slow: the server answers, only not this tile in time.
        m_notBefore.insert(key, m_scheduler.now() + retryAfter);
    } else if (!response) {
        m_offline = true;
        m_notBefore.insert(key, m_scheduler.now() + retryAfter);
        m_retry = m_scheduler.after(retryAfter, [this] { notifyChanged(); });
    } else {
        // Any HTTP answer counts as online, even an error status; without a picture the tile just
        // waits for missingRetryAfter.
        m_offline = false;
        if (image.isNull())
            m_notBefore.insert(key, m_scheduler.now() + missingRetryAfter);
        else
            keep(key, std::move(image));
    }
    // Silent only when there was no answer and the layer was already offline, as nothing visible
    // has changed then.
    if (response || !wasOffline)
        notifyChanged();
    startRequests();
}

void StreetTileLayer::keep(const Key& key, QImage image)
{
    m_notBefore.remove(key);
    // Added once per key, so the list and m_tiles hold the same keys. A replaced picture keeps its
    // old position, and tiles leave by age of arrival, not by last use: the 257th pushes out the
    // first.
    if (!m_tiles.contains(key))
        m_keptOrder.append(key);
    m_tiles.insert(key, std::move(image));
    m_scaled.remove(key);
    while (m_keptOrder.size() > maximumKeptTiles) {
        const Key oldest = m_keptOrder.takeFirst();
        m_tiles.remove(oldest);
        m_scaled.remove(oldest);
    }
}

void StreetTileLayer::notifyChanged()
{
    if (m_changed)
        m_changed();
}

} // namespace sandlark
