// capture and record from the terminal: the real program as a client of a window running on the simulated Mac.
#include "ApplicationFixture.h"

#include "app/WorkspaceCapture.h"
#include "app/WorkspaceCoordinator.h"
#include "support/JsonSchema.h"
#include "support/QtPrinting.h"
#include "support/RecordingCheck.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace sandlark {
namespace {

class CaptureCommandEndToEndTest : public testing::ApplicationFixture {
protected:
    // These tests run the window program itself as the command, where the command line tests run
    // the small client.
    CaptureCommandEndToEndTest() : ApplicationFixture(QStringLiteral(SANDLARK_EXECUTABLE)) {}

    // What the reply breaks of the replies' contract.
    static QStringList contractViolations(const Outcome& outcome)
    {
        QFile file(QStringLiteral(SANDLARK_SOURCE_DIR "/docs/command-replies.schema.json"));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        // Output that is no JSON object reaches the schema as an empty object, so it shows up as
        // violations instead of passing unnoticed.
        return testing::JsonSchema(QJsonDocument::fromJson(file.readAll()).object()).violations(outcome.json());
    }

    // The names in the output folder, sorted. Hidden files are counted too, so a temporary file
    // left behind would upset the numbers the tests expect. A folder that does not exist yet gives
    // an empty list.
    QStringList captures() const
    {
        return QDir(output).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }

    // Nothing creates this folder beforehand, so the first capture has to. The space in its name
    // checks that the path survives as one argument.
    QString output = folder.filePath(QStringLiteral("Bug 1234"));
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
    // The next lines index the first entry, so a different count has to end the test here.
    ASSERT_EQ(files.size(), 1) << shot.out.toStdString();
    const QString picture = files[0].toObject().value("path").toString();
    EXPECT_TRUE(picture.startsWith(output + QLatin1Char('/'))) << picture.toStdString();
    EXPECT_TRUE(QFileInfo(files[0].toObject().value("factsPath").toString()).isFile());
    ASSERT_TRUE(composition->coordinator().selectedDevice());
    const QString device = composition->coordinator().selectedDevice()->name;
    EXPECT_EQ(files[0].toObject().value("device").toObject().value("name").toString(), device);
    // One screenshot makes two files: the picture and the facts file beside it.
    EXPECT_EQ(captures().size(), 2);

    const Outcome recording = sandlark({QStringLiteral("record"), QStringLiteral("start"), QStringLiteral("--output"), output});
    ASSERT_EQ(recording.exitCode, 0) << recording.out.toStdString() << recording.err.toStdString();
    EXPECT_EQ(recording.out, QStringLiteral("Recording %1\n").arg(device));
    // The command has already exited, yet the recording goes on in the window until another
    // command stops it.
    EXPECT_TRUE(composition->capture().isRecording());
    const Outcome stopped = sandlark({QStringLiteral("record"), QStringLiteral("stop")});
    ASSERT_EQ(stopped.exitCode, 0) << stopped.out.toStdString() << stopped.err.toStdString();
    // Two lines are expected: the sentence that says it was saved, then the path of the movie,
    // trimmed before the file is checked.
    const QStringList lines = stopped.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2) << stopped.out.toStdString();
    EXPECT_TRUE(lines[0].startsWith("Recording saved as")) << lines[0].toStdString();
    const QString movie = lines[1].trimmed();
    EXPECT_EQ(sandlark::testing::recordingProblem(movie), QString()) << movie.toStdString();
    // The recording adds two files to the two of the screenshot, 2 + 2 = 4.
    EXPECT_EQ(captures().size(), 4) << captures().join(", ").toStdString();

    // The recording has ended, so a second stop has nothing to act on: it says so on standard
    // output and exits with 1.
    const Outcome nothing = sandlark({QStringLiteral("record"), QStringLiteral("stop")});
    EXPECT_EQ(nothing.exitCode, 1);
    EXPECT_EQ(nothing.out, "No recording is under way.\n");
}

TEST_F(CaptureCommandEndToEndTest, ACaptureThatCannotBeSavedSaysWhyAndExitsWithOne)
{
    openWindow();
    // A plain file stands where the output path needs a folder, so plain/shots cannot be created
    // whatever rights the user running the tests has.
    QFile plain(folder.filePath(QStringLiteral("plain")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    const QString under = folder.filePath(QStringLiteral("plain/shots"));
    const Outcome refused = sandlark({QStringLiteral("capture"), QStringLiteral("--output"), under});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.out.contains(QStringLiteral("cannot be written to"))) << refused.out.toStdString();
    // The same folder refuses a recording as soon as it is to start, and with --json the reason
    // comes as an error code that scripts can test.
    const Outcome refusedJson =
        sandlark({QStringLiteral("record"), QStringLiteral("start"), QStringLiteral("--output"), under, QStringLiteral("--json")});
    EXPECT_EQ(refusedJson.exitCode, 1);
    EXPECT_EQ(refusedJson.json().value("error"), "captureFailed");
    EXPECT_EQ(contractViolations(refusedJson), QStringList());

    // An unknown device fails with the same status, and the reply repeats the name that was asked
    // for.
    const Outcome unknown = sandlark({QStringLiteral("capture"), QStringLiteral("--device"), QStringLiteral("Nokia 3310")});
    EXPECT_EQ(unknown.exitCode, 1);
    EXPECT_TRUE(unknown.out.contains(QStringLiteral("Nokia 3310"))) << unknown.out.toStdString();
}

} // namespace sandlark
