/*
 * Finds the mkcert program and asks it for its authority folder, with every failure on the way
 * reported as no value.
 */
#include "app/MkcertAuthority.h"

#include <QStandardPaths>
#include <QStringDecoder>
#include <QUrl>

namespace sandlark {

std::optional<QString> MkcertAuthority::findProgram(const QStringList& extraFolders)
{
    QString found = QStandardPaths::findExecutable(QStringLiteral("mkcert"));
    // The extra folders are searched only after the search path, so an mkcert found there wins.
    if (found.isEmpty())
        found = QStandardPaths::findExecutable(QStringLiteral("mkcert"), extraFolders);
    if (found.isEmpty())
        return std::nullopt;
    return found;
}

Task<std::optional<QString>> MkcertAuthority::folder(CommandRunning& runner, QString mkcertPath)
{
    std::optional<ProcessResult> result;
    try {
        ProcessCommand command(QUrl::fromLocalFile(mkcertPath), {QStringLiteral("-CAROOT")});
        result = co_await runner.run(std::move(command));
    } catch (...) {
        // A run that throws ends like one with a non-zero exit status.
        result.reset();
    }
    if (!result || result->terminationStatus != 0)
        co_return std::nullopt;
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = QString(decoder(result->standardOutput)).trimmed();
    // Trimming removes the final line break, so one left inside means several lines, not a path.
    if (decoder.hasError() || text.isEmpty() || text.contains(QLatin1Char('\n')))
        co_return std::nullopt;
    co_return text;
}

} // namespace sandlark
