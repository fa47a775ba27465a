#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QString>

#include <chrono>
#include <functional>

namespace sandlark::testing {

// Processes Qt events until `done` holds or `timeout` passes; whether it holds.
inline bool waitUntil(const std::function<bool()>& done,
                      std::chrono::milliseconds timeout = std::chrono::seconds(20))
{
    const QDeadlineTimer deadline(timeout);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    return done();
}

// The simulated tools are separate programs: they find the state file through the environment, which the
// runner hands on to every program it starts.
class SimulatedMacEnvironment {
public:
    explicit SimulatedMacEnvironment(const QString& statePath)
        : m_previous(qEnvironmentVariable("SANDLARK_SIMULATED_MAC_STATE")),
          m_hadPrevious(qEnvironmentVariableIsSet("SANDLARK_SIMULATED_MAC_STATE"))
    {
        qputenv("SANDLARK_SIMULATED_MAC_STATE", statePath.toUtf8());
    }
    ~SimulatedMacEnvironment()
    {
        if (m_hadPrevious)
            qputenv("SANDLARK_SIMULATED_MAC_STATE", m_previous.toUtf8());
        else
            qunsetenv("SANDLARK_SIMULATED_MAC_STATE");
    }
    SimulatedMacEnvironment(const SimulatedMacEnvironment&) = delete;
    SimulatedMacEnvironment& operator=(const SimulatedMacEnvironment&) = delete;

private:
    QString m_previous;
    bool m_hadPrevious;
};

} // namespace sandlark::testing
