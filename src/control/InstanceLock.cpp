#include "control/InstanceLock.h"

#include "control/SocketSafety.h"

namespace sandlark {

InstanceLock::InstanceLock(const QString& socketPath)
    : m_path(socketPath + QStringLiteral(".lock")), m_file(m_path)
{
    // Never stale by age: an instance may run for days. Only a lock whose process is gone is stale.
    m_file.setStaleLockTime(0);
}

bool InstanceLock::tryLock()
{
    if (m_file.isLocked())
        return true;
    return !problem() && m_file.tryLock(0);
}

std::optional<QString> InstanceLock::problem() const
{
    return SocketSafety::problem(m_path);
}

} // namespace sandlark
