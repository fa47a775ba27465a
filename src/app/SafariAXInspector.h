#pragma once

#include "app/AXSupport.h"
#include "app/SafariInspecting.h"
#include "core/Scheduler.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace sandlark {

// Safari on the Mac, driven through its Develop menu with the accessibility interface: lists the pages
// Safari can inspect on a simulator device, opens the Web Inspector for one of them and keeps the one
// inspector window it opened last. UI thread only.
class SafariAXInspector final : public SafariInspecting {
public:
    SafariAXInspector(AccessibilityApi& accessibility, ApplicationServices& applications, ScreenList& screens,
                      Scheduler& scheduler);

    std::optional<AccessibilityElement> managedInspectorWindow() const override { return m_managedInspectorWindow; }
    bool managedInspectorIsPresent() const override;
    Task<void> ensureSafariRunning() override;
    bool developerFeaturesAvailable() const override;
    Task<QList<SafariTarget>> snapshotTargets(QString deviceName) override;
    Task<void> attach(SafariTarget target, QString deviceName) override;
    void activateSafari() override;

private:
    struct DeviceMenu {
        AccessibilityElement developItem;
        AccessibilityElement deviceItem;
    };
    using ElementMap = QHash<QString, AccessibilityElement>;

    std::optional<AccessibilityElement> safariMenuBar() const;
    Task<DeviceMenu> openDeviceMenu(QString deviceName);
    AccessibilityMenuNode makeNode(const AccessibilityElement& element, const QList<int>& path, ElementMap& elementMap,
                                   QList<quint64>& ancestors) const;
    AccessibilityMenuNode snapshot(const AccessibilityElement& deviceItem, ElementMap& elementMap) const;
    QList<AccessibilityElement> inspectorWindows() const;
    Task<AccessibilityElement> waitForInspectorWindow(QSet<quint64> excluding);
    quint64 hashOf(const AccessibilityElement& element) const;
    bool isAmongInspectorWindows(const AccessibilityElement& window) const;
    void closeMenu(const AccessibilityElement& developItem) const;

    AXSupport m_ax;
    ApplicationServices& m_applications;
    Scheduler& m_scheduler;
    ElementMap m_targetElements;
    std::optional<AccessibilityElement> m_managedInspectorWindow;
};

} // namespace sandlark
