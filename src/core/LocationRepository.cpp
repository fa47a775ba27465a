#include "core/LocationRepository.h"

#include "core/ForgivingJson.h"

#include <QJsonArray>

#include <algorithm>
#include <cmath>

namespace sandlark {

namespace {

std::optional<QList<StoredLocation>> decode(const QByteArray& bytes)
{
    const auto document = ForgivingJson::parseDocument(bytes);
    if (!document || !document->isArray())
        return std::nullopt;
    QList<StoredLocation> list;
    const QJsonArray array = document->array();
    list.reserve(array.size());
    for (const QJsonValue& element : array) {
        auto location = storedLocationFromJson(element);
        if (!location)
            return std::nullopt;
        list.append(std::move(*location));
    }
    return list;
}

std::optional<QByteArray> encode(const QList<StoredLocation>& list)
{
    QJsonArray array;
    for (const StoredLocation& location : list) {
        const auto object = toJson(location);
        if (!object)
            return std::nullopt;
        array.append(*object);
    }
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

bool isSamePlace(const Coordinate& a, const Coordinate& b)
{
    return std::abs(a.latitude - b.latitude) <= LocationRepository::samePlaceTolerance &&
           std::abs(a.longitude - b.longitude) <= LocationRepository::samePlaceTolerance;
}

} // namespace

LocationRepository::LocationRepository(DefaultsStore& defaults, QString favoritesKey, QString recentsKey,
                                       qsizetype maxRecents, WallClock clock)
    : m_defaults(defaults), m_favoritesKey(std::move(favoritesKey)), m_recentsKey(std::move(recentsKey)),
      m_maxRecents(std::max<qsizetype>(0, maxRecents)), m_clock(std::move(clock))
{
}

QList<StoredLocation> LocationRepository::loadFavorites() const
{
    return load(m_favoritesKey).locations;
}

QList<StoredLocation> LocationRepository::addFavorite(const QString& name, const Coordinate& coordinate)
{
    StoredList stored = load(m_favoritesKey);
    stored.locations.prepend(makeEntry(name, coordinate));
    save(stored.locations, m_favoritesKey, stored.unreadableBytes);
    return stored.locations;
}

QList<StoredLocation> LocationRepository::deleteFavorite(const QUuid& id)
{
    StoredList stored = load(m_favoritesKey);
    stored.locations.removeIf([&id](const StoredLocation& location) { return location.id == id; });
    save(stored.locations, m_favoritesKey, stored.unreadableBytes);
    return stored.locations;
}

QList<StoredLocation> LocationRepository::loadRecents() const
{
    return load(m_recentsKey).locations;
}

QList<StoredLocation> LocationRepository::recordRecent(const QString& name, const Coordinate& coordinate)
{
    StoredList stored = load(m_recentsKey);
    stored.locations.removeIf(
        [&coordinate](const StoredLocation& location) { return isSamePlace(location.coordinate, coordinate); });
    stored.locations.prepend(makeEntry(name, coordinate));
    if (stored.locations.size() > m_maxRecents)
        stored.locations.resize(m_maxRecents);
    save(stored.locations, m_recentsKey, stored.unreadableBytes);
    return stored.locations;
}

LocationRepository::StoredList LocationRepository::load(const QString& key) const
{
    const auto bytes = m_defaults.data(key);
    if (!bytes)
        return {};
    if (auto list = decode(*bytes))
        return {std::move(*list), std::nullopt};
    if (bytes->isEmpty())
        return {};
    return {{}, *bytes};
}

void LocationRepository::save(const QList<StoredLocation>& list, const QString& key,
                              const std::optional<QByteArray>& unreadableBytes)
{
    const auto bytes = encode(list);
    if (!bytes)
        return;
    if (unreadableBytes)
        keepUnreadableAside(m_defaults, key, *unreadableBytes);
    m_defaults.setData(key, *bytes);
}

StoredLocation LocationRepository::makeEntry(const QString& name, const Coordinate& coordinate) const
{
    return {QUuid::createUuid(), name, coordinate, m_clock()};
}

} // namespace sandlark
