#pragma once

#include "platform/simulated/SimulatedMacState.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

struct stat;

namespace sandlark {

// The simulated Mac's state file, shared by the simulated tools (separate processes) and the in-process
// desktop. Every read-modify-write happens under a file lock, and writes replace the file atomically (without
// forcing it to disk: the file is a test fixture, not a record), so concurrent runs never see or leave a
// half-written file, and a plain read needs no lock (it never waits for another run's change). A missing file is the
// default Mac; an empty or corrupt one, or anything that is not a regular file of at most maximumFileBytes, is reported
// (SimulatedStateError) and never overwritten. The parsed state is kept, by copies of a store too, until the file
// changes: a change is seen by the file's size, times and inode, and while its change time is too recent to tell two
// changes apart, by its contents; a file that stays the same is neither read nor parsed again. Every write also counts
// itself in the lock file once the new file is in place, so that a version written by a store (this one or another
// process's) is known for current while that count stays, without its contents being compared: a change by another
// store moves the count, and a change by hand shows another size, time or inode (unless it keeps all of them within
// the same clock tick as the store's write). Safe to use from several threads.
class SimulatedMacStore {
public:
    static constexpr qint64 maximumFileBytes = 16 * 1024 * 1024;

    explicit SimulatedMacStore(QString path);

    const QString& path() const { return m_path; }

    // The current state, with finished boots settled. Throws SimulatedStateError.
    SimulatedMacState read() const;
    // The same, shared: the same object for as long as the file and the settled boots stay the same.
    std::shared_ptr<const SimulatedMacState> current() const;
    // Reads, lets `change` edit the state and writes it back when it changed, all under the lock.
    // Returns what `change` returns. Throws SimulatedStateError (the file is then left untouched).
    template <typename Change> auto update(Change change) -> decltype(change(std::declval<SimulatedMacState&>()));
    // Replaces the whole state.
    void write(const SimulatedMacState& state);

    static qint64 nowMs();

private:
    // What tells one version of the file from another without reading it.
    struct FileVersion {
        bool exists = false;
        quint64 device = 0;
        quint64 inode = 0;
        qint64 size = 0;
        qint64 modifiedNs = 0;
        qint64 changedNs = 0;
        bool operator==(const FileVersion&) const = default;
    };
    // The last version read, its contents and what they parsed to, and that state with its boots settled.
    struct Cache {
        Cache() = default;
        Cache(const Cache&) = delete;
        Cache& operator=(const Cache&) = delete;
        ~Cache();

        std::mutex mutex;
        bool filled = false;
        FileVersion version;
        // Whether the version alone vouches for the contents; otherwise they are compared on the next read.
        bool versionVouches = false;
        // The lock's change count that went with the version, and whether a store's write made it: the version
        // is then current for as long as the count stays.
        quint64 changeCount = 0;
        bool countVouches = false;
        // The lock file, opened for reading its count once it exists; -1 before.
        int lockDescriptor = -1;
        std::optional<QByteArray> contents; // none: there was no file
        SimulatedMacState state;
        std::shared_ptr<const SimulatedMacState> settled;
        qint64 settledUntilMs = 0; // when the next boot ends and `settled` must be settled again
    };

    void withLock(const std::function<void()>& work) const;
    std::shared_ptr<const SimulatedMacState> readUnlocked() const;
    std::shared_ptr<const SimulatedMacState> remember(const FileVersion& version, qint64 readStartNs,
                                                      const std::optional<QByteArray>& contents,
                                                      std::optional<quint64> countBefore,
                                                      std::optional<quint64> countAfter) const;
    // The change count in the lock file: 0 while there is none, none when it cannot be read.
    std::optional<quint64> changeCount() const;
    // Under the lock: counts a write. The new count, none when it could not be kept.
    std::optional<quint64> countWrite() const;
    QString lockPath() const;
    std::shared_ptr<const SimulatedMacState> settledLocked() const;
    static FileVersion versionOf(const struct stat& info);
    std::optional<FileVersion> versionNow() const;
    void writeUnlocked(const SimulatedMacState& state) const;

    QString m_path;
    std::shared_ptr<Cache> m_cache = std::make_shared<Cache>();
};

template <typename Change>
auto SimulatedMacStore::update(Change change) -> decltype(change(std::declval<SimulatedMacState&>()))
{
    using Result = decltype(change(std::declval<SimulatedMacState&>()));
    if constexpr (std::is_void_v<Result>) {
        update([&change](SimulatedMacState& state) {
            change(state);
            return true;
        });
    } else {
        std::optional<Result> result;
        withLock([&] {
            SimulatedMacState state = *readUnlocked();
            const SimulatedMacState before = state;
            result.emplace(change(state));
            if (!(state == before))
                writeUnlocked(state);
        });
        return std::move(*result);
    }
}

} // namespace sandlark
