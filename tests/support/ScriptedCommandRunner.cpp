/*
 * Replays prepared answers in place of running commands. willReturn() queues a result and returns
 * the runner for chaining, and run() takes answers from the front, so they are matched by the
 * order of calls and not by the command.
 */
#include "support/ScriptedCommandRunner.h"

#include <stdexcept>

namespace sandlark::testing {

ScriptedCommandRunner& ScriptedCommandRunner::willReturn(ProcessResult result) {
    m_answers.emplace_back(std::move(result));
    return *this;
}

ScriptedCommandRunner& ScriptedCommandRunner::willReturn(qint32 status, QByteArray standardOutput,
                                                         QByteArray standardError) {
    return willReturn(ProcessResult{status, std::move(standardOutput), std::move(standardError)});
}

Task<ProcessResult> ScriptedCommandRunner::run(ProcessCommand command) {
    m_commands.append(command);
    if (m_answers.empty())
        throw std::logic_error("no scripted answer for " + command.displayString().toStdString());
    // Removed from the queue before it is examined, so a prepared error is used up by one call
    // too.
    auto answer = std::move(m_answers.front());
    m_answers.pop_front();
    if (auto* error = std::get_if<std::exception_ptr>(&answer))
        std::rethrow_exception(*error);
    co_return std::get<ProcessResult>(std::move(answer));
}

} // namespace sandlark::testing
