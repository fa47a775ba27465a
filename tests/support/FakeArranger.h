/*
 * Stands in for window tiling in tests: tile() counts the attempt, then either throws the stored
 * error or appends its arguments to a list. The error stays set until setTileFailure() is given a
 * null pointer, so one call can make a whole series of tilings fail.
 */
#pragma once

#include "app/WorkspaceArranging.h"

#include <QList>

#include <exception>

namespace sandlark::testing {

// A window arranger that records its tilings and restores, and fails tiling when told to.
class FakeArranger final : public WorkspaceArranging {
public:
    struct Tiling {
        HostWindow* controlWindow = nullptr;
        QString simulatorDeviceName;
        std::optional<AccessibilityElement> inspectorWindow;
        ColumnRatios ratios;
    };

    void setTileFailure(std::exception_ptr error) { m_tileFailure = std::move(error); }
    template <typename E> void failTiling(E error) { setTileFailure(std::make_exception_ptr(std::move(error))); }

    // Successful tilings only.
    const QList<Tiling>& tilings() const { return m_tilings; }
    int tileAttempts() const { return m_attempts; }
    int restores() const { return m_restores; }

    void tile(std::shared_ptr<HostWindow> controlWindow, const QString& simulatorDeviceName,
              const std::optional<AccessibilityElement>& inspectorWindow, const ColumnRatios& ratios) override
    {
        // Counted before the throw, so one failed and two successful calls give tileAttempts() 3
        // and two entries in tilings().
        ++m_attempts;
        if (m_tileFailure)
            std::rethrow_exception(m_tileFailure);
        // Only the raw pointer is kept, so a recorded tiling does not keep its window alive.
        m_tilings.append({controlWindow.get(), simulatorDeviceName, inspectorWindow, ratios});
    }
    void restore() override { ++m_restores; }

private:
    std::exception_ptr m_tileFailure;
    QList<Tiling> m_tilings;
    int m_attempts = 0;
    int m_restores = 0;
};

} // namespace sandlark::testing
