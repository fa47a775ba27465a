#pragma once

#include "app/WorkspaceArranging.h"

#include <QList>
#include <QStringList>

#include <exception>

namespace sandlark::testing {

// A window arranger that records its tilings and restores, and fails tiling when told to. Without a
// delay a tiling ends at once, without suspending; with one it waits that long (whatever happens to
// the task) before it fails or counts as done, unless it was cancelled meanwhile.
class FakeArranger final : public WorkspaceArranging {
public:
    struct Tiling {
        HostWindow* controlWindow = nullptr;
        QString simulatorDeviceName;
        std::optional<AccessibilityElement> inspectorWindow;
        ColumnRatios ratios;
    };
    // A tiling of several devices: their names and inspectors in the order given.
    struct DevicesTiling {
        HostWindow* controlWindow = nullptr;
        QList<DeviceWindows> devices;
        ColumnRatios ratios;
        QStringList deviceNames() const
        {
            QStringList names;
            for (const DeviceWindows& device : devices)
                names.append(device.simulatorDeviceName);
            return names;
        }
    };

    explicit FakeArranger(Scheduler& scheduler) : m_scheduler(scheduler) {}

    void setTileFailure(std::exception_ptr error) { m_tileFailure = std::move(error); }
    template <typename E> void failTiling(E error) { setTileFailure(std::make_exception_ptr(std::move(error))); }
    void setTileDelay(Scheduler::Duration delay) { m_tileDelay = delay; }

    // Successful tilings only.
    const QList<Tiling>& tilings() const { return m_tilings; }
    const QList<DevicesTiling>& devicesTilings() const { return m_devicesTilings; }
    int tileAttempts() const { return m_attempts; }
    int restores() const { return m_restores; }

    Task<void> tile(std::shared_ptr<HostWindow> controlWindow, QString simulatorDeviceName,
                    std::optional<AccessibilityElement> inspectorWindow, ColumnRatios ratios) override
    {
        const bool goesOn = co_await attempt();
        if (!goesOn)
            co_return;
        m_tilings.append({controlWindow.get(), simulatorDeviceName, inspectorWindow, ratios});
    }
    // Takes its time and fails as tile() does.
    Task<void> tileDevices(std::shared_ptr<HostWindow> controlWindow, QList<DeviceWindows> devices,
                           ColumnRatios ratios) override
    {
        const bool goesOn = co_await attempt();
        if (!goesOn)
            co_return;
        m_devicesTilings.append({controlWindow.get(), devices, ratios});
    }
    Task<void> restore() override
    {
        ++m_restores;
        co_return;
    }

private:
    // Counts the attempt, takes its time and fails as set; false when cancelled meanwhile, as the real arranger
    // then moves no window.
    Task<bool> attempt()
    {
        ++m_attempts;
        if (m_tileDelay > Scheduler::Duration::zero()) {
            co_await sleepIgnoringCancellation(m_scheduler, m_tileDelay);
            const bool cancelled = co_await isCancelled();
            if (cancelled)
                co_return false;
        }
        if (m_tileFailure)
            std::rethrow_exception(m_tileFailure);
        co_return true;
    }

    Scheduler& m_scheduler;
    Scheduler::Duration m_tileDelay{};
    std::exception_ptr m_tileFailure;
    QList<Tiling> m_tilings;
    QList<DevicesTiling> m_devicesTilings;
    int m_attempts = 0;
    int m_restores = 0;
};

} // namespace sandlark::testing
