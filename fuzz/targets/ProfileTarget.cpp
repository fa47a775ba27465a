#include "fuzz/FuzzTargets.h"

#include "core/ForgivingJson.h"
#include "core/WorkspaceProfile.h"

namespace sandlark::fuzz {

// The stored workspace profile: one that reads writes and reads back the same.
void profileTarget(const QByteArray& input)
{
    const auto document = ForgivingJson::parseDocument(input);
    if (!document || !document->isObject())
        return;
    const auto profile = workspaceProfileFromJson(document->object());
    if (!profile)
        return;
    const auto written = toJson(*profile);
    require(written.has_value(), "a profile that reads can be written");
    require(workspaceProfileFromJson(*written) == profile, "a profile reads back the same");
}

} // namespace sandlark::fuzz
