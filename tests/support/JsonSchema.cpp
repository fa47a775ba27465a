/*
 * Checks a value by walking the keywords of one schema object and adding a sentence to a shared
 * list for each breach, recursing into members, items, references and combined schemas while the
 * path to the value grows. Where a mismatch is an answer and not yet a breach (anyOf, oneOf, not,
 * if), conforms() runs the same walk with a list of its own and only asks whether it stayed empty.
 * Faults of the schema itself, such as a reference that leads nowhere, land in the same list as
 * faults of the value.
 */
#include "support/JsonSchema.h"

#include <QJsonArray>
#include <QRegularExpression>

#include <cmath>

namespace sandlark::testing {

namespace {

// A type name that is not listed here matches no value, so check() reports the value as being of
// the wrong type.
bool hasType(const QJsonValue& value, const QString& type)
{
    if (type == QLatin1String("object"))
        return value.isObject();
    if (type == QLatin1String("array"))
        return value.isArray();
    if (type == QLatin1String("string"))
        return value.isString();
    if (type == QLatin1String("boolean"))
        return value.isBool();
    if (type == QLatin1String("null"))
        return value.isNull();
    if (type == QLatin1String("number"))
        return value.isDouble();
    // JSON has a single number type, so whole numbers are told by value: 3.0 equals its floor and
    // passes, 2.5 has the floor 2 and does not.
    if (type == QLatin1String("integer"))
        return value.isDouble() && std::floor(value.toDouble()) == value.toDouble();
    return false;
}

// Text for the messages. Arrays and objects are only named by kind, so a rule that lists several
// types is shown as "an array".
QString shown(const QJsonValue& value)
{
    if (value.isString())
        return QLatin1Char('"') + value.toString() + QLatin1Char('"');
    if (value.isDouble())
        return QString::number(value.toDouble());
    if (value.isBool())
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    if (value.isNull())
        return QStringLiteral("null");
    return value.isArray() ? QStringLiteral("an array") : QStringLiteral("an object");
}

// Keywords that demand nothing by themselves. "$defs" is among them because a definition is
// applied only where a "$ref" leads to it.
const QStringList notes{QStringLiteral("title"), QStringLiteral("description"), QStringLiteral("$schema"),
                        QStringLiteral("$id"), QStringLiteral("$defs")};

} // namespace

JsonSchema::JsonSchema(QJsonObject root) : m_root(std::move(root)) {}

QStringList JsonSchema::violations(const QJsonValue& value) const
{
    QStringList found;
    // "reply" is the root of every path: a member adds its name and an item its index, as in
    // "reply.items[2].name".
    check(m_root, value, QStringLiteral("reply"), found);
    return found;
}

bool JsonSchema::conforms(const QJsonObject& schema, const QJsonValue& value) const
{
    QStringList found;
    // The path is empty because these messages are thrown away; only their absence counts.
    check(schema, value, {}, found);
    return found.isEmpty();
}

// Takes the rest of the reference as one key, so "#/$defs/size" looks up "size". Any other form of
// reference, like an unknown name, gives an empty object, which check() reports.
QJsonObject JsonSchema::resolve(const QString& reference) const
{
    const QString prefix = QStringLiteral("#/$defs/");
    if (!reference.startsWith(prefix))
        return {};
    return m_root.value(QLatin1String("$defs")).toObject().value(reference.mid(prefix.size())).toObject();
}

void JsonSchema::check(const QJsonObject& schema, const QJsonValue& value, const QString& where,
                       QStringList& found) const
{
    // Every keyword is judged, without stopping at the first breach. A keyword meant for another
    // kind of value lets this one pass: "minimum" says nothing about a string, and it is left to
    // "type" to refuse it.
    for (auto it = schema.begin(); it != schema.end(); ++it) {
        const QString keyword = it.key();
        const QJsonValue rule = it.value();
        // "then" and "else" are applied by the "if" branch below, which knows which of them holds;
        // alone they have no effect.
        if (notes.contains(keyword) || keyword == QLatin1String("then") || keyword == QLatin1String("else")) {
            continue;
        } else if (keyword == QLatin1String("type")) {
            // A single type name is wrapped in an array, so that both forms of the keyword go
            // through the same loop.
            const QJsonArray types = rule.isArray() ? rule.toArray() : QJsonArray{rule};
            bool any = false;
            for (const QJsonValue type : types)
                any = any || hasType(value, type.toString());
            if (!any)
                found << QStringLiteral("%1: %2 is not of type %3").arg(where, shown(value), shown(rule));
        } else if (keyword == QLatin1String("enum")) {
            if (!rule.toArray().contains(value))
                found << QStringLiteral("%1: %2 is none of the listed values").arg(where, shown(value));
        } else if (keyword == QLatin1String("const")) {
            if (value != rule)
                found << QStringLiteral("%1: %2 is not %3").arg(where, shown(value), shown(rule));
        } else if (keyword == QLatin1String("required")) {
            for (const QJsonValue name : rule.toArray()) {
                if (value.isObject() && !value.toObject().contains(name.toString()))
                    found << QStringLiteral("%1: has no member \"%2\"").arg(where, name.toString());
            }
        } else if (keyword == QLatin1String("properties")) {
            const QJsonObject members = value.toObject();
            const QJsonObject rules = rule.toObject();
            // Walks the schema's members, not the value's: a member the value lacks is left to
            // "required", and one the schema does not mention is not reported.
            for (auto member = rules.begin(); member != rules.end(); ++member) {
                if (value.isObject() && members.contains(member.key()))
                    check(member.value().toObject(), members.value(member.key()),
                          where + QLatin1Char('.') + member.key(), found);
            }
        } else if (keyword == QLatin1String("items")) {
            const QJsonArray items = value.toArray();
            for (qsizetype index = 0; value.isArray() && index < items.size(); ++index)
                check(rule.toObject(), items[index], QStringLiteral("%1[%2]").arg(where).arg(index), found);
        } else if (keyword == QLatin1String("prefixItems")) {
            const QJsonArray items = value.toArray();
            const QJsonArray rules = rule.toArray();
            // Stops at the shorter of the two: two items against four rules are checked by the
            // first two rules, and the missing items are a matter for "minItems".
            for (qsizetype index = 0; value.isArray() && index < items.size() && index < rules.size(); ++index)
                check(rules[index].toObject(), items[index], QStringLiteral("%1[%2]").arg(where).arg(index), found);
        } else if (keyword == QLatin1String("minItems") || keyword == QLatin1String("maxItems")) {
            const qsizetype size = value.toArray().size();
            const bool fewer = keyword == QLatin1String("minItems");
            // Both bounds are inclusive: with "minItems" 2, two items pass and one is reported.
            if (value.isArray() && (fewer ? size < rule.toInteger() : size > rule.toInteger()))
                found << QStringLiteral("%1: has %2 items, against %3 %4").arg(where).arg(size).arg(keyword).arg(rule.toInteger());
        } else if (keyword == QLatin1String("minimum") || keyword == QLatin1String("maximum")) {
            const bool below = keyword == QLatin1String("minimum");
            // Inclusive as well: with "minimum" 0, the value 0 passes and -0.5 is reported.
            if (value.isDouble() && (below ? value.toDouble() < rule.toDouble() : value.toDouble() > rule.toDouble()))
                found << QStringLiteral("%1: %2 is past its %3 %4").arg(where, shown(value), keyword, shown(rule));
        } else if (keyword == QLatin1String("pattern")) {
            // As JSON Schema has it: the expression may match anywhere in the text.
            if (value.isString() && !QRegularExpression(rule.toString()).match(value.toString()).hasMatch())
                found << QStringLiteral("%1: %2 does not match %3").arg(where, shown(value), shown(rule));
        } else if (keyword == QLatin1String("$ref")) {
            // The target is checked against the same value under the same path, as if it were
            // written in place. A definition may refer to itself through a member or an item,
            // since each round then goes deeper into a finite value.
            const QJsonObject target = resolve(rule.toString());
            if (target.isEmpty())
                found << QStringLiteral("%1: the schema refers to %2, which it does not define")
                             .arg(where, rule.toString());
            else
                check(target, value, where, found);
        } else if (keyword == QLatin1String("allOf")) {
            for (const QJsonValue part : rule.toArray())
                check(part.toObject(), value, where, found);
        } else if (keyword == QLatin1String("anyOf") || keyword == QLatin1String("oneOf")) {
            // All forms are counted, not just the first that fits, because "oneOf" must tell one
            // match from two. The breaches of the single forms are not reported, only that none
            // fitted.
            qsizetype matching = 0;
            for (const QJsonValue part : rule.toArray())
                matching += conforms(part.toObject(), value) ? 1 : 0;
            if (matching == 0)
                found << QStringLiteral("%1: matches none of the forms of %2").arg(where, keyword);
            else if (keyword == QLatin1String("oneOf") && matching > 1)
                found << QStringLiteral("%1: matches more than one form of oneOf").arg(where);
        } else if (keyword == QLatin1String("not")) {
            if (conforms(rule.toObject(), value))
                found << QStringLiteral("%1: matches what \"not\" forbids").arg(where);
        } else if (keyword == QLatin1String("if")) {
            // A value that fails the condition breaks nothing by that; it only selects "else".
            // When the selected branch is absent, nothing more is demanded.
            const QString branch = conforms(rule.toObject(), value) ? QStringLiteral("then") : QStringLiteral("else");
            if (schema.contains(branch))
                check(schema.value(branch).toObject(), value, where, found);
        } else {
            // A misspelt keyword such as "minItem" ends up here too, instead of quietly checking
            // nothing.
            found << QStringLiteral("%1: the schema uses \"%2\", which this check does not know").arg(where, keyword);
        }
    }
}

} // namespace sandlark::testing
