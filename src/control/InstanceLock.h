#pragma once

#include <QLockFile>
#include <QString>

namespace sandlark {

// One window per user: the instance holds a lock file beside its control socket for its whole life.
// A lock left by an instance that ended (crashed, killed) is taken over.
class InstanceLock {
public:
    explicit InstanceLock(const QString& socketPath);

    // Whether this process now holds the lock; false while another live instance holds it.
    bool tryLock();

private:
    QLockFile m_file;
};

} // namespace sandlark
