// Screenshots and recordings of a running workspace through the real simulator service and process runner,
// against the simulated Mac's tools, on the Qt event loop.
#include "integration/SimulatedWorkspaceFixture.h"

#include "app/WorkspaceCapture.h"
#include "app/WorkspaceCaptureLink.h"
#include "platform/qt/QtPasteboard.h"
#include "support/FakeHostWindow.h"
#include "support/QtPrinting.h"
#include "support/RecordingCheck.h"
#include "support/RunSync.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImageReader>
#include <QMimeData>
#include <QJsonDocument>
#include <QJsonObject>

namespace sandlark::testing {
namespace {

using namespace std::chrono_literals;

// Must match a device of the store's default state, as the tests do not create it.
const QString phoneUdid = QStringLiteral("A1B2C3D4-0001-4000-8000-000000000001");

// A file that is missing or does not parse gives an empty object, so the caller's comparisons fail
// on the missing values.
QJsonObject readJson(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object() : QJsonObject();
}

// Adds the coordinator and the capture to the fixture. The base class's members are built before
// these and destroyed after them, so the services they refer to outlive them.
class WorkspaceCaptureEndToEndTest : public SimulatedWorkspaceFixture {
protected:
    WorkspaceCaptureEndToEndTest()
    {
        // Connects the two objects, so that stopping the workspace also ends a recording; the last
        // case of the recording test depends on it. Both members exist by now, although they are
        // declared further down.
        stopRecordingWhenWorkspaceStops(coordinator, capture);
        // Settings are replaced as a whole, so they are read, changed in one place and handed
        // back, which keeps the other values.
        CaptureSettings settings = capture.settings();
        settings.folder = folder();
        capture.setSettings(settings);
    }

    // The folder is not created here. The first capture has to make it.
    QString folder() const { return directory.filePath(QStringLiteral("Captures")); }
    // Everything in the folder, hidden files included.
    static QStringList entries(const QString& path)
    {
        return QDir(path).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }

    void startWorkspace()
    {
        coordinator.setControlWindow(window);
        runOnEventLoop(coordinator.checkSetupAndRefreshDevices());
        coordinator.setSelectedDeviceID(phoneUdid);
        coordinator.setUrlInput(QStringLiteral("example.com/app"));
        runOnEventLoop(coordinator.startWorkspace());
        ASSERT_EQ(coordinator.phase(), WorkspacePhase::running) << coordinator.statusMessage().toStdString();
    }

    // Waits until the recorder has written a few frames into its hidden file.
    bool recorderHasGrown() const
    {
        return waitUntil([this] {
            const QStringList files = entries(folder());
            // One file means that only the unfinished recording is there, as a finished one has
            // its facts beside it. The size shows that data has been written.
            return files.size() == 1 && QFileInfo(QDir(folder()).filePath(files[0])).size() > 2048;
        });
    }

    void setLimit(std::chrono::seconds limit)
    {
        CaptureSettings settings = capture.settings();
        settings.recordingLimit = limit;
        capture.setSettings(settings);
    }

    WorkspaceCoordinator coordinator{
        simulator, inspector, arranger, probe, profiles, locations, {scheduler, accessibility, applications, places}};
    std::shared_ptr<FakeHostWindow> window =
        std::make_shared<FakeHostWindow>(Rect{100, 100, 640, 480}, screens.screens().first());
    QtPasteboard pasteboard;
    // The function asks the coordinator at each call, so a capture sees the workspace as it is at
    // that moment. It holds a reference to the coordinator through this, which is why the
    // coordinator is declared first and destroyed later.
    WorkspaceCapture capture{
        WorkspaceCapture::Services{simulator, scheduler, pasteboard, defaults, QStringLiteral("1.4.0")},
        [this](std::optional<QString> deviceID) { return workspaceCaptureSubjects(coordinator, deviceID); }};
};

} // namespace

TEST_F(WorkspaceCaptureEndToEndTest, AScreenshotOfARunningWorkspaceLandsWithItsFactsAndOnTheClipboard)
{
    startWorkspace();
    CaptureSettings settings = capture.settings();
    settings.cleanStatusBar = true;
    capture.setSettings(settings);

    const WorkspaceCapture::Outcome outcome = runOnEventLoop(capture.takeScreenshot());
    ASSERT_FALSE(outcome.failure) << outcome.failure->toStdString();
    ASSERT_EQ(outcome.captures.size(), 1);
    const WorkspaceCapture::Capture& shot = outcome.captures[0];
    // The facts come first in name order. As the listing includes hidden files, it also proves
    // that no temporary file was left.
    EXPECT_EQ(entries(folder()), QStringList({QFileInfo(shot.factsPath).fileName(), QFileInfo(shot.path).fileName()}));

    QImageReader picture(shot.path);
    EXPECT_EQ(picture.text(QStringLiteral("Device")), QStringLiteral("iPhone 16 Pro"));
    EXPECT_EQ(picture.text(QStringLiteral("Address")), QStringLiteral("http://example.com/app"));
    const QImage image = picture.read();
    ASSERT_FALSE(image.isNull());
    // The clean status bar is an override on the device, so it has to be taken back once the
    // picture is made.
    EXPECT_TRUE(store.read().device(phoneUdid)->statusBarOverrides.isEmpty()) << "cleared after the screenshot";

    const QJsonObject facts = readJson(shot.factsPath);
    EXPECT_EQ(facts["address"].toString(), QStringLiteral("http://example.com/app"));
    // The title in the facts must be the one the inspector read from the page. The check that it
    // is not empty rules out two empty strings being equal.
    ASSERT_TRUE(coordinator.inspectedPage());
    EXPECT_EQ(facts["pageTitle"].toString(), coordinator.inspectedPage()->title);
    EXPECT_FALSE(facts["pageTitle"].toString().isEmpty());
    EXPECT_EQ(facts["device"].toObject()["udid"].toString(), phoneUdid);
    EXPECT_EQ(facts["device"].toObject()["runtime"].toString(), QStringLiteral("iOS 18.2"));
    EXPECT_EQ(facts["sandlarkVersion"].toString(), QStringLiteral("1.4.0"));

    // The clipboard carries the picture and the file's address at once, so a program can paste
    // either.
    const QImage copied = QGuiApplication::clipboard()->image();
    EXPECT_EQ(copied.size(), image.size());
    ASSERT_TRUE(QGuiApplication::clipboard()->mimeData());
    EXPECT_EQ(QGuiApplication::clipboard()->mimeData()->urls(), QList<QUrl>({QUrl::fromLocalFile(shot.path)}));
}

TEST_F(WorkspaceCaptureEndToEndTest, ARecordingIsACompleteFileWhetherStoppedByHandByTheLimitOrByAWorkspaceStop)
{
    startWorkspace();
    enum class Stop { byHand, byLimit, byWorkspaceStop };
    // The workspace is started once for all cases, so the one that stops it has to come last.
    const struct {
        const char* name;
        Stop stop;
    } cases[] = {{"by hand", Stop::byHand}, {"by the limit", Stop::byLimit}, {"by a workspace stop", Stop::byWorkspaceStop}};
    for (const auto& c : cases) {
        // Emptied for each case, so that the counts of one file while recording and two afterwards
        // are exact.
        QDir(folder()).removeRecursively();
        // One second lets the limit end the recording. In the other cases 300 seconds keep it from
        // doing so before the intended stop.
        setLimit(c.stop == Stop::byLimit ? 1s : 300s);
        const WorkspaceCapture::Outcome started = runOnEventLoop(capture.startRecording());
        ASSERT_FALSE(started.failure) << c.name << ": " << started.failure->toStdString();
        ASSERT_TRUE(recorderHasGrown()) << c.name << ": " << capture.statusMessage().toStdString();
        ASSERT_TRUE(capture.isRecording()) << c.name;
        // The limit has no branch, as nothing is to be done for it but wait.
        if (c.stop == Stop::byHand) {
            const WorkspaceCapture::Outcome stopped = runOnEventLoop(capture.stopRecording());
            EXPECT_FALSE(stopped.failure) << c.name << ": " << stopped.failure->toStdString();
        } else if (c.stop == Stop::byWorkspaceStop) {
            // Returns without waiting for the recording to end; the wait below covers this case
            // and the limit.
            coordinator.stopWorkspace();
        }
        ASSERT_TRUE(waitUntil([this] { return !capture.isRecording(); })) << c.name;
        ASSERT_FALSE(capture.statusIsFailure()) << c.name << ": " << capture.statusMessage().toStdString();
        ASSERT_TRUE(capture.lastCapture()) << c.name;
        const WorkspaceCapture::Capture& recording = *capture.lastCapture();
        EXPECT_EQ(sandlark::testing::recordingProblem(recording.path), QString()) << c.name;
        EXPECT_EQ(readJson(recording.factsPath)["kind"].toString(), QStringLiteral("recording")) << c.name;
        // Two files are the recording and its facts. The hidden file it was written to must be
        // gone.
        EXPECT_EQ(entries(folder()).size(), 2) << c.name << ": " << entries(folder()).join(", ").toStdString();
    }
}

TEST_F(WorkspaceCaptureEndToEndTest, ACaptureIntoAFolderThatCannotBeWrittenFailsClearlyAndLeavesNothing)
{
    startWorkspace();
    // A read-only folder, unless the tests run with the powers to write there anyway (as root): then a
    // folder under a regular file, which nobody can make.
    QString readOnly = directory.filePath(QStringLiteral("read-only"));
    ASSERT_TRUE(QDir().mkpath(readOnly));
    ASSERT_TRUE(QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadUser | QFile::ExeUser));
    // Permissions do not hold root back, so the test tries to write instead of asking who it runs
    // as. If that works, the folder is replaced by a path below a regular file.
    if (QFile probe(QDir(readOnly).filePath(QStringLiteral("probe"))); probe.open(QIODevice::WriteOnly)) {
        probe.remove();
        QFile plain(directory.filePath(QStringLiteral("plain file")));
        ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
        readOnly = directory.filePath(QStringLiteral("plain file/captures"));
    }

    // The folder given here takes the place of the one in the settings for this capture.
    const WorkspaceCapture::Outcome shot = runOnEventLoop(capture.takeScreenshot(std::nullopt, readOnly));
    ASSERT_TRUE(shot.failure);
    EXPECT_TRUE(shot.failure->contains(QStringLiteral("cannot be written to"))) << shot.failure->toStdString();
    EXPECT_TRUE(capture.statusIsFailure());
    const WorkspaceCapture::Outcome recording = runOnEventLoop(capture.startRecording(std::nullopt, readOnly));
    ASSERT_TRUE(recording.failure);
    EXPECT_TRUE(recording.failure->contains(QStringLiteral("cannot be written to"))) << recording.failure->toStdString();
    EXPECT_FALSE(capture.isRecording());
    // Also holds for the path below a regular file, as a folder that does not exist has no
    // entries.
    EXPECT_TRUE(entries(readOnly).isEmpty()) << entries(readOnly).join(", ").toStdString();
    // Names the folder by its own path, since readOnly may point elsewhere by now.
    QFile::setPermissions(directory.filePath(QStringLiteral("read-only")), QFile::ReadOwner | QFile::WriteOwner |
                                                                               QFile::ExeOwner);
}

TEST_F(WorkspaceCaptureEndToEndTest, ADeviceThatIsNotBootedIsNamedAsSuch)
{
    // Makes the devices known without starting the workspace, so the iPad is found but not booted,
    // and the message can say so.
    runOnEventLoop(coordinator.checkSetupAndRefreshDevices());
    const QString iPad = QStringLiteral("A1B2C3D4-0003-4000-8000-000000000003");
    ASSERT_EQ(store.read().device(iPad)->state, QStringLiteral("Shutdown"));
    const WorkspaceCapture::Outcome shot = runOnEventLoop(capture.takeScreenshot(iPad));
    ASSERT_TRUE(shot.failure);
    EXPECT_TRUE(shot.failure->contains(QStringLiteral("is not booted; start the workspace first")))
        << shot.failure->toStdString();
    // Also passes when the folder was not created at all.
    EXPECT_TRUE(entries(folder()).isEmpty()) << entries(folder()).join(", ").toStdString();
}

} // namespace sandlark::testing
