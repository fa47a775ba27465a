// capture and record from the terminal: the real program as a client of a window running on the simulated Mac.
#include "app/WorkspaceCapture.h"
#include "support/IsolatedSettings.h"
#include "app/WorkspaceCoordinator.h"
#include "control/InstanceLock.h"
#include "support/JsonSchema.h"
#include "support/QtPrinting.h"
#include "support/RecordingCheck.h"
#include "ui/shell/Composition.h"
#include "ui/shell/RemoteControl.h"
#include "ui/workspace/LinkConfirmation.h"
#include "ui/workspace/WorkspaceView.h"
#include "ui/workspace/WorkspaceWindow.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace sandlark {
namespace {

using namespace std::chrono_literals;

bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout = 60s)
{
    const QDeadlineTimer deadline(timeout);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    return done();
}

struct Outcome {
    int exitCode = -1;
    QString out;
    QString err;
    QJsonObject json() const { return QJsonDocument::fromJson(out.toUtf8()).object(); }
};

class CaptureCommandEndToEndTest : public ::testing::Test {
protected:
    ~CaptureCommandEndToEndTest() override
    {
        remote.reset();
        composition.reset();
    }

    void openWindow()
    {
        LaunchOptions options;
        options.platform = LaunchOptions::Platform::simulatedMac;
        options.simulatedMacState = statePath;
        ASSERT_TRUE(instanceLock.tryLock());
        composition.emplace(options);
        composition->start(false);
        remote.emplace(*composition);
        ASSERT_TRUE(remote->listen(socketPath)) << remote->errorString().toStdString();
        const std::optional<TaskHandle>& first = composition->window().view().firstAppearanceTask();
        ASSERT_TRUE(first.has_value());
        ASSERT_TRUE(waitFor([&first] { return first->isDone(); }));
    }

    // A command run while this process goes on serving the window.
    Outcome sandlark(const QStringList& arguments) const
    {
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("SANDLARK_CONTROL_SOCKET"), socketPath);
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), folder.filePath(QStringLiteral("config")));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), folder.filePath(QStringLiteral("data")));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(SANDLARK_EXECUTABLE),
                      QStringList{QStringLiteral("--simulated-mac=") + statePath} + arguments);
        EXPECT_TRUE(waitFor([&program] { return program.state() == QProcess::NotRunning; }));
        return {program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1,
                QString::fromUtf8(program.readAllStandardOutput()), QString::fromUtf8(program.readAllStandardError())};
    }

    // What the reply breaks of the replies' contract.
    static QStringList contractViolations(const Outcome& outcome)
    {
        QFile file(QStringLiteral(SANDLARK_SOURCE_DIR "/docs/command-replies.schema.json"));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return testing::JsonSchema(QJsonDocument::fromJson(file.readAll()).object()).violations(outcome.json());
    }

    QStringList captures() const
    {
        return QDir(output).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }

    testing::IsolatedSettings isolatedSettings;
    QTemporaryDir folder;
    QString statePath = folder.filePath(QStringLiteral("mac.json"));
    QString socketPath = folder.filePath(QStringLiteral("control"));
    QString output = folder.filePath(QStringLiteral("Bug 1234"));
    InstanceLock instanceLock{socketPath};
    std::optional<Composition> composition;
    std::optional<RemoteControl> remote;
};

} // namespace

TEST_F(CaptureCommandEndToEndTest, ScreenshotsAndRecordingsFromTheTerminalLandInTheFolderGiven)
{
    openWindow();
    // The device the other terminal tests start on: the window's settings are shared by the tests.
    // Nothing serves localhost:3000 here: the page opens without waiting for it.
    const Outcome started = sandlark({QStringLiteral("start"), QStringLiteral("--device"), QStringLiteral("iPhone 16"),
                                      QStringLiteral("--no-wait"), QStringLiteral("localhost:3000/app")});
    ASSERT_EQ(started.exitCode, 0) << started.out.toStdString() << started.err.toStdString();

    const Outcome shot = sandlark({QStringLiteral("capture"), QStringLiteral("--output"), output, QStringLiteral("--json")});
    ASSERT_EQ(shot.exitCode, 0) << shot.out.toStdString() << shot.err.toStdString();
    EXPECT_EQ(contractViolations(shot), QStringList());
    const QJsonArray files = shot.json().value("captures").toArray();
    ASSERT_EQ(files.size(), 1) << shot.out.toStdString();
    const QString picture = files[0].toObject().value("path").toString();
    EXPECT_TRUE(picture.startsWith(output + QLatin1Char('/'))) << picture.toStdString();
    EXPECT_TRUE(QFileInfo(files[0].toObject().value("factsPath").toString()).isFile());
    ASSERT_TRUE(composition->coordinator().selectedDevice());
    const QString device = composition->coordinator().selectedDevice()->name;
    EXPECT_EQ(files[0].toObject().value("device").toObject().value("name").toString(), device);
    EXPECT_EQ(captures().size(), 2);

    const Outcome recording = sandlark({QStringLiteral("record"), QStringLiteral("start"), QStringLiteral("--output"), output});
    ASSERT_EQ(recording.exitCode, 0) << recording.out.toStdString() << recording.err.toStdString();
    EXPECT_EQ(recording.out, QStringLiteral("Recording %1\n").arg(device));
    EXPECT_TRUE(composition->capture().isRecording());
    const Outcome stopped = sandlark({QStringLiteral("record"), QStringLiteral("stop")});
    ASSERT_EQ(stopped.exitCode, 0) << stopped.out.toStdString() << stopped.err.toStdString();
    const QStringList lines = stopped.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2) << stopped.out.toStdString();
    EXPECT_TRUE(lines[0].startsWith("Recording saved as")) << lines[0].toStdString();
    const QString movie = lines[1].trimmed();
    EXPECT_EQ(sandlark::testing::recordingProblem(movie), QString()) << movie.toStdString();
    EXPECT_EQ(captures().size(), 4) << captures().join(", ").toStdString();

    const Outcome nothing = sandlark({QStringLiteral("record"), QStringLiteral("stop")});
    EXPECT_EQ(nothing.exitCode, 1);
    EXPECT_EQ(nothing.out, "No recording is under way.\n");
}

TEST_F(CaptureCommandEndToEndTest, ACaptureThatCannotBeSavedSaysWhyAndExitsWithOne)
{
    openWindow();
    QFile plain(folder.filePath(QStringLiteral("plain")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    const QString under = folder.filePath(QStringLiteral("plain/shots"));
    const Outcome refused = sandlark({QStringLiteral("capture"), QStringLiteral("--output"), under});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.out.contains(QStringLiteral("cannot be written to"))) << refused.out.toStdString();
    const Outcome refusedJson =
        sandlark({QStringLiteral("record"), QStringLiteral("start"), QStringLiteral("--output"), under, QStringLiteral("--json")});
    EXPECT_EQ(refusedJson.exitCode, 1);
    EXPECT_EQ(refusedJson.json().value("error"), "captureFailed");
    EXPECT_EQ(contractViolations(refusedJson), QStringList());

    const Outcome unknown = sandlark({QStringLiteral("capture"), QStringLiteral("--device"), QStringLiteral("Nokia 3310")});
    EXPECT_EQ(unknown.exitCode, 1);
    EXPECT_TRUE(unknown.out.contains(QStringLiteral("Nokia 3310"))) << unknown.out.toStdString();
}

} // namespace sandlark
