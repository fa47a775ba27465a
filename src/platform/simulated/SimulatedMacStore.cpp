#include "platform/simulated/SimulatedMacStore.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSaveFile>

namespace sandlark {

namespace {
constexpr int lockTimeoutMs = 10000;
constexpr int staleLockMs = 30000;
} // namespace

SimulatedMacStore::SimulatedMacStore(QString path) : m_path(std::move(path)) {}

qint64 SimulatedMacStore::nowMs() { return QDateTime::currentMSecsSinceEpoch(); }

SimulatedMacState SimulatedMacStore::read() const
{
    SimulatedMacState state;
    withLock([&] { state = readUnlocked(); });
    return state;
}

void SimulatedMacStore::write(const SimulatedMacState& state)
{
    withLock([&] { writeUnlocked(state); });
}

void SimulatedMacStore::withLock(const std::function<void()>& work) const
{
    if (m_path.isEmpty())
        throw SimulatedStateError(QStringLiteral("No state file is set for the simulated Mac."));
    QLockFile lock(m_path + QStringLiteral(".lock"));
    lock.setStaleLockTime(staleLockMs);
    if (!lock.tryLock(lockTimeoutMs))
        throw SimulatedStateError(QStringLiteral("The simulated Mac's state file %1 stays locked.").arg(m_path));
    work();
}

SimulatedMacState SimulatedMacStore::readUnlocked() const
{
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

void SimulatedMacStore::writeUnlocked(const SimulatedMacState& state) const
{
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly) || file.write(state.toJson()) < 0 || !file.commit())
        throw SimulatedStateError(
            QStringLiteral("The simulated Mac's state file %1 cannot be written: %2").arg(m_path, file.errorString()));
}

} // namespace sandlark
