/*
 * Compares an earlier list of Safari pages with the current one and checks which page the selector
 * picks. Without an earlier list the current pages are the candidates; with one, the list must
 * have grown, and only pages with new ids count. A lone candidate is attached to whatever its
 * title. Several are narrowed down by looking for the address in their titles, and if that does
 * not single one out, the decision is ambiguous. The decision and target types have short tests of
 * their own.
 */
#include "core/SafariTarget.h"
#include "support/QtPrinting.h"

#include <gtest/gtest.h>

using namespace sandlark;
using Decision = SafariTargetDecision;

namespace {

SafariTarget page(const char* id, const char* title)
{
    // The menu path is the same for each page made here, so they differ only in id and title.
    return SafariTarget{QString::fromUtf8(id), QString::fromUtf8(title), {0, 0}};
}

std::optional<WebURL> address(const char* text)
{
    // Reports text that does not parse while the table is being built. The check is non-fatal
    // because gtest's ASSERT macros cannot be used in a function that returns a value.
    auto url = WebURL::fromText(QString::fromUtf8(text));
    EXPECT_TRUE(url.has_value()) << text;
    return url;
}

const SafariTarget oldPage = page("0.0|Old", "Old");
const SafariTarget docs = page("0.1|Docs", "Docs - example.com");
const SafariTarget shop = page("0.2|Shop", "Shop");
const SafariTarget shouting = page("0.3|LOUD", "Welcome to EXAMPLE.COM");
// The address tried against this title has a different host, so the match comes from the path,
// with capitals and the closing slash set aside.
const SafariTarget login = page("0.4|Login", "localhost:3000/login");

} // namespace

TEST(SafariTargetSelector, DecidesWhichPageIsNew)
{
    // Swapping one page for another leaves the length at two and gives none, even though an id is
    // new. Listing a known id twice makes the list longer but adds no candidate, so it gives none
    // as well.
    const struct {
        const char* name;
        QList<SafariTarget> previous;
        QList<SafariTarget> current;
        std::optional<WebURL> url;
        Decision expected;
    } cases[] = {
        {"nothing listed", {oldPage}, {}, address("http://example.com"), Decision::none()},
        {"nothing listed, no baseline", {}, {}, std::nullopt, Decision::none()},
        {"one page without a baseline, title irrelevant", {}, {shop}, address("http://example.com"),
         Decision::attach(shop)},
        {"two pages without a baseline or address", {}, {docs, shop}, std::nullopt, Decision::ambiguous({docs, shop})},
        {"two pages without a baseline, one matches", {}, {docs, shop}, address("http://example.com"),
         Decision::attach(docs)},
        {"list did not grow although an id is new", {oldPage, docs}, {oldPage, shop}, std::nullopt, Decision::none()},
        {"list shrank", {oldPage, docs, shop}, {shop}, std::nullopt, Decision::none()},
        {"one new page, titles not looked at", {oldPage}, {oldPage, shop}, address("http://example.com"),
         Decision::attach(shop)},
        {"new page order follows current", {oldPage}, {shop, oldPage}, std::nullopt, Decision::attach(shop)},
        {"two new, one mentions the host", {oldPage}, {oldPage, docs, shop}, address("https://example.com/docs"),
         Decision::attach(docs)},
        {"two new, both mention the host: old page never offered", {oldPage}, {oldPage, docs, shouting},
         address("https://example.com"), Decision::ambiguous({docs, shouting})},
        {"matching ignores case of title and address", {oldPage}, {oldPage, shop, shouting},
         address("HTTP://Example.Com"), Decision::attach(shouting)},
        {"matching by path", {}, {shop, login}, address("http://127.0.0.1:3000/LOGIN/"), Decision::attach(login)},
        {"root path is no fragment", {}, {page("a", "/"), page("b", "Home /")}, address("http://x.test/"),
         Decision::ambiguous({page("a", "/"), page("b", "Home /")})},
        {"no match offers every candidate", {}, {docs, shop}, address("http://nothing.test"),
         Decision::ambiguous({docs, shop})},
        {"grown list whose extra entry repeats a known id", {oldPage}, {oldPage, oldPage}, std::nullopt,
         Decision::none()},
    };
    for (const auto& c : cases) {
        const Decision decision = SafariTargetSelector::decide(c.previous, c.current, c.url);
        EXPECT_TRUE(decision == c.expected) << c.name;
    }
}

TEST(SafariTargetDecision, AccessorsAndEquality)
{
    const Decision attach = Decision::attach(docs);
    EXPECT_EQ(attach.kind(), Decision::Kind::attach);
    EXPECT_EQ(attach.target(), docs);
    EXPECT_TRUE(attach.candidates().isEmpty());

    const Decision ambiguous = Decision::ambiguous({docs, shop});
    EXPECT_EQ(ambiguous.kind(), Decision::Kind::ambiguous);
    EXPECT_EQ(ambiguous.target(), std::nullopt);
    EXPECT_EQ(ambiguous.candidates(), (QList<SafariTarget>{docs, shop}));

    EXPECT_EQ(Decision::none().kind(), Decision::Kind::none);
    EXPECT_TRUE(Decision::none() == Decision::none());
    // The order of the candidates is part of the value.
    EXPECT_FALSE(ambiguous == Decision::ambiguous({shop, docs}));
    EXPECT_FALSE(attach == Decision::ambiguous({docs}));
    EXPECT_FALSE(attach == Decision::attach(shop));
    // Neither side has a target or candidates, so the kind alone has to keep them apart.
    EXPECT_FALSE(Decision::ambiguous({}) == Decision::none());
}

TEST(SafariTarget, EqualityIsFieldByField)
{
    EXPECT_EQ(page("a", "T"), page("a", "T"));
    EXPECT_NE(page("a", "T"), page("b", "T"));
    EXPECT_NE(page("a", "T"), page("a", "t"));
    // Id and title agree here, and only the last index of the menu path differs.
    EXPECT_NE(page("a", "T"), (SafariTarget{"a", "T", {0, 1}}));
}
