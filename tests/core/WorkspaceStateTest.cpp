/*
 * Pins down the workspace phases and the moves between them. The phases have a raw value used for
 * parsing and JSON, and a separate name for display. WorkspaceStateMachine holds the current phase
 * and changes it through transition, which throws a WorkspaceTransitionError for a refused move.
 * allowedNext states the expected moves, and the pair test compares the machine with it in both
 * directions, so adding or removing a move means changing the table as well.
 */
#include "core/WorkspaceState.h"
#include "support/QtPrinting.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

using namespace sandlark;
using P = WorkspacePhase;

namespace {

// The whole transition table, written out independently of the code under test.
const std::map<P, std::set<P>> allowedNext = {
    {P::idle, {P::preflight, P::failed}},
    {P::preflight, {P::booting, P::failed, P::idle}},
    {P::booting, {P::openingPage, P::failed, P::idle}},
    {P::openingPage, {P::attachingInspector, P::failed, P::idle}},
    {P::attachingInspector, {P::running, P::failed, P::idle}},
    {P::running, {P::openingPage, P::attachingInspector, P::failed, P::idle}},
    {P::failed, {P::preflight, P::idle}},
};

} // namespace

TEST(WorkspacePhase, RawValuesNamesAndWorkingFlagInDeclarationOrder)
{
    // Rows must follow the order of allWorkspacePhases, since the loop pairs them by index.
    const struct {
        P phase;
        const char* raw;
        const char* name;
        bool working;
    } cases[] = {
        {P::idle, "idle", "Idle", false},
        {P::preflight, "preflight", "Checking setup", true},
        {P::booting, "booting", "Booting", true},
        {P::openingPage, "openingPage", "Opening page", true},
        {P::attachingInspector, "attachingInspector", "Attaching inspector", true},
        {P::running, "running", "Running", false},
        {P::failed, "failed", "Needs attention", false},
    };
    // Stops the test on a different count, as the loop would otherwise read past the end or leave
    // a phase unchecked.
    ASSERT_EQ(allWorkspacePhases.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        EXPECT_EQ(allWorkspacePhases[i], c.phase) << c.raw;
        EXPECT_EQ(rawValue(c.phase), QString::fromUtf8(c.raw));
        EXPECT_EQ(displayName(c.phase), QString::fromUtf8(c.name));
        EXPECT_EQ(isWorking(c.phase), c.working) << c.raw;
        EXPECT_EQ(workspacePhaseFromRawValue(QString::fromUtf8(c.raw)), c.phase);
    }
}

TEST(WorkspacePhase, ParsingIsExact)
{
    // Neither letter case nor surrounding spaces are forgiven.
    for (const char* text : {"OpeningPage", "", "openingpage", " idle", "idle ", "stopped", "Idle"})
        EXPECT_EQ(workspacePhaseFromRawValue(QString::fromUtf8(text)), std::nullopt) << '"' << text << '"';
}

TEST(WorkspacePhase, JsonIsTheRawValueString)
{
    EXPECT_EQ(toJson(P::attachingInspector), QJsonValue(QStringLiteral("attachingInspector")));
    for (const P phase : allWorkspacePhases)
        EXPECT_EQ(workspacePhaseFromJson(toJson(phase)), phase);
    EXPECT_EQ(workspacePhaseFromJson(QJsonValue(3)), std::nullopt);
    // "Running" is the display name; only the raw value "running" parses.
    EXPECT_EQ(workspacePhaseFromJson(QJsonValue(QStringLiteral("Running"))), std::nullopt);
    EXPECT_EQ(workspacePhaseFromJson(QJsonValue()), std::nullopt);
}

TEST(WorkspaceStateMachine, FollowsTheTransitionTableForEveryPair)
{
    // Seven phases give 49 pairs: 20 moves from the table and 7 from a phase to itself are
    // accepted, the other 22 refused.
    for (const P from : allWorkspacePhases) {
        for (const P to : allWorkspacePhases) {
            // A new machine for each pair keeps the result of one move from becoming the start of
            // the next.
            WorkspaceStateMachine machine(from);
            // Staying in the same phase is accepted although the table doesn't list it. A phase
            // without a table entry would make at() throw.
            const bool expected = from == to || allowedNext.at(from).count(to) > 0;
            if (expected) {
                EXPECT_NO_THROW(machine.transition(to)) << rawValue(from).toStdString() << " -> "
                                                         << rawValue(to).toStdString();
                EXPECT_EQ(machine.phase(), to);
                continue;
            }
            try {
                machine.transition(to);
                ADD_FAILURE() << "accepted " << rawValue(from).toStdString() << " -> " << rawValue(to).toStdString();
            } catch (const WorkspaceTransitionError& error) {
                EXPECT_EQ(error, WorkspaceTransitionError::invalid(from, to));
                EXPECT_EQ(error.kind(), WorkspaceTransitionError::Kind::invalid);
                EXPECT_EQ(error.from(), from);
                EXPECT_EQ(error.to(), to);
            }
            // Checked after the exception, so a machine that changes its phase first and then
            // throws would fail here.
            EXPECT_EQ(machine.phase(), from) << "a refused move must leave the phase alone";
        }
    }
}

TEST(WorkspaceStateMachine, AFullRunThenReloadAndStop)
{
    WorkspaceStateMachine machine(P::idle);
    // After the first run, the path goes back from running to openingPage, then from running
    // straight to attachingInspector, and recovers from failed through preflight. The assertion
    // stops at the first refused move, since later ones would start from the wrong phase.
    for (const P next : {P::preflight, P::booting, P::openingPage, P::attachingInspector, P::running, P::openingPage,
                         P::attachingInspector, P::running, P::attachingInspector, P::failed, P::preflight, P::idle})
        ASSERT_NO_THROW(machine.transition(next)) << rawValue(next).toStdString();
    // Twelve moves later the machine equals a new one, so equality must not depend on the path
    // taken.
    EXPECT_EQ(machine, WorkspaceStateMachine(P::idle));
    EXPECT_NE(machine, WorkspaceStateMachine(P::failed));
}

TEST(WorkspaceTransitionError, UsesTheGenericDescriptionAndComparesBothPhases)
{
    const auto error = WorkspaceTransitionError::invalid(P::failed, P::running);
    // Only the opening and the type name are checked, which leaves the rest of the text free to
    // change.
    EXPECT_TRUE(error.description().startsWith(QStringLiteral("The operation couldn\u2019t be completed. (")));
    EXPECT_TRUE(error.description().contains(QStringLiteral("WorkspaceTransitionError")));
    EXPECT_EQ(error.recoverySuggestion(), std::nullopt);
    // what() must give the same text as description(), encoded as UTF-8.
    EXPECT_STREQ(error.what(), error.description().toStdString().c_str());
    // This pair differs only in the target phase, the next only in the starting phase, so equality
    // has to look at both.
    EXPECT_NE(error, WorkspaceTransitionError::invalid(P::failed, P::booting));
    EXPECT_NE(error, WorkspaceTransitionError::invalid(P::idle, P::running));
}
