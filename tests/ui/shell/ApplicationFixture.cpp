/*
 * Runs a window inside the test process and commands as child processes against it, tied together
 * by one socket path and one simulated Mac state file. openWindow takes the lock, builds the
 * composition and then the server on top of it; begin starts a child with the matching
 * environment, and finish collects what it said. Waiting goes through waitFor, which keeps the
 * event loop turning: a blocking wait would leave the window unable to answer the child being
 * waited for.
 */
#include "ApplicationFixture.h"

#include "ui/workspace/WorkspaceView.h"
#include "ui/workspace/WorkspaceWindow.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QJsonDocument>

namespace sandlark::testing {

// Output that is not a JSON object gives an empty object, so lookups on it come back undefined.
QJsonObject ApplicationFixture::Outcome::json() const
{
    return QJsonDocument::fromJson(out.toUtf8()).object();
}

ApplicationFixture::ApplicationFixture(QString program) : m_program(std::move(program)) {}

ApplicationFixture::~ApplicationFixture()
{
    // The remote was built from the composition, so it goes first. Both are empty in tests without
    // a window, where reset does nothing.
    remote.reset();
    composition.reset();
}

bool ApplicationFixture::waitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout)
{
    const QDeadlineTimer deadline(timeout);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    // Asked once more, so a condition met in the last turn counts even though the deadline has
    // passed.
    return done();
}

void ApplicationFixture::openWindow()
{
    LaunchOptions options;
    options.platform = LaunchOptions::Platform::simulatedMac;
    options.simulatedMacState = statePath;
    // As the program does: the window holds the instance lock.
    ASSERT_TRUE(instanceLock.tryLock());
    composition.emplace(options);
    composition->start(false);
    remote.emplace(*composition);
    ASSERT_TRUE(remote->listen(socketPath)) << remote->errorString().toStdString();
    // The first look at the Mac starts on the turn after the first drawing.
    const std::optional<TaskHandle>& first = composition->window().view().firstAppearanceTask();
    ASSERT_TRUE(waitFor([&first] { return first && first->isDone(); }));
}

QProcessEnvironment ApplicationFixture::childEnvironment() const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("SANDLARK_CONTROL_SOCKET"), socketPath);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), folder.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), folder.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return environment;
}

std::unique_ptr<QProcess> ApplicationFixture::begin(const QStringList& arguments) const
{
    auto program = std::make_unique<QProcess>();
    program->setProcessEnvironment(childEnvironment());
    program->start(m_program, QStringList{QStringLiteral("--simulated-mac=") + statePath} + arguments);
    return program;
}

ApplicationFixture::Outcome ApplicationFixture::finish(QProcess& program)
{
    EXPECT_TRUE(waitFor([&program] { return program.state() == QProcess::NotRunning; }));
    // A child that crashed or died of a signal counts as -1, which no expected exit status
    // matches.
    return {program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1,
            QString::fromUtf8(program.readAllStandardOutput()), QString::fromUtf8(program.readAllStandardError())};
}

ApplicationFixture::Outcome ApplicationFixture::sandlark(const QStringList& arguments) const
{
    const std::unique_ptr<QProcess> program = begin(arguments);
    return finish(*program);
}

} // namespace sandlark::testing
