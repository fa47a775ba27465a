#include "core/RouteRepository.h"

#include "core/ForgivingJson.h"

#include <QJsonArray>

namespace sandlark {

namespace {

std::optional<QList<SavedRoute>> decode(const QByteArray& bytes)
{
    const auto document = ForgivingJson::parseDocument(bytes);
    if (!document || !document->isArray())
        return std::nullopt;
    QList<SavedRoute> list;
    for (const QJsonValue& element : document->array()) {
        auto route = savedRouteFromJson(element);
        if (!route)
            return std::nullopt;
        list.append(std::move(*route));
    }
    return list;
}

std::optional<QByteArray> encode(const QList<SavedRoute>& list)
{
    QJsonArray array;
    for (const SavedRoute& route : list) {
        const auto object = toJson(route);
        if (!object)
            return std::nullopt;
        array.append(*object);
    }
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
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
    return {{}, *value};
}

void RouteRepository::write(const StoredList& stored)
{
    const auto bytes = encode(stored.routes);
    if (!bytes)
        return;
    if (stored.unreadable)
        keepUnreadableAside(m_defaults, m_key, *stored.unreadable);
    m_defaults.setData(m_key, *bytes);
}

} // namespace sandlark
