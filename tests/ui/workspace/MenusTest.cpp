/*
 * Checks the menus of the workspace window and the menu-bar menu against the coordinator, the
 * update checker and the fakes for network, desktop and pasteboard. Both menus act on the same
 * coordinator, so a command in one has to be reflected in the other. Update checks pass through
 * the scheduler: settle() delivers what is pending in the user interface, while runAll() also lets
 * a request finish, and the difference decides which state a test sees. Requests are counted to
 * tell an extra check from a repeated display.
 */
#include "WorkspaceUiFixture.h"

#include <QDialog>
#include <QJsonDocument>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QTest>

namespace sandlark::testing {
namespace {

class MenusTest : public WorkspaceUiFixture {
public:
    QAction* action(const QString& name) const { return find<QAction>(name); }

    // The menu-bar menu, as the application shell builds it around the window.
    MenuBarContentView& menuBar()
    {
        // Built on first use because it needs the coordinator, and its callback needs the window.
        // A test therefore has to make its window before it asks for a menu item.
        if (!content)
            content = std::make_unique<MenuBarContentView>(*coordinator, [this] {
                ++windowOpenings;
                window->open();
            });
        return *content;
    }
    QAction* menuItem(const QString& name) { return menuBar().menu()->findChild<QAction*>(name); }

    // Gives the JSON body of an update answer, encoded with the application's own toJson so that
    // it has the format the checker reads.
    QByteArray manifest(qint64 build, const QString& notes) const
    {
        return QJsonDocument(toJson(UpdateManifest{QStringLiteral("2.0.0"), build,
                                                   QUrl(QStringLiteral("https://sandlark.example/Sandlark-2.0.dmg")),
                                                   notes, QString(64, QLatin1Char('a'))}))
            .toJson();
    }

    int windowOpenings = 0;
    // As a member of the derived class it is destroyed before the members of the base fixture,
    // including the coordinator it refers to.
    std::unique_ptr<MenuBarContentView> content;
};

TEST_F(MenusTest, TheWorkspaceMenuListsItsCommandsWithShortcuts)
{
    makeWindow();
    const QMenu* menu = window->menuBar()->findChild<QMenu*>("workspaceMenu");
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->title(), "Workspace");
    QStringList items;
    // An item becomes its text and shortcut in one string and a separator becomes a dash, so one
    // comparison covers names, keys, order and grouping.
    for (const QAction* item : menu->actions())
        items.append(item->isSeparator() ? QStringLiteral("-") : item->text() + " " + item->shortcut().toString());
    EXPECT_EQ(items, QStringList({"Start Workspace Ctrl+Return", "Open / Reload Page Ctrl+Shift+R",
                                  "Re-tile Windows Ctrl+Shift+T", "-", "Stop Workspace Ctrl+."}));

    const QMenu* help = window->menuBar()->findChild<QMenu*>("helpMenu");
    ASSERT_NE(help, nullptr);
    items.clear();
    for (const QAction* item : help->actions())
        items.append(item->isSeparator() ? QStringLiteral("-") : item->text());
    EXPECT_EQ(items, QStringList({"About Sandlark", "Check for Updates…", "-", "Sandlark Website", "Email Support",
                                  "-", "Copy Version Information"}));
    // On a Mac the platform moves these two to the application menu.
    EXPECT_EQ(action("aboutAction")->menuRole(), QAction::AboutRole);
    EXPECT_EQ(action("checkForUpdatesAction")->menuRole(), QAction::ApplicationSpecificRole);
}

TEST_F(MenusTest, WorkspaceCommandsFollowTheCoordinator)
{
    showWindow();
    EXPECT_TRUE(action("startWorkspaceAction")->isEnabled());
    EXPECT_FALSE(action("reloadPageAction")->isEnabled());
    EXPECT_FALSE(action("stopWorkspaceAction")->isEnabled());
    EXPECT_TRUE(menuItem("menuBarStartItem")->isEnabled());
    EXPECT_EQ(menuItem("menuBarStatusItem")->text(), "Status: Idle");
    // The status line is information and not a command, so it cannot be chosen.
    EXPECT_FALSE(menuItem("menuBarStatusItem")->isEnabled());

    coordinator->setUrlInput(QStringLiteral("example.com"));
    action("startWorkspaceAction")->trigger();
    // Runs no further than the running phase; the sixty seconds are a limit, so a start that gets
    // stuck fails the test instead of going on.
    scheduler.runUntil([this] { return coordinator->phase() == WorkspacePhase::running; }, std::chrono::seconds(60));
    settle();
    // The coordinator would accept another start here, so the menus have to look at the phase and
    // not at canStart alone.
    ASSERT_TRUE(coordinator->canStart());
    EXPECT_FALSE(action("startWorkspaceAction")->isEnabled()) << "running: Start is off even though canStart";
    EXPECT_TRUE(action("reloadPageAction")->isEnabled());
    EXPECT_TRUE(action("retileWindowsAction")->isEnabled());
    EXPECT_TRUE(action("stopWorkspaceAction")->isEnabled());
    EXPECT_FALSE(menuItem("menuBarStartItem")->isEnabled());
    EXPECT_EQ(menuItem("menuBarStatusItem")->text(), "Status: Running");

    action("stopWorkspaceAction")->trigger();
    settle();
    EXPECT_EQ(coordinator->phase(), WorkspacePhase::idle);
    EXPECT_TRUE(action("startWorkspaceAction")->isEnabled());
}

TEST_F(MenusTest, CheckForUpdatesReadsCheckingWhileACheckRuns)
{
    showWindow();
    runAll(); // the automatic check of the first showing
    ASSERT_EQ(http.requests, 1);
    QAction* check = action("checkForUpdatesAction");
    EXPECT_EQ(check->text(), "Check for Updates…");
    check->trigger();
    // Delivers the change of state without running the check to its end, so the text in between
    // can be read.
    settle();
    EXPECT_EQ(check->text(), "Checking for Updates…");
    EXPECT_FALSE(check->isEnabled());
    runAll();
    EXPECT_EQ(check->text(), "Check for Updates…");
    EXPECT_TRUE(check->isEnabled());
    EXPECT_EQ(http.requests, 2);
}

TEST_F(MenusTest, AnAvailableUpdateShowsItsNotesAsPlainTextAndDownloadOpensTheAddress)
{
    // Build 99 is above the fixture's build 27, so the check at launch finds an update and
    // presents it without a command from the menu.
    http.response = HttpResponse{200, manifest(99, QStringLiteral("Faster <b>tiling</b>\nNew menu"))};
    showWindow();
    runAll();
    ASSERT_TRUE(updateChecker->presentedAlert().has_value()) << http.requests;
    QMessageBox* alert = window->updateAlertBox();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->textFormat(), Qt::PlainText);
    // The tags from the manifest arrive as typed characters, in line with the plain text format.
    EXPECT_TRUE(alert->text().contains("Faster <b>tiling</b>\nNew menu"));
    QPushButton* download = alert->findChild<QPushButton*>("updateAlertDefaultButton");
    ASSERT_NE(download, nullptr);
    EXPECT_EQ(download->text(), "Download Update");
    QTest::mouseClick(download, Qt::LeftButton);
    settle();
    ASSERT_EQ(desktop.openedAddresses().size(), 1);
    EXPECT_EQ(desktop.openedAddresses().first(), QUrl("https://sandlark.example/Sandlark-2.0.dmg"));
    // Choosing the download also dismisses the alert in the checker, not just the box on screen.
    EXPECT_FALSE(updateChecker->presentedAlert().has_value());
}

TEST_F(MenusTest, TheLaunchCheckWaitsUntilTheWindowIsOnScreen)
{
    WorkspaceWindow& made = makeWindow();
    // The window is drawn when its events are processed, which does not happen before settle()
    // below.
    made.show();
    // The condition is never true, so this runs to the thirty-second limit; a check started by a
    // timer within that time would show up in the count.
    scheduler.runUntil([] { return false; }, std::chrono::seconds(30));
    EXPECT_EQ(http.requests, 0) << "nothing of the network before the window is drawn";
    settle(); // the window is exposed and drawn
    runAll();
    EXPECT_EQ(http.requests, 1);
}

TEST_F(MenusTest, ReopeningTheWindowDoesNotCheckAgain)
{
    showWindow();
    runAll();
    window->close();
    // Goes through the callback given to the content view, which opens the existing window again.
    menuItem("menuBarOpenItem")->trigger();
    runAll();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(http.requests, 1);
}

TEST_F(MenusTest, CheckForUpdatesIsOfferedOnceAndAManualCheckShowsEveryOutcome)
{
    showWindow();
    runAll();
    // Collects the titles of the menu-bar menu, which must leave out two commands that the Help
    // menu already has.
    QStringList titles;
    for (const QAction* item : menuBar().menu()->actions())
        titles.append(item->text());
    EXPECT_FALSE(titles.contains("Check for Updates…")) << titles.join(", ").toStdString();
    EXPECT_FALSE(titles.contains("About Sandlark"));

    action("checkForUpdatesAction")->trigger();
    runAll();
    EXPECT_EQ(http.requests, 2);
    ASSERT_NE(window->updateAlertBox(), nullptr) << "a manual check shows every outcome";
}

TEST_F(MenusTest, AFailedCheckSaysTheServerCouldNotBeReachedWithTheReasonBehindShowDetails)
{
    // Both the check at launch and the manual one below receive this answer.
    http.response = HttpResponse{503, QByteArray("down")};
    showWindow();
    runAll();
    action("checkForUpdatesAction")->trigger();
    runAll();
    QMessageBox* alert = window->updateAlertBox();
    ASSERT_NE(alert, nullptr);
    EXPECT_TRUE(alert->text().contains("Couldn't reach the update server")) << alert->text().toStdString();
    ASSERT_TRUE(updateChecker->presentedAlert().has_value());
    const QString reason = updateChecker->presentedAlert()->message();
    EXPECT_FALSE(reason.isEmpty());
    EXPECT_FALSE(alert->text().contains(reason)) << "the raw reason is not in the message";
    // QMessageBox keeps detailedText folded away behind its details button, so the reason is there
    // for those who ask for it.
    EXPECT_EQ(alert->detailedText(), reason);
}

TEST_F(MenusTest, AboutSandlarkShowsTheVersionTheBuildAndTheLinks)
{
    makeWindow();
    action("aboutAction")->trigger();
    settle();
    auto* about = find<QDialog>("aboutWindow");
    ASSERT_NE(about, nullptr);
    EXPECT_TRUE(about->isVisible());
    // Not modal, so the workspace window stays usable while this one is open.
    EXPECT_FALSE(about->isModal());
    EXPECT_EQ(about->windowTitle(), "About Sandlark");
    EXPECT_EQ(find<QLabel>("aboutVersion")->text(), "Version 1.4 (build 27)");
    EXPECT_EQ(find<QLabel>("aboutVersion")->textFormat(), Qt::PlainText);
    QTest::mouseClick(find<QPushButton>("aboutwebsiteAction"), Qt::LeftButton);
    ASSERT_EQ(desktop.openedAddresses().size(), 1);
    EXPECT_EQ(desktop.openedAddresses().first(), QUrl("https://sandlark.example/"));
    QTest::mouseClick(find<QPushButton>("aboutemailSupportAction"), Qt::LeftButton);
    ASSERT_EQ(desktop.openedAddresses().size(), 2);
    // Just the scheme is compared, which leaves the address itself to the identity settings.
    EXPECT_EQ(desktop.openedAddresses().last().scheme(), "mailto");
}

TEST_F(MenusTest, CopyVersionInformationPutsNameVersionAndBuildOnThePasteboard)
{
    makeWindow();
    action("copyVersionAction")->trigger();
    EXPECT_EQ(pasteboard.text, "Sandlark 1.4 (27)");
}

TEST_F(MenusTest, HelpAddressesOpenOnTheDesktopAndEmailWithoutAnAddressDoesNothing)
{
    // Cleared before the window is made, so the window is built from settings without an address.
    identitySettings.supportEmailAddress.clear();
    makeWindow();
    action("websiteAction")->trigger();
    action("emailSupportAction")->trigger();
    // Two commands were triggered, but the website is the one address that was opened.
    ASSERT_EQ(desktop.openedAddresses().size(), 1);
    EXPECT_EQ(desktop.openedAddresses().first(), QUrl("https://sandlark.example/"));
}

TEST_F(MenusTest, QuitFromTheMenuBarStopsTheWorkspaceFirst)
{
    startRunning();
    // Taken as a baseline, because earlier steps may already have restored windows; quitting has
    // to add exactly one.
    const int restores = arranger.restores();
    menuItem("menuBarQuitItem")->trigger();
    EXPECT_EQ(coordinator->phase(), WorkspacePhase::idle);
    EXPECT_EQ(arranger.restores(), restores + 1);
    EXPECT_EQ(menuItem("menuBarQuitItem")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
}

} // namespace
} // namespace sandlark::testing
