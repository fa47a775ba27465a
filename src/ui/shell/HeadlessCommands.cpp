/*
 * Runs one control command over a headless composition. The composition and the handler live in
 * the coroutine's frame, so they last through the whole of execute() and go away only once the
 * reply has been taken.
 */
#include "ui/shell/HeadlessCommands.h"

#include "ui/shell/Composition.h"

namespace sandlark {

Task<ControlReply> runWithoutWindow(LaunchOptions options, ControlRequest request,
                                    ControlCommandHandler::Progress progress)
{
    const Composition composition(options, Composition::Mode::headless);
    ControlCommandHandler handler(composition.coordinator(), composition.scheduler());
    handler.setProjects(&composition.projects());
    if (composition.isSimulatedMac())
        handler.setSimulatedMacState(composition.simulatedMacStatePath());
    ControlReply reply = co_await handler.execute(std::move(request), std::move(progress));
    co_return reply;
}

} // namespace sandlark
