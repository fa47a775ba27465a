/*
 * Feeds strings to oneLineExcerpt with a maximum size and compares the results, first through a
 * table of small edge cases and then with one very long title. The tests are plain calls and share
 * no state.
 */
#include "ui/widgets/TextExcerpt.h"

#include "support/QtPrinting.h"

#include <gtest/gtest.h>

namespace sandlark {
namespace {

TEST(OneLineExcerpt, PutsOutsideTextOnOneLineCutWithAnEllipsis)
{
    const struct {
        QString text;
        // Counted in UTF-16 units with the ellipsis included: eleven letters and a maximum of 10
        // leave nine letters and the ellipsis.
        qsizetype maximum;
        QString expected;
    } cases[] = {
        {QStringLiteral("Booting iPhone 16"), 40, QStringLiteral("Booting iPhone 16")},
        {QStringLiteral("  Line one\r\n\n\tline two\u2028three  "), 40, QStringLiteral("Line one line two three")},
        {QStringLiteral("abcdefghij"), 10, QStringLiteral("abcdefghij")},
        {QStringLiteral("abcdefghijk"), 10, QStringLiteral("abcdefghi…")},
        // Blanks before the cut do not stay in front of the ellipsis.
        {QStringLiteral("abcd     efghijk"), 6, QStringLiteral("abcd…")},
        // A character outside the basic plane is never split in half.
        {QStringLiteral("abc\U0001F600\U0001F600"), 5, QStringLiteral("abc…")},
        {QStringLiteral("\n\n\n"), 10, QString()},
        {QString(), 10, QString()},
    };
    for (const auto& entry : cases)
        EXPECT_EQ(oneLineExcerpt(entry.text, entry.maximum), entry.expected) << entry.text.toStdString();
}

TEST(OneLineExcerpt, AHugeTitleWithLineBreaksBecomesOneShortLine)
{
    QString title;
    for (int line = 0; line < 600; ++line)
        title += QStringLiteral("Page title line %1\n").arg(line);
    // Guards the input itself: 600 lines of 18 to 20 characters make 11890, far above the 160
    // asked for.
    ASSERT_GT(title.size(), 10000);
    const QString excerpt = oneLineExcerpt(title, 160);
    // Eight lines of 18 characters are 144, and 15 more end on the word "line", so no blank is
    // trimmed and the full 160 is reached.
    EXPECT_EQ(excerpt.size(), 160);
    EXPECT_TRUE(excerpt.endsWith(QStringLiteral("…")));
    EXPECT_FALSE(excerpt.contains(QLatin1Char('\n')));
    EXPECT_TRUE(excerpt.startsWith(QStringLiteral("Page title line 0 Page title line 1 ")));
}

} // namespace
} // namespace sandlark
