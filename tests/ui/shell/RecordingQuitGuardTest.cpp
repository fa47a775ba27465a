// Quitting while a recording runs, against the simulated Mac's recorder: the recording is finished first.
#include "app/WorkspaceCapture.h"
#include "core/SimulatorControl.h"
#include "core/MemoryDefaultsStore.h"
#include "platform/simulated/SimulatedMacStore.h"
#include "support/MemoryPasteboard.h"
#include "support/QtPrinting.h"
#include "support/RecordingCheck.h"
#include "support/RunSync.h"
#include "ui/shell/RecordingQuitGuard.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEvent>
#include <QTemporaryDir>

namespace sandlark::testing {
namespace {

// The constructor boots this device and the capture subject names it, so both must use the same
// identifier.
const QString phoneUdid = QStringLiteral("A1B2C3D4-0001-4000-8000-000000000001");
const QString simulatedBin = QStringLiteral(SANDLARK_SIMULATED_MAC_BIN);

// Processes events until the condition holds or 20 seconds pass; the last check decides the
// result.
bool waitFor(const std::function<bool()>& done)
{
    const QDeadlineTimer deadline(std::chrono::seconds(20));
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    return done();
}

// A real WorkspaceCapture over simulated tools, with the guard on top. Members are built in the
// order declared and refer to earlier ones, so reordering them would hand out references to
// objects not yet built.
class RecordingQuitGuardTest : public ::testing::Test {
protected:
    RecordingQuitGuardTest()
    {
        // Set before any recording starts, so the tools run as child processes can inherit it and
        // work on this test's state file.
        qputenv("SANDLARK_SIMULATED_MAC_STATE", store.path().toUtf8());
        store.update([](SimulatedMacState& state) { state.device(phoneUdid)->state = QStringLiteral("Booted"); });
        // Only the folder is changed; the other settings keep the values they had.
        CaptureSettings settings = capture.settings();
        settings.folder = directory.filePath(QStringLiteral("captures"));
        capture.setSettings(settings);
    }
    // The variable belongs to the whole process, so it is removed before later tests can pick it
    // up.
    ~RecordingQuitGuardTest() override { qunsetenv("SANDLARK_SIMULATED_MAC_STATE"); }

    QStringList captured() const
    {
        // Hidden files are listed too, so one kept under a dot name counts. A folder that does not
        // exist gives an empty list.
        return QDir(capture.settings().folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    QTemporaryDir directory;
    SimulatedMacStore store{directory.filePath(QStringLiteral("mac.json"))};
    QtScheduler scheduler;
    FoundationProcessRunner runner{scheduler};
    SimctlService simulator{
        runner, SimctlCommandBuilder(simulatedBin + QStringLiteral("/xcrun"), simulatedBin + QStringLiteral("/open")),
        scheduler};
    MemoryPasteboard pasteboard;
    MemoryDefaultsStore defaults;
    WorkspaceCapture capture{WorkspaceCapture::Services{simulator, scheduler, pasteboard, defaults, QStringLiteral("1.4")},
                             [](std::optional<QString>) {
                                 SimulatorDevice device;
                                 device.udid = phoneUdid;
                                 device.name = QStringLiteral("iPhone 16 Pro");
                                 device.state = QStringLiteral("Booted");
                                 return QList<CaptureSubject>{CaptureSubject{device, {}, {}, {}}};
                             }};
    // Declared before the guard, whose callback adds to it.
    int quits = 0;
    // The callback stands where the real quit would be, so the test can count quits and carry on.
    RecordingQuitGuard guard{capture, [this] { ++quits; }};
};

} // namespace

TEST_F(RecordingQuitGuardTest, QuittingDuringARecordingFinishesItsFileBeforeTheApplicationEnds)
{
    // The menu's Quit stops the workspace first, which asks the recording to stop before the quit comes.
    for (const bool stoppedFirst : {false, true}) {
        // Both rounds share one fixture, so the count and the captures folder are reset; otherwise
        // files from the first round would spoil the counts in the second.
        quits = 0;
        QDir(capture.settings().folder).removeRecursively();
        const WorkspaceCapture::Outcome started = runOnEventLoop(capture.startRecording());
        ASSERT_FALSE(started.failure) << started.failure->toStdString();
        // Waits for a single file of more than 2048 bytes, so the quit arrives when there is
        // already recorded data to finish.
        ASSERT_TRUE(waitFor([this] {
            const QStringList files = captured();
            return files.size() == 1 && QFileInfo(QDir(capture.settings().folder).filePath(files[0])).size() > 2048;
        }));

        if (stoppedFirst)
            capture.requestStopRecording();
        // What the Quit command, the last window closing and the system all send.
        QEvent quit(QEvent::Quit);
        // Delivered synchronously, so the two checks below run before the event loop can finish
        // the recording.
        QCoreApplication::sendEvent(QCoreApplication::instance(), &quit);
        EXPECT_EQ(quits, 0) << "held back while the recording runs";
        // Holds in the second round too: asking the recording to stop does not end it at once.
        EXPECT_TRUE(capture.isRecording());

        // The held quit comes through once events are processed again and the recording has ended.
        ASSERT_TRUE(waitFor([this] { return quits > 0; })) << stoppedFirst;
        // Exactly one quit, even when the stop had been requested before the quit arrived.
        EXPECT_EQ(quits, 1) << stoppedFirst;
        EXPECT_FALSE(capture.isRecording());
        ASSERT_TRUE(capture.lastCapture());
        EXPECT_EQ(recordingProblem(capture.lastCapture()->path), QString()) << stoppedFirst;
        // The folder held one file while recording and holds two afterwards. A leftover hidden
        // file would raise the count and fail this.
        EXPECT_EQ(captured().size(), 2) << captured().join(", ").toStdString();
    }
}

} // namespace sandlark::testing
