#pragma once

#include "app/SafariInspecting.h"

#include <QList>
#include <QStringList>

#include <exception>
#include <functional>
#include <map>

namespace sandlark::testing {

// Safari and its Web Inspector in memory: the pages listed for each device, the developer features
// switch, one managed inspector window that the user can "close", and scripted failures and virtual-time
// delays. Every call is recorded as one line ("snapshotTargets <device>", "attach <id> <device>", ...).
class FakeSafari final : public SafariInspecting {
public:
    enum class Operation { ensureSafariRunning, snapshotTargets, attach };

    explicit FakeSafari(Scheduler& scheduler) : m_scheduler(scheduler) {}

    // The pages listed for the device of that name, in menu order.
    void setPages(const QString& deviceName, QList<SafariTarget> pages) { m_pages[deviceName] = std::move(pages); }
    void addPage(const QString& deviceName, const SafariTarget& page) { m_pages[deviceName].append(page); }
    QList<SafariTarget> pages(const QString& deviceName) const;
    void setDeveloperFeaturesAvailable(bool available) { m_developerFeatures = available; }
    // Whether Safari runs already (it does not at first: the first ensureSafariRunning() starts it).
    void setRunning(bool running) { m_running = running; }
    // A Safari started by ensureSafariRunning() shows its Develop menu only this long after the start.
    void setDevelopMenuDelayAfterStart(Scheduler::Duration delay) { m_developMenuDelay = delay; }
    int developerFeatureQueries() const { return m_developerFeatureQueries; }

    // Every later call of the operation throws this error (none: it succeeds again).
    void setFailure(Operation operation, std::exception_ptr error);
    template <typename E> void fail(Operation operation, E error)
    {
        setFailure(operation, std::make_exception_ptr(std::move(error)));
    }
    void succeed(Operation operation) { setFailure(operation, nullptr); }
    void setDelay(Operation operation, Scheduler::Duration delay) { m_delays[operation] = delay; }
    // Runs at the start of every snapshot, with its number (0 for the first): lets a test change the
    // pages while a wait polls.
    void setOnSnapshot(std::function<void(int)> onSnapshot) { m_onSnapshot = std::move(onSnapshot); }

    // The user closes the managed inspector window (the one the last attach opened).
    void closeInspector();
    // The user closes the inspector window of that device.
    void closeInspector(const QString& deviceName);

    const QStringList& calls() const { return m_calls; }
    int callCount(const QString& prefix) const;
    void clearCalls() { m_calls.clear(); }
    // The pages attached to, in order.
    const QList<SafariTarget>& attached() const { return m_attached; }
    // How many of them were chosen within a snapshot's call, as pressed in the menu that snapshot opened.
    int attachesInSnapshot() const { return m_attachesInSnapshot; }
    int activations() const { return m_activations; }
    // The devices whose open inspector windows closeInspectorsExcept() closed, in order.
    const QStringList& closedInspectors() const { return m_closedInspectors; }

    // SafariInspecting
    std::optional<AccessibilityElement> managedInspectorWindow() const override { return m_inspectorWindow; }
    Task<bool> managedInspectorIsPresent() override;
    // One inspector window per device: each attach opens a window of its own for its device.
    std::optional<AccessibilityElement> inspectorWindowFor(const QString& deviceName) const override;
    Task<bool> inspectorIsPresentFor(QString deviceName) override;
    // Closes and forgets the other devices' windows; one the user closed already is forgotten only.
    Task<void> closeInspectorsExcept(QStringList deviceNames) override;
    Task<bool> ensureSafariRunning() override;
    Task<bool> developerFeaturesAvailable() override;
    Task<QList<SafariTarget>> snapshotTargets(QString deviceName) override;
    Task<void> attach(SafariTarget target, QString deviceName) override;
    // Records the same calls as a snapshot followed by an attach.
    Task<QList<SafariTarget>> snapshotThenAttach(QString deviceName, SafariTargetChoice choose) override;
    void activateSafari() override { ++m_activations; }

private:
    Task<void> perform(Operation operation, QString line);

    Scheduler& m_scheduler;
    std::map<QString, QList<SafariTarget>> m_pages;
    bool m_developerFeatures = true;
    bool m_running = false;
    Scheduler::Duration m_developMenuDelay{};
    std::optional<Scheduler::TimePoint> m_startedAt;
    int m_developerFeatureQueries = 0;
    std::map<Operation, std::exception_ptr> m_failures;
    std::map<Operation, Scheduler::Duration> m_delays;
    std::function<void(int)> m_onSnapshot;
    int m_snapshots = 0;
    std::optional<AccessibilityElement> m_inspectorWindow;
    bool m_inspectorPresent = false;
    QString m_inspectorDevice;
    struct DeviceInspector {
        AccessibilityElement window;
        bool present = true;
    };
    std::map<QString, DeviceInspector> m_deviceInspectors;
    quint64 m_nextWindow = 1;
    QStringList m_calls;
    QStringList m_closedInspectors;
    QList<SafariTarget> m_attached;
    int m_attachesInSnapshot = 0;
    int m_activations = 0;
};

// A page as Safari's Develop menu lists it.
SafariTarget safariPage(const QString& id, const QString& title);

} // namespace sandlark::testing
