#pragma once

#include <QString>

#include <optional>

namespace sandlark {

struct OperatingSystemVersion {
    int majorVersion = 0;
    int minorVersion = 0;
    int patchVersion = 0;
    bool operator==(const OperatingSystemVersion&) const = default;
};

// Facts about the running system.
class SystemInfo {
public:
    virtual ~SystemInfo() = default;
    virtual OperatingSystemVersion operatingSystemVersion() const = 0;
    // The processor architecture, for example "arm64" or "x86_64".
    virtual QString processorArchitecture() const = 0;
    // Why the facts cannot be read, when they cannot; a real system always answers.
    virtual std::optional<QString> unreadableReason() const { return std::nullopt; }
};

} // namespace sandlark
