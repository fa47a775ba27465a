#include "platform/qt/QSettingsDefaultsStore.h"

namespace sandlark {

QSettingsDefaultsStore::QSettingsDefaultsStore(std::unique_ptr<QSettings> settings) : m_settings(std::move(settings)) {}

QSettingsDefaultsStore::QSettingsDefaultsStore(const QString& organization, const QString& application)
    : QSettingsDefaultsStore(
          std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, organization, application))
{
}

std::optional<QByteArray> QSettingsDefaultsStore::data(const QString& key) const
{
    if (key.isEmpty()) // not a key QSettings accepts
        return std::nullopt;
    const QVariant value = m_settings->value(key);
    if (value.typeId() != QMetaType::QByteArray)
        return std::nullopt;
    return value.toByteArray();
}

void QSettingsDefaultsStore::setData(const QString& key, const QByteArray& bytes)
{
    if (key.isEmpty())
        return;
    // On macOS, QSettings reads back a stored byte array that begins with "@" as an encoded Qt variant.
    // The documents kept here are JSON objects and arrays, which begin with "{" or "[", so they come
    // back as the very bytes written.
    m_settings->setValue(key, QVariant(bytes));
}

void QSettingsDefaultsStore::remove(const QString& key)
{
    if (key.isEmpty()) // QSettings would remove every key of the store
        return;
    m_settings->remove(key);
}

} // namespace sandlark
