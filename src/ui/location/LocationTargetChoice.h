#pragma once

#include <QComboBox>

namespace sandlark {

class WorkspaceCoordinator;

// Beside the location actions of a workspace of several devices: whether they go to the device in use
// ("This device") or to every device of the workspace ("All devices"). Hidden while the workspace has one
// device; it shows the coordinator's choice and sets it.
class LocationTargetChoice final : public QComboBox {
public:
    // `actions` names what it steers, for its hover help ("Set Location and Clear").
    // The coordinator must outlive it.
    LocationTargetChoice(WorkspaceCoordinator& coordinator, QString actions, const QString& objectName,
                         QWidget* parent = nullptr);

private:
    void showState();

    WorkspaceCoordinator& m_coordinator;
    QString m_actions;
};

} // namespace sandlark
