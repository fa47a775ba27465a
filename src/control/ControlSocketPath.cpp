#include "control/ControlSocketPath.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace sandlark {

namespace {

// A folder only this user can enter: ours, and closed to everybody else.
bool isPrivateFolder(const QString& path)
{
#ifdef Q_OS_UNIX
    struct stat status {};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 && S_ISDIR(status.st_mode) &&
           status.st_uid == ::geteuid() && (status.st_mode & 077) == 0;
#else
    return QDir(path).exists();
#endif
}

// "sandlark" in the user's own cache folder, made (0700) when missing and closed to others when it is
// ours. One that belongs to another user is left as it is: the socket's checks refuse it.
QString privateFolder()
{
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    const QString folder = QDir(cache.isEmpty() ? QDir::homePath() : cache).filePath(QStringLiteral("sandlark"));
    QDir().mkpath(QFileInfo(folder).absolutePath());
#ifdef Q_OS_UNIX
    const QByteArray name = QFile::encodeName(folder);
    if (::mkdir(name.constData(), 0700) != 0) {
        struct stat status {};
        if (::lstat(name.constData(), &status) == 0 && S_ISDIR(status.st_mode) && status.st_uid == ::geteuid())
            ::chmod(name.constData(), 0700);
    }
#else
    QDir().mkpath(folder);
#endif
    return folder;
}

} // namespace

QString ControlSocketPath::resolve(const QProcessEnvironment& environment)
{
    const QString chosen = environment.value(QString::fromLatin1(variable));
    if (!chosen.isEmpty())
        return QDir::cleanPath(QDir::current().absoluteFilePath(chosen));
    const QString runtime = environment.value(QStringLiteral("XDG_RUNTIME_DIR"));
    const bool runtimeIsSafe = !runtime.isEmpty() && QDir::isAbsolutePath(runtime) && isPrivateFolder(runtime);
    return QDir(runtimeIsSafe ? runtime : privateFolder()).filePath(QStringLiteral("sandlark-control"));
}

} // namespace sandlark
