#pragma once

#include <QString>

#include <optional>

namespace sandlark {

// One window per user: the instance holds a lock file beside its control socket for its whole life (an
// advisory lock of the system, flock, which goes with the process however it ends, so that a crashed or
// killed instance never leaves a lock behind). The file names its holder as QLockFile does (process id,
// application, host), for whoever wants to know which process it is. Unlike QLockFile it is never flushed
// to the disk: nothing of a lock has to survive the machine.
class InstanceLock {
public:
    explicit InstanceLock(const QString& socketPath);
    // Lets go of the lock and removes the file while it is still the one locked.
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // Whether this process now holds the lock; false while another live instance holds it, and when
    // there is a problem().
    bool tryLock();
    // Why no instance of this user can hold the lock at all (a lock file or a folder another user
    // controls), or none.
    std::optional<QString> problem() const;

private:
    QString m_path;
    int m_descriptor = -1;
};

} // namespace sandlark
