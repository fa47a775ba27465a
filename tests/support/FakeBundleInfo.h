#pragma once

#include "platform/BundleInfo.h"

namespace sandlark::testing {

// Version values set by the test; empty ones read as "the bundle does not say".
class FakeBundleInfo final : public BundleInfo {
public:
    FakeBundleInfo(QString version, QString build) : m_version(std::move(version)), m_build(std::move(build)) {}

    QString shortVersionString() const override { return m_version; }
    QString buildVersion() const override { return m_build; }

    void setBuildVersion(QString build) { m_build = std::move(build); }

private:
    QString m_version;
    QString m_build;
};

} // namespace sandlark::testing
