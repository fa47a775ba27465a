#pragma once

#include "control/CaptureCommandHandler.h"
#include "control/ControlReply.h"
#include "control/ControlRequest.h"
#include "control/WorkspaceLink.h"
#include "core/Async.h"
#include "core/Route.h"

#include <QObject>

#include <functional>
#include <memory>
#include <set>

namespace sandlark {

class ProjectRepository;
class WorkspaceCapture;
class WorkspaceCoordinator;

// Carries out the commands of the command line on the workspace coordinator, in the running window or
// without one (check, devices, certificate and reset-permissions). Commands that change the workspace (start, reload, stop, location)
// run one after another in the order they arrive; questions (status, devices, check) answer at once.
//
// A command never fails: every outcome is a reply. Refusals that need no workspace (an address the
// normalizer refuses, a device that cannot be matched, nothing running to reload) are answered before
// the coordinator is touched.
class ControlCommandHandler final : public QObject {
    Q_OBJECT

public:
    // The status lines shown while a command runs.
    using Progress = std::function<void(const QString& status)>;

    // What only the window can do.
    struct WindowActions {
        // Asks the user before starting as the link says.
        std::function<void(const WorkspaceLink& link)> confirmLink;
        // Brings the window forward.
        std::function<void()> show;
        // Closes the window as the menu's Quit does.
        std::function<void()> quit;
    };

    // The coordinator must outlive the handler.
    // `capture` takes the screenshots and recordings; none without a window.
    ControlCommandHandler(WorkspaceCoordinator& coordinator, Scheduler& scheduler, WindowActions window = {},
                          WorkspaceCapture* capture = nullptr,
                          QObject* parent = nullptr);

    Task<ControlReply> execute(ControlRequest request, Progress progress);

    // The saved projects that `projects` lists and `start --project` starts; none: both are refused.
    // The repository must outlive the handler.
    void setProjects(ProjectRepository* projects) { m_projects = projects; }
    // The simulated Mac's state file, which `check` names.
    void setSimulatedMacState(QString path) { m_simulatedMacState = std::move(path); }

Q_SIGNALS:
    // The command whose turn it was has finished.
    void turnEnded();

private:
    // `ownLines` turns true once the command's turn has come.
    Task<ControlReply> runInTurn(ControlRequest request, Progress progress, std::shared_ptr<bool> ownLines);
    Task<ControlReply> start(ControlRequest request);
    Task<ControlReply> reload(ControlRequest request);
    // location set, clear and route (the file read and sent at the request's speed, walking pace without
    // one). On the workspace's device they go through the workspace; on another they leave it as it is.
    Task<ControlReply> runLocation(ControlRequest request);
    // The same on several devices (--device repeated, --all) at once: those of the workspace through it, the
    // others each on its own; the reply tells what happened on each. Several that come to one device: as on one.
    Task<ControlReply> runLocationOnSeveral(ControlRequest request);
    // Says what the file holds (progress), then trusts it on the device the request names or the selected one.
    Task<ControlReply> addCertificate(ControlRequest request, Progress progress);
    Task<ControlReply> resetPermissions(ControlRequest request);
    Task<ControlReply> devices();
    ControlReply projects() const;
    // What a start takes from the project it names: the request with the project's address and device
    // where it gives none, and the route to travel once the workspace runs; or a refusal when no project
    // has that name.
    struct ProjectStart {
        ControlRequest request;
        std::optional<Route> route;
        std::optional<ControlReply> refusal;
        // The workspace's devices as the project names them (empty: the device alone); none when the
        // project does not choose them.
        std::optional<QStringList> workspaceDeviceIDs = std::nullopt;
        // The project's devices that this Mac does not list; the start goes on with the others.
        QList<ProjectDevice> missingDevices = {};
    };
    // Also puts the project's page rules and place into the workspace.
    Task<ProjectStart> applyProject(ControlRequest request);
    Task<ControlReply> check();
    ControlReply link(const ControlRequest& request);
    // Why the window will not offer to start as the link says (its address or device), if it will not.
    std::optional<ControlReply> linkRefusal(const WorkspaceLink& link) const;
    ControlReply show();
    ControlReply quit();

    // Waits for a device refresh in flight, and refreshes when no device is known yet or none is named
    // `wanted` (by UDID or name).
    Task<void> knowDevices(std::optional<QString> wanted = std::nullopt);
    // Waits for a setup check under way.
    Task<void> setupChecked();
    // Waits while a run is under way (a pending page choice included).
    Task<void> settle();
    // Selects the device the request names (refusal: a DeviceMatchError).
    void selectRequestedDevice(const ControlRequest& request);
    // The first of the request's devices that the list does not hold (to list the devices again for), else
    // its device.
    std::optional<QString> firstUnlisted(const ControlRequest& request) const;
    // The UDIDs of the named devices, each once, in order. Throws DeviceMatchError.
    QStringList matchDevices(const QStringList& names) const;
    // Sets the workspace's devices (empty: the selected device alone) and remembers them.
    void useWorkspaceDevices(const QStringList& ids);
    // Knows the devices and selects the one the request names; a refusal when it names none or none exists.
    Task<std::optional<ControlReply>> selectDevice(ControlRequest request);
    void endTurn(quint64 turn);

    WorkspaceCoordinator& m_coordinator;
    Scheduler& m_scheduler;
    WindowActions m_window;
    CaptureCommandHandler m_captures;
    std::optional<QString> m_simulatedMacState;
    ProjectRepository* m_projects = nullptr;
    quint64 m_nextTurn = 0;
    quint64 m_currentTurn = 0;
    std::set<quint64> m_abandonedTurns;
};

} // namespace sandlark
