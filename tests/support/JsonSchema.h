#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QStringList>

namespace sandlark::testing {

// Checks a JSON value against a JSON Schema (draft 2020-12), for the keywords our schemas use: type,
// enum, const, properties, required, items, prefixItems, minItems, maxItems, minimum, maximum, pattern,
// $ref (to "#/$defs/NAME"), allOf, anyOf, oneOf, not, if, then and else; title, description, $schema, $id and $defs are notes. Any other keyword is reported as
// unsupported rather than passed over.
class JsonSchema {
public:
    explicit JsonSchema(QJsonObject root);

    // Where and how `value` breaks the schema; none when it conforms.
    QStringList violations(const QJsonValue& value) const;

private:
    void check(const QJsonObject& schema, const QJsonValue& value, const QString& where, QStringList& found) const;
    bool conforms(const QJsonObject& schema, const QJsonValue& value) const;
    QJsonObject resolve(const QString& reference) const;

    QJsonObject m_root;
};

} // namespace sandlark::testing
