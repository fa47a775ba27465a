#include "control/InstanceLock.h"

namespace sandlark {

InstanceLock::InstanceLock(const QString& socketPath) : m_file(socketPath + QStringLiteral(".lock"))
{
    // Never stale by age: an instance may run for days. Only a lock whose process is gone is stale.
    m_file.setStaleLockTime(0);
}

bool InstanceLock::tryLock()
{
    return m_file.isLocked() || m_file.tryLock(0);
}

} // namespace sandlark
