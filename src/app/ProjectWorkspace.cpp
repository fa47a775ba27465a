#include "app/ProjectWorkspace.h"

#include "app/WorkspaceCoordinator.h"

namespace sandlark::ProjectWorkspace {

std::optional<SimulatorDevice> deviceFor(const QList<SimulatorDevice>& devices, const ProjectDevice& device)
{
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
    const auto named = std::count_if(devices.begin(), devices.end(), sameName);
    return named == 1 ? first(sameName) : std::nullopt;
}

void apply(WorkspaceCoordinator& coordinator, const Project& project)
{
    coordinator.setProject(project.name, project.pageRules);
    coordinator.setUrlInput(project.address);
    if (!project.devices.isEmpty()) {
        if (const auto device = deviceFor(coordinator.devices(), project.devices.first()))
            coordinator.setSelectedDeviceID(device->udid);
    }
    if (project.location)
        coordinator.selectLocation(project.location->coordinate, project.location->name, true);
    if (project.route)
        coordinator.setRouteDraft(*project.route);
}

std::optional<Project> withDevicesNamed(const Project& project, const QList<SimulatorDevice>& devices)
{
    Project named = project;
    for (ProjectDevice& device : named.devices) {
        if (!device.name.trimmed().isEmpty() || !device.udid)
            continue;
        if (const auto listed = deviceFor(devices, device))
            device = ProjectDevice{listed->name, listed->runtimeDisplayName(), listed->udid};
    }
    if (named == project)
        return std::nullopt;
    return named;
}

Project capture(const WorkspaceCoordinator& coordinator, const QString& name)
{
    Project project;
    project.name = name;
    project.address = coordinator.urlInput();
    if (const auto device = coordinator.selectedDevice())
        project.devices.append(ProjectDevice{device->name, device->runtimeDisplayName(), device->udid});
    if (const auto coordinate = coordinator.selectedCoordinate())
        project.location = ProjectPlace{coordinator.selectedLocationName(), *coordinate};
    return project;
}

} // namespace sandlark::ProjectWorkspace
