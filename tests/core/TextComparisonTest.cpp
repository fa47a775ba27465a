/*
 * Checks the text comparisons used for names and identifiers: a natural order that weighs numbers
 * by value, search and equality that ignore case, and a plain order by code point. Fixed tables
 * give the expected results for chosen pairs. Loops over awkward names then check the properties
 * that sorting relies on, and that NameSortKey gives the same results as comparing the names
 * directly.
 */
#include "core/TextComparison.h"
#include "support/QtPrinting.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace sandlark;

TEST(LocalizedStandardCompare, OrdersNamesAsPeopleExpect)
{
    const struct {
        const char* left;
        const char* right;
        int expected;
    } cases[] = {
        {"iPhone 9", "iPhone 16", -1},
        {"iPhone 16", "iPhone 9", 1},
        {"ipad Air", "iPhone SE", -1},
        {"iPad Air", "iphone 16", -1},
        {"iPhone 16", "iPhone 16 Pro", -1},
        {"iPhone 007", "iPhone 7", -1},
        {"iPhone SE", "iphone se", -1},
        {"same", "same", 0},
        {"", "a", -1},
        {"Item 2b", "Item 10a", -1},
        // Digits of other scripts count by value, and every digit run sits where "0" does among characters.
        {"iPhone \u0661\u0665", "iPhone 16", -1},
        {"iPhone \u0661\u0666", "iPhone 15", 1},
        {"iPhone \u0661\u0665", "iPhone Air", -1},
        {"iPhone \uFF11\uFF15", "iPhone 9", 1},
        {"iPhone \U0001D7CF", "iPhone 2", -1},
        {"iPhone 1", "iPhone (2)", 1},
        {"\u00C4rger", "\u00E4rger", -1},
        {"Stra\u00DFe", "STRASSE", 1},
    };
    for (const auto& c : cases) {
        const int order = localizedStandardCompare(QString::fromUtf8(c.left), QString::fromUtf8(c.right));
        // Reduces the result to -1, 0 or 1, since this table is only about the sign.
        EXPECT_EQ((order > 0) - (order < 0), c.expected) << c.left << " vs " << c.right;
    }
}

TEST(LocalizedCaseInsensitive, ContainsAndEqualsIgnoreCase)
{
    EXPECT_TRUE(localizedCaseInsensitiveContains("iPhone 16 Pro (18.2)", "iphone 16"));
    EXPECT_FALSE(localizedCaseInsensitiveContains("iPad Air", "iPhone"));
    // An empty search text is not found here, while QString::contains would return true for it. A
    // caller that filters by typed text must handle the empty case itself if it should show
    // everything.
    EXPECT_FALSE(localizedCaseInsensitiveContains("iPad Air", ""));
    EXPECT_TRUE(localizedCaseInsensitiveEquals("DEVELOP", "Develop"));
    // Only case is ignored; the trailing space still makes the texts differ.
    EXPECT_FALSE(localizedCaseInsensitiveEquals("Develop ", "Develop"));
}

namespace {

// Names where digits of several scripts, case, leading zeros, punctuation and characters beyond the
// first plane meet letters.
const QStringList trickyNames{
    QStringLiteral("iPhone \u0661\u0665"),
    QStringLiteral("iPhone 16"),
    QStringLiteral("iPhone Air"),
    QStringLiteral("iphone air"),
    QStringLiteral("iPhone 015"),
    QStringLiteral("iPhone 15"),
    QStringLiteral("iPhone \u06F1\u06F5"),
    QStringLiteral("iPhone \uFF11\uFF15"),
    QStringLiteral("iPhone \U0001D7CF\U0001D7D3"),
    QStringLiteral("iPhone"),
    QStringLiteral("iPhone-16"),
    QStringLiteral("iPhone 1 6"),
    QStringLiteral("iPhone \U0001F4F1"),
    QStringLiteral("iPhone \uFFFD"),
    QStringLiteral("iPhone 1\u0665"),
    QStringLiteral(""),
};

// Gives std::sort the strict "comes before" test it needs; equal names must yield false.
bool less(const QString& a, const QString& b)
{
    return localizedStandardCompare(a, b) < 0;
}

} // namespace

TEST(LocalizedStandardCompare, IsAStrictWeakOrderOverTrickyNames)
{
    for (const QString& a : trickyNames) {
        EXPECT_FALSE(less(a, a)) << qPrintable(a);
        for (const QString& b : trickyNames) {
            // Swapping the arguments must exactly negate the result, not just change its sign.
            EXPECT_EQ(localizedStandardCompare(a, b), -localizedStandardCompare(b, a))
                << qPrintable(a) << " / " << qPrintable(b);
            // Without ties between different names, a sorted list depends only on its contents,
            // even with std::sort, which does not keep the order of equal elements.
            EXPECT_EQ(localizedStandardCompare(a, b) == 0, a == b)
                << "only equal names tie: " << qPrintable(a) << " / " << qPrintable(b);
            // Looks for cycles, which could appear if some pairs were compared as numbers and
            // others as characters. With Arabic-Indic 15 before "iPhone 16" and that before
            // "iPhone Air", the first must also come before the third. A cycle would break the
            // precondition of std::sort.
            for (const QString& c : trickyNames) {
                if (less(a, b) && less(b, c)) {
                    EXPECT_TRUE(less(a, c)) << qPrintable(a) << " < " << qPrintable(b) << " < " << qPrintable(c);
                }
            }
        }
    }
}

TEST(LocalizedStandardCompare, SortsEveryPermutationIntoTheSameOrder)
{
    QStringList names{QStringLiteral("iPhone \u0661\u0665"), QStringLiteral("iPhone 16"), QStringLiteral("iPhone Air"),
                      QStringLiteral("iPhone \u06F1\u06F4"), QStringLiteral("iPhone 9"),  QStringLiteral("iphone AIR")};
    // std::next_permutation visits every order only when it starts from the lowest one. This sort
    // uses the operator < of QString, the same one that next_permutation uses, and not less(). Six
    // different names give 720 permutations.
    std::sort(names.begin(), names.end());
    std::optional<QStringList> firstSorted;
    do {
        QStringList sorted = names;
        std::sort(sorted.begin(), sorted.end(), less);
        if (!firstSorted)
            firstSorted = sorted;
        // The first sorted result is the reference for all later ones. ASSERT ends the test at the
        // first difference, and the message shows the input order that led to it.
        ASSERT_EQ(sorted, *firstSorted) << "from " << qPrintable(names.join(QLatin1Char('|')));
    } while (std::next_permutation(names.begin(), names.end()));
    // Agreement between permutations alone would not show that the order is right, so the result
    // is also compared with a fixed list: 9, 14, 15 and 16 by value, then the two names with
    // letters.
    EXPECT_EQ(*firstSorted, (QStringList{QStringLiteral("iPhone 9"), QStringLiteral("iPhone \u06F1\u06F4"),
                                         QStringLiteral("iPhone \u0661\u0665"), QStringLiteral("iPhone 16"),
                                         QStringLiteral("iPhone Air"), QStringLiteral("iphone AIR")}));
}

TEST(NameSortKey, ComparesAsTheNamesDo)
{
    // The results must be equal as numbers, not only in sign, so a list sorted with stored keys
    // matches one sorted by comparing the names.
    for (const QString& a : trickyNames)
        for (const QString& b : trickyNames)
            EXPECT_EQ(NameSortKey(a).compare(NameSortKey(b)), localizedStandardCompare(a, b))
                << qPrintable(a) << " / " << qPrintable(b);
}

TEST(CompareCodePoints, OrdersByCodePointNotByCodeUnit)
{
    // Digits have no numeric meaning in this order: "iOS-9-3" is above "iOS-18-2" because '9' is
    // above '1'. U+1F4F1 is stored as the units D83D DCF1, so comparing units would put U+FFFD
    // above it. U+E000 has the same problem against U+10000, stored as D800 DC00, while U+D7FF is
    // lower either way.
    const struct {
        QString left;
        QString right;
        int expected;
    } cases[] = {
        {QStringLiteral("iOS-18-2"), QStringLiteral("iOS-17-5"), 1},
        {QStringLiteral("iOS-9-3"), QStringLiteral("iOS-18-2"), 1},
        {QStringLiteral("a"), QStringLiteral("ab"), -1},
        {QStringLiteral("same"), QStringLiteral("same"), 0},
        // U+FFFD is below U+1F4F1 although its UTF-16 unit is above the surrogates.
        {QStringLiteral("\uFFFD"), QStringLiteral("\U0001F4F1"), -1},
        {QStringLiteral("\uE000"), QStringLiteral("\U00010000"), -1},
        {QStringLiteral("\uD7FF"), QStringLiteral("\U00010000"), -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(compareCodePoints(c.left, c.right), c.expected)
            << qPrintable(c.left) << " vs " << qPrintable(c.right);
        // The swapped call checks that a character stored as two units is handled on the left side
        // as well as on the right.
        EXPECT_EQ(compareCodePoints(c.right, c.left), -c.expected)
            << qPrintable(c.right) << " vs " << qPrintable(c.left);
    }
}
