#pragma once

#include "core/Error.h"

#include <QJsonValue>
#include <QString>

#include <array>
#include <optional>

namespace sandlark {

// The phases a workspace run passes through, in their order.
enum class WorkspacePhase { idle, preflight, booting, openingPage, attachingInspector, running, failed };

inline constexpr std::array<WorkspacePhase, 7> allWorkspacePhases{
    WorkspacePhase::idle,        WorkspacePhase::preflight,          WorkspacePhase::booting,
    WorkspacePhase::openingPage, WorkspacePhase::attachingInspector, WorkspacePhase::running,
    WorkspacePhase::failed,
};

QString rawValue(WorkspacePhase phase);
// Exact, case-sensitive match of a raw value; anything else gives none.
std::optional<WorkspacePhase> workspacePhaseFromRawValue(const QString& rawValue);
QString displayName(WorkspacePhase phase);
// True while a start is in progress (the phases between idle and running).
bool isWorking(WorkspacePhase phase);

// A phase is stored as its raw value string.
QJsonValue toJson(WorkspacePhase phase);
std::optional<WorkspacePhase> workspacePhaseFromJson(const QJsonValue& value);

// A refused phase move. It has no words of its own: its description is the generic one.
class WorkspaceTransitionError : public Error {
public:
    enum class Kind { invalid };

    static WorkspaceTransitionError invalid(WorkspacePhase from, WorkspacePhase to);

    Kind kind() const { return m_kind; }
    WorkspacePhase from() const { return m_from; }
    WorkspacePhase to() const { return m_to; }

    QString description() const override;

    bool operator==(const WorkspaceTransitionError& other) const
    {
        return m_kind == other.m_kind && m_from == other.m_from && m_to == other.m_to;
    }

private:
    WorkspaceTransitionError(Kind kind, WorkspacePhase from, WorkspacePhase to);

    Kind m_kind;
    WorkspacePhase m_from;
    WorkspacePhase m_to;
};

// The current phase of a run, moved only along the allowed transitions. A plain value.
class WorkspaceStateMachine {
public:
    explicit WorkspaceStateMachine(WorkspacePhase phase) : m_phase(phase) {}

    WorkspacePhase phase() const { return m_phase; }

    // Moving to the current phase is always accepted and changes nothing. A forbidden move throws
    // WorkspaceTransitionError and leaves the phase unchanged.
    void transition(WorkspacePhase next);

    // Whether `next` may directly follow `from` in a run (a phase never lists itself).
    static bool isAllowed(WorkspacePhase from, WorkspacePhase next);

    bool operator==(const WorkspaceStateMachine&) const = default;

private:
    WorkspacePhase m_phase;
};

} // namespace sandlark
