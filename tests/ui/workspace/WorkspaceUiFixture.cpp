/*
 * Builds the window over the faked services and moves it through its first appearance and a start,
 * for the tests to take up from there. Time is the scheduler's, so waits of a minute cost next to
 * nothing. A test sets up its fakes, then calls makeWindow, showWindow or startRunning, each of
 * which builds on the one before, and settles after whatever it does itself.
 */
#include "WorkspaceUiFixture.h"

#include <QToolButton>

#include "app/WorkspaceCaptureLink.h"
#include "map/BaseMap.h"

#include <QCoreApplication>

namespace sandlark::testing {

Task<HttpResponse> DelayedHttpClient::get(QUrl, HttpRequestOptions)
{
    // Counted before the delay, so a test can see a request that has no answer yet.
    ++requests;
    co_await sleepIgnoringCancellation(m_scheduler, delay);
    // Read after the delay, so a response changed while the request is under way is the one given.
    co_return response;
}

WorkspaceUiFixture::WorkspaceUiFixture()
{
    simulator.setDevices({phone, tablet});
    simulator.setOnOpenURL([this](const QString& udid, const QString&) {
        // Any device but the tablet counts as the phone here, so the pages of devices a test adds
        // are listed under the phone's name.
        const QString name = udid == tablet.udid ? tablet.name : phone.name;
        // A reload opens the address again; the check keeps the page from being listed twice.
        if (!safari.pages(name).contains(nextPage))
            safari.addPage(name, nextPage);
    });
    coordinator = makeCoordinator();
}

WorkspaceUiFixture::~WorkspaceUiFixture()
{
    // Users go before what they use: the window refers to the other three, and the capture's
    // callback reads the coordinator.
    window.reset();
    capture.reset();
    updateChecker.reset();
    coordinator.reset();
}

WorkspaceWindow& WorkspaceUiFixture::makeWindow()
{
    // A window made before goes first: it still refers to the services replaced below.
    window.reset();
    identity = std::make_unique<AppIdentity>(bundle, identitySettings);
    updateChecker = std::make_unique<UpdateChecker>(identity->updateManifestURL(), http, *identity);
    permission = std::make_unique<AccessibilityPermission>(accessibility, applications);
    capture.reset();
    // The callback looks the coordinator up when it is called, not when it is made. Without the
    // flag the pointer stays null, and the window is given no capture.
    if (withCapture)
        capture = std::make_unique<WorkspaceCapture>(
            WorkspaceCapture::Services{capturing, scheduler, pasteboard, defaults, QStringLiteral("1.4")},
            [this](std::optional<QString>) { return workspaceCaptureSubjects(*coordinator, std::nullopt); });
    window = std::make_unique<WorkspaceWindow>(
        WorkspaceWindow::Services{*coordinator, *updateChecker, *permission, *identity, desktop, pasteboard, places,
                                  scheduler, BaseMap::loadBundled(), capture.get()},
        platformNotice);
    return *window;
}

WorkspaceWindow& WorkspaceUiFixture::showWindow()
{
    WorkspaceWindow& made = makeWindow();
    made.show();
    waitForFirstLook();
    const std::optional<TaskHandle>& first = made.view().firstAppearanceTask();
    EXPECT_TRUE(first.has_value());
    // The reference is to the view's own optional, so the condition sees the task's present state
    // at each step.
    scheduler.runUntil([&first] { return first && first->isDone(); });
    settle();
    // What is below the fold is made on the turn after the first drawing.
    for (int turn = 0; turn < 100 && !made.view().hasLocationPanel(); ++turn)
        settle();
    EXPECT_TRUE(made.view().hasLocationPanel());
    return made;
}

WorkspaceWindow& WorkspaceUiFixture::startRunning()
{
    WorkspaceWindow& made = showWindow();
    coordinator->setUrlInput(QStringLiteral("example.com"));
    coordinator->requestStartWorkspace();
    scheduler.runUntil([this] { return coordinator->phase() == WorkspacePhase::running; }, std::chrono::seconds(60));
    settle();
    EXPECT_EQ(coordinator->phase(), WorkspacePhase::running);
    return made;
}

void WorkspaceUiFixture::unfoldSetup()
{
    auto* disclosure = window->findChild<QToolButton*>(QStringLiteral("setupDisclosureButton"));
    ASSERT_NE(disclosure, nullptr);
    // A click toggles the rows, so it is sent just when they are hidden. A hidden button means
    // that there is nothing to unfold.
    if (disclosure->isVisible() && !window->findChild<QWidget*>(QStringLiteral("setupRows"))->isVisible())
        disclosure->click();
    settle();
}

void WorkspaceUiFixture::waitForFirstLook()
{
    // It starts on the turn after the window's first drawing.
    for (int turn = 0; turn < 100 && !window->view().firstAppearanceTask(); ++turn)
        settle();
}

void WorkspaceUiFixture::settle()
{
    // Tasks run first, so that the events they post are delivered in the same call. Work that
    // those events start may need another settle, which is why the waits here call it in a loop.
    scheduler.runUntilIdle();
    QCoreApplication::processEvents();
}

void WorkspaceUiFixture::runAll()
{
    // The condition is never true, so the run ends when no work is left or after five minutes of
    // virtual time.
    scheduler.runUntil([] { return false; }, std::chrono::minutes(5));
    settle();
}

QString WorkspaceUiFixture::labelText(const QString& objectName) const
{
    const QLabel* label = find<QLabel>(objectName);
    return label ? label->text() : QString();
}

bool WorkspaceUiFixture::shown(const QString& objectName) const
{
    // Looks the widget up without find, so one that does not exist counts as not shown instead of
    // failing the test.
    const QWidget* widget = window->findChild<QWidget*>(objectName);
    return widget && widget->isVisibleTo(window.get());
}

} // namespace sandlark::testing
