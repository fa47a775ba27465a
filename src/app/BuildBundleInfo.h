#pragma once

#include "platform/BundleInfo.h"

namespace sandlark {

// The version values fixed when the program was built: the project's version and the build number
// given to CMake (SANDLARK_BUILD_NUMBER, empty when none was given). A macOS bundle reads its
// Info.plist instead.
class BuildBundleInfo final : public BundleInfo {
public:
    QString shortVersionString() const override;
    QString buildVersion() const override;
};

} // namespace sandlark
