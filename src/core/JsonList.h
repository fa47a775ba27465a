#pragma once

#include "core/ForgivingJson.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QList>

#include <optional>

namespace sandlark {

// A stored list is a JSON array of items; one unreadable item makes the whole list unreadable, so that
// nothing of it is dropped silently.
template <typename Item, typename FromJson>
std::optional<QList<Item>> decodeJsonList(const QByteArray& bytes, FromJson itemFromJson)
{
    const auto document = ForgivingJson::parseDocument(bytes);
    if (!document || !document->isArray())
        return std::nullopt;
    const QJsonArray array = document->array();
    QList<Item> list;
    list.reserve(array.size());
    for (const QJsonValue& element : array) {
        std::optional<Item> item = itemFromJson(element);
        if (!item)
            return std::nullopt;
        list.append(std::move(*item));
    }
    return list;
}

template <typename Item, typename ToJson>
std::optional<QByteArray> encodeJsonList(const QList<Item>& list, ToJson itemToJson)
{
    QJsonArray array;
    for (const Item& item : list) {
        const auto object = itemToJson(item);
        if (!object)
            return std::nullopt;
        array.append(*object);
    }
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

} // namespace sandlark
