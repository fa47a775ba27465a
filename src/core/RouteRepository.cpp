/*
 * Changes the saved routes by reading the whole list from the store, editing it and writing it
 * back. add and remove do this within one changeExclusively call and return the edited list. When
 * read meets a value it cannot decode, it hands that value on beside an empty list, and write uses
 * it to keep the old content.
 */
#include "core/RouteRepository.h"

#include "core/JsonList.h"

namespace sandlark {

namespace {

std::optional<QList<SavedRoute>> decode(const QByteArray& bytes)
{
    return decodeJsonList<SavedRoute>(bytes, savedRouteFromJson);
}

std::optional<QByteArray> encode(const QList<SavedRoute>& list)
{
    return encodeJsonList(list, [](const SavedRoute& item) { return toJson(item); });
}

} // namespace

RouteRepository::RouteRepository(DefaultsStore& defaults, QString key, WallClock clock)
    : m_defaults(defaults), m_key(std::move(key)), m_clock(std::move(clock))
{
}

QList<SavedRoute> RouteRepository::load() const
{
    return read().routes;
}

QList<SavedRoute> RouteRepository::add(const QString& name, const Route& route)
{
    StoredList stored;
    m_defaults.changeExclusively([&] {
        stored = read();
        stored.routes.prepend(SavedRoute{QUuid::createUuid(), name, route, m_clock()});
        write(stored);
    });
    return stored.routes;
}

QList<SavedRoute> RouteRepository::remove(const QUuid& id)
{
    StoredList stored;
    m_defaults.changeExclusively([&] {
        stored = read();
        stored.routes.removeIf([&id](const SavedRoute& route) { return route.id == id; });
        write(stored);
    });
    return stored.routes;
}

RouteRepository::StoredList RouteRepository::read() const
{
    const std::optional<QVariant> value = m_defaults.value(m_key);
    if (holdsNothing(value))
        return {};
    if (value->typeId() == QMetaType::QByteArray) {
        if (auto list = decode(value->toByteArray()))
            return {std::move(*list), std::nullopt};
    }
    // Covers a value of another type as well as bytes that do not decode.
    return {{}, *value};
}

void RouteRepository::write(const StoredList& stored)
{
    const auto bytes = encode(stored.routes);
    // Checked before the store is touched, so a list that cannot be encoded leaves the stored
    // value as it was.
    if (!bytes)
        return;
    // Has to come before setData, which replaces the value under the same key.
    if (stored.unreadable)
        keepUnreadableAside(m_defaults, m_key, *stored.unreadable);
    m_defaults.setData(m_key, *bytes);
}

} // namespace sandlark
