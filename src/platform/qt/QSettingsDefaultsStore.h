#pragma once

#include "core/DefaultsStore.h"

#include <QSettings>

#include <chrono>
#include <memory>

namespace sandlark {

// The user defaults store over QSettings. In its native format this is the platform's own store
// (the user defaults on macOS). Our values are written as QByteArray.
//
// Other instances of the application may write the same store at any time, so every read first takes
// in what they have written and every write goes out at once. A change made exclusively holds a lock
// on a file next to the settings file, which every instance takes for its own changes; another
// instance holds it only while it makes one change. A change waits `lockWait` at most for it, then throws
// DefaultsStoreBusy: call changeExclusively off the UI thread.
class QSettingsDefaultsStore final : public DefaultsStore {
public:
    static constexpr std::chrono::milliseconds defaultLockWait{2000};

    explicit QSettingsDefaultsStore(std::unique_ptr<QSettings> settings,
                                    std::chrono::milliseconds lockWait = defaultLockWait);
    // The native-format store of the current user for this organisation and application.
    QSettingsDefaultsStore(const QString& organization, const QString& application);

    std::optional<QVariant> value(const QString& key) const override;
    void setValue(const QString& key, const QVariant& value) override;
    void remove(const QString& key) override;
    void changeExclusively(const std::function<void()>& change) override;

private:
    void writeOut();

    std::unique_ptr<QSettings> m_settings;
    std::chrono::milliseconds m_lockWait;
};

} // namespace sandlark
