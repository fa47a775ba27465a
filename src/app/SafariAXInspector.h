#pragma once

#include "app/AXSupport.h"
#include "app/SafariInspecting.h"
#include "core/Scheduler.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QThreadPool>

#include <chrono>
#include <functional>
#include <optional>
#include <type_traits>

namespace sandlark {

// How the pause after each press in the Develop menu ends.
enum class MenuPauses {
    // As soon as the menu shows what the next step reads and two reads a moment apart agree, and at the
    // latest when the fixed pause ends.
    endEarly,
    // Always at the end of the fixed pause.
    fixed,
};

// Safari on the Mac, driven through its Develop menu with the accessibility interface: lists the pages
// Safari can inspect on a simulator device, opens the Web Inspector for one of them and keeps the one
// inspector window it opened last, and the last one of each device. Called on the UI thread; every
// accessibility call that waits on Safari runs on the inspector's own worker thread (one at a time), and its
// results come back to the UI thread.
class SafariAXInspector final : public SafariInspecting {
public:
    // How long a menu gets to show what was pressed open. With the early end the pause stops once the menu
    // shows it; the bound stays the whole pause, so that a slow Safari gets no less time than with fixed pauses.
    static constexpr std::chrono::milliseconds menuPauseLength{120};
    // With the early end, the menu is read again after this long: two reads that agree end the pause.
    static constexpr std::chrono::milliseconds menuSettleInterval{20};

    SafariAXInspector(AccessibilityApi& accessibility, ApplicationServices& applications, ScreenList& screens,
                      Scheduler& scheduler, MenuPauses menuPauses = MenuPauses::endEarly);

    std::optional<AccessibilityElement> managedInspectorWindow() const override { return m_managedInspectorWindow; }
    Task<bool> managedInspectorIsPresent() override;
    // By the device name as attach() was given it: an attach for one device neither forgets nor closes the
    // inspector of another, and a new attach for the same device closes and replaces that device's own.
    std::optional<AccessibilityElement> inspectorWindowFor(const QString& deviceName) const override;
    Task<bool> inspectorIsPresentFor(QString deviceName) override;
    // Presses the close button of each such window that Safari still lists among its inspectors.
    Task<void> closeInspectorsExcept(QStringList deviceNames) override;
    Task<bool> ensureSafariRunning() override;
    Task<bool> developerFeaturesAvailable() override;
    Task<QList<SafariTarget>> snapshotTargets(QString deviceName) override;
    Task<void> attach(SafariTarget target, QString deviceName) override;
    // Presses the chosen page in the menu that the snapshot opened: one walk of the Develop menu for both.
    Task<QList<SafariTarget>> snapshotThenAttach(QString deviceName, SafariTargetChoice choose) override;
    void activateSafari() override;

private:
    struct DeviceMenu {
        AccessibilityElement developItem;
        AccessibilityElement deviceItem;
    };
    // What the first half of opening the device menu found.
    enum class DevelopMenuState { noMenuBar, noDevelopItem, opened };
    // What a look at the menu found, as its elements; none while it does not show what the next step reads.
    using MenuShown = std::optional<QList<AccessibilityElement>>;
    struct DevelopItem {
        DevelopMenuState state = DevelopMenuState::noMenuBar;
        AccessibilityElement item;
        MenuShown shown; // the first look, taken right after the press
    };
    struct DeviceItem {
        std::optional<AccessibilityElement> item;
        MenuShown shown; // the first look, taken right after the press
    };

    // What is read in the open device menu right when it shows its items, in the same trip to the worker.
    enum class ThenRead { nothing, snapshot, snapshotAndClose };
    struct OpenedMenu {
        DeviceMenu menu;
        std::optional<AccessibilityMenuNode> snapshot;
    };

    using MenuLook = std::function<MenuShown()>;

    // UI thread.
    std::optional<qint64> safariProcess() const;
    Task<OpenedMenu> openDeviceMenu(QString deviceName, ThenRead then);
    // The pause after a press (`shownAtPress` is the look taken with the press), then `next` on the worker in
    // the same trip as the look that ends the pause, given what that look saw (none with fixed pauses).
    template <typename Next>
    Task<std::invoke_result_t<Next&, const MenuShown&>> pauseThen(MenuLook look, MenuShown shownAtPress, Next next);
    Task<void> closeMenuInBackground(AccessibilityElement developItem);
    // Presses the page's item in the open menu, waits for its inspector window and makes it the device's,
    // closing the device's previous one.
    Task<void> openInspector(DeviceMenu menu, SafariTarget target, QString deviceName);
    Task<bool> isPresent(std::optional<AccessibilityElement> window);
    Task<QList<AccessibilityElement>> inspectorWindowsInBackground();
    // A new window, or `previous` when Safari showed the page in it. The first round looks at the windows
    // listed right after the press.
    Task<AccessibilityElement> waitForInspectorWindow(QList<AccessibilityElement> excluding,
                                                      std::optional<AccessibilityElement> previous,
                                                      QList<AccessibilityElement> listedAtPress);

    // Worker thread: accessibility calls only, no member state besides the collaborators.
    std::optional<AccessibilityElement> menuBarOf(std::optional<qint64> safari) const;
    std::optional<AccessibilityElement> developItemIn(const AccessibilityElement& menuBar) const;
    DevelopItem pressDevelopItem(std::optional<qint64> safari) const;
    std::optional<AccessibilityElement> deviceItemIn(const AccessibilityElement& developItem,
                                                     const QString& deviceName) const;
    // Presses the device item, found here unless a look found it; closes the menu when there is none.
    std::optional<AccessibilityElement> pressDeviceItem(const AccessibilityElement& developItem,
                                                        const QString& deviceName,
                                                        std::optional<AccessibilityElement> found) const;
    MenuShown deviceItemShown(const AccessibilityElement& developItem, const QString& deviceName) const;
    MenuShown deviceMenuShown(const AccessibilityElement& deviceItem) const;
    AccessibilityMenuNode makeNode(const AccessibilityElement& element, const QList<int>& path,
                                   QList<AccessibilityElement>& ancestors) const;
    AccessibilityMenuNode snapshot(const AccessibilityElement& deviceItem) const;
    // The item that a snapshot named `id`: found along the id's path from the device item, reading nothing
    // else, when it still carries the id's label.
    std::optional<AccessibilityElement> itemAt(const AccessibilityElement& deviceItem, const QString& id) const;
    QList<AccessibilityElement> inspectorWindows(std::optional<qint64> safari) const;
    void closeMenu(const AccessibilityElement& developItem) const;
    void closeWindow(const AccessibilityElement& window) const;

    AXSupport m_ax;
    ApplicationServices& m_applications;
    Scheduler& m_scheduler;
    MenuPauses m_menuPauses;
    std::optional<AccessibilityElement> m_managedInspectorWindow;
    // The last successful attach's window of each device, by its name.
    QHash<QString, AccessibilityElement> m_deviceInspectorWindows;
    // Last: destroying it waits for the accessibility call in flight, which uses the members above.
    QThreadPool m_worker;
};

} // namespace sandlark
