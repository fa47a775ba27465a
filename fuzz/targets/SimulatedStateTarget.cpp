#include "fuzz/FuzzTargets.h"

#include "platform/simulated/SimulatedMacState.h"

namespace sandlark::fuzz {

// The simulated Mac's state file: a state that reads (its frames clamped) writes and reads back the
// same, so reading twice changes nothing.
void simulatedStateTarget(const QByteArray& input)
{
    SimulatedMacState state;
    try {
        state = SimulatedMacState::fromJson(input);
    } catch (const SimulatedStateError&) {
        return;
    }
    const QByteArray written = state.toJson();
    try {
        require(SimulatedMacState::fromJson(written) == state, "a state reads back the same");
    } catch (const SimulatedStateError&) {
        require(false, "a written state reads again");
    }
}

} // namespace sandlark::fuzz
