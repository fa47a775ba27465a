#pragma once

#include "core/DefaultsStore.h"
#include "core/SavedRoute.h"
#include "core/WallClock.h"

#include <QList>

namespace sandlark {

// Keeps the saved routes, newest first, as one JSON array under one key of the defaults store, read
// forgivingly as the favorites are: a stored value that cannot be read gives the empty list and is kept
// aside (DefaultsStore.h) before the first change writes over it. No copy is held in memory.
class RouteRepository {
public:
    RouteRepository(DefaultsStore& defaults, QString key, WallClock clock = systemWallClock);
    RouteRepository(const RouteRepository&) = delete;
    RouteRepository& operator=(const RouteRepository&) = delete;

    QList<SavedRoute> load() const;
    // Puts a new entry at the front; the same route saved twice gives two entries.
    QList<SavedRoute> add(const QString& name, const Route& route);
    // Removes every entry with this id.
    QList<SavedRoute> remove(const QUuid& id);

    const QString& key() const { return m_key; }

private:
    struct StoredList {
        QList<SavedRoute> routes;
        std::optional<QVariant> unreadable;
    };

    StoredList read() const;
    void write(const StoredList& stored);

    DefaultsStore& m_defaults;
    QString m_key;
    WallClock m_clock;
};

} // namespace sandlark
