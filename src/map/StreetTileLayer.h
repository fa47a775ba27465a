#pragma once

#include "core/Async.h"
#include "core/Scheduler.h"
#include "map/MapViewport.h"
#include "map/StreetTileSource.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QSet>
#include <QThreadPool>

#include <functional>
#include <memory>
#include <optional>

class QPainter;

namespace sandlark {

class MapTileClient;

// The optional street layer of a map view: the pictures of a raster tile server drawn over the offline base.
// Off until turned on. Asks for the tiles a view shows that it does not hold yet, nearest to the centre first,
// never more than two at a time; while one is missing, a coarser tile it holds stands in for it. When the server
// cannot be reached it says so (isOffline) and tries again a while later; the base map stays visible meanwhile.
// Answers are decoded on a worker thread (see TileImage: small PNG, JPEG or WebP pictures only). A tile still
// coming after slowAfter stops holding a slot, but only one such slow tile at a time: a second is given up, as
// is any tile still coming at tileDeadline; either is asked for again after retryAfter.
class StreetTileLayer {
public:
    static constexpr int maximumConnections = 2;
    static constexpr int maximumKeptTiles = 256;
    // How far up a coarser tile is looked for while one is missing.
    static constexpr int standInLevels = 3;
    static constexpr std::chrono::seconds retryAfter{30};
    // A tile the server does not have (or that is no picture) is asked for again only after this long.
    static constexpr std::chrono::minutes missingRetryAfter{10};
    static constexpr std::chrono::seconds slowAfter{4};
    static constexpr std::chrono::seconds tileDeadline{15};

    StreetTileLayer(MapTileClient& client, Scheduler& scheduler, StreetTileSource source);
    ~StreetTileLayer();
    StreetTileLayer(const StreetTileLayer&) = delete;
    StreetTileLayer& operator=(const StreetTileLayer&) = delete;

    // Called when the layer has something new to show (a tile arrived, it went offline or came back).
    void setChangedCallback(std::function<void()> changed) { m_changed = std::move(changed); }
    void setEnabled(bool enabled);
    bool isEnabled() const { return m_enabled; }

    // Draws the tiles of the view it holds (nothing while off) and asks for the ones it lacks.
    void paint(QPainter& painter, const MapViewport& viewport);

    const StreetTileSource& source() const { return m_source; }
    // Whether the last request found no server.
    bool isOffline() const { return m_offline; }
    static QString offlineNote() { return QStringLiteral("Streets unavailable offline"); }
    int requestsInFlight() const { return int(m_inFlight.size()); }
    // Requests in flight that have become slow (at most one).
    int slowRequests() const { return m_slow ? 1 : 0; }
    int keptTiles() const { return int(m_tiles.size()); }

private:
    struct Key {
        int level = 0;
        int column = 0;
        int row = 0;
        bool operator==(const Key&) const = default;
    };
    friend size_t qHash(const Key& key, size_t seed) { return qHashMulti(seed, key.level, key.column, key.row); }

    bool drawStandIn(QPainter& painter, const Key& key, const QRectF& rect) const;
    const QImage* scaledTile(const Key& key, int side);
    void want(const QList<Key>& keys);
    void startRequests();
    Task<void> fetch(Key key);
    // A request still in flight at slowAfter: the one slow tile allowed, or given up.
    void becameSlow(const Key& key);
    void giveUp(const Key& key);
    void keep(const Key& key, QImage image);
    void notifyChanged();

    MapTileClient& m_client;
    Scheduler& m_scheduler;
    StreetTileSource m_source;
    std::function<void()> m_changed;
    bool m_enabled = false;
    bool m_offline = false;

    QHash<Key, QImage> m_tiles;
    QList<Key> m_keptOrder;      // oldest first
    QHash<Key, QImage> m_scaled; // kept tiles at m_scaledSide pixels, for the zoom of the moment
    int m_scaledSide = 0;
    struct Request {
        TaskHandle task;
        TimerRegistration slow;
        TimerRegistration deadline;
    };
    QHash<Key, std::shared_ptr<Request>> m_inFlight;
    std::optional<Key> m_slow;
    QThreadPool m_decoder;
    QHash<Key, Scheduler::TimePoint> m_notBefore; // failed tiles and when to ask again
    QList<Key> m_wanted;                          // of the view last painted, nearest first
    TimerRegistration m_retry;
    TaskScope m_scope; // last: its frames use everything above
};

} // namespace sandlark
