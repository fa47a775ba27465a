#pragma once

#include "platform/simulated/SimulatedMacState.h"

#include <QString>

#include <functional>

namespace sandlark {

// The simulated Mac's state file, shared by the simulated tools (separate processes) and the in-process
// desktop. Every read and every read-modify-write happens under a file lock, and writes replace the file
// atomically, so concurrent runs never see or leave a half-written file. A missing file is the default Mac;
// an empty or corrupt one is reported (SimulatedStateError) and never overwritten.
class SimulatedMacStore {
public:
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
    void withLock(const std::function<void()>& work) const;
    SimulatedMacState readUnlocked() const;
    void writeUnlocked(const SimulatedMacState& state) const;

    QString m_path;
};

template <typename Change>
auto SimulatedMacStore::update(Change change) -> decltype(change(std::declval<SimulatedMacState&>())) {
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
