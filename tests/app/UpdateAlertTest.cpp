/*
 * Checks the three kinds of update alert by their identity, their equality and the presentation
 * they give for the name of the running build. One shared manifest feeds the tests of an available
 * update, and the test that needs other release notes changes a copy of it.
 */
#include "app/UpdateAlert.h"

#include "support/QtPrinting.h"

#include <gtest/gtest.h>

using sandlark::UpdateAlert;
using sandlark::UpdateAlertPresentation;
using sandlark::UpdateManifest;

namespace {

// The notes hold a line break and a tag so that the download test shows both reaching the message
// unchanged.
const UpdateManifest manifest{"1.5.0", 31, QUrl("https://sandlark.example/Sandlark-1.5.0.dmg"),
                              "Faster inspector attach.\n<b>not bold</b>", QString(64, QLatin1Char('a'))};

TEST(UpdateAlertTest, Identities) {
    // The identity comes from the build number 31 and not from the version 1.5.0.
    EXPECT_EQ(UpdateAlert::available(manifest).id(), "available-31");
    EXPECT_EQ(UpdateAlert::failed("Insecure redirect").id(), "failed-Insecure redirect");
    EXPECT_EQ(UpdateAlert::upToDate().id(), "up-to-date");
}

TEST(UpdateAlertTest, FailuresWithTheSameMessageAreTheSameAlert) {
    EXPECT_EQ(UpdateAlert::failed("x").id(), UpdateAlert::failed("x").id());
    EXPECT_EQ(UpdateAlert::failed("x"), UpdateAlert::failed("x"));
    EXPECT_NE(UpdateAlert::failed("x"), UpdateAlert::failed("y"));
    // A failure without a message is still a failure and must not pass for good news.
    EXPECT_NE(UpdateAlert::failed(""), UpdateAlert::upToDate());
}

TEST(UpdateAlertTest, AvailableOffersTheDownload) {
    EXPECT_EQ(UpdateAlert::available(manifest).presentation("Sandlark 1.4.0 (27)"),
              (UpdateAlertPresentation{"Sandlark 1.5.0 is available", manifest.releaseNotes, "Download Update",
                                       QString("Not Now"), manifest.downloadURL}));
}

TEST(UpdateAlertTest, LongReleaseNotesAreCutToAReadableLengthWithAnEllipsis) {
    constexpr qsizetype length = UpdateAlert::maximumReleaseNotesLength;
    const QString ellipsis(QChar(0x2026));
    QString hundredLines;
    for (int i = 0; i < 100; ++i)
        hundredLines += QStringLiteral("line %1\n").arg(i);
    // Ten lines of 7 characters and twenty of 8 make 230; chopped(1) drops the last break and
    // leaves the 229 that the hundred lines are expected to be cut to.
    QString thirtyLines;
    for (int i = 0; i < 30; ++i)
        thirtyLines += QStringLiteral("line %1\n").arg(i);
    // One character on screen but two UTF-16 units. After length - 1 letters the limit falls
    // between the two, so the cut must step back by one instead of leaving half a pair.
    const QString smiley = QStringLiteral("\U0001F600");
    // A text at the limit, or one of thirty lines, stays whole and gets no ellipsis. When a text
    // is cut, the ellipsis comes on top of the limit, so the message is one character longer than
    // the limit.
    const struct {
        const char* name;
        QString notes;
        QString shown;
    } cases[] = {
        {"short", "Faster.", "Faster."},
        {"exactly the limit", QString(length, 'a'), QString(length, 'a')},
        {"one past the limit", QString(length + 1, 'a'), QString(length, 'a') + ellipsis},
        {"twenty megabytes", QString(20 << 20, 'a'), QString(length, 'a') + ellipsis},
        {"a hundred short lines", hundredLines, thirtyLines.chopped(1) + ellipsis},
        {"thirty lines", thirtyLines.chopped(1), thirtyLines.chopped(1)},
        {"a pair of surrogates across the limit", QString(length - 1, 'a') + smiley + "b",
         QString(length - 1, 'a') + ellipsis},
    };
    for (const auto& c : cases) {
        UpdateManifest longNotes = manifest;
        longNotes.releaseNotes = c.notes;
        EXPECT_EQ(UpdateAlert::available(longNotes).presentation("Sandlark 1.4.0 (27)").message, c.shown) << c.name;
    }
}

TEST(UpdateAlertTest, FailedSaysTheServerCouldNotBeReachedAndKeepsItsMessageVerbatimForTheDetails) {
    // The cause goes into the last field, apart from the visible message, and there is no second
    // button or link.
    EXPECT_EQ(UpdateAlert::failed("The request timed out.").presentation("Sandlark 1.4.0 (27)"),
              (UpdateAlertPresentation{"Couldn't Check for Updates", "Couldn't reach the update server. Try again later.",
                                       "OK", std::nullopt, std::nullopt, QString("The request timed out.")}));
}

TEST(UpdateAlertTest, UpToDateNamesTheRunningBuild) {
    EXPECT_EQ(
        UpdateAlert::upToDate().presentation("Sandlark 1.4.0 (27)"),
        (UpdateAlertPresentation{"You're up to date", "You have the latest version of Sandlark (Sandlark 1.4.0 (27)).",
                                 "OK", std::nullopt, std::nullopt}));
}

} // namespace
