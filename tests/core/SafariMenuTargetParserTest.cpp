/*
 * Feeds SafariMenuTargetParser hand-built menu trees and compares the pages it finds. The parser
 * looks for a node whose title contains the device name, then gathers the enabled leaves at or
 * below it, leaving out settings and certain groups. A result carries the node's own id, the
 * trimmed title, and the child indexes that lead to it from the device node. Further tests use
 * very large, badly encoded and very deep trees, and check the equality of the nodes themselves.
 */
#include "core/SafariTargets.h"
#include "support/QtPrinting.h"

#include <gtest/gtest.h>

using namespace sandlark;
using Node = AccessibilityMenuNode;

namespace {

Node item(const QString& id, const QString& title, bool enabled = true, QList<Node> children = {})
{
    return Node(id, title, enabled, std::move(children));
}

SafariTarget target(const QString& id, const QString& title, QList<int> path)
{
    return SafariTarget{id, title, std::move(path)};
}

// A device item as Safari shows it: its submenu's menu element holds settings, separators,
// pages and groups of other inspectable things.
Node deviceItem(const QString& name)
{
    // Ids are made of child indexes, a bar and the raw title. The leading 0 stands for the
    // untitled menu element between the device item and its entries.
    const QString p = QStringLiteral("0.%1|");
    return item(QStringLiteral("|") + name, name, true,
                {item(QStringLiteral("0|"), {}, true,
                      {
                          item(p.arg(0) + "Connect via Network", "Connect via Network"),
                          item(p.arg(1), ""),
                          item(p.arg(2) + "Automatically Show Web Inspector for JSContexts",
                               "Automatically Show Web Inspector for JSContexts"),
                          item(p.arg(3) + "AUTOMATICALLY PAUSE Connecting", "  AUTOMATICALLY PAUSE Connecting "),
                          item(p.arg(4) + "Example Domain", "Example Domain"),
                          item(p.arg(5) + "  Docs \n", "  Docs \n"),
                          item(p.arg(6) + "Disabled page", "Disabled page", false),
                          item(p.arg(7) + " \t", " \t"),
                          item(p.arg(8) + "  SERVICE WORKERS  ", "  SERVICE WORKERS  ", true,
                               {item("0.8.0|sw.js", "sw.js")}),
                          item(p.arg(9) + "Home Screen Web Apps", "Home Screen Web Apps", true,
                               {item("0.9.0|App", "App")}),
                          item(p.arg(10) + "Example Domain", "Example Domain"),
                          item(p.arg(11) + "Web Extensions", "Web Extensions", true, {item("0.11.0|Ext", "Ext")}),
                          item(p.arg(12) + "Frames", "Frames", true,
                               {item("0.12.0|", "", true, {item("0.12.0.0|Inner frame", "Inner frame")})}),
                      })});
}

} // namespace

TEST(SafariMenuTargetParser, ReadsThePagesOfTheDevice)
{
    // Of the entries 0 to 12, four lead to pages. Numbers 0, 2 and 3 are settings, recognised
    // despite capitals and outer spaces; 1 and 7 are blank; 6 is disabled; 8, 9 and 11 are dropped
    // together with their children. Group 12 is not a page itself, but the leaf inside it is.
    const QList<SafariTarget> pages = {
        target("0.4|Example Domain", "Example Domain", {0, 4}),
        target("0.5|  Docs \n", "Docs", {0, 5}),
        target("0.10|Example Domain", "Example Domain", {0, 10}),
        target("0.12.0.0|Inner frame", "Inner frame", {0, 12, 0, 0}),
    };
    // "iPhone 16" is also contained in "iPhone 16 Pro", which stands first, so order decides
    // between such names.
    const Node develop = item("|Develop", "Develop", true,
                              {item("0|", "", true, {item("0.0|Mac", "This Mac"), deviceItem("iPhone 16 Pro"),
                                                     deviceItem("iPhone 16")})});
    // An enabled leaf that matches the device name is itself the page and has an empty path. An
    // excluded title such as "iPad Service Workers" hides its children even when it is the device
    // node.
    const struct {
        const char* name;
        Node root;
        QString deviceName;
        QList<SafariTarget> expected;
    } cases[] = {
        {"device item as the root", deviceItem("iPhone 16 Pro"), "iPhone 16 Pro", pages},
        {"name matched ignoring case", deviceItem("iPhone 16 Pro"), "IPHONE 16 pro", pages},
        {"first match in pre-order wins, found deep", develop, "iPhone 16",
         // Paths count from the device node, not from the snapshot root.
         pages},
        {"no device of that name", develop, "iPad Air", {}},
        {"device item that is itself a page", item("|iPad", "iPad (Web Page)"), "ipad",
         {target("|iPad", "iPad (Web Page)", {})}},
        {"disabled device leaf", item("|iPad", "iPad", false), "iPad", {}},
        {"excluded device node", item("|x", "iPad Service Workers", true, {item("0|p", "p")}), "iPad", {}},
        {"equal titles at different places", item("|d", "d", true, {item("0|A", "A"), item("1|A", "A")}), "d",
         {target("0|A", "A", {0}), target("1|A", "A", {1})}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SafariMenuTargetParser::targets(c.root, c.deviceName), c.expected) << c.name;
}

TEST(SafariMenuTargetParser, CopesWithHostileTrees)
{
    // Over two million characters with the device name in the middle, so a match cannot rely on
    // the start of the title.
    const QString huge = QString(1 << 20, QLatin1Char('x')) + QStringLiteral(" iPhone ") + QString(1 << 20, u'y');
    // fromUtf8 puts replacement characters in place of the invalid bytes, so the title is odd but
    // not blank.
    const QString broken = QString::fromUtf8("\xff\xfe page \xc3");

    EXPECT_EQ(SafariMenuTargetParser::targets(item("|h", huge, true, {item("0|" + huge, huge)}), "iphone"),
              (QList<SafariTarget>{target("0|" + huge, huge, {0})}));
    EXPECT_EQ(SafariMenuTargetParser::targets(item("|d", "Device", true, {item("0|b", broken)}), "device"),
              (QList<SafariTarget>{target("0|b", broken.trimmed(), {0})}));
    // Control characters of this kind are not white space, so trimming leaves the title alone and
    // the leaf counts as a page.
    const Node controlCharacters = item("|d", "Device", true, {item("0|c", "\x01\x02")});
    EXPECT_EQ(SafariMenuTargetParser::targets(controlCharacters, "Device").size(), 1);

    QList<Node> wide;
    for (int i = 0; i < 100000; ++i)
        wide.append(item(QString::number(i), QStringLiteral("Page %1").arg(i)));
    const auto wideTargets = SafariMenuTargetParser::targets(item("|d", "Device", true, wide), "Device");
    ASSERT_EQ(wideTargets.size(), 100000);
    EXPECT_EQ(wideTargets.last(), target("99999", "Page 99999", {99999}));
}

TEST(AccessibilityMenuNode, DeepTreesAreParsedComparedAndDestroyedWithoutRecursion)
{
    // At this depth, code that calls itself once per level could exhaust the stack.
    constexpr int depth = 100000;
    auto chain = [](const QString& bottomTitle) {
        Node node = item("bottom", bottomTitle);
        for (int i = 0; i < depth; ++i)
            node = item(QString(), QStringLiteral("group"), true, {node});
        // Only the outermost node gets the device name, so the single leaf lies 100000 levels
        // below it, each adding a 0 to its path.
        node.title = QStringLiteral("Device");
        return node;
    };
    const Node deep = chain("Deep page");
    const QList<SafariTarget> found = SafariMenuTargetParser::targets(deep, "device");
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found.first().title, QStringLiteral("Deep page"));
    EXPECT_EQ(found.first().menuPath, QList<int>(depth, 0));
    EXPECT_TRUE(SafariMenuTargetParser::targets(deep, "missing").isEmpty());

    // Both sides are built separately and differ, in the second pair, only in the title at the
    // very bottom, so the comparison has to go all the way down.
    EXPECT_TRUE(deep == chain("Deep page"));
    EXPECT_FALSE(deep == chain("Other page"));
    Node copy = deep;
    EXPECT_TRUE(copy == deep);
    // Lets go of the copied chain while deep keeps its own content.
    copy = Node();
    EXPECT_FALSE(copy == deep);
}

TEST(AccessibilityMenuNode, EqualityComparesEveryField)
{
    // Each unequal case changes a single thing, and the last three do so in the children: a nested
    // flag, one child more, and none at all.
    const Node base = item("a", "A", true, {item("b", "B")});
    EXPECT_TRUE(base == item("a", "A", true, {item("b", "B")}));
    EXPECT_FALSE(base == item("x", "A", true, {item("b", "B")}));
    EXPECT_FALSE(base == item("a", "a", true, {item("b", "B")}));
    EXPECT_FALSE(base == item("a", "A", false, {item("b", "B")}));
    EXPECT_FALSE(base == item("a", "A", true, {item("b", "B", false)}));
    EXPECT_FALSE(base == item("a", "A", true, {item("b", "B"), item("c", "C")}));
    EXPECT_FALSE(base == item("a", "A", true));
}
