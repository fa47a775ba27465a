/*
 * Checks the order in which permission is asked for: an existing trust ends the request at once,
 * then comes the system prompt, and System Settings opens if trust is still missing.
 */
#include "app/AccessibilityPermission.h"
#include "support/FakeAccessibility.h"
#include "support/FakeApplicationServices.h"
#include "support/QtPrinting.h"

#include <gtest/gtest.h>

namespace sandlark {
namespace {

const QUrl
    accessibilityPane(QStringLiteral("x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility"));

// The inputs are trusted and promptGrants, the answer given at the prompt; the other fields are
// the expected outcome.
struct RequestCase {
    const char* name;
    bool trusted;
    bool promptGrants;
    bool result;
    int prompts;
    bool opensSettings;
};

TEST(AccessibilityPermissionTest, RequestPromptsThenOpensSettingsWhenStillNotTrusted)
{
    const QList<RequestCase> cases{
        {"already trusted", true, false, true, 0, false},
        {"granted at the prompt", false, true, true, 1, false},
        {"refused at the prompt", false, false, false, 1, true},
    };
    for (const RequestCase& c : cases) {
        testing::FakeAccessibility accessibility;
        testing::FakeApplicationServices applications;
        accessibility.setTrusted(c.trusted);
        accessibility.setPromptGrants(c.promptGrants);
        AccessibilityPermission permission(accessibility, applications);

        EXPECT_EQ(permission.requestIfNeeded(), c.result) << c.name;
        EXPECT_EQ(accessibility.promptCount(), c.prompts) << c.name;
        // Compares the whole list, so opening the pane twice fails as well as opening it when it
        // is not needed.
        EXPECT_EQ(applications.openedAddresses(), c.opensSettings ? QList<QUrl>{accessibilityPane} : QList<QUrl>{})
            << c.name;
    }
}

TEST(AccessibilityPermissionTest, OpenSystemSettingsOpensTheAccessibilityPane)
{
    testing::FakeAccessibility accessibility;
    testing::FakeApplicationServices applications;
    AccessibilityPermission permission(accessibility, applications);
    permission.openSystemSettings();
    ASSERT_EQ(applications.openedAddresses().size(), 1);
    // Compares the text, which also shows that QUrl keeps this unusual address, with its query and
    // no path slashes, unchanged.
    EXPECT_EQ(applications.openedAddresses().first().toString(),
              QStringLiteral("x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility"));
}

} // namespace
} // namespace sandlark
