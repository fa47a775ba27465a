#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace sandlark {

// The commands of the command line as the help shows them. A new command adds one entry here (its
// synopsis, one line for the overview and its own page) and its reading in CommandLine.
struct CommandHelp {
    // The word that names it ("start", "location").
    QString name;
    // Its forms, one per line, as the overview lists them ("location set LAT,LON [--device D]").
    QString synopsis;
    // One line for the overview.
    QString summary;
    // Its own page: what it does, its options and their limits.
    QString details;

    static const QList<CommandHelp>& all();
    static std::optional<CommandHelp> find(const QString& name);

    // The whole help (`sandlark --help`).
    static QString overview();
    // `sandlark COMMAND --help`.
    QString page() const;
    // The first lines of the overview and where the rest is: what follows a usage error, which stays in
    // sight.
    static QString synopsisLines();
};

} // namespace sandlark
