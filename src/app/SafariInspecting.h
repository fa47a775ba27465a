#pragma once

#include "core/Async.h"
#include "core/SafariTargets.h"
#include "platform/AccessibilityApi.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

#include <optional>

namespace sandlark {

// Asked with the pages a snapshot lists, while the device's menu is still open: the page whose Web Inspector
// to open now, or none. Called on the UI thread; it must not throw.
using SafariTargetChoice = std::function<std::optional<SafariTarget>(const QList<SafariTarget>&)>;

// Safari on the Mac and its Web Inspector, as the workspace coordinator sees them. Implementations
// are objects with identity that the coordinator owns alone; every call comes from the UI thread, and
// the background monitor may call managedInspectorIsPresent() and snapshotTargets() while another
// operation is suspended, so implementations tolerate interleaving at suspension points. The calls that
// wait on Safari are asynchronous, so that a busy Safari never holds up the window.
class SafariInspecting {
public:
    SafariInspecting() = default;
    SafariInspecting(const SafariInspecting&) = delete;
    SafariInspecting& operator=(const SafariInspecting&) = delete;
    virtual ~SafariInspecting() = default;

    // The Web Inspector window that the last successful attach produced; none before the first one.
    virtual std::optional<AccessibilityElement> managedInspectorWindow() const = 0;
    // Whether that window still exists (false also when there is none).
    virtual Task<bool> managedInspectorIsPresent() = 0;
    // The same for the device of that name, in a workspace of several devices: the inspector window its last
    // successful attach produced, kept while other devices are attached. These defaults answer with the one
    // managed window whatever the device: implementations that keep one per device override them.
    virtual std::optional<AccessibilityElement> inspectorWindowFor(const QString& deviceName) const;
    virtual Task<bool> inspectorIsPresentFor(QString deviceName);
    // Closes the inspector windows that attaches opened for devices other than those named, where they are still
    // open, and forgets them: a start's workspace keeps no inspector of a device it left out. A window the
    // attaches did not open is never closed. This default closes nothing: it keeps no window per device.
    virtual Task<void> closeInspectorsExcept(QStringList deviceNames);
    // Resumes once Safari runs, starting it in the background when needed; true when it had to be started
    // (a freshly started Safari may take a moment to show its menus). Fails when it cannot start.
    virtual Task<bool> ensureSafariRunning() = 0;
    // Whether Safari shows its Develop menu.
    virtual Task<bool> developerFeaturesAvailable() = 0;
    // The pages Safari lists for the device of that name, in menu order, with ids that stay the same for
    // the same page between snapshots; read from Safari's state at the time of the call.
    virtual Task<QList<SafariTarget>> snapshotTargets(QString deviceName) = 0;
    // Opens the Web Inspector for the page; on success managedInspectorWindow() names its window.
    virtual Task<void> attach(SafariTarget target, QString deviceName) = 0;
    // A snapshot as snapshotTargets() takes it, then `choose` is asked which of its pages to open, and that
    // page is attached as attach() does. Returns the snapshot's pages. Fails as snapshotTargets() before
    // `choose` is asked and as attach() after it chose a page; a task cancelled by then is not asked.
    // Implementations that can press the page in the menu the snapshot opened do so (this one walks twice).
    virtual Task<QList<SafariTarget>> snapshotThenAttach(QString deviceName, SafariTargetChoice choose);
    // Brings the running Safari forward with all its windows; nothing when it does not run.
    virtual void activateSafari() = 0;
};

} // namespace sandlark
