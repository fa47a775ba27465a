#pragma once

#include "core/ProjectRepository.h"

#include <QWidget>

class QLabel;
class QMenu;
class QToolButton;

namespace sandlark {

class WorkspaceCoordinator;

// The project menu at the top of the window: the saved projects to switch to (switching while the
// workspace runs asks first, and stops it; a device of the project that this Mac lacks is named under the
// menu, and the others are used), Save Workspace to Project (its address, devices and place), and New,
// Rename, Duplicate and Delete. The list is read
// afresh each time the menu opens, so that it shows what another window changed.
class ProjectMenu final : public QWidget {
    Q_OBJECT

public:
    // Both must outlive the menu.
    ProjectMenu(WorkspaceCoordinator& coordinator, ProjectRepository& projects, QWidget* parent = nullptr);

    QMenu* menu() const { return m_menu; }
    // Reads the projects and rebuilds the menu (done each time it opens).
    void rebuild();

private:
    void askToSwitch(const Project& project);
    void switchTo(const Project& project);
    void showMissingDevices(const QList<ProjectDevice>& missing);
    void saveProject();
    // Asks for a name; `accepted` gets it when it is free and not blank.
    void askForName(const QString& title, const QString& proposed, std::function<void(const QString&)> accepted);
    void addProject();
    void renameProject();
    void duplicateProject();
    void deleteProject();
    // A project file (docs/project.schema.json) written from the project, or read and saved under its name.
    void exportProject();
    void importProject();
    void showCurrent();

    WorkspaceCoordinator& m_coordinator;
    ProjectRepository& m_projects;
    QToolButton* m_button = nullptr;
    QMenu* m_menu = nullptr;
    QLabel* m_missingDevices = nullptr;
};

} // namespace sandlark
