#pragma once

#include "core/DefaultsStore.h"
#include "core/Project.h"

#include <QJsonArray>
#include <QList>

#include <functional>

namespace sandlark {

// What the store holds: the projects that could be read, in the order they were made, and how many
// entries could not be read. Those are kept as they are stored (an unreadable whole value under the
// side key of DefaultsStore.h, where it stays counted until it is mended or removed by hand) and counted
// here so that the user can be told.
struct ProjectList {
    QList<Project> projects;
    qsizetype unreadable = 0;

    bool operator==(const ProjectList&) const = default;
};

// Keeps the projects as one JSON array under one key of the defaults store, each entry read on its own:
// an entry that cannot be read is left in the array untouched, so a change to the others never drops
// it. No copy is held: every operation reads the store afresh and changes it exclusively, so that two
// windows sharing the store see and keep each other's changes. Names are unique, ignoring case.
class ProjectRepository {
public:
    // The device behind a remembered UDID, when the caller can tell.
    using DeviceLookup = std::function<std::optional<ProjectDevice>(const QString& udid)>;

    ProjectRepository(DefaultsStore& defaults, QString key);
    ProjectRepository(const ProjectRepository&) = delete;
    ProjectRepository& operator=(const ProjectRepository&) = delete;

    ProjectList load() const;
    // The project of that name, ignoring case.
    std::optional<Project> find(const QString& name) const;

    // With nothing stored at all, makes the default project from the workspace profile, so that the
    // settings of before carry over; otherwise only loads.
    ProjectList loadCreatingDefault(const WorkspaceProfile& profile, const DeviceLookup& lookup);
    // What loadCreatingDefault would give, without writing anything: for a window that shows the projects
    // before it makes the default one for good.
    ProjectList loadOrDefault(const WorkspaceProfile& profile, const DeviceLookup& lookup) const;

    // Replaces the project of the same name, or adds it at the end.
    ProjectList save(const Project& project);
    // False (nothing changed) when no project has the old name, or another already has the new one, or
    // the new name is blank.
    bool rename(const QString& name, const QString& newName);
    // Adds a copy under a free name ("Shop copy", "Shop copy 2", ...); none when no project has the name.
    std::optional<Project> duplicate(const QString& name);
    ProjectList remove(const QString& name);

    // The name itself when no project has it, else the first free "NAME 2", "NAME 3", ...
    QString freeName(const QString& name) const;

    const QString& key() const { return m_key; }

private:
    struct Stored {
        QList<Project> projects;
        QJsonArray unreadableEntries;
        std::optional<QVariant> unreadableValue; // the whole value, when it is not a JSON array
        bool keptAside = false;                  // an unreadable whole value was kept aside before
    };

    Stored read() const;
    void write(const Stored& stored);
    Stored change(const std::function<void(Stored&)>& edit);
    static ProjectList listOf(const Stored& stored);
    static Project defaultProject(const WorkspaceProfile& profile, const DeviceLookup& lookup);
    static qsizetype indexOf(const QList<Project>& projects, const QString& name);
    static QString freeName(const QList<Project>& projects, const QString& name);

    DefaultsStore& m_defaults;
    QString m_key;
};

} // namespace sandlark
