#pragma once

#include <QLockFile>
#include <QString>

#include <optional>

namespace sandlark {

// One window per user: the instance holds a lock file beside its control socket for its whole life.
// A lock left by an instance that ended (crashed, killed) is taken over.
class InstanceLock {
public:
    explicit InstanceLock(const QString& socketPath);

    // Whether this process now holds the lock; false while another live instance holds it, and when
    // there is a problem().
    bool tryLock();
    // Why no instance of this user can hold the lock at all (a lock file or a folder another user
    // controls), or none.
    std::optional<QString> problem() const;

private:
    QString m_path;
    QLockFile m_file;
};

} // namespace sandlark
