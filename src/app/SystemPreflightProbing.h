#pragma once

#include "core/Async.h"
#include "core/SetupChecks.h"

#include <optional>

namespace sandlark {

// Facts about the Mac and its developer tools for the setup checks. Never fails: whatever cannot be
// found becomes a negative or absent fact, or the reason when nothing can be read. The two arguments come back unchanged in the result.
class SystemPreflightProbing {
public:
    virtual ~SystemPreflightProbing() = default;

    virtual Task<SetupFacts> facts(bool accessibilityTrusted, std::optional<bool> safariDeveloperFeatures) = 0;
};

} // namespace sandlark
