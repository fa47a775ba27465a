/*
 * Stores a hand-picked page as a project rule, first in the repository and then in the running
 * workspace.
 */
#include "app/ProjectPageRules.h"

#include "app/WorkspaceCoordinator.h"

namespace sandlark {

ProjectPageRules::ProjectPageRules(WorkspaceCoordinator& coordinator, ProjectRepository& projects)
    : m_coordinator(coordinator), m_projects(projects)
{
}

bool ProjectPageRules::remember(const SafariTarget& target)
{
    // Read afresh: another window may have changed the project meanwhile.
    std::optional<Project> project = m_projects.find(m_coordinator.projectName());
    if (!project)
        return false;
    const PageRule rule = PageRules::remembering(target);
    if (!project->pageRules.contains(rule))
        project->pageRules.append(rule);
    m_projects.save(*project);
    // Passes the whole list just read, so rules saved meanwhile by another window reach this
    // workspace too.
    m_coordinator.setProject(project->name, project->pageRules);
    return true;
}

} // namespace sandlark
