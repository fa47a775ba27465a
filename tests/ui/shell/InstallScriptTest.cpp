// scripts/install as a newcomer runs it, in a home of its own and from a shell whose PATH lacks ~/.local/bin.
#include "support/QtPrinting.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

namespace sandlark {
namespace {

#if defined(Q_OS_LINUX)
struct Finished {
    // Stays -1 unless a process ended normally; Linux exit codes run from 0 to 255, so it cannot
    // be mistaken for a real one.
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs a program to its end and collects its exit code and both output streams, decoded as UTF-8.
Finished run(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment)
{
    QProcess process;
    // Replaces the inherited environment as a whole: the child gets the variables passed in and
    // none of the test's own.
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    // A timeout is recorded as a failure under the program's name, but the function still returns,
    // so callers check the exit code themselves.
    EXPECT_TRUE(process.waitForFinished(60000)) << program.toStdString();
    // The exit code means something only after a normal exit, so a crash is reported as -1.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
}

// Installs into an empty home, uses the installed command by name, then installs again with the
// folder on the PATH. The environment is changed between the steps, so their order matters.
TEST(InstallScriptTest, PutsTheCommandOnThePathAndSaysWhenThatFolderIsNotOnIt)
{
    QTemporaryDir home;
    // Starts out empty, so HOME, PATH and LANG below are all that the first install is given.
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("PATH"), QStringLiteral("/usr/local/bin:/usr/bin:/bin"));
    environment.insert(QStringLiteral("LANG"), QStringLiteral("C"));

    const Finished installed = run(QStringLiteral("bash"),
                                   {QStringLiteral(SANDLARK_SOURCE_DIR "/scripts/install"),
                                    QStringLiteral("--build-dir"), QStringLiteral(SANDLARK_BINARY_DIR)},
                                   environment);
    ASSERT_EQ(installed.exitCode, 0) << installed.out.toStdString() << installed.err.toStdString();
    const QString bin = home.filePath(QStringLiteral(".local/bin"));
    const QFileInfo link(bin + QStringLiteral("/sandlark"));
    EXPECT_TRUE(link.isSymLink());
    // Both sides are resolved to their final file, so the comparison holds even if the build
    // folder is itself reached through a link.
    EXPECT_EQ(link.canonicalFilePath(), QFileInfo(QStringLiteral(SANDLARK_CLIENT)).canonicalFilePath());
    EXPECT_TRUE(installed.out.contains(bin + " is not on your PATH.")) << installed.out.toStdString();
    // The advice must keep $PATH unexpanded, so that a person can paste the line into a shell as
    // it stands.
    EXPECT_TRUE(installed.out.contains("export PATH=\"" + bin + ":$PATH\""));

    // A new shell with the folder on its PATH: the command by its name alone, as a person types it.
    environment.insert(QStringLiteral("PATH"), bin + QStringLiteral(":/usr/bin:/bin"));
    // Data, settings and the control socket are all pointed into the temporary home, to keep these
    // runs apart from a Sandlark the person at this machine may be using.
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("SANDLARK_CONTROL_SOCKET"), home.filePath(QStringLiteral("control")));
    const Finished version =
        run(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("sandlark --version")}, environment);
    EXPECT_EQ(version.exitCode, 0) << version.err.toStdString();
    const Finished windowVersion = run(QStringLiteral(SANDLARK_EXECUTABLE), {QStringLiteral("--version")}, environment);
    // The linked command and the window program are separate paths to the version, and must print
    // exactly the same text.
    EXPECT_EQ(version.out, windowVersion.out);
    EXPECT_TRUE(version.out.startsWith("Sandlark 1.")) << version.out.toStdString();

    // Without a window, `devices` is handed to the window program beside the command the link names.
    const Finished devices =
        run(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("sandlark devices --json")}, environment);
    EXPECT_EQ(devices.exitCode, 0) << devices.out.toStdString() << devices.err.toStdString();
    const QJsonObject reply = QJsonDocument::fromJson(devices.out.toUtf8()).object();
    // Output that is not JSON parses to an empty object, whose missing "ok" does not equal true,
    // so garbage fails here too.
    EXPECT_EQ(reply.value("ok"), true);
    EXPECT_FALSE(reply.value("devices").toArray().isEmpty());

    // Once the folder is on the PATH it says so no more.
    const Finished again = run(QStringLiteral("bash"),
                               {QStringLiteral(SANDLARK_SOURCE_DIR "/scripts/install"), QStringLiteral("--build-dir"),
                                QStringLiteral(SANDLARK_BINARY_DIR)},
                               environment);
    // The link from the first run is still there, so this also shows that installing over it
    // succeeds.
    EXPECT_EQ(again.exitCode, 0);
    EXPECT_FALSE(again.out.contains("is not on your PATH")) << again.out.toStdString();
}
#endif

} // namespace
} // namespace sandlark
