/*
 * Both lists share two paths: load turns the value under a key into entries, and change runs load,
 * an edit and save within one changeExclusively call. The public methods differ only in the key
 * they pass and the edit they make. A stored value that could not be read travels from load to
 * save inside StoredList, so that it is kept aside before the new list replaces it.
 */
#include "core/LocationRepository.h"

#include "core/JsonList.h"

#include <algorithm>
#include <cmath>

namespace sandlark {

namespace {

std::optional<QList<StoredLocation>> decode(const QByteArray& bytes)
{
    return decodeJsonList<StoredLocation>(bytes, storedLocationFromJson);
}

std::optional<QByteArray> encode(const QList<StoredLocation>& list)
{
    return encodeJsonList(list, [](const StoredLocation& item) { return toJson(item); });
}

bool isSamePlace(const Coordinate& a, const Coordinate& b)
{
    // Compares plain degrees, each axis on its own, without wrapping: longitudes 180 and -180
    // differ by 360 and so count as different places.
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
    return change(m_favoritesKey,
                  [&](QList<StoredLocation>& locations) { locations.prepend(makeEntry(name, coordinate)); });
}

QList<StoredLocation> LocationRepository::deleteFavorite(const QUuid& id)
{
    return change(m_favoritesKey, [&id](QList<StoredLocation>& locations) {
        locations.removeIf([&id](const StoredLocation& location) { return location.id == id; });
    });
}

QList<StoredLocation> LocationRepository::loadRecents() const
{
    return load(m_recentsKey).locations;
}

QList<StoredLocation> LocationRepository::recordRecent(const QString& name, const Coordinate& coordinate)
{
    return change(m_recentsKey, [&](QList<StoredLocation>& locations) {
        // Removing before prepending moves a revisited place to the front: with A, B stored,
        // recording B again gives B, A, where B has a new id and time.
        locations.removeIf(
            [&coordinate](const StoredLocation& location) { return isSamePlace(location.coordinate, coordinate); });
        locations.prepend(makeEntry(name, coordinate));
        // With a maximum of 0 even the entry just added is cut, and an empty list is stored.
        if (locations.size() > m_maxRecents)
            locations.resize(m_maxRecents);
    });
}

QList<StoredLocation> LocationRepository::change(const QString& key,
                                                 const std::function<void(QList<StoredLocation>&)>& edit)
{
    StoredList stored;
    m_defaults.changeExclusively([&] {
        stored = load(key);
        edit(stored.locations);
        save(stored.locations, key, stored.unreadable);
    });
    // This is the edited list even when save wrote nothing because an entry could not be encoded.
    return stored.locations;
}

LocationRepository::StoredList LocationRepository::load(const QString& key) const
{
    const std::optional<QVariant> value = m_defaults.value(key);
    if (holdsNothing(value))
        return {};
    if (value->typeId() == QMetaType::QByteArray) {
        if (auto list = decode(value->toByteArray()))
            return {std::move(*list), std::nullopt};
    }
    // A value of another type and bytes that do not decode end up here alike: the caller sees an
    // empty list, and the raw value goes along for save.
    return {{}, *value};
}

void LocationRepository::save(const QList<StoredLocation>& list, const QString& key,
                              const std::optional<QVariant>& unreadable)
{
    // Encoding comes first, so that a failure leaves the stored value untouched and keeps nothing
    // aside.
    const auto bytes = encode(list);
    if (!bytes)
        return;
    if (unreadable)
        keepUnreadableAside(m_defaults, key, *unreadable);
    m_defaults.setData(key, *bytes);
}

StoredLocation LocationRepository::makeEntry(const QString& name, const Coordinate& coordinate) const
{
    return {QUuid::createUuid(), name, coordinate, m_clock()};
}

} // namespace sandlark
