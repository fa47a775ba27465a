#pragma once

#include "core/DefaultsStore.h"
#include "core/StoredLocation.h"
#include "core/WallClock.h"

#include <QList>

namespace sandlark {

// Keeps the favorite and the recent locations, newest first, each list as one JSON array under its
// own key of the defaults store. It holds no copy: every operation reads the stored list afresh and
// every change writes the whole list back, the read and the write made exclusively so that another
// instance's change made meanwhile is kept. Operations return the resulting list and never fail.
class LocationRepository {
public:
    // A negative maxRecents counts as 0.
    LocationRepository(DefaultsStore& defaults, QString favoritesKey, QString recentsKey, qsizetype maxRecents,
                       WallClock clock = systemWallClock);
    LocationRepository(const LocationRepository&) = delete;
    LocationRepository& operator=(const LocationRepository&) = delete;

    QList<StoredLocation> loadFavorites() const;
    // Puts a new entry at the front; the same place saved twice gives two entries.
    QList<StoredLocation> addFavorite(const QString& name, const Coordinate& coordinate);
    // Removes every entry with this id; the list is written back even when none matched.
    QList<StoredLocation> deleteFavorite(const QUuid& id);

    QList<StoredLocation> loadRecents() const;
    // Puts a new entry at the front after removing entries at the same place (both degrees within
    // 0.000001), then keeps at most maxRecents entries.
    QList<StoredLocation> recordRecent(const QString& name, const Coordinate& coordinate);

    const QString& favoritesKey() const { return m_favoritesKey; }
    const QString& recentsKey() const { return m_recentsKey; }
    qsizetype maxRecents() const { return m_maxRecents; }

    static constexpr double samePlaceTolerance = 0.000001;

private:
    struct StoredList {
        QList<StoredLocation> locations;
        std::optional<QVariant> unreadable; // set when the stored value could not be read
    };

    StoredList load(const QString& key) const;
    void save(const QList<StoredLocation>& list, const QString& key, const std::optional<QVariant>& unreadable);
    QList<StoredLocation> change(const QString& key, const std::function<void(QList<StoredLocation>&)>& edit);
    StoredLocation makeEntry(const QString& name, const Coordinate& coordinate) const;

    DefaultsStore& m_defaults;
    QString m_favoritesKey;
    QString m_recentsKey;
    qsizetype m_maxRecents;
    WallClock m_clock;
};

} // namespace sandlark
