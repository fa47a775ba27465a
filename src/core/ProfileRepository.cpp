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
    const auto object = toJson(profile);
    if (!object)
        return;
    const auto stored = m_defaults.data(m_key);
    if (stored && !stored->isEmpty() && !decode(*stored))
        keepUnreadableAside(m_defaults, m_key, *stored);
    m_defaults.setData(m_key, QJsonDocument(*object).toJson(QJsonDocument::Compact));
}

} // namespace sandlark
