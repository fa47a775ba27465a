/*
 * Answers questions about the system from a fresh read of the state file each time, turning a
 * SimulatedStateError into an empty value or, in unreadableReason, into its description.
 */
#include "platform/simulated/SimulatedSystemInfo.h"

namespace sandlark {

SimulatedSystemInfo::SimulatedSystemInfo(SimulatedMacStore store) : m_store(std::move(store)) {}

OperatingSystemVersion SimulatedSystemInfo::operatingSystemVersion() const {
    try {
        // One read supplies all three numbers, so they cannot come from different versions of the
        // file.
        const SimulatedMacState state = m_store.read();
        return {state.osMajorVersion, state.osMinorVersion, state.osPatchVersion};
    } catch (const SimulatedStateError&) {
        return {};
    }
}

QString SimulatedSystemInfo::processorArchitecture() const {
    try {
        return m_store.read().architecture;
    } catch (const SimulatedStateError&) {
        return {};
    }
}

std::optional<QString> SimulatedSystemInfo::unreadableReason() const {
    try {
        (void)m_store.read();
        return std::nullopt;
    } catch (const SimulatedStateError& error) {
        return error.description();
    }
}

} // namespace sandlark
