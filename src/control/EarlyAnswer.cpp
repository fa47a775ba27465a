/*
 * Settles a parsed command line that needs no application: the caller gets an exit status to end
 * with, or nothing and carries on. Errors are looked at first, so a line that has any exits with 2
 * even when its action is help or version.
 */
#include "control/EarlyAnswer.h"

#include "control/CommandOutput.h"
#include "control/ReplyContract.h"

#include <QJsonArray>
#include <QTextStream>

namespace sandlark {

std::optional<int> answerWithoutApplication(const CommandLine& line, const QString& version)
{
    QTextStream out(stdout);
    if (!line.errors.isEmpty()) {
        if (line.json) {
            QJsonObject reply =
                ReplyContract::failure(QStringLiteral("usage"), line.errors.join(QStringLiteral("; ")),
                                       QStringLiteral("Run 'sandlark --help' for the commands and options."));
            // The same errors as separate strings, so that a script need not split the joined
            // message at "; ".
            reply.insert(QStringLiteral("errors"), QJsonArray::fromStringList(line.errors));
            out << CommandOutput::json(reply);
            return 2;
        }
        QTextStream err(stderr);
        for (const QString& error : line.errors)
            err << "sandlark: " << error << '\n';
        err << CommandLine::synopsis();
        return 2;
    }
    if (line.action == CommandLine::Action::help) {
        out << line.help();
        return 0;
    }
    if (line.action == CommandLine::Action::version) {
        if (line.json)
            out << CommandOutput::json({{QStringLiteral("ok"), true}, {QStringLiteral("version"), version}});
        else
            out << version << '\n';
        return 0;
    }
    return std::nullopt;
}

QString versionLine(const QString& version, const QString& build)
{
    // Both values go in through one arg() call, so a "%2" inside the version text is not taken for
    // a place marker.
    return QStringLiteral("Sandlark %1 (%2)")
        .arg(version.isEmpty() ? QStringLiteral("Development") : version,
             build.isEmpty() ? QStringLiteral("Local") : build);
}

} // namespace sandlark
