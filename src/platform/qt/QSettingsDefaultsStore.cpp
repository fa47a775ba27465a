#include "platform/qt/QSettingsDefaultsStore.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>

#include <cerrno>
#include <chrono>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace sandlark {

namespace {

// An exclusive lock on a file beside the settings, held for one change. The system lets it go when the
// holder ends, however it ends, so a crashed instance never leaves the others locked out. Where the file
// cannot be made (a folder we may not write) the change goes ahead unlocked: the user's change counts more.
class ChangeLock {
public:
    ChangeLock(const QString& path, std::chrono::milliseconds wait)
        : m_fd(::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600))
    {
        if (m_fd < 0)
            return;
        // No timed flock: tried again every few milliseconds until the wait is over.
        const auto giveUp = std::chrono::steady_clock::now() + wait;
        for (;;) {
            if (::flock(m_fd, LOCK_EX | LOCK_NB) == 0)
                return;
            if (errno != EWOULDBLOCK && errno != EINTR)
                return; // cannot be locked at all: the change goes ahead
            if (std::chrono::steady_clock::now() >= giveUp) {
                ::close(std::exchange(m_fd, -1));
                throw DefaultsStoreBusy();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    ChangeLock(const ChangeLock&) = delete;
    ChangeLock& operator=(const ChangeLock&) = delete;
    ~ChangeLock()
    {
        if (m_fd >= 0)
            ::close(m_fd); // closing lets the lock go
    }

private:
    int m_fd;
};

} // namespace

QSettingsDefaultsStore::QSettingsDefaultsStore(std::unique_ptr<QSettings> settings, std::chrono::milliseconds lockWait)
    : m_settings(std::move(settings)), m_lockWait(lockWait)
{
}

QSettingsDefaultsStore::QSettingsDefaultsStore(const QString& organization, const QString& application)
    : QSettingsDefaultsStore(
          std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, organization, application))
{
}

std::optional<QVariant> QSettingsDefaultsStore::value(const QString& key) const
{
    if (key.isEmpty()) // not a key QSettings accepts
        return std::nullopt;
    m_settings->sync(); // takes in what other instances wrote since
    QVariant stored = m_settings->value(key);
    if (!stored.isValid())
        return std::nullopt;
    return stored;
}

void QSettingsDefaultsStore::setValue(const QString& key, const QVariant& value)
{
    if (key.isEmpty())
        return;
    // On macOS, QSettings reads back a stored byte array that begins with "@" as an encoded Qt variant.
    // The documents kept here are JSON objects and arrays, which begin with "{" or "[", so they come
    // back as the very bytes written.
    m_settings->setValue(key, value);
    writeOut();
}

void QSettingsDefaultsStore::remove(const QString& key)
{
    if (key.isEmpty()) // QSettings would remove every key of the store
        return;
    m_settings->remove(key);
    writeOut();
}

void QSettingsDefaultsStore::writeOut()
{
    // Another instance takes in this write only if the file's size or its modification time, to the
    // millisecond, changed since it last read it. A write within the same tick of the file system's clock
    // that leaves the file the same size would look like none, so it moves the time on past the one it found.
    const QString path = m_settings->fileName();
    const QDateTime before = QFileInfo(path).lastModified();
    m_settings->sync();
    if (m_settings->format() == QSettings::NativeFormat && QSysInfo::productType() == QLatin1String("macos"))
        return; // the system's defaults store tells its readers of changes itself
    const QFileInfo after(path);
    if (!before.isValid() || !after.exists() || after.lastModified() > before)
        return;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly))
        file.setFileTime(before.addMSecs(1), QFileDevice::FileModificationTime);
}

void QSettingsDefaultsStore::changeExclusively(const std::function<void()>& change)
{
    // Not QSettings' own "<file>.lock": it takes that one itself while it writes.
    const ChangeLock lock(m_settings->fileName() + QStringLiteral(".change-lock"), m_lockWait);
    change();
}

} // namespace sandlark
