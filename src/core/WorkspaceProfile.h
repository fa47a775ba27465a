#pragma once

#include "core/ColumnRatios.h"
#include "core/Coordinate.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace sandlark {

// The workspace settings that survive a restart. The member defaults are those of the default
// profile, except lastUsedAt, which is the moment the default is made (see makeDefault).
struct WorkspaceProfile {
    std::optional<QString> selectedDeviceUDID;
    QString pageURL = QStringLiteral("http://localhost:3000");
    std::optional<Coordinate> coordinate;
    QString locationName = QStringLiteral("Dropped Pin");
    ColumnRatios columnRatios;
    QDateTime lastUsedAt;
    // The devices added to the workspace, in their order (UDIDs); empty while it is the selected device alone.
    QStringList workspaceDeviceUDIDs;

    static WorkspaceProfile makeDefault(const QDateTime& now);

    bool operator==(const WorkspaceProfile&) const = default;
};

// The stored JSON object. None when a number in the profile is not finite, which JSON cannot hold.
std::optional<QJsonObject> toJson(const WorkspaceProfile& profile);
// None when a required member is missing or any member has the wrong type; unknown members are ignored.
// The workspace's devices are read on their own: missing (a profile of before) or not a list of texts, they
// are none, and the rest of the profile is kept.
std::optional<WorkspaceProfile> workspaceProfileFromJson(const QJsonValue& value);

} // namespace sandlark
