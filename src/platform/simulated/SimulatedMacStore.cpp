#include "platform/simulated/SimulatedMacStore.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace sandlark {

namespace {

// An exclusive advisory lock on a file beside the state. flock waits without polling and the system
// releases it when a holder dies, so a crashed run never leaves a stale lock behind.
class FileLock {
public:
    explicit FileLock(const QString& path) {
        m_descriptor = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (m_descriptor < 0)
            fail(path);
        int result = 0;
        do {
            result = ::flock(m_descriptor, LOCK_EX);
        } while (result != 0 && errno == EINTR);
        if (result != 0) {
            ::close(m_descriptor);
            fail(path);
        }
    }
    ~FileLock() {
        ::flock(m_descriptor, LOCK_UN);
        ::close(m_descriptor);
    }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

private:
    [[noreturn]] static void fail(const QString& path) {
        throw SimulatedStateError(QStringLiteral("The simulated Mac's state lock %1 cannot be taken: %2")
                                      .arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    }
    int m_descriptor = -1;
};

} // namespace

SimulatedMacStore::SimulatedMacStore(QString path) : m_path(std::move(path)) {}

qint64 SimulatedMacStore::nowMs() {
    return QDateTime::currentMSecsSinceEpoch();
}

SimulatedMacState SimulatedMacStore::read() const {
    SimulatedMacState state;
    withLock([&] { state = readUnlocked(); });
    return state;
}

void SimulatedMacStore::write(const SimulatedMacState& state) {
    withLock([&] { writeUnlocked(state); });
}

void SimulatedMacStore::withLock(const std::function<void()>& work) const {
    if (m_path.isEmpty())
        throw SimulatedStateError(QStringLiteral("No state file is set for the simulated Mac."));
    const FileLock lock(m_path + QStringLiteral(".lock"));
    work();
}

SimulatedMacState SimulatedMacStore::readUnlocked() const {
    QFile file(m_path);
    if (!file.exists()) {
        SimulatedMacState state = SimulatedMacState::defaults();
        state.settle(nowMs());
        return state;
    }
    if (!file.open(QIODevice::ReadOnly))
        throw SimulatedStateError(
            QStringLiteral("The simulated Mac's state file %1 cannot be read: %2").arg(m_path, file.errorString()));
    const QByteArray bytes = file.readAll();
    if (bytes.trimmed().isEmpty())
        throw SimulatedStateError(QStringLiteral("The simulated Mac's state file %1 is empty.").arg(m_path));
    try {
        SimulatedMacState state = SimulatedMacState::fromJson(bytes);
        state.settle(nowMs());
        return state;
    } catch (const SimulatedStateError& error) {
        throw SimulatedStateError(QStringLiteral("%1 (state file %2)").arg(error.description(), m_path));
    }
}

void SimulatedMacStore::writeUnlocked(const SimulatedMacState& state) const {
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly) || file.write(state.toJson()) < 0 || !file.commit())
        throw SimulatedStateError(
            QStringLiteral("The simulated Mac's state file %1 cannot be written: %2").arg(m_path, file.errorString()));
}

} // namespace sandlark
