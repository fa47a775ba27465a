/*
 * Checks the user-facing texts of the workspace automation errors, and that such an error can be
 * caught as the general Error type without losing its details. One table pairs errors made by the
 * factories with a description and a recovery suggestion; two further tests cover unusual payloads
 * and throwing.
 */
#include "app/WorkspaceAutomationError.h"
#include "support/QtPrinting.h"

#include <gtest/gtest.h>

namespace sandlark {
namespace {

struct ErrorCase {
    WorkspaceAutomationError error;
    QString description;
    QString recovery;
};

// Shared by two rows below, because the missing developer features and the unavailable Develop
// menu call for the same remedy.
const QString developerFeaturesRecovery =
    QStringLiteral("In Safari > Settings > Advanced, enable \u201CShow features for web developers\u201D, then retry.");

TEST(WorkspaceAutomationErrorTest, EveryCaseCarriesItsTexts)
{
    using E = WorkspaceAutomationError;
    // The texts are written out in full instead of being assembled from the payload, so a changed
    // word or a misplaced name in either column shows up as a difference.
    const QList<ErrorCase> cases{
        {E::safariCouldNotLaunch(QStringLiteral("The application is damaged.")),
         QStringLiteral("Safari could not launch. The application is damaged."),
         QStringLiteral("Open Safari manually and retry.")},
        {E::simulatorMenuUnavailable(QStringLiteral("iPhone 16")),
         QStringLiteral("iPhone 16 is not listed in Safari's Develop menu yet."),
         QStringLiteral("Wait for the simulator to finish booting and for Safari to display the page, then retry.")},
        {E::targetUnavailable(QStringLiteral("Home")), QStringLiteral("The Safari target Home is no longer available."),
         QStringLiteral("Open the page again or choose another inspectable page.")},
        {E::simulatorWindowUnavailable(QStringLiteral("iPad Air")),
         QStringLiteral("The Simulator window for iPad Air could not be found."),
         QStringLiteral("Bring the selected device window forward in Simulator, then click Re-tile.")},
        {E::accessibilityPermissionMissing(), QStringLiteral("Accessibility permission is required."),
         QStringLiteral("Allow Sandlark in System Settings > Privacy & Security > Accessibility, then retry.")},
        {E::safariDeveloperFeaturesMissing(), QStringLiteral("Safari developer features are not enabled."),
         developerFeaturesRecovery},
        {E::developMenuUnavailable(), QStringLiteral("Safari's Develop menu is not accessible."),
         developerFeaturesRecovery},
        {E::inspectorWindowUnavailable(),
         QStringLiteral("Safari opened the target, but its Web Inspector window could not be found."),
         QStringLiteral("Open Safari's Develop menu once manually, then click Re-tile.")},
    };
    for (const ErrorCase& c : cases) {
        EXPECT_EQ(c.error.description(), c.description);
        // The suggestion is optional, so comparing it with a filled optional also requires that
        // one is present.
        EXPECT_EQ(c.error.recoverySuggestion(), std::optional<QString>(c.recovery)) << c.description.toStdString();
    }
}

TEST(WorkspaceAutomationErrorTest, PayloadIsInsertedVerbatim)
{
    // An empty payload is not replaced by a placeholder, so the sentence begins with the space
    // that would follow the name.
    EXPECT_EQ(WorkspaceAutomationError::simulatorMenuUnavailable(QString()).description(),
              QStringLiteral(" is not listed in Safari's Develop menu yet."));
    // Markup and quotation marks are not escaped in the description, so code that displays it has
    // to treat it as plain text.
    EXPECT_EQ(WorkspaceAutomationError::targetUnavailable(QStringLiteral("<b>\"Tab\"</b>")).description(),
              QStringLiteral("The Safari target <b>\"Tab\"</b> is no longer available."));
}

TEST(WorkspaceAutomationErrorTest, IsAnErrorWithKindAndPayload)
{
    try {
        throw WorkspaceAutomationError::simulatorWindowUnavailable(QStringLiteral("iPhone 16"));
    } catch (const Error& error) {
        const auto* automation = dynamic_cast<const WorkspaceAutomationError*>(&error);
        ASSERT_NE(automation, nullptr);
        EXPECT_EQ(automation->kind(), WorkspaceAutomationError::Kind::simulatorWindowUnavailable);
        EXPECT_EQ(automation->payload(), QStringLiteral("iPhone 16"));
        // what() gives the same sentence as description(), payload included, for code that knows
        // only the standard interface.
        EXPECT_STREQ(error.what(), "The Simulator window for iPhone 16 could not be found.");
    }
}

} // namespace
} // namespace sandlark
