#pragma once

#include "core/Async.h"
#include "core/SetupChecks.h"

#include <QString>

#include <optional>

namespace sandlark {

// Facts about the Mac and its developer tools for the setup checks. Never fails: whatever cannot be
// found becomes a negative or absent fact, or the reason when nothing can be read. The two arguments come back unchanged in the result.
class SystemPreflightProbing {
public:
    virtual ~SystemPreflightProbing() = default;

    virtual Task<SetupFacts> facts(bool accessibilityTrusted, std::optional<bool> safariDeveloperFeatures) = 0;
    // Points xcode-select at the Xcode at that path, behind the system's administrator prompt. None once done,
    // else why not (the prompt was cancelled, say). Never fails otherwise.
    virtual Task<std::optional<QString>> useXcode(QString xcodePath) = 0;
};

} // namespace sandlark
