#include "control/WindowLaunch.h"

#include "control/ControlSocketPath.h"

namespace sandlark {

namespace {

// The bundle around an executable at Name.app/Contents/MacOS/name, if it is in one.
std::optional<QString> enclosingBundle(const QString& executable)
{
    const QString marker = QStringLiteral(".app/Contents/MacOS/");
    const qsizetype at = executable.lastIndexOf(marker);
    if (at < 0 || executable.indexOf(QLatin1Char('/'), at + marker.size()) >= 0)
        return std::nullopt;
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
    arguments << QStringLiteral("--args") << windowArguments;
    return {QStringLiteral("/usr/bin/open"), arguments};
}

} // namespace sandlark
