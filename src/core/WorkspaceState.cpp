/*
 * Holds the phase names, their JSON form and the rules for moving from one phase to the next. The
 * stored form goes through rawValue in both directions, while displayName is separate text that
 * can change without touching stored data. The state machine asks isAllowed before each real move
 * and throws the transition error when the table refuses it.
 */
#include "core/WorkspaceState.h"

#include <initializer_list>

namespace sandlark {

QString rawValue(WorkspacePhase phase)
{
    // There is no default case, so a compiler can warn when a new phase is not handled. The return
    // below serves only values outside the enum.
    switch (phase) {
    case WorkspacePhase::idle: return QStringLiteral("idle");
    case WorkspacePhase::preflight: return QStringLiteral("preflight");
    case WorkspacePhase::booting: return QStringLiteral("booting");
    case WorkspacePhase::openingPage: return QStringLiteral("openingPage");
    case WorkspacePhase::attachingInspector: return QStringLiteral("attachingInspector");
    case WorkspacePhase::running: return QStringLiteral("running");
    case WorkspacePhase::failed: return QStringLiteral("failed");
    }
    return {};
}

std::optional<WorkspacePhase> workspacePhaseFromRawValue(const QString& text)
{
    // Searching with rawValue itself keeps reading and writing in step. A phase absent from
    // allWorkspacePhases could be written but not read back.
    for (const WorkspacePhase phase : allWorkspacePhases) {
        if (rawValue(phase) == text)
            return phase;
    }
    return std::nullopt;
}

QString displayName(WorkspacePhase phase)
{
    switch (phase) {
    case WorkspacePhase::idle: return QStringLiteral("Idle");
    case WorkspacePhase::preflight: return QStringLiteral("Checking setup");
    case WorkspacePhase::booting: return QStringLiteral("Booting");
    case WorkspacePhase::openingPage: return QStringLiteral("Opening page");
    case WorkspacePhase::attachingInspector: return QStringLiteral("Attaching inspector");
    case WorkspacePhase::running: return QStringLiteral("Running");
    case WorkspacePhase::failed: return QStringLiteral("Needs attention");
    }
    return {};
}

bool isWorking(WorkspacePhase phase)
{
    switch (phase) {
    case WorkspacePhase::preflight:
    case WorkspacePhase::booting:
    case WorkspacePhase::openingPage:
    case WorkspacePhase::attachingInspector: return true;
    // A failed run counts as not working, just like one that is idle or already running.
    case WorkspacePhase::idle:
    case WorkspacePhase::running:
    case WorkspacePhase::failed: return false;
    }
    return false;
}

QJsonValue toJson(WorkspacePhase phase) { return QJsonValue(rawValue(phase)); }

std::optional<WorkspacePhase> workspacePhaseFromJson(const QJsonValue& value)
{
    // Without this check a number or null would be looked up as the empty string toString gives
    // for it.
    if (!value.isString())
        return std::nullopt;
    return workspacePhaseFromRawValue(value.toString());
}

WorkspaceTransitionError::WorkspaceTransitionError(Kind kind, WorkspacePhase from, WorkspacePhase to)
    : m_kind(kind), m_from(from), m_to(to)
{
}

WorkspaceTransitionError WorkspaceTransitionError::invalid(WorkspacePhase from, WorkspacePhase to)
{
    return WorkspaceTransitionError(Kind::invalid, from, to);
}

QString WorkspaceTransitionError::description() const
{
    // The phases do not appear in the text; callers that need them read from() and to().
    return genericErrorDescription(QStringLiteral("Sandlark.WorkspaceTransitionError error 0."));
}

bool WorkspaceStateMachine::isAllowed(WorkspacePhase from, WorkspacePhase next)
{
    using P = WorkspacePhase;
    // The table is a compile-time constant: nothing to initialise, nothing shared to guard.
    auto among = [next](std::initializer_list<P> allowed) {
        for (const P phase : allowed) {
            if (phase == next)
                return true;
        }
        return false;
    };
    // The forward path goes one step at a time, so booting to running is refused. A running
    // workspace may go back to openingPage or attachingInspector without booting again, whereas a
    // failed one has to restart at preflight or return to idle. Every phase except failed itself
    // may move to failed.
    switch (from) {
    case P::idle: return among({P::preflight, P::failed});
    case P::preflight: return among({P::booting, P::failed, P::idle});
    case P::booting: return among({P::openingPage, P::failed, P::idle});
    case P::openingPage: return among({P::attachingInspector, P::failed, P::idle});
    case P::attachingInspector: return among({P::running, P::failed, P::idle});
    case P::running: return among({P::openingPage, P::attachingInspector, P::failed, P::idle});
    case P::failed: return among({P::preflight, P::idle});
    }
    return false;
}

void WorkspaceStateMachine::transition(WorkspacePhase next)
{
    // This has to come before the table check: no phase lists itself, so staying in running would
    // otherwise throw.
    if (next == m_phase)
        return;
    // Checking before assigning keeps the old phase when the move is refused.
    if (!isAllowed(m_phase, next))
        throw WorkspaceTransitionError::invalid(m_phase, next);
    m_phase = next;
}

} // namespace sandlark
