/*
 * Strict readers that take JSON apart one member at a time and throw a JSONDecodingError at the
 * first thing that does not fit. parseObject comes first, and the other readers work on the values
 * it yields. The caller passes the path of the object it is reading, and the key is added to it
 * only when an error is built.
 */
#include "core/JSONReading.h"

#include <QJsonDocument>
#include <QJsonParseError>

namespace sandlark::JSONReading {
namespace {

QString memberPath(const QString& path, const QString& key)
{
    return path.isEmpty() ? key : path + QLatin1Char('.') + key;
}

// A member that is present but null is found here, so the caller's type check reports it as a type
// mismatch, not as missing.
QJsonValue requiredMember(const QJsonObject& object, const QString& key, const QString& path)
{
    const auto found = object.constFind(key);
    if (found == object.constEnd())
        throw JSONDecodingError::keyNotFound(memberPath(path, key));
    return *found;
}

} // namespace

QJsonObject parseObject(const QByteArray& bytes)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError)
        throw JSONDecodingError::dataCorrupted(error.errorString());
    // Valid JSON with an array at the top is a type mismatch, not corrupted data.
    if (!document.isObject())
        throw JSONDecodingError::typeMismatch(QStringLiteral("top level"));
    return document.object();
}

QJsonObject requiredObject(const QJsonValue& value, const QString& path)
{
    if (!value.isObject())
        throw JSONDecodingError::typeMismatch(path);
    return value.toObject();
}

QJsonArray requiredArray(const QJsonObject& object, const QString& key, const QString& path)
{
    const QJsonValue value = requiredMember(object, key, path);
    if (!value.isArray())
        throw JSONDecodingError::typeMismatch(memberPath(path, key));
    return value.toArray();
}

QString requiredString(const QJsonObject& object, const QString& key, const QString& path)
{
    const QJsonValue value = requiredMember(object, key, path);
    if (!value.isString())
        throw JSONDecodingError::typeMismatch(memberPath(path, key));
    return value.toString();
}

std::optional<bool> optionalBool(const QJsonObject& object, const QString& key, const QString& path)
{
    // value() gives undefined for a missing key, so missing and null both read as none. A number
    // or a text such as "true" is not converted but throws.
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isBool())
        throw JSONDecodingError::typeMismatch(memberPath(path, key));
    return value.toBool();
}

} // namespace sandlark::JSONReading
