#pragma once

#include <QWidget>

class QStackedWidget;
class QVBoxLayout;

namespace sandlark {

class WorkspaceCoordinator;

// The Routes tab: the saved routes, newest first, each by its name and length; a click makes one the
// draft, the trash button deletes it. "No saved routes" while there are none.
class SavedRoutesList final : public QWidget {
public:
    explicit SavedRoutesList(WorkspaceCoordinator& coordinator, QWidget* parent = nullptr);

private:
    void showRoutes();

    WorkspaceCoordinator& m_coordinator;
    QStackedWidget* m_stack = nullptr;
    QVBoxLayout* m_rows = nullptr;
};

} // namespace sandlark
