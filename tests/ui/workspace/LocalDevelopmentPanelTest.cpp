/*
 * Operates the local development panel through its own widgets and checks the effect in three
 * places: the coordinator's settings, the stored settings and the calls recorded by the fakes. A
 * click is followed by settle() where the result is immediate and by runAll() where scheduled work
 * has to finish first. The last test scripts the fakes so that a start fails and the recovery
 * button can repair it.
 */
#include "WorkspaceUiFixture.h"

#include "app/WorkspaceAutomationError.h"
#include "support/TestCertificate.h"
#include "ui/workspace/LocalDevelopmentPanel.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

namespace sandlark::testing {
namespace {

using LocalDevelopmentPanelTest = WorkspaceUiFixture;

TEST_F(LocalDevelopmentPanelTest, TheServerWaitAndTheLocationPermissionAreSetAndDoneFromThePanel)
{
    showWindow();
    EXPECT_TRUE(find<QCheckBox>("waitForServerBox")->isChecked());
    EXPECT_EQ(find<QSpinBox>("serverWaitSeconds")->value(), 30);
    find<QCheckBox>("waitForServerBox")->click();
    settle();
    EXPECT_FALSE(coordinator->localDevelopment().waitForServer);
    // Loaded from the store, which is separate from the coordinator's state checked just above.
    EXPECT_FALSE(localDevelopment.load().waitForServer) << "kept for the next launch";
    EXPECT_FALSE(find<QSpinBox>("serverWaitSeconds")->isEnabled());

    find<QCheckBox>("resetOnStartBox")->click();
    settle();
    EXPECT_TRUE(localDevelopment.load().resetLocationPermissionOnStart);

    // Drops the calls made so far, so the one found below comes from the button.
    simulator.clearCalls();
    find<QPushButton>("resetLocationPermissionButton")->click();
    runAll();
    EXPECT_TRUE(simulator.calls().contains(
        QStringLiteral("resetLocationPermission %1 com.apple.mobilesafari").arg(coordinator->selectedDevice()->udid)));
    EXPECT_TRUE(coordinator->statusMessage().startsWith(QStringLiteral("Reset Safari's location permission on ")));
}

TEST_F(LocalDevelopmentPanelTest, ACertificateIsShownBeforeItIsTrustedAndListedAsPlainText)
{
    QTemporaryDir directory;
    QString error;
    // The name contains tags and an ampersand, so any place that treats it as rich text would show
    // something else.
    const std::optional<TestCertificate> authority =
        TestCertificate::generate(directory.path(), &error, QStringLiteral("<b>Dev<b> & CA"), QStringLiteral("critical,CA:TRUE"));
    ASSERT_TRUE(authority) << error.toStdString();
    showWindow();
    EXPECT_TRUE(shown("noCertificatesLabel"));

    // Hands over the path directly, without going through a file dialog.
    window->findChild<LocalDevelopmentPanel*>()->offerCertificate(authority->certificatePath);
    runAll();
    auto* box = window->findChild<QMessageBox*>("trustCertificateBox");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->textFormat(), Qt::PlainText);
    EXPECT_EQ(box->text(), "Trust <b>Dev<b> & CA on the device?");
    EXPECT_TRUE(box->informativeText().contains(QStringLiteral("SHA-256: ")));
    EXPECT_TRUE(box->informativeText().contains(QStringLiteral("Expires: ")));
    EXPECT_TRUE(coordinator->localDevelopment().certificates.isEmpty()) << "nothing before the answer";

    box->findChild<QPushButton*>("trustCertificateButton")->click();
    runAll();
    ASSERT_EQ(coordinator->localDevelopment().certificates.size(), 1);
    auto* row = find<QLabel>("certificateText_0");
    EXPECT_EQ(row->textFormat(), Qt::PlainText);
    EXPECT_TRUE(row->text().startsWith(QStringLiteral("<b>Dev<b> & CA\nSHA-256 "))) << row->text().toStdString();

    find<QPushButton>("removeCertificate_0")->click();
    settle();
    EXPECT_TRUE(coordinator->localDevelopment().certificates.isEmpty());
    EXPECT_TRUE(shown("noCertificatesLabel"));
}

TEST_F(LocalDevelopmentPanelTest, ADeviceMissingFromTheDevelopMenuOffersRestartSafariWhichAttaches)
{
    showWindow();
    // The same process is registered with both fakes, since each is asked for running applications
    // on its own.
    desktop.addRunningApplication({4101, QStringLiteral("com.apple.Safari")});
    applications.addRunningApplication({4101, QStringLiteral("com.apple.Safari")});
    // Listing Safari's targets fails from here on, until the termination hook below makes it
    // succeed again. The first start therefore fails and the one after the restart gets through.
    safari.fail(FakeSafari::Operation::snapshotTargets,
                WorkspaceAutomationError::simulatorMenuUnavailable(coordinator->selectedDevice()->name));
    applications.setOnTerminate([this](const QString&) { safari.succeed(FakeSafari::Operation::snapshotTargets); });
    // Plays the page that appears once the device opens an address. The check for an existing page
    // keeps the second attempt from adding another one.
    simulator.setOnOpenURL([this](const QString&, const QString&) {
        if (safari.pages(coordinator->selectedDevice()->name).isEmpty())
            safari.addPage(coordinator->selectedDevice()->name, nextPage);
    });
    coordinator->setUrlInput(QStringLiteral("example.com"));
    coordinator->requestStartWorkspace();
    runAll();
    ASSERT_EQ(coordinator->phase(), WorkspacePhase::failed);
    auto* button = find<QPushButton>("recoveryButton");
    EXPECT_TRUE(button->isVisible());
    EXPECT_EQ(button->text(), "Restart Safari");
    button->click();
    runAll();
    EXPECT_EQ(coordinator->phase(), WorkspacePhase::running) << coordinator->statusMessage().toStdString();
    // A single termination shows that Safari was restarted by the button and not once more by the
    // retry.
    EXPECT_EQ(applications.terminations().size(), 1);
}

} // namespace
} // namespace sandlark::testing
