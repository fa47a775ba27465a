#pragma once

#include "platform/simulated/SimulatedMacState.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <mutex>

namespace sandlark {

// The simulated Mac's state file, shared by the simulated tools (separate processes) and the in-process
// desktop. Every read-modify-write happens under a file lock, and writes replace the file atomically (without
// forcing it to disk: the file is a test fixture, not a record), so concurrent runs never see or leave a
// half-written file, and a plain read needs no lock (it never waits for another run's change). A missing file is the default Mac; an empty or corrupt one, or anything
// that is not a regular file of at most maximumFileBytes, is reported (SimulatedStateError) and never
// overwritten. The parsed state is kept, by copies of a store too, until the file's contents change.
// Safe to use from several threads.
class SimulatedMacStore {
public:
    static constexpr qint64 maximumFileBytes = 16 * 1024 * 1024;

    explicit SimulatedMacStore(QString path);

    const QString& path() const { return m_path; }

    // The current state, with finished boots settled. Throws SimulatedStateError.
    SimulatedMacState read() const;
    // Reads, lets `change` edit the state and writes it back when it changed, all under the lock.
    // Returns what `change` returns. Throws SimulatedStateError (the file is then left untouched).
    template <typename Change> auto update(Change change) -> decltype(change(std::declval<SimulatedMacState&>()));
    // Replaces the whole state.
    void write(const SimulatedMacState& state);

    static qint64 nowMs();

private:
    // The last contents read and what they parsed to.
    struct ParsedFile {
        QByteArray contents;
        SimulatedMacState state;
    };
    struct Cache {
        std::mutex mutex;
        std::shared_ptr<const ParsedFile> parsed;
    };

    void withLock(const std::function<void()>& work) const;
    SimulatedMacState readUnlocked() const;
    SimulatedMacState parsed(const QByteArray& contents) const;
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
            SimulatedMacState state = readUnlocked();
            const SimulatedMacState before = state;
            result.emplace(change(state));
            if (!(state == before))
                writeUnlocked(state);
        });
        return std::move(*result);
    }
}

} // namespace sandlark
