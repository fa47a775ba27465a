/*
 * Holds a command and renders it for display; the text cannot tell one argument containing a space
 * from two arguments.
 */
#include "core/ProcessCommand.h"

namespace sandlark {

ProcessCommand::ProcessCommand(QUrl executableURL, QStringList arguments)
    : executableURL(std::move(executableURL)), arguments(std::move(arguments)) {}

QString ProcessCommand::displayString() const {
    QStringList parts{executableURL.toLocalFile()};
    parts += arguments;
    return parts.join(QLatin1Char(' '));
}

} // namespace sandlark
