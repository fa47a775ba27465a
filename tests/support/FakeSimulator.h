#pragma once

#include "core/Async.h"
#include "core/SimulatorControl.h"

#include <QList>
#include <QStringList>
#include <map>

#include <exception>
#include <functional>

namespace sandlark::testing {

// A simulator service in memory. Records every call as one line ("boot <udid>", "openURL <udid> <url>",
// ...), fails the operations it is told to, and takes the virtual time it is given: every call suspends
// at least once on the scheduler, as the real service does while its command runs.
class FakeSimulator final : public SimulatorControlling {
public:
    enum class Operation {
        availableIOSDevices,
        boot,
        waitUntilBooted,
        launchSimulator,
        openURL,
        setLocation,
        clearLocation,
        startRoute,
        addRootCertificate,
        resetLocationPermission
    };

    explicit FakeSimulator(Scheduler& scheduler) : m_scheduler(scheduler) {}

    void setDevices(QList<SimulatorDevice> devices) { m_devices = std::move(devices); }
    // Every later call of the operation throws this error (none: it succeeds again).
    void setFailure(Operation operation, std::exception_ptr error);
    template <typename E> void fail(Operation operation, E error)
    {
        setFailure(operation, std::make_exception_ptr(std::move(error)));
    }
    void succeed(Operation operation) { setFailure(operation, nullptr); }
    // Every later call of the operation on that device throws this error.
    template <typename E> void failOn(Operation operation, const QString& udid, E error)
    {
        m_deviceFailures[{operation, udid}] = std::make_exception_ptr(std::move(error));
    }
    // How long the operation takes, in the scheduler's time.
    void setDelay(Operation operation, Scheduler::Duration delay) { m_delays[operation] = delay; }
    // Runs when a call of the operation begins, with the call's line.
    void setOnCall(std::function<void(const QString&)> onCall) { m_onCall = std::move(onCall); }
    // Runs when openURL succeeds (to make Safari list the new page, say).
    void setOnOpenURL(std::function<void(const QString& udid, const QString& url)> onOpenURL)
    {
        m_onOpenURL = std::move(onOpenURL);
    }

    // What lastListReadFromText() answers.
    void setListReadFromText(bool fromText) { m_listReadFromText = fromText; }

    const QStringList& calls() const { return m_calls; }
    void clearCalls() { m_calls.clear(); }

    // SimulatorControlling
    Task<QList<SimulatorDevice>> availableIOSDevices() override;
    Task<void> boot(SimulatorDevice device) override;
    Task<void> waitUntilBooted(QString deviceID) override;
    Task<void> launchSimulator(QString deviceID) override;
    Task<void> openURL(QString deviceID, QString url) override;
    Task<void> setLocation(QString deviceID, Coordinate coordinate) override;
    Task<void> clearLocation(QString deviceID) override;
    // Recorded as "startRoute <udid> <speed> <lat>,<lon> <lat>,<lon> ...".
    Task<void> startRoute(QString deviceID, Route route, double speed) override;
    bool lastListReadFromText() const override { return m_listReadFromText; }
    // Recorded as "addRootCertificate <udid> <path>".
    Task<void> addRootCertificate(QString deviceID, QString certificatePath) override;
    // Recorded as "resetLocationPermission <udid> <bundle identifier>".
    Task<void> resetLocationPermission(QString deviceID, QString bundleIdentifier) override;

private:
    // Records the call, takes its time and throws its scripted failure.
    Task<void> perform(Operation operation, QString line);

    Scheduler& m_scheduler;
    QList<SimulatorDevice> m_devices;
    std::map<Operation, std::exception_ptr> m_failures;
    std::map<std::pair<Operation, QString>, std::exception_ptr> m_deviceFailures;
    std::map<Operation, Scheduler::Duration> m_delays;
    std::function<void(const QString&)> m_onCall;
    std::function<void(const QString&, const QString&)> m_onOpenURL;
    QStringList m_calls;
    bool m_listReadFromText = false;
};

} // namespace sandlark::testing
