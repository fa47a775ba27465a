#pragma once

#include "platform/SystemInfo.h"
#include "platform/simulated/SimulatedMacStore.h"

namespace sandlark {

// The simulated Mac's macOS version and processor, from the state; an unreadable state gives version 0.0.0
// and an empty architecture, and the reason it cannot be read.
class SimulatedSystemInfo : public SystemInfo {
public:
    explicit SimulatedSystemInfo(SimulatedMacStore store);
    OperatingSystemVersion operatingSystemVersion() const override;
    QString processorArchitecture() const override;
    std::optional<QString> unreadableReason() const override;

private:
    SimulatedMacStore m_store;
};

} // namespace sandlark
