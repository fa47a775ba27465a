#pragma once

#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>

#include <memory>

namespace sandlark {

class AccessibilityPermission;
class AppIdentity;
class ApplicationServices;
class BaseMap;
class LocationPanel;
class PlaceSearch;
class Scheduler;
class Pasteboard;
class UpdateChecker;
class CaptureCommands;
class WorkspaceCapture;
class WorkspaceCommands;
class WorkspaceCoordinator;
class WorkspaceView;

// The workspace window (the single window "workspace"): the workspace view with the main menu's commands
// and the update alerts. Once the window is first on screen (drawn), it asks the update checker for its one
// automatic check per process, so that setting up the network never delays the first drawing.
// Closing the window hides it; open() brings it back.
class WorkspaceWindow final : public QMainWindow {
    Q_OBJECT

public:
    struct Services {
        WorkspaceCoordinator& coordinator;
        UpdateChecker& updateChecker;
        AccessibilityPermission& accessibilityPermission;
        const AppIdentity& identity;
        // Opens the addresses meant for the person at this desktop (website, mail, downloads).
        ApplicationServices& opener;
        Pasteboard& pasteboard;
        // The location panel's place search (its typing pause runs on the scheduler) and base map (may be
        // null: the map then shows water until it is given one).
        PlaceSearch& placeSearch;
        Scheduler& scheduler;
        std::shared_ptr<const BaseMap> baseMap;
        // Screenshots and recordings: with one, the window has the Capture menu and the capture toolbar.
        WorkspaceCapture* capture = nullptr;
    };

    static constexpr auto identifier = "workspace";

    // `platformNotice` ("Simulated Mac") goes into the title and the header when not empty.
    WorkspaceWindow(Services services, const QString& platformNotice, QWidget* parent = nullptr);
    ~WorkspaceWindow() override;

    WorkspaceView& view() const { return *m_view; }
    WorkspaceCommands& commands() const { return *m_commands; }
    // None without a capture.
    CaptureCommands* captureCommands() const { return m_captureCommands; }
    // Made after the window's first drawing, or here when asked for before.
    LocationPanel& locationPanel();
    // The alert on screen, if any.
    QMessageBox* updateAlertBox() const { return m_alertBox; }

public Q_SLOTS:
    // Shows the window (or brings it forward) and activates the application.
    void open();

Q_SIGNALS:
    // Once, on the scheduler, after the window's first drawing: work that can wait starts here. The
    // location panel is made by then.
    void firstDrawn();
    // Once, when the location panel has been made.
    void locationPanelMade(LocationPanel& panel);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void presentUpdateAlert();
    void alertFinished(QMessageBox* box);

    Services m_services;
    WorkspaceView* m_view = nullptr;
    WorkspaceCommands* m_commands = nullptr;
    CaptureCommands* m_captureCommands = nullptr;
    LocationPanel* m_locationPanel = nullptr;
    QPointer<QMessageBox> m_alertBox;
    bool m_waitingForFirstExposure = true;
};

} // namespace sandlark
