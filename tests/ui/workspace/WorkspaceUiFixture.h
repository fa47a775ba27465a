#pragma once

#include "app/AccessibilityPermission.h"
#include "app/AppIdentity.h"
#include "app/UpdateChecker.h"
#include "app/WorkspaceCapture.h"
#include "app/WorkspaceCoordinator.h"
#include "platform/Pasteboard.h"
#include "support/FakeBundleInfo.h"
#include "support/FakeCapturing.h"
#include "support/FakeWorkspace.h"
#include "support/MemoryPasteboard.h"
#include "support/QtPrinting.h"
#include "ui/workspace/MenuBarContentView.h"
#include "ui/workspace/WorkspaceCommands.h"
#include "ui/workspace/WorkspaceView.h"
#include "ui/workspace/WorkspaceWindow.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPushButton>

#include <memory>

namespace sandlark::testing {


// An HTTP client that answers every request with a set response after `delay` of virtual time.
class DelayedHttpClient final : public HttpClient {
public:
    explicit DelayedHttpClient(Scheduler& scheduler) : m_scheduler(scheduler) {}
    Task<HttpResponse> get(QUrl url, HttpRequestOptions options) override;

    HttpResponse response{200, QByteArray("{}")};
    std::chrono::milliseconds delay{1000};
    int requests = 0;

private:
    Scheduler& m_scheduler;
};

// The workspace window over a coordinator composed with fakes of every collaborator, in virtual time.
class WorkspaceUiFixture : public ::testing::Test, public FakeWorkspace {
public:
    static inline const SimulatorDevice phone = simulatorDevice("UDID-PHONE", "iPhone 16 Pro");
    static inline const SimulatorDevice tablet = simulatorDevice("UDID-TABLET", "iPad Air", "Booted");

    WorkspaceUiFixture();
    ~WorkspaceUiFixture() override;

    // Builds the window (not shown).
    WorkspaceWindow& makeWindow();
    // Builds and shows the window and lets the first setup check and device refresh end.
    WorkspaceWindow& showWindow();
    // Shows the window, then starts a workspace that ends running on the page Safari lists once opened.
    WorkspaceWindow& startRunning();

    // Opens the setup rows where they folded (every check passed), as a click on the header does.
    void unfoldSetup();
    // Runs what is due without moving time, and lets Qt deliver its events.
    void settle();
    // Settles until the shown window has started its first look at the Mac.
    void waitForFirstLook();
    // Runs until nothing is left to happen (moving virtual time).
    void runAll();

    template <typename T> T* find(const QString& objectName) const
    {
        T* found = window->findChild<T*>(objectName);
        EXPECT_NE(found, nullptr) << objectName.toStdString();
        return found;
    }
    QString labelText(const QString& objectName) const;
    bool shown(const QString& objectName) const;

    // The header's note on the platform, as on the simulated Mac; none unless a test sets it.
    QString platformNotice;
    FakeApplicationServices desktop;
    MemoryPasteboard pasteboard;
    FakeBundleInfo bundle{QStringLiteral("1.4"), QStringLiteral("27")};
    AppIdentitySettings identitySettings{QStringLiteral("https://sandlark.example/"),
                                         QStringLiteral("https://sandlark.example/updates.json"),
                                         QStringLiteral("support@sandlark.example")};
    std::unique_ptr<AppIdentity> identity;
    DelayedHttpClient http{scheduler};
    SafariTarget nextPage = safariPage(QStringLiteral("page-1"), QStringLiteral("Example Domain"));

    std::unique_ptr<WorkspaceCoordinator> coordinator;
    std::unique_ptr<UpdateChecker> updateChecker;
    std::unique_ptr<AccessibilityPermission> permission;
    // With `withCapture` set before the window is made, the window has the capture toolbar and menu.
    bool withCapture = false;
    FakeCapturing capturing{scheduler};
    std::unique_ptr<WorkspaceCapture> capture;
    // Last: destroyed before everything it shows.
    std::unique_ptr<WorkspaceWindow> window;
};

} // namespace sandlark::testing
