/*
 * Swaps control and direction characters for U+FFFD, in one string or throughout a JSON report.
 * The report overload and plainValue call each other for nested objects, so the recursion goes as
 * deep as the report.
 */
#include "control/TerminalText.h"

#include <QJsonArray>

namespace sandlark {

namespace {

bool isDirectionControl(char32_t code)
{
    return (code >= 0x202A && code <= 0x202E) || (code >= 0x2066 && code <= 0x2069) || code == 0x200E ||
           code == 0x200F || code == 0x061C;
}

QJsonValue plainValue(const QJsonValue& value)
{
    if (value.isString())
        return TerminalText::plain(value.toString());
    if (value.isObject())
        return TerminalText::plain(value.toObject());
    if (value.isArray()) {
        QJsonArray array;
        for (const QJsonValue item : value.toArray())
            array.append(plainValue(item));
        return array;
    }
    return value;
}

} // namespace

QString TerminalText::plain(const QString& text)
{
    QString result;
    result.reserve(text.size());
    // Whole code points are tested, so an emoji held as two UTF-16 units is copied intact.
    for (const char32_t code : text.toUcs4()) {
        // Tab and newline count as control: "a\nb" keeps its length, with U+FFFD in the middle.
        const bool control = code < 0x20 || (code >= 0x7F && code <= 0x9F);
        if (control || isDirectionControl(code))
            result.append(QChar(0xFFFD));
        else
            result.append(QString::fromUcs4(&code, 1));
    }
    return result;
}

QJsonObject TerminalText::plain(const QJsonObject& report)
{
    QJsonObject result;
    // Member names are copied as they are.
    for (auto member = report.begin(); member != report.end(); ++member)
        result.insert(member.key(), plainValue(member.value()));
    return result;
}

} // namespace sandlark
