/*
 * Works out which program opens the window and starts it detached. openWindow first rules out a
 * missing display, then lets forExecutable choose between running the executable itself and going
 * through the system's open tool, and hands the result to QProcess. Both path helpers recognise a
 * bundle by the fixed folders inside it, not by looking at the disk.
 */
#include "control/WindowLaunch.h"

#include "control/ControlSocketPath.h"

#include <QFileInfo>
#include <QProcess>

namespace sandlark {

namespace {

// The bundle around an executable at Name.app/Contents/MacOS/name, if it is in one.
std::optional<QString> enclosingBundle(const QString& executable)
{
    const QString marker = QStringLiteral(".app/Contents/MacOS/");
    const qsizetype at = executable.lastIndexOf(marker);
    // A further "/" after the marker means the file lies deeper than the MacOS folder, which does
    // not count as the bundle's executable.
    if (at < 0 || executable.indexOf(QLatin1Char('/'), at + marker.size()) >= 0)
        return std::nullopt;
    // The 4 keeps ".app": "/Applications/Sandlark.app/Contents/MacOS/Sandlark" gives
    // "/Applications/Sandlark.app".
    return executable.left(at + 4);
}

} // namespace

WindowLaunch WindowLaunch::forExecutable(const QString& executable, const QStringList& windowArguments,
                                         const std::optional<QString>& controlSocket)
{
    const std::optional<QString> bundle = enclosingBundle(executable);
    if (!bundle)
        return {executable, windowArguments};
    QStringList arguments{QStringLiteral("-a"), *bundle};
    if (controlSocket)
        arguments << QStringLiteral("--env")
                  << QString::fromLatin1(ControlSocketPath::variable) + QLatin1Char('=') + *controlSocket;
    // Has to come last: open passes what follows --args to the application, so an --env placed
    // after it would not reach open.
    arguments << QStringLiteral("--args") << windowArguments;
    return {QStringLiteral("/usr/bin/open"), arguments};
}

QString windowProgramBeside(const QString& clientExecutable)
{
    const QString helper = QStringLiteral(".app/Contents/Helpers/");
    const qsizetype at = clientExecutable.lastIndexOf(helper);
    if (at >= 0 && clientExecutable.indexOf(QLatin1Char('/'), at + helper.size()) < 0) {
        // The bundle's executable keeps its name when the bundle is renamed.
        return clientExecutable.left(at + 4) + QStringLiteral("/Contents/MacOS/Sandlark");
    }
    return QFileInfo(clientExecutable).absolutePath() + QStringLiteral("/sandlark");
}

bool hasDisplay()
{
#if defined(Q_OS_MACOS) || defined(Q_OS_WIN)
    return true;
#else
    // A variable that is set but empty counts as not set.
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
#endif
}

std::optional<QString> openWindow(const QString& windowExecutable, const QStringList& windowArguments)
{
    // A window that cannot reach a display ends at once; say so now rather than after the launch timeout.
    if (!hasDisplay() && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        return QStringLiteral("there is no display to show its window on (DISPLAY and WAYLAND_DISPLAY are not set)");
    // The variable decides whether a socket is handed over; the path that is passed on comes from
    // resolve().
    const QString chosenSocket = qEnvironmentVariable(ControlSocketPath::variable);
    const WindowLaunch launch = WindowLaunch::forExecutable(
        windowExecutable, windowArguments,
        chosenSocket.isEmpty() ? std::nullopt : std::optional<QString>(ControlSocketPath::resolve()));
    QProcess process;
    process.setProgram(launch.program);
    process.setArguments(launch.arguments);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    // Success means that the launched program started. For a bundle that program is open, so it
    // does not yet prove that a window is up.
    if (!process.startDetached())
        return process.errorString();
    return std::nullopt;
}

} // namespace sandlark
