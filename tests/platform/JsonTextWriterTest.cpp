/*
 * Checks the JSON writer by parsing its output with Qt's own reader and comparing values, so the
 * tests fix what the text means and leave its spacing and choice of escapes open. Strings, numbers
 * and nested containers are each written by a fresh writer and read back through one helper.
 */
#include "platform/simulated/JsonTextWriter.h"

#include "support/QtPrinting.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <limits>

using namespace sandlark;

namespace {

// What QJsonDocument reads back from the writer's text, as the first element of an array.
QJsonValue readBack(const QByteArray& text)
{
    QJsonParseError error;
    // QJsonDocument expects an array or object at the top, so the brackets let a bare string or
    // number be parsed too.
    const QJsonDocument document = QJsonDocument::fromJson("[" + text + "]", &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << text.toStdString();
    return document.array().first();
}

} // namespace

TEST(JsonTextWriterTest, TextReadsBackAsWrittenWhateverItHolds)
{
    // The null QString has to come back as an empty string and not as JSON null. The last case
    // mixes non-ASCII text with characters that need escapes.
    const QString cases[] = {
        QString(),
        QStringLiteral("plain"),
        QStringLiteral("a \"quoted\" title with a back\\slash"),
        QStringLiteral("lines\nand\ttabs\rand\bbell\fform"),
        QStringLiteral("control ") + QChar(0x01) + QChar(0x1f) + QStringLiteral(" and delete ") + QChar(0x7f),
        QStringLiteral("\u00e9t\u00e9 \u2014 \u65e5\u672c \U0001F600"),
        QStringLiteral("</script> & <b>not markup</b>"),
        QStringLiteral("\u00e9 then \"quotes\", a back\\slash,\na line and ") + QChar(0x02),
    };
    for (const QString& text : cases) {
        SCOPED_TRACE(text.toStdString());
        JsonTextWriter json;
        json.string(text);
        EXPECT_EQ(readBack(json.text()), QJsonValue(text));
    }
}

TEST(JsonTextWriterTest, NumbersReadBackExactlyAndOnlyFiniteOnesAreNumbers)
{
    const double numbers[] = {0, -0.5, 0.1, 402, 1e-300, 1.7976931348623157e308, -123456.789};
    for (const double number : numbers) {
        SCOPED_TRACE(number);
        JsonTextWriter json;
        json.number(number);
        // The comparison is exact, so the writer must give enough digits: -123456.789 cut to six
        // would read back as -123457.
        EXPECT_EQ(readBack(json.text()).toDouble(), number);
    }
    // JSON has no spelling for infinity or NaN; null keeps the document readable.
    for (const double notFinite : {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()}) {
        JsonTextWriter json;
        json.number(notFinite);
        EXPECT_TRUE(readBack(json.text()).isNull());
    }
    JsonTextWriter json;
    // The value does not fit in 32 bits.
    json.integer(1767225600123);
    EXPECT_EQ(readBack(json.text()).toInteger(), 1767225600123);
}

TEST(JsonTextWriterTest, ObjectsAndArraysNestWithTheirSeparators)
{
    // The calls name no commas or colons, so the writer has to place them itself, also after empty
    // containers.
    JsonTextWriter json;
    json.beginObject();
    json.key("empty");
    json.beginArray();
    json.endArray();
    json.key("list");
    json.strings({QStringLiteral("a"), QStringLiteral("b")});
    json.key("nested");
    json.beginArray();
    json.beginObject();
    json.key("on");
    json.boolean(true);
    json.key("off");
    json.boolean(false);
    json.endObject();
    json.null();
    json.beginObject();
    json.endObject();
    json.endArray();
    json.endObject();
    const QJsonObject expected{
        {"empty", QJsonArray()},
        {"list", QJsonArray{"a", "b"}},
        {"nested", QJsonArray{QJsonObject{{"on", true}, {"off", false}}, QJsonValue(), QJsonObject()}},
    };
    EXPECT_EQ(readBack(json.text()), QJsonValue(expected));
}
