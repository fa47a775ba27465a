#pragma once

#include "core/DefaultsStore.h"

#include <QSettings>

#include <memory>

namespace sandlark {

// The user defaults store over QSettings. In its native format this is the platform's own store
// (the user defaults on macOS). Values are written as QByteArray; anything else reads as none.
class QSettingsDefaultsStore final : public DefaultsStore {
public:
    explicit QSettingsDefaultsStore(std::unique_ptr<QSettings> settings);
    // The native-format store of the current user for this organisation and application.
    QSettingsDefaultsStore(const QString& organization, const QString& application);

    std::optional<QByteArray> data(const QString& key) const override;
    void setData(const QString& key, const QByteArray& bytes) override;
    void remove(const QString& key) override;

private:
    std::unique_ptr<QSettings> m_settings;
};

} // namespace sandlark
