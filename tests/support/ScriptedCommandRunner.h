#pragma once

#include "core/CommandRunning.h"

#include <QList>

#include <deque>
#include <exception>
#include <variant>

namespace sandlark::testing {

// A runner that starts nothing: it records every command and answers each with the next prepared
// result, or throws the next prepared error. Running out of answers throws std::logic_error.
class ScriptedCommandRunner final : public CommandRunning {
public:
    ScriptedCommandRunner& willReturn(ProcessResult result);
    ScriptedCommandRunner& willReturn(qint32 status, QByteArray standardOutput = {}, QByteArray standardError = {});
    template <typename E> ScriptedCommandRunner& willThrow(E error) {
        m_answers.emplace_back(std::make_exception_ptr(std::move(error)));
        return *this;
    }

    Task<ProcessResult> run(ProcessCommand command) override;

    const QList<ProcessCommand>& commands() const { return m_commands; }
    std::size_t unusedAnswers() const { return m_answers.size(); }

private:
    QList<ProcessCommand> m_commands;
    std::deque<std::variant<ProcessResult, std::exception_ptr>> m_answers;
};

} // namespace sandlark::testing
