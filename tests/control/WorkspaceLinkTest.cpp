#include "control/WorkspaceLink.h"

#include <gtest/gtest.h>

namespace sandlark {
namespace {

TEST(WorkspaceLinkTest, ReadsTheAddressAndTheDevice)
{
    struct Case {
        const char* link;
        std::optional<QString> url;
        std::optional<QString> device;
    };
    // Empty and blank values count as absent: "url=&device=%20" still parses, but with neither
    // field set. The escaped %26 stays part of the url instead of starting a new parameter, so the
    // address keeps its own "?a=b&c=d".
    const Case cases[] = {
        {"sandlark://start?url=http%3A%2F%2Flocalhost%3A3000%2F%3Fa%3Db%26c%3Dd&device=iPhone%2016%20Pro",
         QStringLiteral("http://localhost:3000/?a=b&c=d"), QStringLiteral("iPhone 16 Pro")},
        {"SANDLARK://start?url=example.com", QStringLiteral("example.com"), std::nullopt},
        {"sandlark://start/?device=A1B2", std::nullopt, QStringLiteral("A1B2")},
        {"sandlark://start", std::nullopt, std::nullopt},
        {"sandlark://start?url=&device=%20", std::nullopt, std::nullopt},
        {"sandlark://start?url=example.com&extra=ignored", QStringLiteral("example.com"), std::nullopt},
    };
    for (const Case& testCase : cases) {
        const std::optional<WorkspaceLink> link = WorkspaceLink::parse(QString::fromUtf8(testCase.link));
        ASSERT_TRUE(link.has_value()) << testCase.link;
        EXPECT_EQ(link->url, testCase.url) << testCase.link;
        EXPECT_EQ(link->device, testCase.device) << testCase.link;
    }
}

TEST(WorkspaceLinkTest, RefusesOtherSchemesAndActions)
{
    for (const char* text : {"https://start?url=example.com", "sandlark://stop", "sandlark://start/now?url=a",
                             "sandlark:start", "sandlark://", "not a link"})
        EXPECT_FALSE(WorkspaceLink::parse(QString::fromUtf8(text)).has_value()) << text;
    // A weaker question than parse asks: the scheme counts in any letter case, and the action
    // after it need not be start.
    EXPECT_TRUE(WorkspaceLink::isLink(QStringLiteral("Sandlark://anything")));
    EXPECT_FALSE(WorkspaceLink::isLink(QStringLiteral("start")));
}

TEST(WorkspaceLinkTest, AsksForTheSameStartAsTheCommand)
{
    const WorkspaceLink link{QStringLiteral("example.com"), QStringLiteral("iPad Air")};
    const ControlRequest request = link.startRequest();
    EXPECT_EQ(request.command, ControlCommand::start);
    EXPECT_EQ(request.url, link.url);
    EXPECT_EQ(request.device, link.device);
}

} // namespace
} // namespace sandlark
