#pragma once

#include "core/Project.h"
#include "core/SimulatorDevice.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace sandlark {

class WorkspaceCoordinator;

// Between a saved project and the workspace: what switching to a project sets up, and what a new
// project takes from the workspace as it is.
namespace ProjectWorkspace {

// The listed device a project's device stands for: the one with its UDID, else the one with its name
// and runtime, else the only one with its name.
std::optional<SimulatorDevice> deviceFor(const QList<SimulatorDevice>& devices, const ProjectDevice& device);

// The listed devices a project's devices stand for, in the project's order (each listed device once), and
// the project's devices that none stands for.
struct ResolvedDevices {
    QList<SimulatorDevice> found;
    QList<ProjectDevice> missing;

    bool operator==(const ResolvedDevices&) const = default;
    // What the workspace's list holds for them: the devices found, or none for a project of one device
    // (the picked device alone, as a workspace of one device always was).
    QStringList workspaceDeviceIDs(const Project& project) const;
};
ResolvedDevices resolve(const QList<SimulatorDevice>& devices, const QList<ProjectDevice>& wanted);

// "iPad mini (iOS 17.5)", the name alone without a runtime, the UDID for a device known by it alone.
QString describe(const ProjectDevice& device);
// "Not on this Mac: iPad mini (iOS 17.5). The project's other devices are used."; empty for none.
QString missingDevicesText(const QList<ProjectDevice>& missing);

// Sets the workspace up as the project says: its name and page rules, its address, its devices (the first
// one found picked; several found as the workspace's devices), its place or its route draft. Leaves a run
// alone: the caller stops it first. Returns the project's devices that this Mac does not list.
QList<ProjectDevice> apply(WorkspaceCoordinator& coordinator, const Project& project);

// The project with the name and runtime filled in for each device known only by its UDID that is listed
// (the default project, made before the devices were listed); none when nothing changes.
std::optional<Project> withDevicesNamed(const Project& project, const QList<SimulatorDevice>& devices);

// A project of that name holding the workspace's address, devices (the added ones in their order, else the
// picked one) and selected place. An added device that is not listed is kept by its UDID.
Project capture(const WorkspaceCoordinator& coordinator, const QString& name);
// The saved project with the workspace's address, devices and place (unless it has a route) put in.
Project update(const Project& saved, const WorkspaceCoordinator& coordinator);

} // namespace ProjectWorkspace

} // namespace sandlark
