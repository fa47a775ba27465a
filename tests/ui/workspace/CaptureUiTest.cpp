/*
 * Drives the capture toolbar, menus and status label of a workspace window and compares what they
 * show with the capture object behind them. The tests that capture first start a running workspace
 * with a temporary folder, then click a button and run the scheduler, so that the result has
 * reached the widgets before it is read. Fakes from the shared fixture supply the outcome of a
 * capture and record what went to the pasteboard and the desktop.
 */
#include "WorkspaceUiFixture.h"

#include "ui/widgets/ElidedLabel.h"
#include "ui/workspace/CaptureBar.h"
#include "ui/workspace/CaptureCommands.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

namespace sandlark::testing {
namespace {

using namespace std::chrono_literals;

class CaptureUiTest : public WorkspaceUiFixture {
public:
    // Set while the fixture is constructed, so it is in place before a test makes its window.
    CaptureUiTest() { withCapture = true; }

    WorkspaceWindow& showWithCaptureFolder()
    {
        WorkspaceWindow& shown = startRunning();
        // The folder is replaced in a copy of the current settings, so the other settings keep
        // their values.
        CaptureSettings settings = capture->settings();
        settings.folder = captures.path();
        capture->setSettings(settings);
        settle();
        return shown;
    }
    void click(const QString& button)
    {
        // A failed ASSERT leaves this helper but not the calling test, which goes on to its own
        // checks. The button must be enabled, as a mouse click on a disabled one does nothing.
        QToolButton* found = find<QToolButton>(button);
        ASSERT_NE(found, nullptr);
        ASSERT_TRUE(found->isEnabled()) << button.toStdString();
        QTest::mouseClick(found, Qt::LeftButton);
        runUntilIdleAndDeliver();
    }
    void runUntilIdleAndDeliver()
    {
        scheduler.runUntilIdle();
        settle();
    }

    QTemporaryDir captures;
};

} // namespace

TEST_F(CaptureUiTest, TheCaptureMenuSitsBetweenTheWorkspaceMenuAndHelpWithItsShortcuts)
{
    makeWindow();
    const QList<QAction*> bar = window->menuBar()->actions();
    QStringList titles;
    for (const QAction* item : bar)
        titles.append(item->text());
    EXPECT_EQ(titles, QStringList({"Workspace", "&Capture", "Help"}));
    const QMenu* menu = window->menuBar()->findChild<QMenu*>("captureMenu");
    ASSERT_NE(menu, nullptr);
    QStringList items;
    for (const QAction* item : menu->actions())
        items.append(item->isSeparator() ? QStringLiteral("-") : item->text() + " " + item->shortcut().toString());
    // Just the first two entries are pinned; what follows them in the menu may change without
    // failing this test.
    EXPECT_EQ(items.mid(0, 2), QStringList({"Take Screenshot Ctrl+Shift+S", "Start Recording Ctrl+Alt+R"}));
    EXPECT_NE(window->findChild<QToolBar*>("captureToolBar"), nullptr);
}

TEST_F(CaptureUiTest, TheToolbarButtonTakesAScreenshotThatShowsAsAThumbnailWithItsActions)
{
    showWithCaptureFolder();
    EXPECT_FALSE(shown("lastCapture")) << "nothing to show before the first capture";
    EXPECT_FALSE(find<QAction>("copyCaptureDetailsAction")->isEnabled());
    // A picture the thumbnail can show.
    QImage picture(40, 80, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    // The buffer writes straight into the bytes the fake hands out as its screenshot, so they are
    // emptied before the PNG is encoded into them.
    QBuffer buffer(&capturing.screenshotBytes);
    capturing.screenshotBytes.clear();
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    click("screenshotButton");
    ASSERT_TRUE(capture->lastCapture());
    EXPECT_TRUE(shown("lastCapture"));
    EXPECT_EQ(find<ElidedLabel>("lastCaptureName")->text(), capture->lastCapture()->facts.file);
    const QLabel* thumbnail = find<QLabel>("lastCaptureThumbnail");
    ASSERT_NE(thumbnail, nullptr);
    EXPECT_EQ(thumbnail->pixmap().height(), CaptureBar::thumbnailHeight);
    EXPECT_EQ(pasteboard.file, capture->lastCapture()->path) << "on the clipboard at once";

    click("copyDetailsButton");
    EXPECT_TRUE(pasteboard.text.contains(QStringLiteral("- Device: iPhone 16 Pro"))) << pasteboard.text.toStdString();
    click("revealCaptureButton");
    ASSERT_FALSE(desktop.openedAddresses().isEmpty());
    // Revealing opens the folder that holds the capture, not the file itself.
    EXPECT_EQ(desktop.openedAddresses().last(), QUrl::fromLocalFile(captures.path()));
}

TEST_F(CaptureUiTest, TheRecordButtonShowsTheTimeRecordedUntilTheRecordingStops)
{
    showWithCaptureFolder();
    EXPECT_FALSE(shown("recordingIndicator"));
    click("recordButton");
    ASSERT_TRUE(capture->isRecording());
    EXPECT_EQ(find<QAction>("recordScreenAction")->text(), "Stop Recording");
    EXPECT_EQ(labelText("recordingIndicator"), QStringLiteral("\u25CF REC 0:00"));
    // The scheduler's clock moves on by two seconds, which takes the label from 0:00 to 0:02.
    scheduler.advance(2s);
    settle();
    EXPECT_TRUE(shown("recordingIndicator"));
    EXPECT_EQ(labelText("recordingIndicator"), QStringLiteral("\u25CF REC 0:02"));

    click("recordButton");
    // Stopping may need further scheduled steps after the click, so the scheduler runs until the
    // recording has ended.
    scheduler.runUntil([this] { return !capture->isRecording(); });
    settle();
    EXPECT_FALSE(shown("recordingIndicator"));
    EXPECT_EQ(find<QAction>("recordScreenAction")->text(), "Start Recording");
    ASSERT_TRUE(capture->lastCapture());
    EXPECT_EQ(find<ElidedLabel>("lastCaptureName")->text(), capture->lastCapture()->facts.file);
}

TEST_F(CaptureUiTest, AFailedCaptureSaysWhyAsPlainText)
{
    showWithCaptureFolder();
    capturing.screenshotFailure =
        SimulatorControlError::commandFailed("xcrun simctl io", 1, "<b>Unable to lookup in current state: Shutdown</b>");
    click("screenshotButton");
    EXPECT_TRUE(shown("captureStatus"));
    EXPECT_TRUE(labelText("captureStatus").contains(QStringLiteral("iPhone 16 Pro is not booted")))
        << labelText("captureStatus").toStdString();
    // The error text above contains bold tags, which a label with automatic text format could
    // render as markup.
    EXPECT_EQ(find<QLabel>("captureStatus")->textFormat(), Qt::PlainText);
    // Hidden files count too, so a partial file left under a dotted name would also fail the
    // check.
    EXPECT_TRUE(QDir(captures.path()).isEmpty(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot));
}

TEST_F(CaptureUiTest, TheRecordingLimitAndTheCleanStatusBarAreSettingsKeptInTheDefaults)
{
    makeWindow();
    QAction* tenMinutes = find<QAction>("recordingLimit10Action");
    ASSERT_NE(tenMinutes, nullptr);
    EXPECT_TRUE(find<QAction>("recordingLimit5Action")->isChecked()) << "five minutes at first";
    tenMinutes->trigger();
    find<QAction>("cleanStatusBarAction")->trigger();
    // Read back from the defaults store and not from the window, so this shows that both triggers
    // were saved.
    const CaptureSettings stored = CaptureSettings::load(defaults);
    EXPECT_EQ(stored.recordingLimit, std::chrono::minutes(10));
    EXPECT_TRUE(stored.cleanStatusBar);
    EXPECT_TRUE(tenMinutes->isChecked());
    EXPECT_FALSE(find<QAction>("recordingLimit5Action")->isChecked());
}

TEST_F(CaptureUiTest, TheMenuBarMenuOffersTheCaptureCommands)
{
    makeWindow();
    MenuBarContentView content(*coordinator, [] {});
    CaptureCommands* commands = window->captureCommands();
    ASSERT_NE(commands, nullptr);
    // The menu receives the same QAction objects the window uses, so text and enabled state cannot
    // differ between the two.
    content.addCaptureActions({commands->screenshotAction(), commands->recordAction()});
    const QList<QAction*> items = content.menu()->actions();
    EXPECT_TRUE(items.contains(commands->screenshotAction()));
    EXPECT_TRUE(items.contains(commands->recordAction()));
    // indexOf gives -1 for an absent item, so a missing Quit item fails here as well.
    EXPECT_LT(items.indexOf(commands->recordAction()), items.indexOf(content.menu()->findChild<QAction*>("menuBarQuitItem")) );
}

TEST(CaptureBarText, ElapsedTimeReadsAsAClock)
{
    EXPECT_EQ(elapsedText(std::chrono::seconds(7)), QStringLiteral("0:07"));
    EXPECT_EQ(elapsedText(std::chrono::seconds(720)), QStringLiteral("12:00"));
    // 3723 seconds are one hour, two minutes and three seconds; with an hour in front, the minutes
    // are padded to two digits.
    EXPECT_EQ(elapsedText(std::chrono::seconds(3723)), QStringLiteral("1:02:03"));
}

} // namespace sandlark::testing
