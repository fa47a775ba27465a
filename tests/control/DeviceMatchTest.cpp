/*
 * Runs DeviceMatch over one fixed list of simulators and checks which queries pick a device, which
 * find nothing and which are ambiguous. The list mixes one name on two runtimes, twins with the
 * same name and runtime, and a name with an @ in it. A query that picks no single device ends in a
 * DeviceMatchError, whose kind, candidates and advice the tests read.
 */
#include "control/DeviceMatch.h"

#include "support/QtPrinting.h"

#include <gtest/gtest.h>

namespace sandlark {
namespace {

// The runtime is given with dashes and becomes the tail of the identifier: "18-2" ends up as
// "iOS-18-2", which a query writes as 18.2.
SimulatorDevice device(const char* udid, const char* name, const char* runtime)
{
    return {QString::fromLatin1(udid),
            QString::fromLatin1(name),
            QStringLiteral("Shutdown"),
            QStringLiteral("com.apple.CoreSimulator.SimRuntime.iOS-") + QString::fromLatin1(runtime),
            std::nullopt,
            true};
}

const QList<SimulatorDevice> devices{
    device("U1", "iPhone 16 Pro", "18-2"), device("U2", "iPhone 16 Pro", "17-5"), device("U3", "iPhone 16", "18-2"),
    device("U4", "Phone@Work", "18-2"),    device("U5", "iPad", "18-2"),          device("U6", "iPad", "18-2"),
};

TEST(DeviceMatchTest, ANameWithItsRuntimeTellsDevicesOfOneNameApart)
{
    // Case is ignored in names and UDIDs, and a version may stop early: "iphone 16 pro@17" picks
    // U2, whose runtime is 17-5.
    const std::pair<const char*, const char*> cases[] = {
        {"iPhone 16 Pro@18.2", "U1"},
        {"iPhone 16 Pro@17.5", "U2"},
        {"iphone 16 pro@17", "U2"},
        {"iPhone 16 Pro@iOS 18.2", "U1"},
        {"iPhone 16@18", "U3"},
        {"u3", "U3"},
        // A name that has an @ of its own is taken whole.
        {"Phone@Work", "U4"},
    };
    for (const auto& [query, udid] : cases)
        EXPECT_EQ(DeviceMatch::find(devices, QString::fromLatin1(query)).udid, udid) << query;
    EXPECT_TRUE(DeviceMatch::isListed(devices, QStringLiteral("iPhone 16 Pro@17.5")));
    EXPECT_FALSE(DeviceMatch::isListed(devices, QStringLiteral("iPhone 16 Pro@16")));
}

TEST(DeviceMatchTest, ARuntimeMatchesByWholeVersionComponents)
{
    // Against 18-2, "1" is not a whole component, "18.20" differs in its second one and "18.2.1"
    // asks for one more than there is. An @ with nothing after it matches no device either.
    for (const char* query : {"iPhone 16 Pro@1", "iPhone 16 Pro@18.20", "iPhone 16 Pro@18.2.1", "iPhone 16 Pro@"}) {
        try {
            (void)DeviceMatch::find(devices, QString::fromLatin1(query));
            // Reached only when find returns. ADD_FAILURE records the failure without throwing, so
            // the handler below does not run for it.
            ADD_FAILURE() << query << " matched";
        } catch (const DeviceMatchError& error) {
            EXPECT_EQ(error.kind(), DeviceMatchError::Kind::notFound) << query;
        }
    }
}

TEST(DeviceMatchTest, AnAmbiguousNameListsTheCandidatesAsNameAtRuntime)
{
    struct Case {
        const char* query;
        qsizetype candidates;
        const char* recovery;
    };
    const Case cases[] = {
        {"iPhone 16 Pro", 2, "Choose one with --device NAME@RUNTIME: iPhone 16 Pro@18.2; iPhone 16 Pro@17.5"},
        // Twins on one runtime: only their UDIDs tell them apart.
        {"iPad@18.2", 2, "Choose one by its UDID: U5 (iPad \u2014 iOS 18.2); U6 (iPad \u2014 iOS 18.2)"},
    };
    for (const Case& testCase : cases) {
        try {
            (void)DeviceMatch::find(devices, QString::fromLatin1(testCase.query));
            ADD_FAILURE() << testCase.query << " matched";
        } catch (const DeviceMatchError& error) {
            EXPECT_EQ(error.kind(), DeviceMatchError::Kind::ambiguous);
            EXPECT_EQ(error.candidates().size(), testCase.candidates);
            EXPECT_EQ(error.recoverySuggestion(), QString::fromUtf8(testCase.recovery));
        }
    }
    EXPECT_EQ(DeviceMatch::selector(devices[1]), "iPhone 16 Pro@17.5");
}

} // namespace
} // namespace sandlark
