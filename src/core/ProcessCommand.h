#pragma once

#include <QByteArray>
#include <QStringList>
#include <QUrl>

namespace sandlark {

// One outside program to start: its location and its arguments. Each argument reaches the program as
// one argument, byte for byte (UTF-8): there is never a shell, splitting, quoting or expansion.
struct ProcessCommand {
    ProcessCommand(QUrl executableURL, QStringList arguments);

    // Always a file URL built from an absolute path.
    QUrl executableURL;
    // In order, not including the program name.
    QStringList arguments;

    // How a runner of real programs asks the program of a cancelled run to end, before it kills one that
    // does not: SIGTERM, or SIGINT for a program that finishes its work on an interrupt (a screen recording
    // writes the end of its file) and would leave it unfinished on any other signal.
    enum class Ending { terminate, interrupt };
    Ending ending = Ending::terminate;

    // The program's path followed by each argument, joined by single spaces, unquoted.
    QString displayString() const;

    bool operator==(const ProcessCommand&) const = default;
};

// The outcome of one run. The status is not judged here: a non-zero status is a normal outcome.
struct ProcessResult {
    // The exit status, or the number of the signal that ended the program.
    qint32 terminationStatus = 0;
    // Everything the program wrote on each stream, raw.
    QByteArray standardOutput;
    QByteArray standardError;
};

} // namespace sandlark
