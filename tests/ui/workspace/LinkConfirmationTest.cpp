/*
 * Builds link questions and checks how the address appears in them: a long one is shortened in the
 * middle with the whole text in the details, a short one is shown complete and leaves the details
 * empty.
 */
#include "ui/workspace/LinkConfirmation.h"

#include <gtest/gtest.h>

namespace sandlark {
namespace {

TEST(LinkConfirmationTest, ALongAddressIsCutInTheMiddleAndShownWholeInTheDetails)
{
    const QString address =
        QStringLiteral("http://example.com/") + QString(3000, QLatin1Char('a')) + QStringLiteral("/the-end");
    LinkConfirmation question(address, QStringLiteral("iPhone 16 — iOS 18.2"));

    const QString shown = question.informativeText();
    EXPECT_TRUE(shown.contains(QStringLiteral("Address: http://example.com/aaa"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("aaa\u2026aaa")));
    EXPECT_TRUE(shown.contains(QStringLiteral("aaa/the-end\n")));
    // The address alone has 3027 characters, so this limit holds only if its middle is really left
    // out.
    EXPECT_LT(shown.size(), 250);
    EXPECT_TRUE(question.detailedText().contains(address));
    EXPECT_LT(question.sizeHint().width(), 900);

    LinkConfirmation shortOne(QStringLiteral("http://localhost:3000"), QStringLiteral("iPhone 16 — iOS 18.2"));
    EXPECT_TRUE(shortOne.informativeText().contains(QStringLiteral("Address: http://localhost:3000\n")));
    EXPECT_TRUE(shortOne.detailedText().isEmpty());
}

} // namespace
} // namespace sandlark
