#include "core/DeviceLabelMatch.h"

#include <gtest/gtest.h>

namespace sandlark {
namespace {

TEST(DeviceLabelMatchTest, TheShortestLabelHoldingTheNameWins)
{
    struct Case {
        QStringList labels;
        QString name;
        std::optional<qsizetype> expected;
    };
    // Letter case is ignored. "iPhone 16" fits both "iPhone 16 Pro" and "iPhone 16", and the
    // shorter one at index 1 wins; at equal length the first is taken. An empty name matches
    // nothing.
    const QList<Case> cases{
        {{"iPhone 16 Pro", "iPhone 16"}, "iPhone 16", 1},
        {{"iPhone 16 Pro", "iPhone 16"}, "iPhone 16 Pro", 0},
        {{"iPhone 16 Pro – iOS 18.2", "iPhone 16 – iOS 18.2"}, "iphone 16", 1},
        {{"Open Page With", "iPhone 16 Pro"}, "iPhone 16", 1},
        {{"iPhone 16 – iOS 18.2", "iPhone 16 – iOS 17.5"}, "iPhone 16", 0},
        {{"iPad Air", "iPhone 15"}, "iPhone 16", std::nullopt},
        {{"iPhone 16"}, "", std::nullopt},
        {{}, "iPhone 16", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(closestDeviceLabel(c.labels, c.name), c.expected) << c.labels.join(" | ").toStdString();
}

TEST(DeviceLabelMatchTest, SeveralNamesEachGetTheirOwnLabel)
{
    using Chosen = QList<std::optional<qsizetype>>;
    struct Case {
        QStringList labels;
        QStringList names;
        Chosen expected;
    };
    const QList<Case> cases{
        {{"iPhone 16 Pro – iOS 18.2", "iPhone 16 – iOS 18.2"}, {"iPhone 16", "iPhone 16 Pro"}, {1, 0}},
        // A longer runtime name makes the plain phone's title the longer one: the Pro still gets its own.
        {{"iPhone 16 Pro – iOS 18.2", "iPhone 16 – iOS 18.2.1 beta 2"}, {"iPhone 16", "iPhone 16 Pro"}, {1, 0}},
        // Only the Pro is shown: the plain phone does not take its window.
        {{"iPhone 16 Pro – iOS 18.2"}, {"iPhone 16", "iPhone 16 Pro"}, {std::nullopt, 0}},
        // The same name twice: one window each, in the names' order.
        {{"iPhone 16 – iOS 18.2", "iPhone 16 – iOS 17.5"}, {"iPhone 16", "iPhone 16"}, {0, 1}},
        {{"iPhone 16 – iOS 18.2"}, {"iPhone 16", "iPhone 16"}, {0, std::nullopt}},
        {{"iPad Air – iOS 18.2", "iPhone 16 – iOS 18.2"}, {"iPhone 16", "iPad Air", "iPhone 15"},
         {1, 0, std::nullopt}},
        {{}, {"iPhone 16"}, {std::nullopt}},
        {{"iPhone 16"}, {}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(distinctDeviceLabels(c.labels, c.names), c.expected)
            << c.labels.join(" | ").toStdString() << " / " << c.names.join(" | ").toStdString();
}

} // namespace
} // namespace sandlark
