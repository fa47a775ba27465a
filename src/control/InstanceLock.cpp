#include "control/InstanceLock.h"

#include "control/SocketSafety.h"

#include <QCoreApplication>
#include <QFile>
#include <QSysInfo>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sandlark {

namespace {

// Whether the open file is still the one at `path`: an instance that ends removes its file, and one that
// locked the old file just then must not count as the holder.
bool isAt(int descriptor, const QByteArray& path)
{
    struct stat opened {};
    struct stat named {};
    return ::fstat(descriptor, &opened) == 0 && ::lstat(path.constData(), &named) == 0 &&
           opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

// Who holds the lock, in QLockFile's first three lines.
QByteArray holder()
{
    return QByteArray::number(QCoreApplication::applicationPid()) + '\n' +
           QCoreApplication::applicationName().toUtf8() + '\n' + QSysInfo::machineHostName().toUtf8() + '\n';
}

} // namespace

InstanceLock::InstanceLock(const QString& socketPath) : m_path(socketPath + QStringLiteral(".lock")) {}

InstanceLock::~InstanceLock()
{
    if (m_descriptor < 0)
        return;
    const QByteArray path = QFile::encodeName(m_path);
    if (isAt(m_descriptor, path))
        ::unlink(path.constData());
    ::close(m_descriptor); // closing lets the lock go
}

bool InstanceLock::tryLock()
{
    if (m_descriptor >= 0)
        return true;
    if (problem())
        return false;
    const QByteArray path = QFile::encodeName(m_path);
    // A few tries: the file may be removed by an instance that ends between opening and locking it.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const int descriptor = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (descriptor < 0)
            return false;
        if (::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
            ::close(descriptor); // another live instance holds it
            return false;
        }
        if (!isAt(descriptor, path)) {
            ::close(descriptor);
            continue;
        }
        // The text only tells who holds the lock: it is held whether or not the text is written.
        const QByteArray text = holder();
        [[maybe_unused]] const bool told = ::ftruncate(descriptor, 0) == 0 &&
                                           ::write(descriptor, text.constData(), size_t(text.size())) == text.size();
        m_descriptor = descriptor;
        return true;
    }
    return false;
}

std::optional<QString> InstanceLock::problem() const
{
    return SocketSafety::problem(m_path);
}

} // namespace sandlark
