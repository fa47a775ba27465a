#pragma once

#include "core/ProjectRepository.h"
#include "core/SafariTarget.h"

namespace sandlark {

class WorkspaceCoordinator;

// Remembers a page the user chose by hand as a rule of the workspace's project, so that the next time
// several pages appear that page is inspected without asking.
class ProjectPageRules {
public:
    // Both must outlive this object.
    ProjectPageRules(WorkspaceCoordinator& coordinator, ProjectRepository& projects);

    // Adds the rule to the project (once) and to the running workspace. False when the project is no
    // longer saved (deleted in another window), which leaves everything as it was.
    bool remember(const SafariTarget& target);

private:
    WorkspaceCoordinator& m_coordinator;
    ProjectRepository& m_projects;
};

} // namespace sandlark
