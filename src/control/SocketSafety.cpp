#include "control/SocketSafety.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace sandlark {

std::optional<QString> SocketSafety::problem(const QString& path)
{
#ifdef Q_OS_UNIX
    const QString folder = QFileInfo(path).absolutePath();
    struct stat folderStatus {};
    if (::stat(QFile::encodeName(folder).constData(), &folderStatus) == 0) {
        const bool othersMayWrite = (folderStatus.st_mode & (S_IWGRP | S_IWOTH)) != 0;
        // A sticky folder (/tmp) lets nobody remove or rename another user's files.
        const bool sticky = (folderStatus.st_mode & S_ISVTX) != 0;
        if (othersMayWrite && !sticky)
            return QStringLiteral("Other users can change the folder %1.").arg(QDir::toNativeSeparators(folder));
    }
    // lstat: a link is judged by its own owner, not by what it points to.
    struct stat status {};
    if (::lstat(QFile::encodeName(path).constData(), &status) == 0 && status.st_uid != ::geteuid())
        return QStringLiteral("%1 is owned by another user: remove it or set XDG_RUNTIME_DIR.")
            .arg(QDir::toNativeSeparators(path));
#else
    Q_UNUSED(path);
#endif
    return std::nullopt;
}

} // namespace sandlark
