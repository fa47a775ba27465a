/*
 * Stores named projects as one JSON array and starts each request from a fresh read of it. Edits
 * by name pass through change(), which reads, applies a callback and writes back inside one
 * exclusive section of the store. What read() cannot use travels along in Stored, so that write()
 * can put it back and listOf() can count it. Altering the list outside that section could
 * overwrite what another window has just saved.
 */
#include "core/ProjectRepository.h"

#include "core/ForgivingJson.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace sandlark {

// The store is held by reference and must outlive this object.
ProjectRepository::ProjectRepository(DefaultsStore& defaults, QString key)
    : m_defaults(defaults), m_key(std::move(key))
{
}

ProjectList ProjectRepository::load() const
{
    return listOf(read());
}

std::optional<Project> ProjectRepository::find(const QString& name) const
{
    const QList<Project> projects = read().projects;
    const qsizetype index = indexOf(projects, name);
    if (index < 0)
        return std::nullopt;
    return projects.at(index);
}

ProjectList ProjectRepository::loadCreatingDefault(const WorkspaceProfile& profile, const DeviceLookup& lookup)
{
    Stored stored;
    // The test for an empty store is made inside the exclusive section, so two windows starting
    // together do not both add a default.
    m_defaults.changeExclusively([&] {
        if (!holdsNothing(m_defaults.value(m_key))) {
            stored = read();
            return;
        }
        stored.projects.append(defaultProject(profile, lookup));
        write(stored);
    });
    return listOf(stored);
}

ProjectList ProjectRepository::loadOrDefault(const WorkspaceProfile& profile, const DeviceLookup& lookup) const
{
    if (!holdsNothing(m_defaults.value(m_key)))
        return load();
    ProjectList list;
    list.projects.append(defaultProject(profile, lookup));
    return list;
}

Project ProjectRepository::defaultProject(const WorkspaceProfile& profile, const DeviceLookup& lookup)
{
    std::optional<ProjectDevice> device;
    // An empty lookup is allowed: calling it would throw, so the device then stays unknown.
    if (profile.selectedDeviceUDID && lookup)
        device = lookup(*profile.selectedDeviceUDID);
    return Project::fromProfile(defaultProjectName(), profile, device);
}

ProjectList ProjectRepository::save(const Project& project)
{
    return listOf(change([&project](Stored& stored) {
        const qsizetype index = indexOf(stored.projects, project.name);
        if (index < 0)
            stored.projects.append(project);
        else
            stored.projects[index] = project;
    }));
}

bool ProjectRepository::rename(const QString& name, const QString& newName)
{
    bool renamed = false;
    change([&](Stored& stored) {
        const qsizetype index = indexOf(stored.projects, name);
        const qsizetype taken = indexOf(stored.projects, newName);
        // A name found at its own index is no clash, so "shop" can become "Shop".
        if (index < 0 || newName.trimmed().isEmpty() || (taken >= 0 && taken != index))
            return;
        stored.projects[index].name = newName;
        renamed = true;
    });
    return renamed;
}

std::optional<Project> ProjectRepository::duplicate(const QString& name)
{
    std::optional<Project> copy;
    change([&](Stored& stored) {
        const qsizetype index = indexOf(stored.projects, name);
        if (index < 0)
            return;
        copy = stored.projects.at(index);
        // Built from the stored spelling: asking for "shop" when "Shop" is kept gives "Shop copy".
        copy->name = freeName(stored.projects, stored.projects.at(index).name + QStringLiteral(" copy"));
        stored.projects.append(*copy);
    });
    return copy;
}

ProjectList ProjectRepository::remove(const QString& name)
{
    return listOf(change([&name](Stored& stored) {
        stored.projects.removeIf(
            [&name](const Project& project) { return project.name.compare(name, Qt::CaseInsensitive) == 0; });
    }));
}

QString ProjectRepository::freeName(const QString& name) const
{
    return freeName(read().projects, name);
}

ProjectRepository::Stored ProjectRepository::change(const std::function<void(Stored&)>& edit)
{
    Stored stored;
    m_defaults.changeExclusively([&] {
        stored = read();
        edit(stored);
        write(stored);
    });
    return stored;
}

ProjectRepository::Stored ProjectRepository::read() const
{
    Stored stored;
    stored.keptAside = !holdsNothing(m_defaults.value(m_key + QStringLiteral(".unreadable")));
    const std::optional<QVariant> value = m_defaults.value(m_key);
    if (holdsNothing(value))
        return stored;
    std::optional<QJsonDocument> document;
    // A value of another type is not parsed; it ends up whole in unreadableValue.
    if (value->typeId() == QMetaType::QByteArray)
        document = ForgivingJson::parseDocument(value->toByteArray());
    if (!document || !document->isArray()) {
        stored.unreadableValue = *value;
        return stored;
    }
    for (const QJsonValue& entry : document->array()) {
        // A repeated name is treated as unreadable too: of "Shop" and "shop" the first is listed
        // and the second kept raw, so indexOf() has at most one match.
        if (auto project = projectFromJson(entry); project && indexOf(stored.projects, project->name) < 0)
            stored.projects.append(std::move(*project));
        else
            stored.unreadableEntries.append(entry);
    }
    return stored;
}

void ProjectRepository::write(const Stored& stored)
{
    QJsonArray array;
    for (const Project& project : stored.projects) {
        const auto object = toJson(project);
        // Leaves before anything is stored, so a project without a JSON form leaves the old array
        // as it was.
        if (!object)
            return;
        array.append(*object);
    }
    // Raw entries go after the projects, so [A, broken, B] is stored as [A, B, broken].
    for (const QJsonValue& entry : stored.unreadableEntries)
        array.append(entry);
    // Must come before setData(), which overwrites the value under the key.
    if (stored.unreadableValue)
        keepUnreadableAside(m_defaults, m_key, *stored.unreadableValue);
    m_defaults.setData(m_key, QJsonDocument(array).toJson(QJsonDocument::Compact));
}

ProjectList ProjectRepository::listOf(const Stored& stored)
{
    // A whole value counts once, whether found now or kept aside earlier: with two raw entries the
    // total is 3.
    const bool wholeValue = stored.unreadableValue || stored.keptAside;
    return {stored.projects, stored.unreadableEntries.size() + (wholeValue ? 1 : 0)};
}

qsizetype ProjectRepository::indexOf(const QList<Project>& projects, const QString& name)
{
    for (qsizetype index = 0; index < projects.size(); ++index) {
        if (projects.at(index).name.compare(name, Qt::CaseInsensitive) == 0)
            return index;
    }
    return -1;
}

QString ProjectRepository::freeName(const QList<Project>& projects, const QString& name)
{
    QString candidate = name;
    // Each try starts from the original name, so with "Shop" and "Shop 2" taken the result is
    // "Shop 3", not "Shop 2 3".
    for (int number = 2; indexOf(projects, candidate) >= 0; ++number)
        candidate = name + QLatin1Char(' ') + QString::number(number);
    return candidate;
}

} // namespace sandlark
