#pragma once

#include "platform/SystemInfo.h"

namespace sandlark {

// The running system as Qt reports it (QOperatingSystemVersion, QSysInfo). On macOS the version is
// macOS's own; on other systems it is that system's version, which no macOS requirement accepts.
class QtSystemInfo final : public SystemInfo {
public:
    OperatingSystemVersion operatingSystemVersion() const override;
    // "arm64", "x86_64", ... as Qt names the processor the program runs on.
    QString processorArchitecture() const override;
};

} // namespace sandlark
