/*
 * Reports the operating system version, processor architecture and unreadable reason that a test
 * chose. The three are independent: setting a reason leaves the version and architecture as they
 * were.
 */
#pragma once

#include "platform/SystemInfo.h"

namespace sandlark::testing {

// A running system of a chosen version and processor.
class FakeSystemInfo final : public SystemInfo {
public:
    // The architecture is fixed here, as no setter changes it; the version can be replaced later.
    explicit FakeSystemInfo(OperatingSystemVersion version = {15, 3, 1}, QString architecture = QStringLiteral("arm64"))
        : m_version(version), m_architecture(std::move(architecture))
    {
    }

    void setVersion(OperatingSystemVersion version) { m_version = version; }
    // There is no way back to nullopt: even an empty text leaves a reason set.
    void setUnreadable(QString reason) { m_unreadableReason = std::move(reason); }

    OperatingSystemVersion operatingSystemVersion() const override { return m_version; }
    QString processorArchitecture() const override { return m_architecture; }
    std::optional<QString> unreadableReason() const override { return m_unreadableReason; }

private:
    OperatingSystemVersion m_version;
    QString m_architecture;
    std::optional<QString> m_unreadableReason;
};

} // namespace sandlark::testing
