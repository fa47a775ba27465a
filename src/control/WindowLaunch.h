#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace sandlark {

// How `sandlark start` opens the window when none runs: the program with the window's arguments.
// From inside an application bundle (Sandlark.app/Contents/MacOS/...) the window is opened through
// Launch Services (`open -a`), so that the system takes it for the application itself (with the
// application's own Accessibility permission) rather than for a child of the terminal. Launch Services
// does not pass the caller's environment on, so a chosen control socket is handed over with --env.
struct WindowLaunch {
    QString program;
    QStringList arguments;

    // `controlSocket`: the value of the variable that names another socket, when set.
    static WindowLaunch forExecutable(const QString& executable, const QStringList& windowArguments,
                                      const std::optional<QString>& controlSocket);

    bool operator==(const WindowLaunch&) const = default;
};

// The window program that the `sandlark` command at `clientExecutable` starts: in a bundle
// (Name.app/Contents/Helpers/sandlark) the bundle's own executable, elsewhere the `sandlark` beside it.
QString windowProgramBeside(const QString& clientExecutable);

// Whether a window can be shown here (always on macOS; elsewhere DISPLAY or WAYLAND_DISPLAY is set).
bool hasDisplay();

// Opens a window of `windowExecutable` on the platform that `windowArguments` choose, without waiting for
// it (its output is not the command's); why it cannot, if it cannot.
std::optional<QString> openWindow(const QString& windowExecutable, const QStringList& windowArguments);

} // namespace sandlark
