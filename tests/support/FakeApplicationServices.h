#pragma once

#include "core/Error.h"
#include "platform/ApplicationServices.h"

#include <QHash>
#include <QList>
#include <QUrl>

#include <atomic>
#include <functional>
#include <optional>
#include <thread>

namespace sandlark::testing {

// A failure reported by a fake platform service, carrying the platform's own words.
class FakePlatformError : public Error {
public:
    explicit FakePlatformError(QString text) : m_text(std::move(text)) {}
    QString description() const override { return m_text; }

private:
    QString m_text;
};

// Running applications, launches, activations and opened addresses, all in memory and recorded.
class FakeApplicationServices final : public ApplicationServices {
public:
    struct Launch {
        QString path;
        bool activates = false;
        bool operator==(const Launch&) const = default;
    };
    struct Activation {
        RunningApplication application;
        bool allWindows = false;
        bool operator==(const Activation&) const = default;
    };

    void addRunningApplication(const RunningApplication& application) { m_running.append(application); }
    void removeRunningApplications(const QString& bundleIdentifier);
    // Launches fail with this text from now on (none: they succeed).
    void setLaunchFailure(std::optional<QString> reason) { m_launchFailure = std::move(reason); }
    // Runs on every successful launch, with the application's path (to make it run, say).
    void setOnLaunch(std::function<void(const QString&)> onLaunch) { m_onLaunch = std::move(onLaunch); }
    // None: no application with that identifier is installed.
    void setApplicationPath(const QString& bundleIdentifier, const std::optional<QString>& path)
    {
        if (path)
            m_paths.insert(bundleIdentifier, *path);
        else
            m_paths.remove(bundleIdentifier);
    }
    void setOpenAddressSucceeds(bool succeeds) { m_openAddressSucceeds = succeeds; }

    const QList<Launch>& launches() const { return m_launches; }
    const QList<Activation>& activations() const { return m_activations; }
    // Terminated applications leave the running ones at once.
    const QList<RunningApplication>& terminations() const { return m_terminations; }
    void setOnTerminate(std::function<void(const QString&)> onTerminate) { m_onTerminate = std::move(onTerminate); }
    const QList<QUrl>& openedAddresses() const { return m_openedAddresses; }

    // ApplicationServices
    QList<RunningApplication> runningApplications(const QString& bundleIdentifier) const override;
    Task<void> openApplication(QString path, bool activates) override;
    bool activate(const RunningApplication& application, bool allWindows) override;
    bool terminate(const RunningApplication& application) override;
    std::optional<QString> applicationPath(const QString& bundleIdentifier) const override;
    bool openAddress(const QUrl& address) override;

    // Whether a thread other than the one that made the services asked for the running applications.
    bool readOffItsThread() const { return m_readOffItsThread; }

private:
    std::thread::id m_owner = std::this_thread::get_id();
    mutable std::atomic<bool> m_readOffItsThread = false;
    QList<RunningApplication> m_running;
    std::optional<QString> m_launchFailure;
    std::function<void(const QString&)> m_onLaunch;
    QHash<QString, QString> m_paths;
    bool m_openAddressSucceeds = true;
    QList<Launch> m_launches;
    QList<Activation> m_activations;
    QList<RunningApplication> m_terminations;
    std::function<void(const QString&)> m_onTerminate;
    QList<QUrl> m_openedAddresses;
};

} // namespace sandlark::testing
