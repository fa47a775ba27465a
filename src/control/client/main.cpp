// The `sandlark` command: a small program (QtCore and QtNetwork) that carries a command to the window
// over the control socket. What needs more than that it hands to the window program: opening the window,
// and `check` and `devices` when no window runs.
#include "control/CommandLine.h"
#include "control/CommandSession.h"
#include "control/ControlSocketPath.h"
#include "control/EarlyAnswer.h"
#include "control/InterruptSignal.h"
#include "control/WindowLaunch.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTextStream>
#include <QTimer>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <vector>

using namespace sandlark;

namespace {

// This program's own file, also when it was called through a link on the PATH. Read from argv[0] and the
// PATH before any application object exists.
QString ownExecutable(const char* argv0)
{
    QString called = QString::fromLocal8Bit(argv0);
    if (!called.contains(QLatin1Char('/'))) {
        for (const QString& folder : qEnvironmentVariable("PATH").split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
            const QFileInfo candidate(folder + QLatin1Char('/') + called);
            if (candidate.isExecutable() && candidate.isFile()) {
                called = candidate.filePath();
                break;
            }
        }
    }
    return QFileInfo(called).canonicalFilePath();
}

// Runs the window program with this command's arguments in this process's place (same terminal, same
// exit status); why it could not, if it returns.
QString becomeWindowProgram(const QString& windowProgram, int argc, char** argv)
{
    const QByteArray path = QFile::encodeName(windowProgram);
    std::vector<char*> arguments{const_cast<char*>(path.constData())};
    for (int index = 1; index < argc; ++index)
        arguments.push_back(argv[index]);
    arguments.push_back(nullptr);
    std::fflush(stdout);
    std::fflush(stderr);
    ::execv(path.constData(), arguments.data());
    return QStringLiteral("%1 cannot be run (%2)").arg(windowProgram, QString::fromLocal8Bit(std::strerror(errno)));
}

} // namespace

int main(int argc, char** argv)
{
    const CommandLine line = CommandLine::parse(programArguments(argc, argv));
    if (const std::optional<int> status = answerWithoutApplication(
            line, versionLine(QStringLiteral(SANDLARK_VERSION), QStringLiteral(SANDLARK_BUILD_NUMBER))))
        return *status;
    const QString windowProgram = windowProgramBeside(ownExecutable(argv[0]));
    // A plain launch of a bundled window goes through Launch Services, so that the window runs as the
    // application (with its own Accessibility permission), not as a child of the terminal; a running one
    // comes forward.
    const bool plainLaunch = line.action == CommandLine::Action::launch && !line.request && !line.launch.screenshotPath;
    if (plainLaunch && WindowLaunch::forExecutable(windowProgram, {}, std::nullopt).program != windowProgram) {
        QCoreApplication application(argc, argv);
        if (const std::optional<QString> cannot = openWindow(windowProgram, line.windowArguments())) {
            QTextStream(stderr) << "sandlark: Sandlark could not be opened: " << *cannot << '\n';
            return 1;
        }
        return 0;
    }
    // Opening the window (with or without a link) is the window program's own work.
    if (line.action != CommandLine::Action::command) {
        const QString cannot = becomeWindowProgram(windowProgram, argc, argv);
        QTextStream(stderr) << "sandlark: " << cannot << '\n';
        return 1;
    }

    QCoreApplication application(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    CommandSession::Environment environment;
    environment.socketPath = ControlSocketPath::resolve();
    environment.launchInstance = [&line, &windowProgram] { return openWindow(windowProgram, line.windowArguments()); };
    environment.handOver = [&windowProgram, argc, argv] { return becomeWindowProgram(windowProgram, argc, argv); };
    environment.progressStyle = ProgressLines::styleFor(fileno(stdout), fileno(stderr), &environment.terminalWidth);
    CommandSession session(line, environment, out, err);
    QObject::connect(&session, &CommandSession::finished, &application,
                     [](int exitCode) { QCoreApplication::exit(exitCode); });
    InterruptSignal interrupt;
    QObject::connect(&interrupt, &InterruptSignal::interrupted, &session, &CommandSession::interrupt);
    QTimer::singleShot(0, &session, &CommandSession::run);
    return QCoreApplication::exec();
}
