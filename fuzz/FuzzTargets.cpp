/*
 * Binds each fuzz target function to the name by which callers pick it; the table is built on the
 * first call, and later calls return a reference to the same static vector.
 */
#include "fuzz/FuzzTargets.h"

namespace sandlark::fuzz {

const std::vector<FuzzTarget>& fuzzTargets()
{
    static const std::vector<FuzzTarget> targets{
        {"device_list", deviceListTarget},
        {"runtime_list", runtimeListTarget},
        {"develop_menu", developMenuTarget},
        {"update_manifest", updateManifestTarget},
        {"address", addressTarget},
        {"stored_locations", storedLocationsTarget},
        {"profile", profileTarget},
        {"simulated_state", simulatedStateTarget},
        {"route_file", routeFileTarget},
    };
    return targets;
}

} // namespace sandlark::fuzz
