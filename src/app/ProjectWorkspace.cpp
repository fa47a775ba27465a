/*
 * Carries state between a saved project and the running workspace, in both directions. On the way
 * in, apply matches the project's devices against the coordinator's list, sets up the workspace
 * and returns the devices it could not match. On the way out, capture builds a fresh project from
 * the workspace, and update lays part of that over a saved one. Nothing here saves a project; the
 * callers get values back.
 */
#include "app/ProjectWorkspace.h"

#include "app/WorkspaceCoordinator.h"

namespace sandlark::ProjectWorkspace {

std::optional<SimulatorDevice> deviceFor(const QList<SimulatorDevice>& devices, const ProjectDevice& device)
{
    // Gives a copy of the first match in list order, so the list's order decides between equals.
    const auto first = [&devices](const std::function<bool(const SimulatorDevice&)>& wanted)
        -> std::optional<SimulatorDevice> {
        for (const SimulatorDevice& listed : devices) {
            if (wanted(listed))
                return listed;
        }
        return std::nullopt;
    };
    const auto sameName = [&device](const SimulatorDevice& listed) {
        return listed.name.compare(device.name, Qt::CaseInsensitive) == 0;
    };
    // A UDID that is not listed is no failure: the search goes on by name and runtime.
    if (device.udid) {
        if (auto found = first([&device](const SimulatorDevice& listed) {
                return listed.udid.compare(*device.udid, Qt::CaseInsensitive) == 0;
            }))
            return found;
    }
    if (auto found = first([&](const SimulatorDevice& listed) {
            return sameName(listed) && listed.runtimeDisplayName().compare(device.runtime, Qt::CaseInsensitive) == 0;
        }))
        return found;
    // A name alone counts only when it is unique: with "iPad mini" listed under two runtimes the
    // count is 2, and no device is chosen rather than a guessed one.
    const auto named = std::count_if(devices.begin(), devices.end(), sameName);
    return named == 1 ? first(sameName) : std::nullopt;
}

QStringList ResolvedDevices::workspaceDeviceIDs(const Project& project) const
{
    QStringList ids;
    // Counts the project's devices, not those found: a project of two with one listed still gives
    // a list of one ID.
    if (project.devices.size() < 2)
        return ids;
    for (const SimulatorDevice& device : found)
        ids.append(device.udid);
    return ids;
}

ResolvedDevices resolve(const QList<SimulatorDevice>& devices, const QList<ProjectDevice>& wanted)
{
    ResolvedDevices resolved;
    for (const ProjectDevice& device : wanted) {
        const std::optional<SimulatorDevice> listed = deviceFor(devices, device);
        // A second project device that resolves to a device already found is dropped, and is not
        // reported as missing.
        if (!listed)
            resolved.missing.append(device);
        else if (!resolved.found.contains(*listed))
            resolved.found.append(*listed);
    }
    return resolved;
}

QString describe(const ProjectDevice& device)
{
    if (device.name.trimmed().isEmpty())
        return device.udid.value_or(QString());
    if (device.runtime.trimmed().isEmpty())
        return device.name;
    return QStringLiteral("%1 (%2)").arg(device.name, device.runtime);
}

QString missingDevicesText(const QList<ProjectDevice>& missing)
{
    if (missing.isEmpty())
        return {};
    QStringList names;
    for (const ProjectDevice& device : missing)
        names.append(describe(device));
    return QStringLiteral("Not on this Mac: %1. The project's other devices are used.")
        .arg(names.join(QStringLiteral(", ")));
}

QList<ProjectDevice> apply(WorkspaceCoordinator& coordinator, const Project& project)
{
    coordinator.setProject(project.name, project.pageRules);
    coordinator.setUrlInput(project.address);
    const ResolvedDevices devices = resolve(coordinator.devices(), project.devices);
    // When none of the devices is listed, the workspace's current pick stays as it was.
    if (!devices.found.isEmpty())
        coordinator.setSelectedDeviceID(devices.found.first().udid);
    // A project of one device, or without devices (the last one used), is the picked device alone.
    coordinator.setWorkspaceDeviceIDs(devices.workspaceDeviceIDs(project));
    // A project without a place or route leaves the workspace's own untouched; nothing is cleared
    // here.
    if (project.location)
        coordinator.selectLocation(project.location->coordinate, project.location->name, true);
    if (project.route)
        coordinator.setRouteDraft(*project.route);
    return devices.missing;
}

std::optional<Project> withDevicesNamed(const Project& project, const QList<SimulatorDevice>& devices)
{
    Project named = project;
    for (ProjectDevice& device : named.devices) {
        if (!device.name.trimmed().isEmpty() || !device.udid)
            continue;
        // An unlisted device keeps its bare UDID, so a later call with a fuller list can still
        // name it.
        if (const auto listed = deviceFor(devices, device))
            device = ProjectDevice{listed->name, listed->runtimeDisplayName(), listed->udid};
    }
    if (named == project)
        return std::nullopt;
    return named;
}

namespace {

ProjectDevice projectDevice(const SimulatorDevice& device)
{
    return ProjectDevice{device.name, device.runtimeDisplayName(), device.udid};
}

QList<ProjectDevice> workspaceDevices(const WorkspaceCoordinator& coordinator)
{
    QList<ProjectDevice> devices;
    for (const QString& id : coordinator.workspaceDeviceIDs()) {
        const auto listed = std::find_if(coordinator.devices().cbegin(), coordinator.devices().cend(),
                                         [&id](const SimulatorDevice& device) { return device.udid == id; });
        // Keeping the bare ID preserves the device and its position in the order; withDevicesNamed
        // can fill in the name once it is listed.
        devices.append(listed != coordinator.devices().cend() ? projectDevice(*listed)
                                                              : ProjectDevice{QString(), QString(), id});
    }
    // The picked device stands in only when the workspace's list is empty; with no pick either,
    // the project gets no devices.
    if (devices.isEmpty()) {
        if (const auto device = coordinator.selectedDevice())
            devices.append(projectDevice(*device));
    }
    return devices;
}

} // namespace

Project capture(const WorkspaceCoordinator& coordinator, const QString& name)
{
    // Page rules and route are not read from the workspace, so they keep a new project's defaults.
    Project project;
    project.name = name;
    project.address = coordinator.urlInput();
    project.devices = workspaceDevices(coordinator);
    if (const auto coordinate = coordinator.selectedCoordinate())
        project.location = ProjectPlace{coordinator.selectedLocationName(), *coordinate};
    return project;
}

Project update(const Project& saved, const WorkspaceCoordinator& coordinator)
{
    // Starting from the saved copy keeps what the workspace does not supply here, such as page
    // rules and the route.
    Project project = saved;
    const Project workspace = capture(coordinator, saved.name);
    project.address = workspace.address;
    project.devices = workspace.devices;
    // Without a route the place is replaced even by none, so a workspace with no selected place
    // clears the saved one.
    if (!project.route)
        project.location = workspace.location;
    return project;
}

} // namespace sandlark::ProjectWorkspace
