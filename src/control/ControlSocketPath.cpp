/*
 * Picks the control socket's path from the environment or a per-user folder, without checking what
 * lies there.
 */
#include "control/ControlSocketPath.h"

#include <QDir>
#include <QStandardPaths>

namespace sandlark {

QString ControlSocketPath::resolve(const QProcessEnvironment& environment)
{
    const QString chosen = environment.value(QString::fromLatin1(variable));
    // An empty value counts as unset; a relative one, say run/../a in /w, gives /w/a.
    if (!chosen.isEmpty())
        return QDir::cleanPath(QDir::current().absoluteFilePath(chosen));
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return QDir(folder).filePath(QStringLiteral("sandlark-control"));
}

} // namespace sandlark
