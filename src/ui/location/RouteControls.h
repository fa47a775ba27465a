#pragma once

#include <QWidget>

class QComboBox;
class QDoubleSpinBox;
class QFileDialog;
class QLabel;
class QLineEdit;
class QPushButton;

namespace sandlark {

class WorkspaceCoordinator;

// The route mode's controls under the map: what the draft is (its length, its waypoints, where it came
// from), the speed (a preset or a typed value), Import…, Remove Last and New for the draft, Start Route and
// Clear for the device (or all devices of the workspace, as the choice beside them says), and a name to save
// it under. It holds no route state: it shows the coordinator's.
class RouteControls final : public QWidget {
public:
    explicit RouteControls(WorkspaceCoordinator& coordinator, QWidget* parent = nullptr);

    // Imports the file as the Import… dialog does once a file is chosen.
    void importFile(const QString& path);

private:
    QWidget* makeSpeedRow();
    QWidget* makeDraftRow();
    QWidget* makeDeviceRow();
    QWidget* makeSaveRow();
    void showState();
    void showSpeed();
    void chooseFile();
    void presetChosen(int index);

    WorkspaceCoordinator& m_coordinator;
    QLabel* m_summary = nullptr;
    QLabel* m_note = nullptr;
    QLabel* m_running = nullptr;
    QComboBox* m_presets = nullptr;
    QDoubleSpinBox* m_speed = nullptr;
    QPushButton* m_import = nullptr;
    QPushButton* m_removeLast = nullptr;
    QPushButton* m_newRoute = nullptr;
    QPushButton* m_start = nullptr;
    QPushButton* m_clear = nullptr;
    QLineEdit* m_name = nullptr;
    QPushButton* m_save = nullptr;
    QFileDialog* m_dialog = nullptr;
};

} // namespace sandlark
