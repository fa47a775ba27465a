/*
 * Checks how AXSupport reads and writes accessibility elements: labels, applications, window
 * frames and searches through child elements. A test sets up elements, running applications and
 * screens on fakes, then asks AXSupport, which reaches the same elements through the backend's
 * API. The tests run once per backend kind, so the results must not depend on the API underneath.
 * Screens and frames have their origin at the bottom left with y growing upwards, while AXPosition
 * counts down from the top left; much of the arithmetic here is the flip between the two.
 */
#include "app/AXSupport.h"
#include "support/AccessibilityBackend.h"
#include "support/FakeAccessibility.h"
#include "support/FakeApplicationServices.h"
#include "support/FakeScreenList.h"
#include "support/QtPrinting.h"

#include <gtest/gtest.h>

namespace sandlark {
namespace {

using testing::AccessibilityBackend;
using testing::AccessibilityBackendKind;
using testing::FakeAccessibility;
using testing::FakeApplicationServices;
using testing::FakeScreenList;

// The 25 points missing from the visible frame are at its top, since y grows upwards from 0: with
// maxY 1000 it ends at 975. The flip uses the full frame's height, here 1000, not the visible one.
Screen screenWithMaxY(double maxY)
{
    return Screen{QStringLiteral("Primary"), Rect{0, 0, 1512, maxY}, Rect{0, 0, 1512, maxY - 25}};
}

// Tests change the desktop through `accessibility` and read it through `support`, so an
// expectation covers the whole way through the backend's API. `support` is declared last because
// it is built on the other members and has to go before them.
class AXSupportTest : public ::testing::TestWithParam<AccessibilityBackendKind> {
protected:
    // First, so that everything holding element handles goes before it.
    AccessibilityBackend backend{GetParam()};
    FakeAccessibility& accessibility = backend.desktop();
    FakeApplicationServices applications;
    FakeScreenList screens;
    AXSupport support{backend.api(), applications, screens};
};

// An absent title or description leaves the attribute unset, which is a different case from an
// attribute that holds an empty string.
struct LabelCase {
    const char* name;
    std::optional<AccessibilityValue> title;
    std::optional<AccessibilityValue> description;
    QString label;
};

TEST_P(AXSupportTest, LabelIsTheTitleElseTheDescription)
{
    // A title counts when it is a string with text in it; the number 1.0 is passed over just like
    // a missing title. A description of another type gives an empty label and is not converted to
    // text.
    const QList<LabelCase> cases{
        {"title only", QStringLiteral("Develop"), std::nullopt, QStringLiteral("Develop")},
        {"title wins over description", QStringLiteral("Develop"), QStringLiteral("menu"), QStringLiteral("Develop")},
        {"empty title gives the description", QString(), QStringLiteral("close button"),
         QStringLiteral("close button")},
        {"missing title gives the description", std::nullopt, QStringLiteral("close button"),
         QStringLiteral("close button")},
        {"title of another type gives the description", 1.0, QStringLiteral("close button"),
         QStringLiteral("close button")},
        {"nothing readable", std::nullopt, std::nullopt, QString()},
        {"description of another type", std::nullopt, Point{1, 2}, QString()},
    };
    for (const LabelCase& c : cases) {
        const AccessibilityElement element = accessibility.createElement();
        if (c.title)
            accessibility.setAttribute(element, QStringLiteral("AXTitle"), *c.title);
        if (c.description)
            accessibility.setAttribute(element, QStringLiteral("AXDescription"), *c.description);
        // A null and an empty QString compare equal, so the cases without a label require "no
        // text" and leave open which of the two comes back.
        EXPECT_EQ(support.label(element), c.label) << c.name;
    }
}

TEST_P(AXSupportTest, ReadsOfTheWrongTypeOrWithoutPermissionAreEmpty)
{
    const AccessibilityElement element = accessibility.createElement(QStringLiteral("Item"));
    const AccessibilityElement child = accessibility.createElement(QStringLiteral("Child"));
    accessibility.setChildren(element, {child});
    // Two mismatches: text where one element is expected, and below it a single element where a
    // list of windows is expected.
    accessibility.setAttribute(element, QStringLiteral("AXMenuBar"), QStringLiteral("not an element"));
    accessibility.setAttribute(element, QStringLiteral("AXWindows"), child);

    EXPECT_FALSE(support.element(element, QStringLiteral("AXMenuBar")));
    // A lone element is not taken for a list of one.
    EXPECT_TRUE(support.windows(element).isEmpty());
    // Here the stored type fits. It shows that the element can be read, so the empty results
    // around it come from the types.
    EXPECT_EQ(support.children(element), QList<AccessibilityElement>{child});
    EXPECT_EQ(support.string(element, QStringLiteral("AXChildren")), QString());

    // The child read above is still attached, so what is empty from here on is empty for want of
    // the permission.
    accessibility.setTrusted(false);
    EXPECT_TRUE(support.children(element).isEmpty());
    EXPECT_EQ(support.label(element), QString());
}

TEST_P(AXSupportTest, ApplicationIsTheFirstRunningProcessWithTheIdentifier)
{
    const AccessibilityElement first = accessibility.createElement(QStringLiteral("Safari"));
    const AccessibilityElement second = accessibility.createElement(QStringLiteral("Safari 2"));
    accessibility.registerApplication(41, first);
    accessibility.registerApplication(42, second);
    // Both elements are registered under their process numbers, but no running application carries
    // the identifier yet, so nothing leads to a process number.
    EXPECT_FALSE(support.application(QStringLiteral("com.apple.Safari")));

    // Both processes carry the same identifier, so the order of the running applications decides:
    // 41 comes before 42.
    applications.addRunningApplication({41, QStringLiteral("com.apple.Safari")});
    applications.addRunningApplication({42, QStringLiteral("com.apple.Safari")});
    EXPECT_EQ(support.application(QStringLiteral("com.apple.Safari")), first);
    EXPECT_FALSE(support.application(QStringLiteral("com.apple.iphonesimulator")));
}

// `position` and `size` are the accessibility values; `frame` is the same window seen from the
// bottom left. Its y is the first screen's height minus the position's y minus the window's
// height.
struct FlipCase {
    const char* name;
    QList<Screen> screens;
    Point position;
    Size size;
    Rect frame;
};

TEST_P(AXSupportTest, FramesFlipBetweenTopLeftAndBottomLeftCoordinates)
{
    // Worked through: 0 − 20 − 50 = −70 without a screen, 1000 − 100 − 400 = 500 on the primary
    // screen, and 900 − 0 − 10 = 890 with two screens, where the second one's height would have
    // given 1990.
    const QList<FlipCase> cases{
        {"no screen: height 0", {}, Point{10, 20}, Size{100, 50}, Rect{10, -70, 100, 50}},
        {"primary screen of height 1000",
         {screenWithMaxY(1000)},
         Point{0, 100},
         Size{800, 400},
         Rect{0, 500, 800, 400}},
        {"only the first screen counts",
         {screenWithMaxY(900), screenWithMaxY(2000)},
         Point{5, 0},
         Size{10, 10},
         Rect{5, 890, 10, 10}},
    };
    for (const FlipCase& c : cases) {
        // The screens change between cases while `support` stays the same, so the height has to be
        // asked for at each call and not kept from the first.
        screens.setScreens(c.screens);
        const AccessibilityElement window = accessibility.createWindow(QStringLiteral("Window"), c.position, c.size);
        EXPECT_EQ(support.frame(window), c.frame) << c.name;

        // The way back: a window without position or size must receive the accessibility values
        // the frame came from. In the second case y is again 1000 − 500 − 400 = 100.
        const AccessibilityElement other = accessibility.createWindow(QStringLiteral("Other"), {}, {});
        EXPECT_TRUE(support.setFrame(c.frame, other)) << c.name;
        EXPECT_EQ(accessibility.attribute(other, QStringLiteral("AXPosition")), AccessibilityValue(c.position))
            << c.name;
        EXPECT_EQ(accessibility.attribute(other, QStringLiteral("AXSize")), AccessibilityValue(c.size)) << c.name;
        EXPECT_EQ(support.frame(other), c.frame) << c.name;
    }
}

// A window that is held to its screen may not take a value in full while its other value is still
// the old one, so one write of each, in either fixed order, does not serve all the cases below.
TEST_P(AXSupportTest, SetFrameLandsWhereAskedThoughTheWindowIsHeldToItsScreenAtEachStep)
{
    // Two displays side by side, the second larger; accessibility coordinates, both tops at 0.
    const Rect first{0, 0, 1000, 800};
    const Rect second{1000, 0, 2000, 1200};
    // The same two displays in window-system coordinates. The second one's y is 800 − 0 − 1200 =
    // −400, because its top is level with the first one's and it reaches 400 points further down.
    screens.setScreens({Screen{QStringLiteral("First"), Rect{0, 0, 1000, 800}, Rect{0, 0, 1000, 775}},
                        Screen{QStringLiteral("Second"), Rect{1000, -400, 2000, 1200}, Rect{1000, -400, 2000, 1175}}});
    struct Case {
        const char* name;
        Point position;
        Size size;
        Rect target;
    };
    // Targets in window-system coordinates, which the first screen's height of 800 flips.
    const QList<Case> cases{
        {"a full-width window into the right half of its screen", Point{0, 0}, Size{1000, 800},
         Rect{500, 0, 500, 800}},
        {"a small window to the larger display, larger than its old screen", Point{0, 0}, Size{800, 600},
         Rect{1200, -300, 1600, 1000}},
        {"a large window back to the smaller display", Point{1000, 0}, Size{2000, 1200}, Rect{100, 100, 800, 600}},
    };
    for (const Case& c : cases) {
        const AccessibilityElement window = accessibility.createWindow(QStringLiteral("Window"), c.position, c.size);
        // These bounds are in accessibility coordinates, unlike the screens set above.
        accessibility.holdToScreens(window, {first, second});
        EXPECT_TRUE(support.setFrame(c.target, window)) << c.name;
        EXPECT_EQ(support.frame(window), c.target) << c.name;
    }
}

TEST_P(AXSupportTest, FrameIsAbsentWithoutBothValues)
{
    const AccessibilityElement noSize = accessibility.createElement();
    accessibility.setAttribute(noSize, QStringLiteral("AXPosition"), Point{1, 2});
    const AccessibilityElement noPosition = accessibility.createElement();
    accessibility.setAttribute(noPosition, QStringLiteral("AXSize"), Size{1, 2});
    const AccessibilityElement wrongTypes = accessibility.createElement();
    // Point and Size both hold two numbers but are different types, so swapped values must not be
    // read as a frame.
    accessibility.setAttribute(wrongTypes, QStringLiteral("AXPosition"), Size{1, 2});
    accessibility.setAttribute(wrongTypes, QStringLiteral("AXSize"), Point{1, 2});

    EXPECT_FALSE(support.frame(noSize));
    EXPECT_FALSE(support.frame(noPosition));
    EXPECT_FALSE(support.frame(wrongTypes));
}

TEST_P(AXSupportTest, SetFrameFailsWhenTheSizeIsRefusedButStillSetsThePosition)
{
    screens.setScreens({screenWithMaxY(1000)});
    const AccessibilityElement window = accessibility.createWindow(QStringLiteral("Window"), {0, 0}, {10, 10});
    accessibility.refuseWrites(window, QStringLiteral("AXSize"));

    // The position asked for is y = 1000 − 500 − 400 = 100. It is kept although the size fails:
    // setFrame reports the failure but does not undo what it has written.
    EXPECT_FALSE(support.setFrame(Rect{0, 500, 800, 400}, window));
    EXPECT_EQ(accessibility.attribute(window, QStringLiteral("AXPosition")), AccessibilityValue(Point{0, 100}));
    EXPECT_EQ(accessibility.attribute(window, QStringLiteral("AXSize")), AccessibilityValue(Size{10, 10}));
}

TEST_P(AXSupportTest, SetFrameTriesTheSizeEvenWhenThePositionIsRefused)
{
    const AccessibilityElement window = accessibility.createWindow(QStringLiteral("Window"), {0, 0}, {10, 10});
    accessibility.refuseWrites(window, QStringLiteral("AXPosition"));

    // No screen is set, so the height is 0 and y becomes 0 + 400 − 400 = 0. The refused position
    // makes the result false, yet the size must still have been written.
    EXPECT_FALSE(support.setFrame(Rect{0, -400, 800, 400}, window));
    EXPECT_EQ(accessibility.attribute(window, QStringLiteral("AXSize")), AccessibilityValue(Size{800, 400}));
}

// A chain root → level1 → ... → level6, labelled by depth.
class ChainTest : public AXSupportTest {
protected:
    // Gives seven elements, so that an element's index in `chain` is also its depth below
    // chain[0].
    void SetUp() override
    {
        for (int depth = 0; depth <= 6; ++depth) {
            chain.append(accessibility.createElement(QStringLiteral("level%1").arg(depth)));
            if (depth > 0)
                accessibility.appendChild(chain[depth - 1], chain[depth]);
        }
    }
    // The label is captured by value because the predicate outlives the argument. It reads through
    // `support`, so matching also depends on label().
    AXSupport::Predicate labelled(const QString& label)
    {
        return [this, label](const AccessibilityElement& element) { return support.label(element) == label; };
    }
    QList<AccessibilityElement> chain;
};

TEST_P(ChainTest, FirstDescendantLooksAsDeepAsItsLimit)
{
    struct Case {
        int maxDepth;
        int targetDepth;
        bool found;
    };
    // The root is at depth 0 and the limit is inclusive: limit 5 reaches level5 but not level6.
    // The root is examined whatever the limit, even with −1.
    const QList<Case> cases{{0, 0, true}, {0, 1, false}, {-1, 0, true}, {1, 1, true},
                            {5, 5, true}, {5, 6, false}, {6, 6, true}};
    for (const Case& c : cases) {
        const AXSupport::Predicate target = labelled(QStringLiteral("level%1").arg(c.targetDepth));
        // With one child per level, depth-first and level-by-level order are the same, so both
        // searches must agree here. The tests with branching trees tell them apart.
        for (const auto& found : {support.firstDescendant(chain[0], c.maxDepth, target),
                                  support.shallowestDescendant(chain[0], c.maxDepth, target)}) {
            EXPECT_EQ(found.has_value(), c.found) << "limit " << c.maxDepth << ", target at depth " << c.targetDepth;
            if (c.found) {
                EXPECT_EQ(found, chain[c.targetDepth]);
            }
        }
    }
}

TEST_P(AXSupportTest, FirstDescendantIsDepthFirstPreOrder)
{
    const AccessibilityElement root = accessibility.createElement(QStringLiteral("root"));
    const AccessibilityElement left = accessibility.createElement(QStringLiteral("left"));
    const AccessibilityElement deepMatch = accessibility.createElement(QStringLiteral("iPhone 16 Pro"));
    const AccessibilityElement right = accessibility.createElement(QStringLiteral("iPhone 16"));
    accessibility.setChildren(root, {left, right});
    accessibility.setChildren(left, {deepMatch});

    // Both phones match. "iPhone 16 Pro" is at depth 2 but under the left child, so it is met
    // before "iPhone 16" at depth 1.
    const auto found = support.firstDescendant(root, 5, [this](const AccessibilityElement& element) {
        return support.label(element).contains(QStringLiteral("iPhone 16"));
    });
    EXPECT_EQ(found, deepMatch);
}

TEST_P(AXSupportTest, ShallowestDescendantNeverReadsBelowALevelThatMatches)
{
    const AccessibilityElement root = accessibility.createElement(QStringLiteral("Develop"));
    const AccessibilityElement otherDevice = accessibility.createElement(QStringLiteral("iPad Air"));
    const AccessibilityElement otherPage = accessibility.createElement(QStringLiteral("iPhone 16 Pro tips"));
    const AccessibilityElement device = accessibility.createElement(QStringLiteral("iPhone 16 Pro"));
    const AccessibilityElement page = accessibility.createElement(QStringLiteral("example.com"));
    accessibility.setChildren(root, {otherDevice, device});
    accessibility.setChildren(otherDevice, {otherPage});
    accessibility.setChildren(device, {page});

    QStringList examined;
    // "iPhone 16 Pro tips" would match as well, and a depth-first search would meet it first,
    // under "iPad Air". Recording what the predicate is given shows that the search finishes with
    // depth 1 before it looks at depth 2.
    const auto found = support.shallowestDescendant(root, 5, [&](const AccessibilityElement& element) {
        examined.append(support.label(element));
        return support.label(element).contains(QStringLiteral("iPhone 16 Pro"));
    });
    EXPECT_EQ(found, device);
    EXPECT_EQ(examined, (QStringList{"Develop", "iPad Air", "iPhone 16 Pro"}))
        << "the other device's pages are not read";
}

// The labels must be matched by at least two elements' labels, the root's included. With limit 2
// level3 is out of reach and level0 alone is not enough; one wanted label never suffices; "Level0"
// does not match "level0", as case counts.
TEST_P(ChainTest, ContainsLabelsCountsOnlyLabelsWithinTheLimit)
{
    const QSet<QString> labels{QStringLiteral("level0"), QStringLiteral("level3")};
    EXPECT_TRUE(support.containsLabels(labels, chain[0], 3));
    EXPECT_FALSE(support.containsLabels(labels, chain[0], 2));
    EXPECT_FALSE(support.containsLabels({QStringLiteral("level0")}, chain[0], 6));
    EXPECT_FALSE(support.containsLabels({QStringLiteral("Level0"), QStringLiteral("level1")}, chain[0], 6));
}

TEST_P(AXSupportTest, ContainsLabelsNeedsTwoDistinctLabels)
{
    const AccessibilityElement window = accessibility.createElement();
    accessibility.setChildren(window, {accessibility.createElement(QStringLiteral("Console")),
                                       accessibility.createElement(QStringLiteral("Console"))});
    // Two elements carry the label "Console", but they count as one label found.
    EXPECT_FALSE(support.containsLabels({QStringLiteral("Console"), QStringLiteral("Network")}, window, 7));
}

// `tabDepth` counts from the window, which is depth 0; at 1 the tabs are its direct children.
struct InspectorCase {
    const char* name;
    QString windowTitle;
    QStringList tabLabels;
    int tabDepth;
    bool isInspector;
};

TEST_P(AXSupportTest, RecognisesWebInspectorWindows)
{
    // Either a title with "Web Inspector" in any case is enough, or two of the tab labels no
    // deeper than 7. One tab label alone could belong to an ordinary window.
    const QList<InspectorCase> cases{
        {"titled, any case", QStringLiteral("WEB Inspector — example.com"), {}, 1, true},
        {"untitled with Elements and Network",
         QString(),
         {QStringLiteral("Elements"), QStringLiteral("Network")},
         1,
         true},
        {"only Console", QString(), {QStringLiteral("Console")}, 1, false},
        {"tabs at depth 7", QString(), {QStringLiteral("Elements"), QStringLiteral("Console")}, 7, true},
        {"tabs at depth 8", QString(), {QStringLiteral("Elements"), QStringLiteral("Console")}, 8, false},
        {"ordinary page window", QStringLiteral("Start Page"), {QStringLiteral("Back")}, 1, false},
    };
    for (const InspectorCase& c : cases) {
        const AccessibilityElement window = accessibility.createElement(c.windowTitle);
        AccessibilityElement parent = window;
        // Adds tabDepth − 1 unlabelled groups, one inside the other: none for depth 1, seven for
        // depth 8, which puts the tabs just past the limit.
        for (int depth = 1; depth < c.tabDepth; ++depth) {
            const AccessibilityElement group = accessibility.createElement();
            accessibility.appendChild(parent, group);
            parent = group;
        }
        for (const QString& tab : c.tabLabels)
            accessibility.appendChild(parent, accessibility.createElement({}, tab));
        EXPECT_EQ(support.isWebInspectorWindow(window), c.isInspector) << c.name;
    }
}

// ChainTest needs its own instantiation although it derives from AXSupportTest: parameters are
// given per suite, and its tests would not run without this.
INSTANTIATE_TEST_SUITE_P(Backends, ChainTest, ::testing::ValuesIn(testing::accessibilityBackendKinds()),
                         testing::accessibilityBackendName);
INSTANTIATE_TEST_SUITE_P(Backends, AXSupportTest, ::testing::ValuesIn(testing::accessibilityBackendKinds()),
                         testing::accessibilityBackendName);

} // namespace
} // namespace sandlark
