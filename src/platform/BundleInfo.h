#pragma once

#include <QString>

namespace sandlark {

// The version values of this application's bundle; none when the bundle does not say.
class BundleInfo {
public:
    virtual ~BundleInfo() = default;
    virtual QString shortVersionString() const = 0; // for example "1.2.0"; empty when unknown
    virtual QString buildVersion() const = 0;       // for example "42"; empty when unknown
};

} // namespace sandlark
