#pragma once

#include "core/Coordinate.h"
#include "core/PageRule.h"
#include "core/Route.h"
#include "core/WorkspaceProfile.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace sandlark {

// A device of a project, named so that another Mac finds its own device of that kind: by name and
// runtime ("iPhone 16", "iOS 18.2"). The UDID, when known, picks the very device on the Mac that saved it.
struct ProjectDevice {
    QString name;
    QString runtime;
    std::optional<QString> udid;

    bool operator==(const ProjectDevice&) const = default;
};

// A named place the device is put at when the project starts.
struct ProjectPlace {
    QString name;
    Coordinate coordinate;

    bool operator==(const ProjectPlace&) const = default;
};

// A saved workspace: what a person sets up for one site. A project has a location or a route, or neither.
struct Project {
    QString name;
    QString address = QStringLiteral("http://localhost:3000");
    QList<ProjectDevice> devices;
    std::optional<ProjectPlace> location;
    std::optional<Route> route;
    QList<PageRule> pageRules;

    bool operator==(const Project&) const = default;

    // The project that carries today's workspace settings over; the device is the profile's, described
    // by `device` when the caller knows it.
    static Project fromProfile(const QString& name, const WorkspaceProfile& profile,
                               const std::optional<ProjectDevice>& device);
};

// The name every first start gets its settings under.
QString defaultProjectName();

// The JSON object (with "version": 1). None when a number is not finite, which JSON cannot hold.
std::optional<QJsonObject> toJson(const Project& project);
// None when a required member is missing, a member has the wrong type, the name is blank, a waypoint is
// off the globe, both a location and a route are given, or the version is not one this program reads.
// Unknown members are ignored.
std::optional<Project> projectFromJson(const QJsonValue& value);

// A project file, as a team keeps it in its repository: the JSON object of one project, indented.
namespace ProjectFile {
std::optional<QByteArray> encode(const Project& project);
// None when the bytes are not JSON or not a readable project.
std::optional<Project> decode(const QByteArray& bytes);
} // namespace ProjectFile

} // namespace sandlark
