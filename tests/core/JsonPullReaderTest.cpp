/*
 * Checks JsonPullReader, which walks a JSON text on request and does not build a tree. A caller
 * enters an object or array, steps with nextKey or nextElement, and reads or skips each value
 * before the next step; finish then confirms that nothing but whitespace is left. The tables cover
 * the accepted grammar, number range, string decoding and refused text. The last tests cover the
 * walk itself and the rule that a reader stays failed after its first error.
 */
#include "core/JsonPullReader.h"

#include "support/QtPrinting.h"

#include <gtest/gtest.h>

using namespace sandlark;

namespace {

// Whether the reader takes the whole text as one valid value.
bool readsWhole(const QByteArray& text)
{
    JsonPullReader reader(text);
    // skipValue deals with one value only, so finish is needed to turn down texts such as "{} x"
    // or "{}{}".
    return reader.skipValue() && reader.finish();
}

// nested(2) gives "[[]]": balanced brackets, so that only the depth can make the reader refuse.
QByteArray nested(int depth)
{
    return QByteArray(depth, '[') + QByteArray(depth, ']');
}

} // namespace

TEST(JsonPullReader, TakesStrictJsonAndNothingElse)
{
    // Only space, tab, line feed and carriage return count as JSON whitespace, which is why a form
    // feed makes a text invalid.
    const struct {
        const char* name;
        QByteArray text;
        bool valid;
    } cases[] = {
        {"object with members", R"({"a":[1,-2.5e+3,true,false,null,"x"],"b":{}})", true},
        {"whitespace of every kind", " \t\r\n{ \"a\" :\n[ 1 ,\t2 ] }\r\n ", true},
        {"scalar at the top", "\"text\"", true},
        {"empty text", "", false},
        {"only whitespace", "  \n", false},
        {"byte order mark", "\xEF\xBB\xBF{}", false},
        {"garbage after the value", "{} x", false},
        {"second value", "{}{}", false},
        {"form feed after the value", "{}\f", false},
        {"trailing comma in an array", "[1,]", false},
        {"trailing comma in an object", R"({"a":1,})", false},
        {"leading comma", "[,1]", false},
        {"missing comma", "[1 2]", false},
        {"missing comma between containers", "[{} {}]", false},
        {"missing colon", R"({"a" 1})", false},
        {"key not a string", "{a:1}", false},
        {"mismatched close", "[1}", false},
        {"unclosed array", "[1,2", false},
        {"unclosed string", "[\"abc", false},
        {"capitalised literal", "[True]", false},
        {"truncated literal", "[nul", false},
        {"nesting at the limit", nested(JsonPullReader::maxDepth), true},
        {"nesting past the limit", nested(JsonPullReader::maxDepth + 1), false},
        {"hostile nesting", nested(200000), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(readsWhole(c.text), c.valid) << c.name;
}

TEST(JsonPullReader, TakesOnlyFiniteNumbersInTheGrammar)
{
    // A number must fit a finite double. 1.8e308 is too large, and 1e-400 is refused because it
    // would collapse to zero. A true zero stays zero under any exponent, so 0e999999 passes.
    // 18446744073709551616 is 2 to the power of 64, so integers are not held to 64 bits.
    const struct {
        const char* number;
        bool valid;
    } cases[] = {
        {"0", true},          {"-0", true},          {"123", true},         {"1.5", true},     {"1e99", true},
        {"1E-5", true},       {"1e+308", true},      {"0e999999", true},    {"0.000e-999", true},
        {"18446744073709551616", true},              {"1.7976931348623157e308", true},         {"4.9e-324", true},
        {"01", false},         {"1.", false},     {".5", false},
        {"+1", false},        {"-", false},          {"1e", false},         {"1e+", false},    {"0x10", false},
        {"1.8e308", false},   {"-1e999", false},     {"1e-400", false},     {"Infinity", false}, {"NaN", false},
    };
    // The brackets put a character after each number, so the reader has to find where the number
    // ends.
    for (const auto& c : cases)
        EXPECT_EQ(readsWhole(QByteArray("[") + c.number + "]"), c.valid) << c.number;
}

TEST(JsonPullReader, DecodesStringsAsUnicodeText)
{
    // The raw literals hand their backslashes to the reader undecoded. The text with an embedded
    // NUL is built with an explicit length of 3, since a length worked out from the terminator
    // would stop after "x".
    const struct {
        const char* literal;
        QString text;
    } cases[] = {
        {R"("plain")", QStringLiteral("plain")},
        {R"("")", QString()},
        {R"("\"\\\/\b\f\n\r\t")", QStringLiteral("\"\\/\b\f\n\r\t")},
        {R"("a\u0041\u00e9\u20AC")", QStringLiteral("aA\u00E9\u20AC")},
        {R"("x\u0000y")", QString::fromUtf16(u"x\0y", 3)},
        {R"("\ud83d\ude00 grin")", QStringLiteral("\U0001F600 grin")},
        {"\"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80\"", QStringLiteral("caf\u00E9 \u20AC \U0001F600")},
        {"\"before \\n after \xC3\xA9 end\"", QStringLiteral("before \n after \u00E9 end")},
        {"\"\xEF\xBF\xBF\"", QStringLiteral("\uFFFF")},
    };
    for (const auto& c : cases) {
        JsonPullReader reader(c.literal);
        // The starting text shows that the reader replaces what was there, even when the string it
        // reads is empty.
        QString text = QStringLiteral("unread");
        EXPECT_TRUE(reader.readString(text) && reader.finish()) << c.literal;
        EXPECT_EQ(text, c.text) << c.literal;
    }
}

TEST(JsonPullReader, RefusesBadStrings)
{
    const struct {
        const char* name;
        QByteArray literal;
    } cases[] = {
        {"unknown escape", R"("\x")"},
        {"capital u escape", R"("\U0041")"},
        {"short unicode escape", R"("\u12")"},
        {"non-hex unicode escape", R"("\u12G4")"},
        {"lone high surrogate", R"("\ud800")"},
        {"high surrogate then text", R"("\ud800abc")"},
        {"high surrogate then a non-surrogate", R"("\ud800\u0041")"},
        {"lone low surrogate", R"("\udc00")"},
        {"raw control character", "\"a\tb\""},
        {"raw newline", "\"a\nb\""},
        {"invalid byte", "\"\xFF\""},
        {"continuation without a lead", "\"\x80\""},
        {"overlong slash", "\"\xC0\xAF\""},
        {"overlong three bytes", "\"\xE0\x80\xAF\""},
        {"encoded surrogate", "\"\xED\xA0\x80\""},
        {"above U+10FFFF", "\"\xF4\x90\x80\x80\""},
        {"truncated sequence", "\"\xE2\x82\""},
        {"sequence cut by the end", "\"\xE2\x82"},
    };
    for (const auto& c : cases) {
        JsonPullReader reader(c.literal);
        QString text;
        EXPECT_FALSE(reader.readString(text)) << c.name;
        // The refusal must also be recorded in the reader, not just returned by the call.
        EXPECT_TRUE(reader.failed()) << c.name;
    }
}

TEST(JsonPullReader, WalksMembersAndElementsInOrder)
{
    JsonPullReader reader(
        R"({"name": "iPhone", "tags": [ "a" , "b" ],"skip":{"x":[1,{"y":null}]},"on": true,"gone":  null })");
    QStringList seen;
    QByteArrayView key;
    ASSERT_TRUE(reader.enterObject());
    // Each branch has to use up the value of its key before nextKey runs again. If a read fails,
    // the chain falls through to skipValue, which fails as well on a failed reader, so nothing is
    // added to seen.
    while (reader.nextKey(key)) {
        // The key is only a view, so its text is copied into a QString before reading goes on.
        const QString name = QString::fromUtf8(key);
        QString text;
        bool flag = false;
        if (name == "name" && reader.readString(text)) {
            seen << name + '=' + text;
        } else if (name == "tags" && reader.enterArray()) {
            // The loop ends when nextElement meets the closing bracket, which leaves the reader
            // ready for the next key.
            while (reader.nextElement() && reader.readString(text))
                seen << name + '=' + text;
        } else if (name == "on" && reader.readBool(flag)) {
            seen << name + '=' + (flag ? "true" : "false");
        } else if (name == "gone" && reader.readNull()) {
            seen << name + "=null";
        } else if (reader.skipValue()) {
            seen << name + " skipped";
        }
    }
    EXPECT_TRUE(reader.finish());
    EXPECT_EQ(seen, (QStringList{"name=iPhone", "tags=a", "tags=b", "skip skipped", "on=true", "gone=null"}));
}

TEST(JsonPullReader, KeysAreDecoded)
{
    JsonPullReader reader(R"({"ud\u0069d":1})");
    QByteArrayView key;
    ASSERT_TRUE(reader.enterObject());
    ASSERT_TRUE(reader.nextKey(key));
    EXPECT_EQ(key, "udid");
}

TEST(JsonPullReader, AFailureIsFinal)
{
    const struct {
        const char* name;
        // The lambdas capture nothing, which lets them convert to this plain function pointer.
        bool (*misread)(JsonPullReader&);
    } cases[] = {
        {"a string read as a Boolean", [](JsonPullReader& r) { bool b; return r.readBool(b); }},
        {"a string read as null", [](JsonPullReader& r) { return r.readNull(); }},
        {"a string entered as an object", [](JsonPullReader& r) { return r.enterObject(); }},
        {"a string entered as an array", [](JsonPullReader& r) { return r.enterArray(); }},
    };
    for (const auto& c : cases) {
        JsonPullReader reader(R"(["text","more"])");
        // The reader now stands before "text", a value that each misread asks for as the wrong
        // type.
        ASSERT_TRUE(reader.enterArray() && reader.nextElement());
        EXPECT_FALSE(c.misread(reader)) << c.name;
        QString text;
        EXPECT_EQ(reader.peek(), JsonPullReader::Kind::None) << c.name;
        // A string really does stand here, so this read could succeed if the earlier error were
        // forgotten.
        EXPECT_FALSE(reader.readString(text)) << c.name;
        EXPECT_FALSE(reader.nextElement()) << c.name;
        EXPECT_FALSE(reader.skipValue()) << c.name;
        EXPECT_FALSE(reader.finish()) << c.name;
    }
}
