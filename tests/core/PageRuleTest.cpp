/*
 * Checks how page patterns choose one Safari page out of several open ones. One pattern is first
 * tried against one title, then a list of rules against a list of pages, then rules against a
 * decision already made, and last a chosen page is turned into a rule. The functions called take
 * and return plain values, so the tests share no state.
 */
#include "core/PageRule.h"

#include "support/QtPrinting.h"

#include <gtest/gtest.h>

using namespace sandlark;

namespace {

SafariTarget page(const QString& title)
{
    // The id is derived from the title, so pages with different titles are unequal and a
    // comparison with pages[1] tells which page was picked.
    return SafariTarget{QStringLiteral("id-") + title, title, {0}};
}

} // namespace

TEST(PageRuleTest, MatchesThePageAsTheMenuShowsIt)
{
    // A pattern without a star also takes longer titles that begin with it: localhost:5173/admin
    // matches localhost:5173/admin/users but not localhost:5173/shop. The port must match whole,
    // so 5173 does not take 51730.
    const struct {
        const char* pattern;
        const char* title;
        bool matches;
    } cases[] = {
        {"http://localhost:5173/*", "localhost:5173/admin", true},
        {"http://localhost:5173/*", "http://localhost:5173/admin/users", true},
        {"http://localhost:5173/*", "localhost:5173", true},
        {"http://localhost:5173/*", "localhost:5174/admin", false},
        {"http://localhost:5173/*", "localhost:51730/admin", false},
        {"localhost:5173/admin", "localhost:5173/admin/users", true},
        {"localhost:5173/admin", "localhost:5173/shop", false},
        {"*/checkout*", "shop.test/cart/checkout?step=2", true},
        {"*/checkout*", "shop.test/cart", false},
        {"Shop — Admin", "shop — admin", true},
        {"  localhost:3000  ", "localhost:3000/", true},
        {"", "anything", false},
        {"*", "anything", true},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(PageRules::matches(PageRule{QString::fromUtf8(testCase.pattern)}, page(QString::fromUtf8(testCase.title))),
                  testCase.matches)
            << testCase.pattern << " on " << testCase.title;
    }
}

TEST(PageRuleTest, FirstRuleThatMatchesAnyPageDecides)
{
    const QList<SafariTarget> pages{page(QStringLiteral("localhost:5173/")), page(QStringLiteral("localhost:5173/admin")),
                                    page(QStringLiteral("docs.test/guide"))};
    const auto rules = [](std::initializer_list<const char*> patterns) {
        QList<PageRule> list;
        for (const char* pattern : patterns)
            list.append(PageRule{QString::fromUtf8(pattern)});
        return list;
    };
    EXPECT_EQ(PageRules::pick(rules({"localhost:5173/admin"}), pages), pages[1]);
    // The first rule fits no page and is passed over, so the second one decides.
    EXPECT_EQ(PageRules::pick(rules({"nothing.test", "docs.test/*"}), pages), pages[2]);
    EXPECT_EQ(PageRules::pick(rules({"localhost:5173/*", "docs.test/*"}), pages), std::nullopt)
        << "the first rule that matches names two pages: the user chooses";
    EXPECT_EQ(PageRules::pick(rules({"nothing.test"}), pages), std::nullopt);
    EXPECT_EQ(PageRules::pick({}, pages), std::nullopt);
}

TEST(PageRuleTest, OnlyAnAmbiguousDecisionIsSettled)
{
    const QList<SafariTarget> pages{page(QStringLiteral("localhost:5173/")), page(QStringLiteral("localhost:5173/admin"))};
    const QList<PageRule> rules{{QStringLiteral("*/admin")}};

    EXPECT_EQ(PageRules::apply(rules, SafariTargetDecision::ambiguous(pages)), SafariTargetDecision::attach(pages[1]));
    for (const SafariTargetDecision& kept : {SafariTargetDecision::attach(pages[0]), SafariTargetDecision::none(),
                                             SafariTargetDecision::ambiguous({pages[0], page(QStringLiteral("x"))})})
        EXPECT_EQ(PageRules::apply(rules, kept), kept);
}

TEST(PageRuleTest, RememberedChoicePicksThatPageAgain)
{
    // The titles hold a star themselves, which is a wildcard in a pattern. The remembered rule
    // must still name just one of the two pages.
    const QList<SafariTarget> pages{page(QStringLiteral("Shop * Sale")), page(QStringLiteral("Shop * Admin"))};
    EXPECT_EQ(PageRules::pick({PageRules::remembering(pages[1])}, pages), pages[1]);
}
