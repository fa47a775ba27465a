#pragma once

#include "core/Project.h"
#include "core/SimulatorDevice.h"

#include <QList>

#include <optional>

namespace sandlark {

class WorkspaceCoordinator;

// Between a saved project and the workspace: what switching to a project sets up, and what a new
// project takes from the workspace as it is.
namespace ProjectWorkspace {

// The listed device a project's device stands for: the one with its UDID, else the one with its name
// and runtime, else the only one with its name.
std::optional<SimulatorDevice> deviceFor(const QList<SimulatorDevice>& devices, const ProjectDevice& device);

// Sets the workspace up as the project says: its name and page rules, its address, its first device
// (when listed), its place or its route draft. Leaves a run alone: the caller stops it first.
void apply(WorkspaceCoordinator& coordinator, const Project& project);

// The project with the name and runtime filled in for each device known only by its UDID that is listed
// (the default project, made before the devices were listed); none when nothing changes.
std::optional<Project> withDevicesNamed(const Project& project, const QList<SimulatorDevice>& devices);

// A project of that name holding the workspace's address, device and selected place.
Project capture(const WorkspaceCoordinator& coordinator, const QString& name);

} // namespace ProjectWorkspace

} // namespace sandlark
