/*
 * Stores one profile, with decode settling for both load and write whether the stored bytes are
 * readable. save and update both end in write, which has to run inside changeExclusively because
 * it examines the stored value before replacing it. update reads through load, so a missing or
 * unreadable profile makes the default one the base of the change.
 */
#include "core/ProfileRepository.h"

#include "core/ForgivingJson.h"

namespace sandlark {

namespace {

std::optional<WorkspaceProfile> decode(const QByteArray& bytes)
{
    const auto document = ForgivingJson::parseDocument(bytes);
    if (!document || !document->isObject())
        return std::nullopt;
    return workspaceProfileFromJson(document->object());
}

} // namespace

ProfileRepository::ProfileRepository(DefaultsStore& defaults, QString key, WallClock clock)
    : m_defaults(defaults), m_key(std::move(key)), m_clock(std::move(clock))
{
}

WorkspaceProfile ProfileRepository::load() const
{
    if (const auto bytes = m_defaults.data(m_key)) {
        if (auto profile = decode(*bytes))
            return *profile;
    }
    return WorkspaceProfile::makeDefault(m_clock());
}

void ProfileRepository::save(const WorkspaceProfile& profile)
{
    m_defaults.changeExclusively([&] { write(profile); });
}

WorkspaceProfile ProfileRepository::update(const std::function<void(WorkspaceProfile&)>& change)
{
    WorkspaceProfile profile;
    m_defaults.changeExclusively([&] {
        profile = load();
        change(profile);
        write(profile);
    });
    // The changed profile is returned even when write left the store as it was because the
    // conversion failed.
    return profile;
}

void ProfileRepository::write(const WorkspaceProfile& profile)
{
    const auto object = toJson(profile);
    if (!object)
        return;
    // The stored value is decoded again here, since load does not tell a stored profile from the
    // default one.
    const std::optional<QVariant> stored = m_defaults.value(m_key);
    const bool readable = stored && stored->typeId() == QMetaType::QByteArray && decode(stored->toByteArray());
    if (!holdsNothing(stored) && !readable)
        keepUnreadableAside(m_defaults, m_key, *stored);
    m_defaults.setData(m_key, QJsonDocument(*object).toJson(QJsonDocument::Compact));
}

} // namespace sandlark
