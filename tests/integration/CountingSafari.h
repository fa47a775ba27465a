/*
 * Stands between a test and another Safari inspector: calls are passed on, and the device name of
 * each attach is kept in order, repeats included. Attaches arrive by two routes, directly through
 * attach() or by a choice made within snapshotThenAttach(), and both end in the same list.
 */
#pragma once

#include "app/SafariInspecting.h"

#include <QStringList>

#include <optional>

namespace sandlark::testing {

// The Safari inspector as it is, with the attaches that reach it noted by device (a press in the menu of a
// snapshot counts as one).
class CountingSafari final : public SafariInspecting {
public:
    // Keeps only a reference, so the inner inspector must outlive this object.
    explicit CountingSafari(SafariInspecting& inner) : m_inner(inner) {}
    const QStringList& attachedOn() const { return m_attachedOn; }
    qsizetype attaches() const { return m_attachedOn.size(); }

    std::optional<AccessibilityElement> managedInspectorWindow() const override
    {
        return m_inner.managedInspectorWindow();
    }
    Task<bool> managedInspectorIsPresent() override { return m_inner.managedInspectorIsPresent(); }
    std::optional<AccessibilityElement> inspectorWindowFor(const QString& deviceName) const override
    {
        return m_inner.inspectorWindowFor(deviceName);
    }
    Task<bool> inspectorIsPresentFor(QString deviceName) override
    {
        return m_inner.inspectorIsPresentFor(std::move(deviceName));
    }
    Task<void> closeInspectorsExcept(QStringList deviceNames) override
    {
        return m_inner.closeInspectorsExcept(std::move(deviceNames));
    }
    Task<bool> ensureSafariRunning() override { return m_inner.ensureSafariRunning(); }
    Task<bool> developerFeaturesAvailable() override { return m_inner.developerFeaturesAvailable(); }
    Task<QList<SafariTarget>> snapshotTargets(QString deviceName) override
    {
        return m_inner.snapshotTargets(std::move(deviceName));
    }
    Task<void> attach(SafariTarget target, QString deviceName) override
    {
        // Noted when the call is made, before the inner task has run, so an attach that later
        // fails counts too. It must come before the next line, which moves the name away.
        m_attachedOn.append(deviceName);
        return m_inner.attach(std::move(target), std::move(deviceName));
    }
    Task<QList<SafariTarget>> snapshotThenAttach(QString deviceName, SafariTargetChoice choose) override
    {
        // Wraps the caller's choice, so an attach is noted only when a page is chosen. The lambda
        // holds its own copy of the name, because the original is moved on below, and it holds
        // this object by pointer, which must therefore live until the choice is made.
        SafariTargetChoice counted = [this, deviceName, choose = std::move(choose)](const QList<SafariTarget>& pages) {
            const std::optional<SafariTarget> chosen = choose(pages);
            if (chosen)
                m_attachedOn.append(deviceName);
            return chosen;
        };
        return m_inner.snapshotThenAttach(std::move(deviceName), std::move(counted));
    }
    void activateSafari() override { m_inner.activateSafari(); }

private:
    SafariInspecting& m_inner;
    QStringList m_attachedOn;
};

} // namespace sandlark::testing
