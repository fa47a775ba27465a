#pragma once

#include "app/WorkspaceCoordinator.h"
#include "core/Async.h"
#include "core/SafariTargets.h"
#include "core/SetupChecks.h"
#include "core/SimulatorControl.h"
#include "core/WorkspaceState.h"
#include "ui/widgets/WindowCaptureView.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QDialog;
class QGroupBox;
class QPlainTextEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace sandlark {

class AccessibilityPermission;
class PageRuleOffer;
class ProjectMenu;
class ProjectRepository;
class DevicePicker;
class ElidedLabel;
class ProgressSpinner;
class QWidgetHostWindow;
class WorkspaceCoordinator;
class WorkspaceDeviceList;

// The button that the recovery line offers for its message.
enum class RecoveryButton { none, openAccessibilitySettings, openSafari };
// "Accessibility" first, then "Safari", then "Develop" (case-insensitive containment).
RecoveryButton recoveryButtonFor(const QString& recoveryMessage);

// The badge colour of a phase: secondary while idle, green while running, red when failed, blue otherwise.
QColor phaseColor(WorkspacePhase phase);

// The status and recovery lines show outside text cut to one line of at most this many characters.
constexpr qsizetype statusLineLength = 120;
// A device's name in the footer is cut to this many characters.
constexpr qsizetype deviceNameLength = 60;

// What each device of a workspace of several does, in the workspace's order, as the footer shows it:
// "iPhone 16: running · iPad Air: waiting for the page"; each name and text on one line of its own length.
QString deviceStatusLine(const QList<WorkspaceCoordinator::DeviceRunStatus>& statuses);

// The control panel of the workspace window: the header with the phase, the setup checks with their
// buttons, the device picker with the list of the workspace's devices under it, the page address and the workspace buttons, the chooser of Safari pages, the
// slot of the location panel, all in one scroll area; below it, always in sight, a footer with the status
// and recovery lines. Every control reads the coordinator's published state and calls one coordinator
// operation; the view holds no workflow of its own.
//
// When first shown it runs the setup checks and then the device refresh (cancelled if the view is hidden
// before they end). It persists the device choice whenever the selection or the workspace's devices change,
// hands the window it lives in to the coordinator as the control window, and stops the workspace when the
// application quits.
class WorkspaceView final : public QWidget {
    Q_OBJECT

public:
    // Makes the location panel; what the panel needs for as long as the view lives can take the view as parent.
    using LocationPanelFactory = std::function<QWidget*(QWidget& view)>;

    // The panel that `makeLocationPanel` makes goes into the container "locationPanelSlot" (a QVBoxLayout
    // without margins) below the workspace controls, once `addLocationPanel` is called. `platformNotice` is shown beside the product name when
    // not empty ("Simulated Mac").
    WorkspaceView(WorkspaceCoordinator& coordinator, AccessibilityPermission& accessibilityPermission,
                  const LocationPanelFactory& makeLocationPanel, QString platformNotice = {},
                  QWidget* parent = nullptr);
    ~WorkspaceView() override;

    // The first look at the Mac (setup checks, then device refresh), once started (its window starts it on
    // the turn after its first drawing); starting it again does nothing.
    void startFirstLook();
    const std::optional<TaskHandle>& firstAppearanceTask() const { return m_firstAppearance; }

    // Makes the location panel and puts it in its place, once, with the local development settings below
    // it; they sit below the fold, so that the window makes them after its first drawing. Their controls
    // follow the status footer's in the tab order.
    QWidget* addLocationPanel();
    bool hasLocationPanel() const { return m_locationPanel != nullptr; }

    // The scroll area holding everything above the status footer.
    QScrollArea* scrollArea() const { return m_scrollArea; }

    QSize sizeHint() const override { return QSize(430, 860); }

    // After a page chosen by hand, the view offers to keep the choice as a rule of the project this way.
    PageRuleOffer& pageRuleOffer() const { return *m_pageRuleOffer; }
    // Puts the project menu under the header; the repository must outlive the view.
    void addProjectMenu(ProjectRepository& projects);
    ProjectMenu* projectMenu() const { return m_projectMenu; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    // A change of appearance (light or dark) restyles what the view coloured itself.
    void changeEvent(QEvent* event) override;

private:
    QWidget* makeHeader();
    QGroupBox* makeSetupGroup();
    QGroupBox* makeWorkspaceGroup();
    QGroupBox* makePageChooser();
    QWidget* makeContent();
    QWidget* makeStatusFooter();

    void render();
    void renderHeader();
    void renderSetup();
    void rebuildSetupRows();
    QWidget* makeSetupRow(const SetupCheck& check);
    void renderDevices();
    void renderWorkspaceButtons();
    void renderPageChooser();
    void renderStatus();
    void renderAddressProblem();
    void renderStartProgress();
    void keepFocusOnWorkspaceButtons(QWidget* focusedBefore);

    void submitAddress();
    void chooseDevice(int index);
    void takeWindow(QWidget* window);
    void performRecovery();
    void showDetails();

    WorkspaceCoordinator& m_coordinator;
    AccessibilityPermission& m_accessibilityPermission;
    QString m_platformNotice;

    QLabel* m_phaseBadge = nullptr;
    QLabel* m_setupHeaderIcon = nullptr;
    QLabel* m_setupHeaderLabel = nullptr;
    QToolButton* m_checkAgainButton = nullptr;
    QToolButton* m_setupDisclosure = nullptr;
    // Whether the rows show although every check passed (opened by a click on the folded header).
    bool m_setupUnfolded = false;
    ProgressSpinner* m_checkAgainSpinner = nullptr;
    QWidget* m_setupCheckingRow = nullptr;
    QWidget* m_setupRows = nullptr;
    QVBoxLayout* m_setupRowsLayout = nullptr;
    QList<QPushButton*> m_setupRowButtons;
    DevicePicker* m_devicePicker = nullptr;
    WorkspaceDeviceList* m_deviceList = nullptr;
    QToolButton* m_refreshButton = nullptr;
    ProgressSpinner* m_refreshSpinner = nullptr;
    QLineEdit* m_addressField = nullptr;
    QLabel* m_addressProblem = nullptr;
    QPushButton* m_startButton = nullptr;
    ProgressSpinner* m_startSpinner = nullptr;
    QPushButton* m_reloadButton = nullptr;
    QPushButton* m_retileButton = nullptr;
    QPushButton* m_stopButton = nullptr;
    QGroupBox* m_pageChooser = nullptr;
    PageRuleOffer* m_pageRuleOffer = nullptr;
    ProjectMenu* m_projectMenu = nullptr;
    QVBoxLayout* m_contentLayout = nullptr;
    QVBoxLayout* m_pageRowsLayout = nullptr;
    QWidget* m_localDevelopment = nullptr;
    QWidget* m_locationPanelSlot = nullptr;
    LocationPanelFactory m_makeLocationPanel;
    QWidget* m_locationPanel = nullptr;
    QWidget* m_statusFooter = nullptr;
    QScrollArea* m_scrollArea = nullptr;
    ProgressSpinner* m_statusSpinner = nullptr;
    QLabel* m_statusLabel = nullptr;
    QLabel* m_deviceStatusLabel = nullptr;
    QWidget* m_recoveryBlock = nullptr;
    QLabel* m_recoveryLabel = nullptr;
    QPushButton* m_recoveryButton = nullptr;
    QPushButton* m_detailsButton = nullptr;
    ElidedLabel* m_inspectedPageLabel = nullptr;
    QDialog* m_detailsDialog = nullptr;
    QPlainTextEdit* m_detailsText = nullptr;
    WindowCaptureView* m_windowCapture = nullptr;

    // What the lists show now, so that they are rebuilt only when their content changes.
    std::optional<QList<SetupCheck>> m_shownChecks;
    std::optional<QList<SimulatorDevice>> m_shownDevices;
    std::optional<QList<SafariTarget>> m_shownTargets;
    // What the badge, the setup header and the start button show now: restyled only when it changes.
    std::optional<WorkspacePhase> m_shownPhase;
    std::optional<bool> m_shownSetupReady;
    std::optional<bool> m_shownWorking;

    WindowAccessor m_windowAccessor;
    // The control window handed to the coordinator, which keeps it weakly.
    std::shared_ptr<QWidgetHostWindow> m_hostWindow;
    // Whether a device refresh has run and ended: until then an empty device list is still loading.
    bool m_sawRefresh = false;
    bool m_devicesListed = false;
    std::optional<TaskHandle> m_firstAppearance;
    // Last: its task ends before anything it uses.
    TaskScope m_scope;
};

} // namespace sandlark
